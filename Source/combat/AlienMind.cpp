/*
 * Runs the alien economy from a per-frame Update and two chains of one-shot events. Delivered
 * units become ships, the count of ships triggers new buildings, and the count of buildings
 * triggers an expansion, which picks a home planet and spawns there. The spawn methods only create
 * objects; the lists that Update and the events read are filled through the Add methods. The
 * events and the retry capture this, so they must be taken back before the mind goes.
 */
#include "combat/AlienMind.h"

#include <algorithm>
#include <cmath>

#include "combat/AlienFactory.h"
#include "combat/AlienMine.h"
#include "combat/AlienShip.h"
#include "combat/Health.h"
#include "core/Assert.h"
#include "core/Events.h"
#include "core/Factory.h"
#include "core/Math.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "core/Transform.h"
#include "world/AnnouncerList.h"
#include "world/Planet.h"
#include "world/Region.h"
#include "world/RegionAStar.h"
#include "world/Resource.h"
#include "world/WorldRegistry.h"

namespace Vantorin {

namespace {

// Not owned. The destructor clears it when it names the dying mind, so Current never returns a
// destroyed one.
AlienMind* currentMind = nullptr;

template <class T>
void EraseFirst(std::vector<T*>& list, T* member) {
    auto found = std::find(list.begin(), list.end(), member);
    if (found != list.end()) list.erase(found);
}

// The handle is emptied even when the event has already gone or Events no longer exists, so
// calling this twice does no harm.
void RemoveEvent(Handle<Event>& event) {
    if (event.IsValid() && Events::Exists()) Events::Instance()->Remove(event);
    event = Handle<Event>();
}

}  // namespace

AlienMind::~AlienMind() {
    CancelCalls();
    if (currentMind == this) currentMind = nullptr;
}

AlienMind* AlienMind::Current() {
    return currentMind;
}

void AlienMind::SetCurrent(AlienMind* mind) {
    currentMind = mind;
}

void AlienMind::AddShip(AlienShip* ship) {
    ships_.push_back(ship);
}

void AlienMind::RemoveShip(AlienShip* ship) {
    EraseFirst(ships_, ship);
}

void AlienMind::AddMine(AlienMine* mine) {
    mines_.push_back(mine);
}

void AlienMind::RemoveMine(AlienMine* mine) {
    EraseFirst(mines_, mine);
}

void AlienMind::AddFactory(AlienFactory* factory) {
    factories_.push_back(factory);
}

void AlienMind::RemoveFactory(AlienFactory* factory) {
    EraseFirst(factories_, factory);
}

Planet* AlienMind::GetHomePlanet() const {
    GameObject* object = homePlanet_.Get();
    return object != nullptr ? object->GetComponent<Planet>() : nullptr;
}

Region* AlienMind::GetHomeRegion() const {
    Planet* planet = GetHomePlanet();
    return planet != nullptr ? planet->GetRegion() : nullptr;
}

namespace {

// Whether a ship in the region has anywhere to go: another region within the
// reach of a route. A ship that can go nowhere never circles, so it never
// comes by a mine.
bool ReachesAnother(const Region* region) {
    // Looks at the first link alone, which relies on the map being ordered by distance: if the
    // nearest neighbour is out of reach, so are the others.
    const RegionLinkMap& links = region->GetNeighbours();
    return !links.empty() && links.begin()->first <= RegionAStar::kNeighbourReach;
}

}  // namespace

Planet* AlienMind::ChooseHome() const {
    WorldRegistry* world = WorldRegistry::Current();
    if (world == nullptr) return nullptr;
    // The regions that reach another one, when there are any.
    std::vector<Region*> regions;
    for (Region* region : world->GetRegions())
        if (ReachesAnother(region)) regions.push_back(region);
    if (regions.empty()) regions = world->GetRegions();
    Planet* chosen = nullptr;
    // Draws are independent, so a region may come up more than once. Each usable planet replaces
    // the one before, and the loop stops early at one without resources; after the last try the
    // most recent usable planet stands.
    for (int attempt = 0; attempt < kHomeTries && !regions.empty(); ++attempt) {
        const size_t index = static_cast<size_t>(Random()) % regions.size();
        // A region of no planet (or of one being torn down) is no home.
        Planet* planet = regions[index]->GetPlanet();
        if (planet == nullptr || planet->GetOwner() == nullptr) continue;
        chosen = planet;
        const int resources = planet->GetResources().Size();
        VANTORIN_LOG("%d, #. %d Number of resources: %d", static_cast<int>(regions.size()),
                     static_cast<int>(index), resources);
        if (resources == 0) break;
    }
    return chosen;
}

void AlienMind::ExpandNetwork(bool reset) {
    if (stopped_) return;
    WorldRegistry* world = WorldRegistry::Current();
    Planet* home = world != nullptr && world->GetRegions().size() >= 2 ? ChooseHome() : nullptr;
    if (home == nullptr) {
        // Too few regions (or none with a planet): try again later, once.
        if (!retry_.IsValid() && Events::Exists())
            retry_ = Timer::CallAfter(kRetryDelay, false, [this] {
                // Emptied before the new attempt, because ExpandNetwork schedules a retry only
                // while this handle is not valid. The retry always asks for a reset, even if the
                // expansion that failed did not.
                retry_ = Handle<Event>();
                ExpandNetwork(true);
            });
        return;
    }
    // The order matters: the buildings are placed on homePlanet_, and the ship needs a listed
    // factory to start from. That factory is drawn from all of them, so the ship may appear away
    // from the new home.
    homePlanet_ = home->GetOwner()->GetHandle();
    SpawnMine();
    SpawnFactory();
    SpawnShip();
    if (reset) {
        // Coming after the spawns, this leaves the new ship out of the count, which starts again
        // at 0. It also removes the old growth events, so registering below does not start a
        // second chain beside the first.
        Reset();
        RegisterShipEvents();
        RegisterBuildingEvents();
    }
    isActive_ = true;
    if (Events::Exists()) {
        // Drops the handles of announcements that are over, so the list does not grow with every
        // expansion.
        announcements_.erase(
            std::remove_if(announcements_.begin(), announcements_.end(),
                           [](const Handle<Event>& call) { return !call.IsValid(); }),
            announcements_.end());
        announcements_.push_back(Timer::CallAfter(kAnnouncementDelay, false,
                                                  [] { AnnouncerList::Announce(kExpandedText); }));
    }
}

void AlienMind::Update() {
    if (!isActive_) return;
    if (factories_.empty()) ExpandNetwork(true);
    // Reads the list as the expansion above left it, so a mine that has joined by then prevents a
    // second expansion in the same frame.
    if (mines_.empty()) ExpandNetwork(true);
    // At most one ship is bought per update and the surplus is kept: 40 units give a ship now and
    // leave 25, then another at the next update and leave 10.
    if (deliveredResources_ >= kShipPrice) {
        SpawnShip();
        deliveredResources_ -= kShipPrice;
    }
}

void AlienMind::AddDelivered(int value) {
    deliveredResources_ = SaturatingAdd(deliveredResources_, value);
}

void AlienMind::Alert() {
    if (!isCalm_) return;
    isCalm_ = false;
    // Only ships listed at this moment change mode here; one that joins later is not touched,
    // since the calm is already over.
    for (AlienShip* ship : ships_)
        if (ship->mode_ == AlienShip::Mode::Roam)
            ship->mode_ = static_cast<AlienShip::Mode>(Random() % 2 + 1);
}

void AlienMind::SpawnShip() {
    // With no factory to start from there is no ship, and nothing counts.
    if (shipsSpawned_ >= kMostShips || factories_.empty() || !Factory::Exists()) return;
    // One draw in three picks the fast ship.
    const char* file = Random() % 3 == 0 ? kFastShipFile : kShipFile;
    GameObject* ship = Factory::Instance()->CreateObject(file).Get();
    const AlienFactory* factory = factories_[static_cast<size_t>(Random()) % factories_.size()];
    const GameObject* factoryObject = factory->GetOwner();
    const Transform* from =
        factoryObject != nullptr ? factoryObject->GetComponent<Transform>() : nullptr;
    Transform* to = ship != nullptr ? ship->GetComponent<Transform>() : nullptr;
    if (from != nullptr && to != nullptr) {
        to->position_ = from->position_;
        to->rotation_ = from->rotation_;
    }
    ++shipsSpawned_;
}

void AlienMind::SpawnMine() {
    SpawnBuilding(kMineFile, AlienMine::kTypeName);
}

void AlienMind::SpawnFactory() {
    SpawnBuilding(kFactoryFile, AlienFactory::kTypeName);
}

// Shares the ship limit with SpawnShip: once 16 ships are counted, no building is made either.
void AlienMind::SpawnBuilding(const char* file, const char* type) {
    if (stopped_ || shipsSpawned_ >= kMostShips || !Factory::Exists()) return;
    Planet* home = GetHomePlanet();
    VANTORIN_FAIL_RETURN(home == nullptr, "The aliens have no home planet for \"%s\".", file);
    GameObject* building = Factory::Instance()->CreateObject(file).Get();
    Resource* resource = ResourceOf(building);
    const Health* health = building != nullptr ? building->GetComponent<Health>() : nullptr;
    if (resource == nullptr || building->GetComponent(type) == nullptr ||
        (health != nullptr && health->health_ <= 0)) {
        // Every later try would make the same: the lost building (one
        // without hit points goes at once) would be made again, and fail
        // again, every frame or two.
        if (building != nullptr) building->Destroy();
        LogError(
            "\"%s\" makes no alien building (%s) with hit points: the aliens build and expand "
            "no more.",
            file, type);
        // Also makes ExpandNetwork return at once. Reset leaves it set; ClearLevel clears it.
        stopped_ = true;
        return;
    }
    // Maps the draw to a full turn: half of kRandomMax gives pi, the far side of the planet.
    const float angle = static_cast<float>(Random()) / kRandomMax * kTwoPi;
    // Where there is no room it stands at the angle all the same, listed.
    if (resource->PlaceOnPlanet(home, angle, 0.0f) == Resource::NoRoom)
        resource->StandOnRim(*home, angle);
    // The resource may already be in a list after being placed, and an intrusive node must not be
    // inserted twice.
    if (resource->GetList() == nullptr) home->GetResources().PushBack(resource);
}

// Restarts only the pacing: the home, the calm, the delivered units and a waiting retry stay as
// they are.
void AlienMind::Reset() {
    for (Handle<Event>& event : events_) RemoveEvent(event);
    events_.clear();
    shipsSpawned_ = 0;
    shipThreshold_ = kFirstShipThreshold;
    buildingThreshold_ = kFirstBuildingThreshold;
}

// Thresholds run 3, 5, 7 and so on. The last that can be met is 15, because the count stops at 16.
void AlienMind::RegisterShipEvents() {
    if (!Events::Exists()) return;
    events_.push_back(Events::Instance()->Create([this] { return shipsSpawned_ >= shipThreshold_; },
                                                 [this] {
                                                     if (Random() % 2 == 0)
                                                         SpawnFactory();
                                                     else
                                                         SpawnMine();
                                                     // Without the raise, the event registered next would
                                                     // find its condition true at once and build again.
                                                     shipThreshold_ += kShipThresholdStep;
                                                     RegisterShipEvents();
                                                 },
                                                 false, true, false));
}

void AlienMind::RegisterBuildingEvents() {
    if (!Events::Exists()) return;
    events_.push_back(Events::Instance()->Create(
        [this] {
            return static_cast<int>(mines_.size() + factories_.size()) >= buildingThreshold_;
        },
        [this] {
            // Past the ship limit the growth stops until the next reset.
            if (shipsSpawned_ >= kMostShips) return;
            // Keeps the counters, so growth goes on from where it stands: after the expansion at 6
            // buildings the next one waits for 12.
            ExpandNetwork(false);
            buildingThreshold_ += kBuildingThresholdStep;
            RegisterBuildingEvents();
        },
        false, true, false));
}

// Shared by the destructor and ClearLevel. Announcements capture nothing, but they are taken back
// too, so none appears after its level has ended.
void AlienMind::CancelCalls() {
    for (Handle<Event>& event : events_) RemoveEvent(event);
    events_.clear();
    RemoveEvent(retry_);
    for (Handle<Event>& call : announcements_) RemoveEvent(call);
    announcements_.clear();
}

void AlienMind::ClearLevel() {
    CancelCalls();
    homePlanet_ = Handle<GameObject>();
    // Update does nothing from here on until an ExpandNetwork call succeeds again.
    isActive_ = false;
    isCalm_ = true;
    stopped_ = false;
    deliveredResources_ = 0;
    shipsSpawned_ = 0;
    shipThreshold_ = kFirstShipThreshold;
    buildingThreshold_ = kFirstBuildingThreshold;
}

}  // namespace Vantorin
