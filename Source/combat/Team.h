#pragma once

#include <cstdint>
#include <vector>

#include "core/GameObject.h"
#include "core/Handle.h"

namespace Vantorin {

class Competitor;

// One of the three teams of a match: its competitors in registration order,
// its score, its deaths and its leader (the member with the most kills).
// The combat registry holds the three records, indexed by a competitor's team_.
struct Team {
    // Makes the member with the most kills the leader: the earlier member
    // wins a tie, and a team whose members have no kill keeps its leader.
    // For team 0 the score becomes the leader's kills; the other teams'
    // scores are left alone.
    void UpdateLeader(int32_t teamNumber);

    std::vector<Competitor*> members_;
    int32_t score_ = 0;
    int32_t deaths_ = 0;
    Handle<GameObject> leader_;
};

}  // namespace Vantorin
