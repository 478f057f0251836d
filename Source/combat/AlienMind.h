#pragma once

#include <vector>

#include "core/Event.h"
#include "core/GameObject.h"
#include "core/Handle.h"
#include "core/RegistryLink.h"

namespace Vantorin {

class AlienFactory;
class AlienMine;
class AlienShip;
class Planet;
class Region;

// The alien faction's strategy and the registry of its pieces: every live
// alien ship, mine and factory, the home planet, the resources delivered and
// the counters that pace its growth. Plain data with no component of its
// own; game logic owns the one the alien components register with, the
// current mind (a test builds its own). Ships, mines and factories join the
// current mind when they initialize and leave the one they joined (kept in a
// RegistryLink) when they are destroyed.
//
// The economy: every 15 delivered units buy a ship at a random factory;
// every 3rd, 5th, 7th ... ship adds a mine or a factory at home; whenever
// the buildings reach 6, 12, 18 ... the aliens expand to a fresh planet with
// a mine, a factory and a ship. All spawning stops after the 16th ship until
// a reset, which comes when every factory or every mine is gone (or a level
// starts anew).
//
// Expansion (ExpandNetwork) needs two regions and a region with a planet:
// until then it is tried again every 15 s of game time, with at most one try
// waiting. The home planet is held by its object, so a planet that went
// (the level's teardown deletes them) is simply no home. A mine or factory
// file that makes no such building (or one without hit points) ends all
// building and expanding until the level ends: tried again, it would fail
// again every frame.
class AlienMind {
public:
    // Delivered units a ship costs.
    static constexpr int kShipPrice = 15;
    // Spawning stops once this many ships were spawned since the last reset.
    static constexpr int kMostShips = 16;
    // Seconds before an expansion that found too few regions is tried again.
    static constexpr float kRetryDelay = 15.0f;
    // Seconds from an expansion to its announcement.
    static constexpr float kAnnouncementDelay = 3.0f;
    // Tries at finding a planet without resources before the last one
    // tried is taken.
    static constexpr int kHomeTries = 50;
    static constexpr int kFirstShipThreshold = 3;
    static constexpr int kShipThresholdStep = 2;
    static constexpr int kFirstBuildingThreshold = 6;
    static constexpr int kBuildingThresholdStep = 6;
    static constexpr const char* kShipFile = "Objects/AlienShipLogic.kvd";
    static constexpr const char* kFastShipFile = "Objects/AlienShipFastLogic.kvd";
    static constexpr const char* kMineFile = "Objects/AlienMine.kvd";
    static constexpr const char* kFactoryFile = "Objects/AlienFactory.kvd";
    static constexpr const char* kExpandedText =
        "|0.0,0.0,0.0,1.0|It seems that |1.0,0.0,0.0,1.0|aliens|0.0,0.0,0.0,1.0| have\n"
        "expanded their network!";

    AlienMind() = default;
    // Takes back its events and waiting calls, leaves the members' links and
    // stops being the current mind if it is.
    ~AlienMind();
    AlienMind(const AlienMind&) = delete;
    AlienMind& operator=(const AlienMind&) = delete;

    // The mind the alien components register with, or null.
    static AlienMind* Current();
    // Makes this the current mind (null: none is).
    static void SetCurrent(AlienMind* mind);

    // Members in the order they joined. Removing takes out the first equal
    // entry; one not listed is ignored.
    void AddShip(AlienShip* ship);
    void RemoveShip(AlienShip* ship);
    void AddMine(AlienMine* mine);
    void RemoveMine(AlienMine* mine);
    void AddFactory(AlienFactory* factory);
    void RemoveFactory(AlienFactory* factory);
    const std::vector<AlienShip*>& GetShips() const { return ships_; }
    const std::vector<AlienMine*>& GetMines() const { return mines_; }
    const std::vector<AlienFactory*>& GetFactories() const { return factories_; }

    // Chooses a new home planet (a random region's planet, one without
    // resources when 50 tries find one; a region that some route leaves
    // when there is one) and puts a mine, a factory and a
    // ship there; with `reset` the counters and the growth events start
    // over. Marks the mind active and announces the expansion 3 s later.
    void ExpandNetwork(bool reset);
    // The per-frame step: nothing before the first expansion; expands when
    // every factory or every mine is gone; buys one ship when 15 units were
    // delivered.
    void Update();
    // A rocket hit a bot: the first call ends the calm, sending every roaming
    // ship (mode 3) to attack or abduct (mode 1 or 2); later calls do nothing.
    void Alert();

    // One alien object each, made at home. Nothing once 16 ships were
    // spawned; a ship needs a factory to start from, buildings a home.
    void SpawnShip();
    void SpawnMine();
    void SpawnFactory();

    // Takes back the growth events and restores the counters.
    void Reset();
    // The self-renewing growth events (one-shot; each registers the next).
    void RegisterShipEvents();
    void RegisterBuildingEvents();

    // What factories were paid in delivered resources. Load values come
    // from data files: the total stops at the most an int holds.
    void AddDelivered(int value);

    // The home planet, or null when there is none or it went.
    Planet* GetHomePlanet() const;
    const Handle<GameObject>& GetHomePlanetObject() const { return homePlanet_; }
    // The home planet's region, or null.
    Region* GetHomeRegion() const;

    bool IsActive() const { return isActive_; }
    bool IsCalm() const { return isCalm_; }
    int GetDelivered() const { return deliveredResources_; }
    int GetShipsSpawned() const { return shipsSpawned_; }
    int GetShipThreshold() const { return shipThreshold_; }
    int GetBuildingThreshold() const { return buildingThreshold_; }
    const std::vector<Handle<Event>>& GetEvents() const { return events_; }
    // The expansion waiting for enough regions (empty when none waits).
    const Handle<Event>& GetRetry() const { return retry_; }

    // Back to the state of a new mind, for a level that ends: the events and
    // the waiting calls are taken back and the counters, the calm and the
    // home are as constructed (the members leave with their objects).
    void ClearLevel();

    // The alien ships act only while it is set; nothing in the game clears it.
    bool running_ = true;

private:
    friend class RegistryLink<AlienMind>;

    // The planet for the next home: a random region's, the first without
    // resources, else the last tried. Null when no region tried has one.
    // Only regions within a route's reach of another are drawn, when there
    // are any: ships at a home that reaches nothing never move, so never mine.
    Planet* ChooseHome() const;
    // The object of a spawned mine or factory put on the home planet. A file
    // whose object is no resource with the component `type`, or has no hit
    // points (data that makes no such building, or one that goes at once),
    // is reported once: that object is destroyed and the aliens build and
    // expand no more until the level ends.
    void SpawnBuilding(const char* file, const char* type);
    void CancelCalls();

    std::vector<AlienShip*> ships_;
    std::vector<AlienMine*> mines_;
    std::vector<AlienFactory*> factories_;
    std::vector<Handle<Event>> events_;
    Handle<GameObject> homePlanet_;
    bool isActive_ = false;
    bool isCalm_ = true;
    // A building file made no building: nothing is built or expanded.
    bool stopped_ = false;
    int deliveredResources_ = 0;
    int shipsSpawned_ = 0;
    int shipThreshold_ = kFirstShipThreshold;
    int buildingThreshold_ = kFirstBuildingThreshold;
    Handle<Event> retry_;
    std::vector<Handle<Event>> announcements_;
    // The links of every member that joined; emptied when the mind goes.
    RegistryLink<AlienMind>::Members members_;
};

}  // namespace Vantorin
