/*
 * One pass over the members keeps a running maximum: kills of 3, 5 and 5 make the second member
 * leader.
 */
#include "combat/Team.h"

#include "combat/Competitor.h"

namespace Vantorin {

void Team::UpdateLeader(int32_t teamNumber) {
    int32_t best = 0;
    for (Competitor* member : members_) {
        if (member->kills_ > best) {
            if (GameObject* owner = member->GetOwner()) leader_ = owner->GetHandle();
            best = member->kills_;
        }
    }
    if (teamNumber == 0) score_ = best;
}

}  // namespace Vantorin
