#include "physics/BroadPhase.h"

#include <algorithm>
#include <cmath>

#include "physics/AxisAlignedBoundingBox.h"

namespace Vantorin {

namespace {

uint64_t PairKey(uint32_t first, uint32_t second) {
    return (static_cast<uint64_t>(first) << 32) | second;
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
    const bool alongX = a.OverlapsX(b);
    const bool alongY = a.OverlapsY(b);
    if (alongX || alongY) {
        if (!(a.collidable && b.collidable)) return false;
        return !(a.compact && b.compact) || (alongX && alongY);
    }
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

// Finds the pairs of general boxes that overlap along x (and, for two compact
// boxes, along y too). Sorted by their lower x, a box can only overlap the
// boxes that start before it ends, so the scan from each box stops at the
// first that starts beyond it.
void BroadPhase::SweepX(const std::vector<AxisAlignedBoundingBox*>& boxes) {
    byMin_.clear();
    for (uint32_t index : general_) {
        const AxisAlignedBoundingBox& box = *boxes[index];
        // A coordinate that is not a number overlaps nothing along its axis.
        if (std::isnan(box.min.point.x) || std::isnan(box.max.point.x)) continue;
        byMin_.push_back({box.min.point.x, box.max.point.x, box.min.point.y, box.max.point.y, index,
                          box.compact});
    }
    std::sort(byMin_.begin(), byMin_.end(),
              [](const SweepEntry& a, const SweepEntry& b) { return a.minX < b.minX; });
    const size_t count = byMin_.size();
    for (size_t i = 0; i < count; ++i) {
        const SweepEntry& a = byMin_[i];
        for (size_t j = i + 1; j < count; ++j) {
            const SweepEntry& b = byMin_[j];
            if (b.minX > a.maxX) break;
            if (b.maxX < a.minX) continue;
            // Closed intervals, as OverlapsY.
            if (a.compact && b.compact && !(b.maxY >= a.minY && b.minY <= a.maxY)) continue;
            found_.push_back(PairKey(std::min(a.index, b.index), std::max(a.index, b.index)));
        }
    }
}

// Finds the pairs that overlap along y but not x. Only boxes that are not
// compact have such pairs, and they are few (lines, triangles, planets, fast
// bodies): each is tested against every general box.
void BroadPhase::SweepYOnly(const std::vector<AxisAlignedBoundingBox*>& boxes) {
    for (uint32_t loose : loose_) {
        const AxisAlignedBoundingBox& a = *boxes[loose];
        for (uint32_t index : general_) {
            if (index == loose) continue;
            const AxisAlignedBoundingBox& b = *boxes[index];
            // A pair of loose boxes is found once, from the earlier one.
            if (!b.compact && index < loose) continue;
            if (!a.OverlapsY(b) || a.OverlapsX(b)) continue;
            found_.push_back(PairKey(std::min(loose, index), std::max(loose, index)));
        }
    }
}

void BroadPhase::FindPairs(std::vector<AxisAlignedBoundingBox*>& boxes,
                           std::vector<BodyPair>& pairs) {
    SortBoxes(boxes);

    general_.clear();
    planes_.clear();
    loose_.clear();
    found_.clear();
    for (uint32_t index = 0; index < boxes.size(); ++index) {
        const AxisAlignedBoundingBox& box = *boxes[index];
        if (box.excluded) continue;
        if (box.plane)
            planes_.push_back(index);
        else if (box.collidable)
            general_.push_back(index);
        if (!box.plane && box.collidable && !box.compact) loose_.push_back(index);
    }

    SweepX(boxes);
    SweepYOnly(boxes);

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
