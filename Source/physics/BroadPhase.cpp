#include "physics/BroadPhase.h"

#include <algorithm>
#include <cmath>

#include "core/Prefetch.h"
#include "physics/BodyStepRecord.h"

namespace Vantorin {

namespace {

// Runs up to this long are sorted in place by insertion: most boxes pair with
// a handful of others.
constexpr uint32_t kShortRun = 24;

// The records lie all over memory and are read in an order of their own:
// the walks over them ask for the record this many places ahead, and for
// what it points to half as many places ahead, so that they do not wait on
// each record in turn.
constexpr size_t kRecordsAhead = 8;

void PrefetchRecord(const std::vector<BodyStepRecord*>& records, size_t index) {
    if (index < records.size()) Prefetch(records[index], sizeof(BodyStepRecord));
}

// A pair as the sweep places of its records, the first in the high half, so
// that keys sort into the double loop's order.
uint64_t PairKey(uint32_t first, uint32_t second) {
    return (static_cast<uint64_t>(first) << 32) | second;
}
uint32_t FirstOf(uint64_t key) {
    return uint32_t(key >> 32);
}
uint32_t SecondOf(uint64_t key) {
    return uint32_t(key);
}

// Sorts entries that are nearly in order already by insertion, which then
// takes about a pass; past a budget of moves (the first step, many bodies
// made or moved at once) a full sort takes over.
template <class Entry, class Before>
void SortByInsertion(Entry* entries, size_t count, Before before) {
    size_t budget = 4 * count + 64;
    for (size_t i = 1; i < count; ++i) {
        if (!before(entries[i], entries[i - 1])) continue;
        const Entry entry = entries[i];
        size_t k = i;
        for (; k > 0 && before(entry, entries[k - 1]); --k) {
            entries[k] = entries[k - 1];
            if (--budget == 0) {
                entries[k - 1] = entry;
                std::sort(entries, entries + count, before);
                return;
            }
        }
        entries[k] = entry;
    }
}
template <class Entry, class Before>
void SortByInsertion(std::vector<Entry>& entries, Before before) {
    SortByInsertion(entries.data(), entries.size(), before);
}

// The entries come in the boxes' sweep order (the bodies' x after the move),
// which their lower x follows all but locally. Ties may come in any order;
// the sweeps find the same pairs either way.
template <class Entry>
void SortByLowerX(std::vector<Entry>& entries) {
    SortByInsertion(entries, [](const Entry& a, const Entry& b) { return a.minX < b.minX; });
}

}  // namespace

void BroadPhase::SortRecords(std::vector<BodyStepRecord*>& records) {
    struct Entry {
        float key;
        uint32_t sequence;
        BodyStepRecord* record;
    };
    auto before = [](const Entry& a, const Entry& b) {
        const bool aNumber = !std::isnan(a.key);
        const bool bNumber = !std::isnan(b.key);
        if (aNumber != bNumber) return aNumber;
        if (aNumber && a.key != b.key) return a.key < b.key;
        return a.sequence < b.sequence;
    };
    std::vector<Entry> entries;
    entries.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        PrefetchRecord(records, i + kRecordsAhead);
        BodyStepRecord* record = records[i];
        entries.push_back({record->key_, record->sequence_, record});
    }
    // The records come in the order of the last step and bodies move little in
    // a step.
    SortByInsertion(entries, before);
    const auto count = uint32_t(entries.size());
    for (uint32_t index = 0; index < count; ++index) {
        records[index] = entries[index].record;
        records[index]->order_ = index;
    }
}

bool BroadPhase::IsPair(const BodyStepRecord& a, const BodyStepRecord& b, bool tight) {
    const bool alongX = a.box_.OverlapsX(b.box_);
    const bool alongY = a.box_.OverlapsY(b.box_);
    if (alongX || alongY) {
        if (!(a.collidable_ && b.collidable_)) return false;
        if (!(a.compact_ && b.compact_)) return true;
        if (!(alongX && alongY)) return false;
        return !(tight && a.tight_ && b.tight_) || a.TightOverlaps(b);
    }
    return a.plane_ || b.plane_;
}

void BroadPhase::FindPairsBruteForce(std::vector<BodyStepRecord*>& records,
                                     std::vector<BodyPair>& pairs, bool tight) {
    SortRecords(records);
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i]->excluded_) continue;
        for (size_t j = i + 1; j < records.size(); ++j) {
            if (records[j]->excluded_) continue;
            if (IsPair(*records[i], *records[j], tight))
                pairs.emplace_back(records[i]->body_, records[j]->body_);
        }
    }
}

inline void BroadPhase::AddFound(uint32_t a, uint32_t b) {
    found_.push_back(PairKey(std::min(a, b), std::max(a, b)));
}

// Finds the pairs of tight boxes: sorted by their tight lower x, a box can
// only overlap the boxes that start before it ends. In a crowd, many boxes
// start there that lie far off along y (the crowds of other planets at the
// same x): the boxes are first dealt into rows along y, each twice as high
// as the highest box, so that a box can only overlap boxes of its own row
// and of the rows next to it. Each row is swept, then each with the row
// above it. The wide rule is asked as well, so that the pairs stay a part
// of its pairs whatever the corners.
void BroadPhase::SweepTight() {
    if (!DealIntoRows()) {
        SortByLowerX(tightEntries_);
        SweepTightRun(tightEntries_.data(), tightEntries_.size());
        return;
    }
    const size_t rows = rowStart_.size() - 1;
    for (size_t row = 0; row < rows; ++row) {
        TightEntry* begin = rowed_.data() + rowStart_[row];
        const size_t count = rowStart_[row + 1] - rowStart_[row];
        SortByInsertion(begin, count,
                        [](const TightEntry& a, const TightEntry& b) { return a.minX < b.minX; });
        SweepTightRun(begin, count);
        if (row > 0)
            SweepTightRows(rowed_.data() + rowStart_[row - 1], rowStart_[row] - rowStart_[row - 1],
                           begin, count);
    }
}

// Deals the tight entries into rowed_ by rows along y (rowStart_), each row
// in the entries' order. False when the rows would say little or could not
// be counted (boxes of no height, rows far more than boxes): the entries
// are swept as one run then.
bool BroadPhase::DealIntoRows() {
    const std::vector<TightEntry>& entries = tightEntries_;
    const size_t count = entries.size();
    if (count < 2) return false;
    float tallest = 0.0f;
    float lowest = entries[0].minY;
    float highest = entries[0].minY;
    for (const TightEntry& entry : entries) {
        tallest = std::max(tallest, entry.maxY - entry.minY);
        lowest = std::min(lowest, entry.minY);
        highest = std::max(highest, entry.minY);
    }
    // Twice the highest box: rounding the rows cannot bring two boxes two
    // rows apart into touch.
    const double height = 2.0 * double(tallest);
    if (!(height >= 1e-20 && height <= 1e30)) return false;
    const double span = (double(highest) - double(lowest)) / height;
    if (!(span < double(4 * count + 64))) return false;
    const auto rows = size_t(span) + 1;
    rowStart_.assign(rows + 1, 0);
    rowOf_.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const auto row =
            std::min(size_t((double(entries[i].minY) - double(lowest)) / height), rows - 1);
        rowOf_[i] = uint32_t(row);
        ++rowStart_[row + 1];
    }
    for (size_t row = 0; row < rows; ++row) rowStart_[row + 1] += rowStart_[row];
    rowed_.resize(count);
    // rowStart_[row] moves to the row's end as it fills, then back.
    for (size_t i = 0; i < count; ++i) rowed_[rowStart_[rowOf_[i]]++] = entries[i];
    for (size_t row = rows; row > 0; --row) rowStart_[row] = rowStart_[row - 1];
    rowStart_[0] = 0;
    return true;
}

// The pairs within a run of tight entries sorted by lower x.
void BroadPhase::SweepTightRun(const TightEntry* entries, size_t count) {
    // In a crowd most boxes that start inside a box miss it along y, in no
    // pattern a branch could guess: each is tested without a branch and its
    // place written out whatever the answer, and only a hit moves the end
    // on. The few hits are then checked against the wide corners.
    if (scratch_.size() < count) scratch_.resize(count);
    uint32_t* hits = scratch_.data();
    for (size_t i = 0; i < count; ++i) {
        const TightEntry a = entries[i];
        size_t found = 0;
        // The tight corners are numbers.
        for (size_t j = i + 1; j < count && entries[j].minX <= a.maxX; ++j) {
            hits[found] = uint32_t(j);
            found += a.Overlaps(entries[j]);
        }
        for (size_t k = 0; k < found; ++k) {
            const TightEntry& b = entries[hits[k]];
            if (a.wide.Overlaps(b.wide)) AddFound(a.index, b.index);
        }
    }
}

// The pairs of an entry of `low` and one of `high`, two runs sorted by lower
// x. Of two boxes that overlap along x, the one that starts later starts
// inside the other: each box takes the boxes of the other run that start
// inside it (a tie is taken from `low`'s side).
void BroadPhase::SweepTightRows(const TightEntry* low, size_t lowCount, const TightEntry* high,
                                size_t highCount) {
    auto pairUp = [this](const TightEntry& a, const TightEntry& b) {
        if (a.Overlaps(b) && a.wide.Overlaps(b.wide)) AddFound(a.index, b.index);
    };
    size_t next = 0;
    for (size_t i = 0; i < lowCount; ++i) {
        const TightEntry& a = low[i];
        while (next < highCount && high[next].minX < a.minX) ++next;
        for (size_t j = next; j < highCount && high[j].minX <= a.maxX; ++j) pairUp(a, high[j]);
    }
    next = 0;
    for (size_t i = 0; i < highCount; ++i) {
        const TightEntry& a = high[i];
        while (next < lowCount && low[next].minX <= a.minX) ++next;
        for (size_t j = next; j < lowCount && low[j].minX <= a.maxX; ++j) pairUp(a, low[j]);
    }
}

// Finds the pairs among `entries` that overlap along x (and, for two compact
// boxes, along y too). Sorted by their lower x, a box can only overlap the
// boxes that start before it ends, so the scan from each box stops at the
// first that starts beyond it.
void BroadPhase::SweepX(std::vector<SweepEntry>& entries) {
    SortByLowerX(entries);
    const size_t count = entries.size();
    for (size_t i = 0; i < count; ++i) {
        const SweepEntry& a = entries[i];
        for (size_t j = i + 1; j < count; ++j) {
            const SweepEntry& b = entries[j];
            if (b.minX > a.maxX) break;
            if (!a.OverlapsX(b)) continue;
            if (a.compact && b.compact && !a.OverlapsY(b)) continue;
            AddFound(a.index, b.index);
        }
    }
}

// Finds the pairs of a box that is not tight and a tight one that overlap
// along x (both compact: along y too), both lists sorted by lower x. Of two
// overlapping boxes, the one that starts later starts inside the other: each
// box scans the other list for the boxes that start inside it (a tie is
// taken from the side that is not tight).
void BroadPhase::SweepAcross() {
    auto pairUp = [this](const SweepEntry& a, const SweepEntry& b) {
        if (!a.OverlapsX(b)) return;
        if (a.compact && b.compact && !a.OverlapsY(b)) return;
        AddFound(a.index, b.index);
    };
    for (const SweepEntry& a : byMin_) {
        auto b = std::lower_bound(tightByMin_.begin(), tightByMin_.end(), a.minX,
                                  [](const SweepEntry& entry, float x) { return entry.minX < x; });
        for (; b != tightByMin_.end() && b->minX <= a.maxX; ++b) pairUp(a, *b);
    }
    auto next = byMin_.begin();
    for (const SweepEntry& a : tightByMin_) {
        while (next != byMin_.end() && next->minX <= a.minX) ++next;
        for (auto b = next; b != byMin_.end() && b->minX <= a.maxX; ++b) pairUp(a, *b);
    }
}

// Finds the pairs that overlap along y but not x. Only boxes that are not
// compact have such pairs, and they are few (lines, triangles, planets, fast
// bodies): each is tested against every general box.
void BroadPhase::SweepYOnly(const std::vector<BodyStepRecord*>& records) {
    // The corners are tested a block at a time, branch-free so that they are
    // compared several at once; the few boxes that pass are listed without a
    // branch (which of them pass follows no pattern) and looked at after.
    constexpr size_t block = 64;
    const size_t count = general_.size();
    const float* minX = generalMinX_.data();
    const float* maxX = generalMaxX_.data();
    const float* minY = generalMinY_.data();
    const float* maxY = generalMaxY_.data();
    const uint8_t* isLoose = generalLoose_.data();
    int32_t passed[block];
    uint32_t hits[block];
    for (uint32_t loose : loose_) {
        const BodyStepRecord& a = *records[loose];
        const float aMinX = a.box_.min.x, aMaxX = a.box_.max.x;
        const float aMinY = a.box_.min.y, aMaxY = a.box_.max.y;
        for (size_t begin = 0; begin < count; begin += block) {
            const size_t size = std::min(block, count - begin);
            int32_t any = 0;
            // As !OverlapsX && OverlapsY of `a` with each box.
            for (size_t k = 0; k < size; ++k) {
                const size_t i = begin + k;
                const bool alongX = SpansOverlap(aMinX, aMaxX, minX[i], maxX[i]);
                const bool alongY = SpansOverlap(aMinY, aMaxY, minY[i], maxY[i]);
                passed[k] = int32_t(alongY & !alongX);
                any |= passed[k];
            }
            if (any == 0) continue;
            size_t found = 0;
            for (size_t k = 0; k < size; ++k) {
                hits[found] = uint32_t(k);
                found += size_t(passed[k]);
            }
            for (size_t h = 0; h < found; ++h) {
                const size_t i = begin + hits[h];
                const uint32_t index = general_[i];
                if (index == loose) continue;
                // A pair of loose boxes is found once, from the earlier one.
                if (index < loose && isLoose[i] != 0) continue;
                AddFound(loose, index);
            }
        }
    }
}

void BroadPhase::Collect(const std::vector<BodyStepRecord*>& records, bool tight) {
    general_.clear();
    generalLoose_.clear();
    generalMinX_.clear();
    generalMaxX_.clear();
    generalMinY_.clear();
    generalMaxY_.clear();
    planes_.clear();
    loose_.clear();
    tightEntries_.clear();
    byMin_.clear();
    tightByMin_.clear();
    found_.clear();
    bodies_.resize(records.size());
    spheres_.resize(records.size());
    filters_.resize(records.size());
    zones_.resize(records.size());
    held_.resize(records.size());
    for (uint32_t index = 0; index < records.size(); ++index) {
        PrefetchRecord(records, index + kRecordsAhead);
        if (index + kRecordsAhead / 2 < records.size()) {
            const std::vector<GravityZoneGenerator*>& zones =
                records[index + kRecordsAhead / 2]->zones_;
            if (!zones.empty()) Prefetch(zones.data(), sizeof(GravityZoneGenerator*));
        }
        const BodyStepRecord& record = *records[index];
        bodies_[index] = record.body_;
        spheres_[index] = record.sphere_;
        filters_[index] = record.filter_;
        zones_[index] = record.zone_;
        held_[index] = HeldZonesOf(record);
        if (record.excluded_) continue;
        if (record.plane_) {
            planes_.push_back(index);
            continue;
        }
        if (!record.collidable_) continue;
        general_.push_back(index);
        generalLoose_.push_back(record.compact_ ? 0 : 1);
        generalMinX_.push_back(record.box_.min.x);
        generalMaxX_.push_back(record.box_.max.x);
        generalMinY_.push_back(record.box_.min.y);
        generalMaxY_.push_back(record.box_.max.y);
        if (!record.compact_) loose_.push_back(index);
        const bool isTight = tight && record.compact_ && record.tight_;
        const FlatBox box = record.box_.Flat();
        // Taken while the record is at hand: the records lie all over memory.
        if (isTight) tightEntries_.push_back({record.tightBox_, index, box});
        // A coordinate that is not a number overlaps nothing along its axis.
        if (std::isnan(box.minX) || std::isnan(box.maxX)) continue;
        (isTight ? tightByMin_ : byMin_).push_back({box, index, record.compact_});
    }

    SweepTight();
    SweepX(byMin_);
    SortByLowerX(tightByMin_);
    SweepAcross();
    SweepYOnly(records);

    // Planes pair with nearly everything; test them against every box.
    for (size_t p = 0; p < planes_.size(); ++p) {
        const uint32_t planeIndex = planes_[p];
        for (uint32_t index = 0; index < records.size(); ++index) {
            if (index == planeIndex || records[index]->excluded_) continue;
            // A pair of planes is handled once, from the earlier plane.
            if (records[index]->plane_ && index < planeIndex) continue;
            if (IsPair(*records[planeIndex], *records[index])) AddFound(planeIndex, index);
        }
    }
    Order(static_cast<uint32_t>(records.size()));
}

// Into the double loop's order: a counting sort by the first box, then each
// run by the second. A pair is found once, so a long run (a planet's, a
// plane's) is ordered by a bit per box it pairs with: one pass where a sort
// of hundreds of pairs for each of a few dozen boxes cost more than finding
// them.
void BroadPhase::Order(uint32_t count) {
    seen_.assign((size_t(count) + 63) / 64, 0);
    bucketStart_.assign(count + 1, 0);
    for (uint64_t key : found_) ++bucketStart_[FirstOf(key) + 1];
    for (uint32_t i = 0; i < count; ++i) bucketStart_[i + 1] += bucketStart_[i];
    ordered_.resize(found_.size());
    for (uint64_t key : found_) ordered_[bucketStart_[FirstOf(key)]++] = key;
    // bucketStart_[i] is now the end of bucket i, which is where bucket i + 1 starts.
    uint32_t begin = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t end = bucketStart_[i];
        if (end - begin > kShortRun) {
            for (uint32_t j = begin; j < end; ++j) {
                const uint32_t second = SecondOf(ordered_[j]);
                seen_[second / 64] |= uint64_t(1) << (second % 64);
            }
            uint32_t out = begin;
            for (size_t word = i / 64; out < end && word < seen_.size(); ++word) {
                for (uint64_t bits = seen_[word]; bits != 0; bits &= bits - 1)
                    ordered_[out++] = PairKey(i, uint32_t(word * 64 + __builtin_ctzll(bits)));
                seen_[word] = 0;
            }
        } else {
            for (uint32_t j = begin + 1; j < end; ++j) {
                const uint64_t key = ordered_[j];
                uint32_t k = j;
                for (; k > begin && ordered_[k - 1] > key; --k) ordered_[k] = ordered_[k - 1];
                ordered_[k] = key;
            }
        }
        begin = end;
    }
}

void BroadPhase::FindPairs(std::vector<BodyStepRecord*>& records, std::vector<BodyPair>& pairs,
                           bool tight) {
    FindPairPlaces(records, tight);
    pairs.reserve(pairs.size() + places_.size());
    for (uint64_t key : places_) pairs.emplace_back(bodies_[FirstOf(key)], bodies_[SecondOf(key)]);
}

void BroadPhase::FindPairPlaces(std::vector<BodyStepRecord*>& records, bool tight) {
    SortRecords(records);
    Collect(records, tight);
    places_.swap(ordered_);
}

BroadPhase::HeldZones BroadPhase::HeldZonesOf(const BodyStepRecord& record) {
    const size_t size = record.zones_.size();
    return {size == 0 ? nullptr : record.zones_.front(),
            static_cast<uint32_t>(size < 2 ? size : 2)};
}

void BroadPhase::NoteZonesAt(uint32_t index, const BodyStepRecord& record) {
    if (index < held_.size()) held_[index] = HeldZonesOf(record);
}

void BroadPhase::FindWidePairsAfter(const std::vector<BodyStepRecord*>& records, uint32_t first,
                                    uint32_t second, std::vector<BodyPair>& pairs) {
    FindWidePlacesAfter(records, first, second);
    pairs.clear();
    for (uint64_t key : places_) pairs.emplace_back(bodies_[FirstOf(key)], bodies_[SecondOf(key)]);
}

void BroadPhase::FindWidePlacesAfter(const std::vector<BodyStepRecord*>& records, uint32_t first,
                                     uint32_t second) {
    Collect(records, false);
    places_.clear();
    const uint64_t last = PairKey(first, second);
    for (uint64_t key : ordered_) {
        if (key <= last) continue;
        if (bodies_[FirstOf(key)] == nullptr || bodies_[SecondOf(key)] == nullptr) continue;
        places_.push_back(key);
    }
}

}  // namespace Vantorin
