/*
 * Puts aliens and a turret into a scripted match and folds their state into its hash. The set-up
 * only queues steps, which Match::Play runs at the end of frames 40, 70 and 100 of game time. The
 * hash side reads the same mind and factory after the last frame, and at each traced moment.
 */
#include "MatchAliensPart.h"

#include "combat/AlienFactory.h"
#include "combat/AlienMind.h"
#include "combat/AlienMine.h"
#include "combat/AlienShip.h"
#include "combat/Turret.h"
#include "core/Transform.h"
#include "world/Industry.h"
#include "world/Planet.h"

namespace Vantorin {

namespace {

// The match owns the queued steps, so the reference they capture outlives them.
void SetUpAliens(Match& match) {
    match.At(40, [&match] { match.GetLogic().GetAlienMind().ExpandNetwork(true); });
    match.At(70, [&match] { match.GetLogic().GetAlienMind().AddDelivered(31); });
    match.At(100, [&match] {
        Planet* home = match.GetLogic().GetAlienMind().GetHomePlanet();
        // Leaving before CreateObject means no turret is made when there is no home planet.
        if (home == nullptr) return;
        GameObject* object = match.GetFactory().CreateObject("Objects/Turret.kvd").Get();
        auto* turret = ComponentOf<Turret>(object);
        if (turret == nullptr || !turret->PickUp()) return;
        turret->Place(1.0f, *home->GetOwner());
    });
}

template <class T>
void AddOwners(MatchHash& hash, const std::vector<T*>& members) {
    // The size marks where a list ends: without it, ships {1, 2} with no mines would hash like
    // ships {1} with mines {2}.
    hash.Add(members.size());
    for (const T* member : members) hash.AddOwner(member);
}

void HashAliens(Match& match, MatchHash& hash) {
    const AlienMind& mind = match.GetLogic().GetAlienMind();
    hash.Add(mind.IsActive());
    hash.Add(mind.IsCalm());
    hash.Add(mind.GetDelivered());
    hash.Add(mind.GetShipsSpawned());
    hash.Add(mind.GetShipThreshold());
    hash.Add(mind.GetBuildingThreshold());
    hash.AddId(mind.GetHomePlanetObject().GetId());
    hash.Add(mind.GetEvents().size());
    AddOwners(hash, mind.GetShips());
    AddOwners(hash, mind.GetMines());
    AddOwners(hash, mind.GetFactories());
    // The owners went in above in this same order, so these values need no ids.
    for (const AlienMine* mine : mind.GetMines()) {
        hash.Add(mine->IsBusy());
        hash.Add(mine->GetAngle());
    }
    for (const AlienFactory* factory : mind.GetFactories()) {
        hash.Add(factory->IsBusy());
        hash.Add(factory->GetAngle());
    }
    for (const Factory::ObjectPair& pair : match.GetFactory().GetObjects()) {
        const Turret* turret = pair.second->GetComponent<Turret>();
        if (turret == nullptr) continue;
        hash.AddId(pair.first);
        hash.Add(turret->IsArmed());
        hash.Add(turret->GetCooldownTimer());
        // With nothing below, AddOwner adds 0, so each turret still fills this place.
        hash.AddOwner(turret->GetBelow());
        if (const Transform* transform = turret->GetTransform()) hash.Add(transform->position_);
    }
}

}  // namespace

MatchPart AliensPart() {
    // Play hashes the name too: renaming the part changes the match's final value.
    return {"aliens", SetUpAliens, HashAliens};
}

}  // namespace Vantorin
