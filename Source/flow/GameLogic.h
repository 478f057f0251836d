#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "combat/AlienMind.h"
#include "combat/CombatRegistry.h"
#include "core/Handle.h"
#include "core/MemoryAllocator.h"
#include "core/Singleton.h"
#include "core/System.h"
#include "core/Vector3.h"
#include "flow/MatchRules.h"
#include "flow/StateStack.h"
#include "world/EconomyRegistry.h"
#include "world/TransportRegistry.h"
#include "world/WorldRegistry.h"

namespace Vantorin {

class AnimatedPopup;
class Event;
class GameObject;
class Controller;
class GameState;
class Introduction;
class LevelEditor;
class MainLevel1;
class MainMenu;
class PauseMenu;
class Planet;
class Region;
class ViewCircle;
class Player;

// The game-logic system, the game's front: steps every game object once a
// frame and runs the stack of game states (StateStack), of which only the top
// one is updated. States change the stack through requests, carried out right
// after the top state's update, so no state is replaced in the middle of its
// own update. The work lives in small modules over plain data beside it;
// this class holds the game-wide values and calls them in order.
//
// It is also where gameplay components find each other. It owns the world's
// registries (planets, regions, view circles, spawn points, the planet
// kinds: WorldRegistry) and the match's (players, competitors, teams:
// CombatRegistry) and makes them the current ones, which the components
// register with when they initialize and leave in their destructors. The
// calls below that the components make and the level asks hand on to them;
// everything else reaches a registry through GetWorld(), GetCombat(),
// GetEconomy(), GetTransport() or GetAlienMind().
class GameLogic : public Singleton<GameLogic>, public System {
public:
    using Command = std::function<void()>;

    // Has every layer register its components and routed actions, from the
    // base up to flow/ (see core/CoreComponents.h), and makes the registries
    // it owns the current ones.
    GameLogic();
    ~GameLogic() override;

    const char* GetName() const override { return "GameLogic"; }
    void HandleMessage(Message*) override {}
    // Every game object with something to update (Factory::GetUpdatedObjects),
    // then the top state, then the queued requests, then
    // the pop-ups.
    void Update() override;

    // At once: push and load and initialize the state.
    void PushState(GameState* state) { states_.Push(state); }
    // At once: free and unload the top state and take it off the stack.
    void PopState() { states_.Pop(); }
    // At once: replace the top state; a change to the top state itself frees
    // and initializes it again, keeping what it loaded.
    void ChangeState(GameState* state) { states_.Change(state); }

    // The same, queued: run after the top state's update of this frame when
    // made from a component or the top state, else in the next frame.
    void RequestPushState(GameState* state) { states_.RequestPush(state); }
    void RequestPopState() { states_.RequestPop(); }
    void RequestChangeState(GameState* state) { states_.RequestChange(state); }
    // Queued: pops `state` only when it is on top then (see StateStack).
    void RequestPopStateOf(GameState* state) { states_.RequestPopOf(state); }
    // Queued: pops every state over the bottom one, top first, and changes
    // the bottom one to `state`, which is then the one state on the stack.
    void RequestReplaceAllStates(GameState* state) { states_.RequestReplaceAll(state); }
    // Whether the state is on the stack with another state over it.
    bool IsBuried(const GameState* state) const { return states_.IsBuried(state); }

    // The first state, which the entry point pushes right after making game
    // logic (so a test that makes game logic loads no assets); made on first
    // use and kept until game logic goes.
    Introduction& GetIntroduction();
    // The main level, made on first use and kept until game logic goes. A
    // level made elsewhere before (a test's) is the one handed out.
    MainLevel1& GetMainLevel1();
    // The main menu, the same way.
    MainMenu& GetMainMenu();
    // The pause menu, the same way. Its toggle fills the combat registry's
    // (CombatRegistry::TogglePause).
    PauseMenu& GetPauseMenu();
    // The level editor, made on first use (its list of object files is
    // made then) and kept until game logic goes.
    LevelEditor& GetLevelEditor();

    // The state on top of the stack, or null when the stack is empty.
    GameState* GetTopState() const { return states_.GetTop(); }
    const std::vector<GameState*>& GetStates() const { return states_.GetStates(); }

    // Planets register by their number at initialization and leave the
    // world's registry when they are destroyed.
    void AddPlanet(Planet* planet) { world_.AddPlanet(planet); }

    // Regions register at initialization, which links the new region with
    // every other (all regions' links are rebuilt instead when one has moved
    // since); a destroyed region leaves the world's registry and every other
    // region's links.
    void AddRegion(Region* region) { world_.AddRegion(region); }
    // Empties every region's neighbour links and links every pair again by
    // the gap between their rims.
    void ComputeRegionDistances() { world_.ComputeRegionDistances(); }
    // The region whose centre is nearest `position` (the first on ties); null,
    // with a report, when none is registered.
    Region* FindNearestRegion(const Vector3& position) const {
        return world_.FindNearestRegion(position);
    }
    // The smallest gap between the circle (position, radius) and a region's
    // circle, in x and y; +infinity when no region is registered.
    float DistanceToNearestRegion(const Vector3& position, float radius) const {
        return world_.DistanceToNearestRegion(position, radius);
    }

    // View circles list themselves from their initialization to their
    // destruction; removing one not listed is reported.
    void AddViewCircle(ViewCircle* circle) { world_.AddViewCircle(circle); }
    void RemoveViewCircle(ViewCircle* circle) { world_.RemoveViewCircle(circle); }

    // The world's registries themselves: the planets, the regions, the
    // view circles, the spawn points and the planet kinds.
    WorldRegistry& GetWorld() { return world_; }
    const WorldRegistry& GetWorld() const { return world_; }

    // Pausing also holds the bodies of every object made so far in the
    // paused frames (PhysicsWorld::HoldObjectsUpTo); resuming lets them go.
    void SetPaused(bool paused);
    // Players in registration order; the first one's controller is the one
    // gameplay reads (CombatRegistry::GetFirstPlayerController).
    void AddPlayer(Player* player) { combat_.AddPlayer(player); }
    // Removes the first equal entry, keeping the order; one not listed is reported.
    void RemovePlayer(Player* player) { combat_.RemovePlayer(player); }

    // Links the competitor at the back of the list and into its team's
    // members. A team number outside 0 to 2 is reported and joins no team.
    void AddCompetitor(Competitor* competitor) { combat_.AddCompetitor(competitor); }
    // Unlinks it and takes it out of its team; one missing from its team is reported.
    void RemoveCompetitor(Competitor* competitor) { combat_.RemoveCompetitor(competitor); }

    // The match's registries themselves: the players, the competitors, the
    // teams, the pause flag and the delays of a respawn.
    CombatRegistry& GetCombat() { return combat_; }
    const CombatRegistry& GetCombat() const { return combat_; }
    // The economy's: the ghosts, the start buildings, the count on the
    // mouse, the placement side, the tutorials shown, and the calls it
    // makes upwards (filled here from the combat registry; the levels fill
    // the tooltip and the bubble).
    EconomyRegistry& GetEconomy() { return economy_; }
    // The transport's: the trains (locomotives join at initialization and
    // leave when destroyed) and the path counter.
    TransportRegistry& GetTransport() { return transport_; }
    // The aliens': their ships, mines and factories (each joins at
    // initialization and leaves when destroyed), the home planet and the
    // counters of their growth (see AlienMind).
    AlienMind& GetAlienMind() { return alienMind_; }

    // Hands a newly made object to the first player's PlayerHud as waiting
    // to be placed, and halves its model's size. With no player, or a first
    // player without a PlayerHud, it is reported and nothing changes.
    void AddToPlayerHud(Handle<GameObject> object) { combat_.AddToPlayerHud(object); }

    // Takes ownership of the pop-up; it is advanced every frame and deleted
    // once it has finished.
    void AddPopup(AnimatedPopup* popup);
    // Advances every pop-up once, deleting (and so destroying the object of)
    // the finished ones.
    void UpdatePopups(float dt);
    // Deletes every pop-up.
    void ClearPopups();
    const std::vector<AnimatedPopup*>& GetPopups() const { return popups_; }

    // The match rules, registered by a level as one-shot events: rule 0, team
    // 0 reaching the score limit, runs the win sequence; rule 1, team 1 or 2
    // reaching it, restarts the level. EnableMatchEvents leaves only rule 0
    // active.
    void CreateMatchEvents() { matchRules_.Create(); }
    void EnableMatchEvents() { matchRules_.Enable(); }
    const std::vector<Handle<Event>>& GetMatchEvents() const { return matchRules_.GetEvents(); }
    // The state a won match changes to after its fade: the main menu unless
    // a test sets another; with null the win fades out and stays.
    void SetMainMenu(GameState* state) {
        matchRules_.SetMainMenu([state] { return state; });
    }
    // The announcement of a win: the leader's file name and " Wins!", or,
    // when the leader is gone, the team's name ("Team 0 Wins!").
    static std::string WinText(const Handle<GameObject>& leader, int team) {
        return MatchRules::WinText(leader, team);
    }
    // Seconds of the win sequence: the fade ends, then the menu follows.
    static constexpr float kFadeEnd = MatchRules::kFadeEnd;
    static constexpr float kMenuDelay = MatchRules::kMenuDelay;

    // What a level leaves behind, from the level's Free after every object
    // was destroyed and the events were cleared: the match rules, the
    // competitor links, the players, the regions, the planets, the pop-ups,
    // the teams' scores, deaths and members (leaders are kept), the
    // economy's level objects and start buildings, and the alien mind (back
    // to a new mind's state).
    void ClearLevelRegistries();

    int32_t scoreLimit_ = 15;
    // The black full-screen sprite of the win fade.
    Handle<GameObject> fadeSprite_;

private:
    void UpdateObjects();
    // The economy's calls into the combat registry.
    void FillEconomyCalls();

    WorldRegistry world_;
    CombatRegistry combat_;
    EconomyRegistry economy_;
    TransportRegistry transport_;
    AlienMind alienMind_;

    // Behind the developer tweak value "Zoom Influence"; nothing reads it.
    float zoomInfluence_ = 2.0f;
    std::vector<AnimatedPopup*> popups_;
    StateStack states_;
    MatchRules matchRules_{combat_, states_, scoreLimit_, fadeSprite_};
    // Made on first use rather than with game logic: the level and the menu
    // are singletons (the level with a grid), which most users of game logic
    // never need.
    std::unique_ptr<Introduction> introduction_;
    std::unique_ptr<MainMenu> mainMenu_;
    std::unique_ptr<MainLevel1> mainLevel1_;
    std::unique_ptr<PauseMenu> pauseMenu_;
    std::unique_ptr<LevelEditor> levelEditor_;
};

}  // namespace Vantorin
