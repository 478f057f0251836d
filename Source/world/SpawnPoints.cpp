#include "world/SpawnPoints.h"

#include <algorithm>

#include "core/Random.h"
#include "world/SpawnPoint.h"

namespace Vantorin {

namespace {

void EraseFirst(std::vector<SpawnPoint*>& points, SpawnPoint* point) {
    auto found = std::find(points.begin(), points.end(), point);
    if (found != points.end()) points.erase(found);
}

}  // namespace

void SpawnPoints::Add(SpawnPoint* point) {
    if (point == nullptr) return;
    if (point->team_ == 1) team1_.push_back(point);
    if (point->team_ == 2) team2_.push_back(point);
    all_.push_back(point);
}

void SpawnPoints::Remove(SpawnPoint* point) {
    // Both team lists, not only the one of the point's current team: a point
    // whose values were read again after it registered must not stay behind.
    EraseFirst(team1_, point);
    EraseFirst(team2_, point);
    EraseFirst(all_, point);
}

void SpawnPoints::Clear() {
    all_.clear();
    team1_.clear();
    team2_.clear();
}

Handle<GameObject> SpawnPoints::GetRandomSpawnPoint(int type) const {
    if (all_.empty()) return Handle<GameObject>();
    const std::vector<SpawnPoint*>& points = type == 1 ? team1_ : type == 2 ? team2_ : all_;
    if (points.empty()) return Handle<GameObject>();
    SpawnPoint* point = points[static_cast<size_t>(Random()) % points.size()];
    GameObject* owner = point->GetOwner();
    return owner != nullptr ? owner->GetHandle() : Handle<GameObject>();
}

}  // namespace Vantorin
