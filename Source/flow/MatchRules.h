#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/CachedComponent.h"
#include "core/GameObject.h"
#include "core/Handle.h"

namespace Vantorin {

class CombatRegistry;
class Event;
class GameState;
class Sprite;
class StateStack;

// The match rules and the win sequence, over the teams' scores and the stack
// of game states. Rule 0, team 0 reaching the score limit, runs the win
// sequence: the announcement, a fade to black until kFadeEnd, then at
// kMenuDelay every state over the bottom one is taken off and the bottom one
// (the level) changes to the main menu. Rule 1, team 1 or 2 reaching it, restarts
// the level on top of the stack. The score limit and the fade sprite are
// read through the references given, so later changes to them count.
class MatchRules {
public:
    // Seconds of the win sequence: the fade ends, then the menu follows.
    static constexpr float kFadeEnd = 4.9f;
    static constexpr float kMenuDelay = 5.0f;

    MatchRules(CombatRegistry& combat, StateStack& states, const int32_t& scoreLimit,
               Handle<GameObject>& fadeSprite)
        : combat_(combat), states_(states), scoreLimit_(scoreLimit), fadeSprite_(fadeSprite) {}
    MatchRules(const MatchRules&) = delete;
    MatchRules& operator=(const MatchRules&) = delete;

    // Registers both rules as one-shot events (reported without the events
    // system); Enable leaves only rule 0 active.
    void Create();
    void Enable();
    const std::vector<Handle<Event>>& GetEvents() const { return events_; }

    // Names the state a won match changes to after its fade, asked when the
    // change is due. Without one, or when it names none, the win fades out
    // and stays.
    using MenuSource = std::function<GameState*()>;
    void SetMainMenu(MenuSource menu) { mainMenu_ = std::move(menu); }

    // The announcement of a win: the leader's file name and " Wins!", or,
    // when the leader is gone, the team's name ("Team 0 Wins!").
    static std::string WinText(const Handle<GameObject>& leader, int team);

    // Removes the rules and a running win sequence's steps from the events.
    void Clear();

private:
    void StartWin();
    void FadeStep();

    CombatRegistry& combat_;
    StateStack& states_;
    const int32_t& scoreLimit_;
    Handle<GameObject>& fadeSprite_;
    // Its Sprite, which every step of the win's fade reads.
    CachedComponent<Sprite> fade_;
    std::vector<Handle<Event>> events_;
    // The running win sequence's fade and timers, so a level left before
    // they ran takes them along.
    std::vector<Handle<Event>> winEvents_;
    MenuSource mainMenu_;
};

}  // namespace Vantorin
