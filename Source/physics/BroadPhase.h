#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/GameObject.h"
#include "core/Vector3.h"
#include "physics/AxisAlignedBoundingBox.h"
#include "physics/Body.h"

namespace Vantorin {

class BodyStepRecord;
class Body;
class GravityZoneGenerator;

// Finds the candidate pairs of a step among the boxes of refreshed step
// records (BodyStepRecord).
//
// The wide rule, for two boxes a before b in the sweep order: when their boxes
// overlap along x or along y, they pair if both are collidable; when they
// overlap along neither and one of them is a plane, they pair regardless of
// the flags (planes are infinite; their boxes say little); otherwise not.
// Overlapping along one axis is enough because a line reaches beyond its box
// and a fast body beyond its margin; two compact boxes (see
// BodyStepRecord) must overlap along both, since apart along either
// their shapes cannot touch and testing them could only report a miss.
//
// The tight rule is the wide rule, and two tight boxes must also overlap
// tightly along both axes: their spheres cannot touch otherwise, so only
// misses are left out. A crowd's margins overlap far more often than its
// spheres.
//
// Every pair that satisfies the rule is found, in the order of a double loop
// over the boxes sorted by `key_`: by the first box's place, then the second's.
// Stopping the inner loop at the first box that overlaps on neither axis, as
// a plain sweep over the body positions would, misses large boxes sorted
// behind small far ones; instead each axis is swept over the box corners and
// the results are merged into that order.
class BroadPhase {
public:
    using BodyPair = std::pair<Body*, Body*>;

    // Sorts `records` into the sweep order and appends the pairs to `pairs`,
    // by the tight rule or by the wide one.
    void FindPairs(std::vector<BodyStepRecord*>& records, std::vector<BodyPair>& pairs,
                   bool tight = true);
    // The same, leaving the pairs only as their sweep places (GetPairPlaces)
    // with the bodies by place (BodyAt): a crowd has tens of thousands of
    // pairs, and a list of their bodies would be one more array as large to
    // write and read back each step.
    void FindPairPlaces(std::vector<BodyStepRecord*>& records, bool tight = true);

    // Replaces `pairs` with the pairs of the wide rule that come after the
    // pair of the boxes in sweep places `first` and `second` (first before
    // second), among records still in the order of the last sort. A record
    // whose body is gone (null) is left out.
    void FindWidePairsAfter(const std::vector<BodyStepRecord*>& records, uint32_t first,
                            uint32_t second, std::vector<BodyPair>& pairs);
    // The same, as places only (FindPairPlaces).
    void FindWidePlacesAfter(const std::vector<BodyStepRecord*>& records, uint32_t first,
                             uint32_t second);

    // The same pairs in the same order by testing every pair of boxes: the
    // oracle of the tests and the yardstick of the benchmark.
    static void FindPairsBruteForce(std::vector<BodyStepRecord*>& records,
                                    std::vector<BodyPair>& pairs, bool tight = true);

    // Ascending key; keys that are not numbers last; ties by order of
    // addition. Sets each record's `order_`.
    static void SortRecords(std::vector<BodyStepRecord*>& records);

    // SpheresSurelyApart for the bodies of the records in sweep places `first`
    // and `second`, from the copies the last search of pairs took of their
    // records' spheres (BodyStepRecord::sphere_): the pair loop reads no
    // body for it. Only sound while no body has moved or changed shape since.
    bool SurelyApart(uint32_t first, uint32_t second) const {
        return SpheresSurelyApart(spheres_[first], spheres_[second]);
    }
    // Whether a hit of the bodies of the records in sweep places `first`
    // and `second` may be heard by either object (CollisionHeard), from the
    // copies the last search of pairs took of their records' filters
    // (BodyStepRecord::filter_). Only sound while no object's revision has
    // moved since the records were filled.
    bool MayBeHeard(uint32_t first, uint32_t second) const {
        const GameObject::CollisionFilter& a = filters_[first];
        const GameObject::CollisionFilter& b = filters_[second];
        return GameObject::Hears(a.partnerBits, b.nameBits) ||
               GameObject::Hears(b.partnerBits, a.nameBits);
    }
    // The sweep places of the pairs the last FindPairs or FindWidePairsAfter
    // gave, in their order: the first in the high half of each, the second
    // in the low half.
    const std::vector<uint64_t>& GetPairPlaces() const { return places_; }
    // The body of the record in sweep place `index` as the last search of
    // pairs found it, or null once ForgetBodyAt let it go.
    Body* BodyAt(uint32_t index) const { return bodies_[index]; }
    // For a body removed while its pairs are still read by place: its pairs
    // then give null, as those of a record whose body was gone do.
    void ForgetBodyAt(uint32_t index) {
        if (index < bodies_.size()) bodies_[index] = nullptr;
    }
    // The planet's gravity zone of the record in sweep place `index` as the
    // last search of pairs found it (BodyStepRecord::zone_).
    GravityZoneGenerator* ZoneAt(uint32_t index) const { return zones_[index]; }

    // Whether the record in sweep place `index` may be paired with `zone`,
    // from the copy the last search of pairs took of its zone list (its
    // first zone and its size), kept by NoteZonesAt: false only when the
    // list surely does not hold it.
    bool MayHoldZone(uint32_t index, const GravityZoneGenerator* zone) const {
        const HeldZones& held = held_[index];
        return held.count > 1 || (held.count == 1 && held.first == zone);
    }
    // Whether the record in sweep place `index` is surely paired with
    // `zone`, from the same copy: the first zone of its list is `zone`.
    bool SurelyHoldsZone(uint32_t index, const GravityZoneGenerator* zone) const {
        const HeldZones& held = held_[index];
        return held.count > 0 && held.first == zone;
    }
    // The copy above made again from `record`, which changed its list
    // while in sweep place `index`; a place the last search did not give is
    // left alone.
    void NoteZonesAt(uint32_t index, const BodyStepRecord& record);

    // The rule above for a pair of records that are both part of the sweep.
    static bool IsPair(const BodyStepRecord& a, const BodyStepRecord& b, bool tight = true);

private:
    // The x sweep reads only corners and flags: a packed copy keeps it in cache.
    struct SweepEntry : FlatBox {
        uint32_t index;
        bool compact;
    };
    // A tight record's tight box, and its box for the wide rule.
    struct TightEntry : FlatBox {
        uint32_t index;
        FlatBox wide;
    };

    // The first zone of a record's zone list and the list's size, up to 2.
    struct HeldZones {
        const GravityZoneGenerator* first = nullptr;
        uint32_t count = 0;
    };
    static HeldZones HeldZonesOf(const BodyStepRecord& record);

    // Finds the pairs of the records in sweep order into `ordered_`.
    void Collect(const std::vector<BodyStepRecord*>& records, bool tight);
    void SweepTight();
    bool DealIntoRows();
    void SweepTightRun(const TightEntry* entries, size_t count);
    void SweepTightRows(const TightEntry* low, size_t lowCount, const TightEntry* high,
                        size_t highCount);
    void SweepX(std::vector<SweepEntry>& entries);
    void SweepAcross();
    void SweepYOnly(const std::vector<BodyStepRecord*>& records);
    void Order(uint32_t count);
    // Adds the pair of the records in sweep places `a` and `b`, either way round.
    void AddFound(uint32_t a, uint32_t b);

    // Scratch space kept between steps.
    std::vector<uint32_t> general_;
    // Whether each general box is loose (not compact), in the same order.
    std::vector<uint8_t> generalLoose_;
    // The corners of the general boxes, in the order of general_, one array
    // an axis end: SweepYOnly tests every loose box against all of them.
    std::vector<float> generalMinX_;
    std::vector<float> generalMaxX_;
    std::vector<float> generalMinY_;
    std::vector<float> generalMaxY_;
    std::vector<uint32_t> planes_;
    std::vector<uint32_t> loose_;
    // Boxes that are not tight, and tight ones, by their lower x.
    std::vector<SweepEntry> byMin_;
    std::vector<SweepEntry> tightByMin_;
    // The tight boxes' entries, by their tight lower x once sorted.
    std::vector<TightEntry> tightEntries_;
    // The tight entries dealt into rows along y: each row's first entry in
    // rowed_, and each entry's row (DealIntoRows).
    std::vector<TightEntry> rowed_;
    std::vector<uint32_t> rowStart_;
    std::vector<uint32_t> rowOf_;
    std::vector<uint64_t> found_;
    // Room for a sweep to write candidates without a test per write.
    std::vector<uint32_t> scratch_;
    // Each box's body by its sweep place: the pairs are made from this
    // rather than from the boxes themselves.
    std::vector<Body*> bodies_;
    // Each record's sphere by its sweep place: the pair loop tests crowds of
    // pairs that miss, and a packed copy keeps their records out of the cache.
    std::vector<QuickSphere> spheres_;
    // Each record's filter by its sweep place, for the same reason: most of
    // the pairs left are a crowd's bodies that do not hear each other.
    std::vector<GameObject::CollisionFilter> filters_;
    // Each record's zone by its sweep place, for the same reason.
    std::vector<GravityZoneGenerator*> zones_;
    // What each record's zone list holds, by its sweep place (MayHoldZone):
    // most pairs with a planet are misses whose body is paired with no zone
    // or only with another planet's.
    std::vector<HeldZones> held_;
    // What GetPairPlaces gives.
    std::vector<uint64_t> places_;
    std::vector<uint64_t> ordered_;
    std::vector<uint32_t> bucketStart_;
    // A bit per box for ordering a long run; all clear between runs.
    std::vector<uint64_t> seen_;
};

}  // namespace Vantorin
