#include "world/SpawnPoint.h"

#include "core/Assert.h"
#include "core/Stream.h"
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
    WorldRegistry* world = WorldRegistry::Current();
    if (world_.Get() != nullptr || world == nullptr) return;
    world->GetSpawnPoints().Add(this);
    world_.Join(world);
}

}  // namespace Vantorin
