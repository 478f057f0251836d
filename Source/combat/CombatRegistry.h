#pragma once

#include <functional>
#include <vector>

#include "combat/Competitor.h"
#include "combat/Team.h"
#include "core/GameObject.h"
#include "core/Handle.h"
#include "core/IntrusiveList.h"
#include "core/RegistryLink.h"

namespace Vantorin {

class Controller;
class Player;

// The registries of a match: the players in registration order, the
// competitors and the three teams they join by team number, and whether the
// pause menu is open. Plain data: it owns none of the components it lists,
// and any number may exist (a test builds its own). Game logic owns the one
// the combat components register with, the current registry: they add
// themselves when they initialize and leave that same registry (kept in a
// RegistryLink) when they are destroyed; with no registry current they stay
// unlisted.
class CombatRegistry {
public:
    static constexpr int kTeamCount = 3;

    CombatRegistry() = default;
    // Unlinks the competitors still listed (objects outliving it) and stops
    // being the current registry if it is.
    ~CombatRegistry();
    CombatRegistry(const CombatRegistry&) = delete;
    CombatRegistry& operator=(const CombatRegistry&) = delete;

    // The registry the combat components register with, or null.
    static CombatRegistry* Current();
    // Makes this the current registry (null: none is).
    static void SetCurrent(CombatRegistry* registry);

    bool IsPaused() const { return paused_; }
    void SetPaused(bool paused) { paused_ = paused; }
    // Opens or closes the pause menu: the player calls it when its
    // controller's GameControl::Pause is triggered. Game logic fills
    // it; empty, it does nothing.
    void TogglePause() const {
        if (togglePause_) togglePause_();
    }
    std::function<void()> togglePause_;

    void AddPlayer(Player* player);
    // Removes the first equal entry, keeping the order; one not listed is reported.
    void RemovePlayer(Player* player);
    const std::vector<Player*>& GetPlayers() const { return players_; }
    // The first registered player, or null.
    Player* GetFirstPlayer() const { return players_.empty() ? nullptr : players_.front(); }
    // The first player's controller: null without a player or a controller.
    Controller* GetFirstPlayerController() const;

    // Links the competitor at the back of the list and into its team's
    // members. A team number outside 0 to 2 is reported and joins no team.
    void AddCompetitor(Competitor* competitor);
    // Unlinks it and takes it out of its team; one missing from its team is reported.
    void RemoveCompetitor(Competitor* competitor);
    const IntrusiveList<Competitor>& GetCompetitors() const { return competitors_; }
    // The team of that number; a number outside 0 to 2 is reported and
    // gets a spare team, emptied at each such call, so nothing real changes.
    Team& GetTeam(int index);

    // Hands a newly made object to the first player's PlayerHud as waiting
    // to be placed, and halves its model's size. With no player, or a first
    // player without a PlayerHud, it is reported and nothing changes.
    void AddToPlayerHud(Handle<GameObject> object);

    // What a level leaves behind: the competitor links, the players, and the
    // teams' scores, deaths and members (leaders are kept).
    void ClearLevel();

    // Seconds from a bot's death to its respawn.
    float respawnDelay_ = 3.0f;
    // Seconds after a respawn until the damage immunity ends.
    float immunityDelay_ = 3.0f;

private:
    friend class RegistryLink<CombatRegistry>;

    std::vector<Player*> players_;
    IntrusiveList<Competitor> competitors_;
    Team teams_[kTeamCount];
    Team spareTeam_;
    bool paused_ = false;
    // The links of every member that joined; emptied when the registry goes.
    RegistryLink<CombatRegistry>::Members members_;
};

}  // namespace Vantorin
