/*
 * Reads and writes a spawn point's team and ties its entry in the registry's lists to its
 * lifetime. The team has to be read before Initialize, because Add picks the list by the team_ of
 * that moment.
 */
#include "world/SpawnPoint.h"

#include "core/Assert.h"
#include "core/GameObject.h"
#include "core/Stream.h"
#include "rendering/Sparkle.h"
#include "world/SpawnPoints.h"
#include "world/WorldRegistry.h"

namespace Vantorin {

SpawnPoint::~SpawnPoint() {
    if (WorldRegistry* world = world_.Get()) world->GetSpawnPoints().Remove(this);
}

void SpawnPoint::Serialize(Stream& stream) {
    stream.Write("[Team] ").Write(team_).Write("\n");
}

void SpawnPoint::Deserialize(Stream& stream) {
    int team = 0;
    stream.Read(team);
    if (team < 0 || team > 2) {
        LogError("A spawn point names team %d; only 0, 1 and 2 exist: it serves team 0.", team);
        team = 0;
    }
    team_ = team;
}

void SpawnPoint::Initialize() {
    // A point sparkles only while a competitor waits at it (Competitor).
    if (Sparkle* sparkle = ComponentOf<Sparkle>(owner_)) sparkle->emitting_ = false;
    WorldRegistry* world = WorldRegistry::Current();
    // A repeated Initialize stops here: Add accepts duplicates and Remove erases one per list, so
    // a second entry would outlive the point.
    if (world_.Get() != nullptr || world == nullptr) return;
    world->GetSpawnPoints().Add(this);
    world_.Join(world);
}

}  // namespace Vantorin
