#pragma once

#include <vector>

#include "core/GameObject.h"
#include "core/Handle.h"

namespace Vantorin {

class SpawnPoint;

// The world registry's list of the level's spawn points: every point in
// registration order, and the points of the two player teams apart. Points
// add themselves when they initialize and leave when they are destroyed; the
// registry owns none of them and is emptied between levels.
class SpawnPoints {
public:
    SpawnPoints() = default;
    virtual ~SpawnPoints() = default;
    SpawnPoints(const SpawnPoints&) = delete;
    SpawnPoints& operator=(const SpawnPoints&) = delete;

    // Appends the point to all, and to its team's list for team 1 or 2.
    void Add(SpawnPoint* point);
    // Takes out the point's first occurrence from every list; a point not
    // listed changes nothing.
    void Remove(SpawnPoint* point);
    void Clear();

    // The owner of a random point: of team 1 for type 1, of team 2 for type
    // 2, of any team for every other type. The empty handle when that list
    // (or the whole registry) is empty.
    Handle<GameObject> GetRandomSpawnPoint(int type) const;

    const std::vector<SpawnPoint*>& GetAll() const { return all_; }
    const std::vector<SpawnPoint*>& GetTeam(int team) const { return team == 2 ? team2_ : team1_; }

private:
    std::vector<SpawnPoint*> all_;
    std::vector<SpawnPoint*> team1_;
    std::vector<SpawnPoint*> team2_;
};

}  // namespace Vantorin
