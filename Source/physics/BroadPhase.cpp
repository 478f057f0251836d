#include "physics/BroadPhase.h"

#include <algorithm>
#include <cmath>

#include "physics/AxisAlignedBoundingBox.h"

namespace Vantorin {

namespace {

uint64_t PairKey(uint32_t first, uint32_t second) {
    return (static_cast<uint64_t>(first) << 32) | second;
}

float Lower(const AxisAlignedBoundingBox& box, int axis) {
    return axis == 0 ? box.min.point.x : box.min.point.y;
}

float Upper(const AxisAlignedBoundingBox& box, int axis) {
    return axis == 0 ? box.max.point.x : box.max.point.y;
}

}  // namespace

void BroadPhase::SortBoxes(std::vector<AxisAlignedBoundingBox*>& boxes) {
    std::sort(boxes.begin(), boxes.end(),
              [](const AxisAlignedBoundingBox* a, const AxisAlignedBoundingBox* b) {
                  const bool aNumber = !std::isnan(a->key);
                  const bool bNumber = !std::isnan(b->key);
                  if (aNumber != bNumber) return aNumber;
                  if (aNumber && a->key != b->key) return a->key < b->key;
                  return a->sequence < b->sequence;
              });
}

bool BroadPhase::IsPair(const AxisAlignedBoundingBox& a, const AxisAlignedBoundingBox& b) {
    if (a.OverlapsX(b) || a.OverlapsY(b)) return a.collidable && b.collidable;
    return a.plane || b.plane;
}

void BroadPhase::FindPairsBruteForce(std::vector<AxisAlignedBoundingBox*>& boxes,
                                     std::vector<BodyPair>& pairs) {
    SortBoxes(boxes);
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i]->excluded) continue;
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            if (boxes[j]->excluded) continue;
            if (IsPair(*boxes[i], *boxes[j])) pairs.emplace_back(boxes[i]->body, boxes[j]->body);
        }
    }
}

// Finds the pairs of general boxes that overlap along `axis` (0 for x, 1 for
// y). Sorted by their lower corner, a box can only overlap the boxes that
// start before its upper corner ends, so the scan from each box stops at the
// first that starts beyond it. Pairs that also overlap along x are left to the
// x pass, so no pair is found twice.
void BroadPhase::SweepAxis(int axis, const std::vector<AxisAlignedBoundingBox*>& boxes) {
    byMin_.clear();
    for (uint32_t index : general_) {
        const AxisAlignedBoundingBox& box = *boxes[index];
        // A coordinate that is not a number overlaps nothing along this axis.
        if (std::isnan(Lower(box, axis)) || std::isnan(Upper(box, axis))) continue;
        byMin_.push_back(index);
    }
    std::sort(byMin_.begin(), byMin_.end(), [&](uint32_t a, uint32_t b) {
        return Lower(*boxes[a], axis) < Lower(*boxes[b], axis);
    });
    for (size_t i = 0; i < byMin_.size(); ++i) {
        const AxisAlignedBoundingBox& a = *boxes[byMin_[i]];
        const float upper = Upper(a, axis);
        for (size_t j = i + 1; j < byMin_.size(); ++j) {
            const AxisAlignedBoundingBox& b = *boxes[byMin_[j]];
            if (Lower(b, axis) > upper) break;
            if (Upper(b, axis) < Lower(a, axis)) continue;
            if (axis == 1 && a.OverlapsX(b)) continue;
            const uint32_t first = std::min(byMin_[i], byMin_[j]);
            const uint32_t second = std::max(byMin_[i], byMin_[j]);
            found_.push_back(PairKey(first, second));
        }
    }
}

void BroadPhase::FindPairs(std::vector<AxisAlignedBoundingBox*>& boxes,
                           std::vector<BodyPair>& pairs) {
    SortBoxes(boxes);

    general_.clear();
    planes_.clear();
    found_.clear();
    for (uint32_t index = 0; index < boxes.size(); ++index) {
        const AxisAlignedBoundingBox& box = *boxes[index];
        if (box.excluded) continue;
        if (box.plane)
            planes_.push_back(index);
        else if (box.collidable)
            general_.push_back(index);
    }

    SweepAxis(0, boxes);
    SweepAxis(1, boxes);

    // Planes pair with nearly everything; test them against every box.
    for (size_t p = 0; p < planes_.size(); ++p) {
        const uint32_t planeIndex = planes_[p];
        for (uint32_t index = 0; index < boxes.size(); ++index) {
            if (index == planeIndex || boxes[index]->excluded) continue;
            // A pair of planes is handled once, from the earlier plane.
            if (boxes[index]->plane && index < planeIndex) continue;
            if (!IsPair(*boxes[planeIndex], *boxes[index])) continue;
            found_.push_back(PairKey(std::min(planeIndex, index), std::max(planeIndex, index)));
        }
    }

    // Into the double loop's order: a counting sort by the first box, then each
    // (short) run by the second.
    const uint32_t count = static_cast<uint32_t>(boxes.size());
    bucketStart_.assign(count + 1, 0);
    for (uint64_t key : found_) ++bucketStart_[(key >> 32) + 1];
    for (uint32_t i = 0; i < count; ++i) bucketStart_[i + 1] += bucketStart_[i];
    ordered_.resize(found_.size());
    for (uint64_t key : found_) ordered_[bucketStart_[key >> 32]++] = key;
    // bucketStart_[i] is now the end of bucket i, which is where bucket i + 1 starts.
    uint32_t begin = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t end = bucketStart_[i];
        if (end - begin > 1) std::sort(ordered_.begin() + begin, ordered_.begin() + end);
        begin = end;
    }

    pairs.reserve(pairs.size() + ordered_.size());
    for (uint64_t key : ordered_)
        pairs.emplace_back(boxes[key >> 32]->body, boxes[key & 0xffffffffu]->body);
}

}  // namespace Vantorin
