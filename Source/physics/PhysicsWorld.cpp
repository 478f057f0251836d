#include "physics/PhysicsWorld.h"

#include <algorithm>
#include <string>

#include "core/ComponentCreator.h"
#include "core/ComponentNames.h"
#include "core/Core.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "physics/BodyStepRecord.h"
#include "physics/GravityZoneGenerator.h"
#include "physics/Shape.h"

namespace Vantorin {

namespace {
constexpr float kWorldGravity = 20.0f;
constexpr size_t kReservedPairs = 256;

bool IsPlanet(const Body* body) {
    return body->GetOwner() && body->GetOwner()->GetComponent(ComponentName::Planet);
}

bool IsHeld(const Body& body, uint32_t heldUpTo) {
    const GameObject* owner = body.GetOwner();
    return owner != nullptr && owner->GetId() <= heldUpTo;
}
}  // namespace

PhysicsWorld::PhysicsWorld() : gravity_(kWorldGravity) {
    pairs_.reserve(kReservedPairs);
    if (Factory::Exists()) {
        Factory* factory = Factory::Instance();
        factory->AddCreator<Body>();
        factory->AddCreator<GravityZoneGenerator>();
    }
}

PhysicsWorld::~PhysicsWorld() {
    // Normally every body is gone by now (the factory destroys all objects
    // first). Any left behind are let go, so that their destructors later do
    // not reach into a world that no longer exists.
    for (Body& body : bodies_) body.record_ = nullptr;
    bodies_.Clear();
    for (BodyStepRecord* record : records_) delete record;
}

void PhysicsWorld::Update() {
    Core* core = Core::Instance();
    Step(core ? core->GetDt() : 0.0f);
}

void PhysicsWorld::Step(float dt) {
    const bool holding = heldUpTo_ != 0 && !(dt > 0.0f);
    pairs_.clear();
    // One visit to each body while it is in the cache: what its transform
    // says now (positions that game code wrote into transforms since the
    // last step win), the move, and its record for the sweep. A body's
    // turn reads and writes only its own object, so the bodies ahead stay.
    //
    // Each body's record, shape, Transform and owner lie apart from it, and
    // the bodies apart from each other: the bodies ahead start loading them
    // in two stages (a body's own fields four ahead, what they point to two
    // ahead), so that a world larger than the caches does not wait on each
    // in turn. `fieldsAhead` is the last body whose fields were asked for:
    // the walk reads the link of a body whose fields were asked for a turn
    // before.
    constexpr int kFieldsAhead = 4;
    constexpr int kPartsAhead = 2;
    Body* fieldsAhead = bodies_.Empty() ? nullptr : &*bodies_.Begin();
    Body* partsAhead = fieldsAhead;
    for (int k = 0; fieldsAhead != nullptr; ++k) {
        fieldsAhead->PrefetchStepFields();
        if (k + 1 == kFieldsAhead) break;
        if (k < kPartsAhead) partsAhead = IntrusiveList<Body>::Next(partsAhead);
        fieldsAhead = IntrusiveList<Body>::Next(fieldsAhead);
    }
    for (Body& body : bodies_) {
        if (fieldsAhead != nullptr) {
            fieldsAhead = IntrusiveList<Body>::Next(fieldsAhead);
            if (fieldsAhead != nullptr) fieldsAhead->PrefetchStepFields();
        }
        if (partsAhead != nullptr) {
            partsAhead->PrefetchStepParts();
            partsAhead = IntrusiveList<Body>::Next(partsAhead);
        }
        body.held_ = holding && IsHeld(body, heldUpTo_);
        if (body.held_) {
            body.record_->excluded_ = true;
            continue;
        }
        Transform* transform = body.GetTransform();
        body.ReadTransform(transform);
        body.PlaceTransform(transform);
        const Vector3 before = body.position_;
        body.Integrate(dt, transform);
        // Found with the transform above, as IsPlanet and FindPlanetZone would.
        const bool planet = body.GetOwner() != nullptr && body.ownerIsPlanet_;
        body.record_->Fill(body, before, planet, body.ownerZone_, body.ownerFilter_);
    }
    // The records' copies of the objects' filters hold from here on while
    // no object's revision moves: only a handler can.
    const uint64_t revisionMoves = GameObject::GetRevisionMoves();
    // The sweep's pairs are read by their places (the brute force gives its
    // pairs as a list): a body removed meanwhile is forgotten at its place.
    const std::vector<uint64_t>& places = broadPhase_.GetPairPlaces();
    if (bruteForce_)
        BroadPhase::FindPairsBruteForce(records_, pairs_, tightPairs_);
    else
        broadPhase_.FindPairPlaces(records_, tightPairs_);
    lastPairCount_ = bruteForce_ ? pairs_.size() : places.size();

    // Collision handlers run in here; a body removed by one leaves a hole.
    // The tight rule leaves out pairs that cannot touch where the bodies
    // are now: once a handler moves or reshapes a body, the rest of the
    // step takes the wide rule's pairs.
    stepping_ = true;
    const uint64_t changes = ShapeChangeCount();
    bool wide = !tightPairs_;
    // The sweep's copies of the spheres hold while nothing has moved or
    // changed shape since the boxes were made: only a handler can.
    bool copiesHold = !bruteForce_;
    for (size_t i = 0; i < (bruteForce_ ? pairs_.size() : places.size()); ++i) {
        uint32_t first = 0;
        uint32_t second = 0;
        BodyPair pair;
        if (bruteForce_) {
            pair = pairs_[i];
        } else {
            first = uint32_t(places[i] >> 32);
            second = uint32_t(places[i]);
            pair = BodyPair(broadPhase_.BodyAt(first), broadPhase_.BodyAt(second));
        }
        if (pair.first == nullptr || pair.second == nullptr) continue;
        GravityZoneGenerator* zoneA = nullptr;
        GravityZoneGenerator* zoneB = nullptr;
        // A miss tells no one: the many pairs of a crowd whose boxes meet but
        // whose spheres do not need no exact test. With a planet it only
        // ends the other body's pairing with the planet's zone, by the rule
        // CheckCollision keeps on a miss; most pairs with a planet are bodies
        // that share its x or y far from it. While the sweep's copies hold,
        // such a pair is told apart from them alone, without the bodies.
        if (copiesHold) {
            zoneA = broadPhase_.ZoneAt(first);
            zoneB = broadPhase_.ZoneAt(second);
            if (broadPhase_.SurelyApart(first, second)) {
                if (zoneA != nullptr && broadPhase_.MayHoldZone(second, zoneA))
                    DropZonePair(*records_[second], zoneA);
                if (zoneB != nullptr && broadPhase_.MayHoldZone(first, zoneB))
                    DropZonePair(*records_[first], zoneB);
                continue;
            }
            // Nor does a pair with no zone to pair that no component of
            // either object would act on (CheckCollision asks the objects
            // the same): a crowd's bodies that touch each other.
            if (zoneA == nullptr && zoneB == nullptr &&
                GameObject::GetRevisionMoves() == revisionMoves &&
                !broadPhase_.MayBeHeard(first, second))
                continue;
        } else {
            const BodyStepRecord& recordA = *pair.first->record_;
            const BodyStepRecord& recordB = *pair.second->record_;
            first = recordA.order_;
            second = recordB.order_;
            zoneA = recordA.zone_;
            zoneB = recordB.zone_;
            if (SpheresSurelyApart(*pair.first, *pair.second)) {
                if (zoneA != nullptr || zoneB != nullptr)
                    KeepZonePairs(pair.first, pair.second, zoneA, zoneB, false);
                continue;
            }
        }
        const bool placed = !bruteForce_ && (zoneA != nullptr || zoneB != nullptr);
        if (placed) {
            testingPlaces_ = true;
            testedFirst_ = first;
            testedSecond_ = second;
        }
        CheckCollision(pair.first, pair.second, dt, zoneA, zoneB);
        if (placed) testingPlaces_ = false;
        if (ShapeChangeCount() == changes) continue;
        copiesHold = false;
        if (!wide) {
            wide = true;
            broadPhase_.FindWidePlacesAfter(records_, std::min(first, second),
                                            std::max(first, second));
            i = size_t(-1);
        }
    }
    stepping_ = false;
    pairs_.clear();
    // The records of bodies removed meanwhile kept their places until now.
    for (size_t i = records_.size(); i-- > 0;) {
        if (records_[i]->body_ != nullptr) continue;
        delete records_[i];
        records_[i] = records_.back();
        records_.pop_back();
    }
}

void PhysicsWorld::AddBody(Body* body) {
    if (body == nullptr || recordOf_.count(body)) return;
    BodyStepRecord* record = new BodyStepRecord(body);
    record->sequence_ = nextSequence_++;
    record->excluded_ = true;  // until its first refresh
    records_.push_back(record);
    recordOf_[body] = record;
    body->record_ = record;
    if (!outsideZonePairs_.empty()) {
        size_t kept = 0;
        for (const ZonePair& pair : outsideZonePairs_) {
            if (pair.first == body)
                record->zones_.push_back(pair.second);
            else
                outsideZonePairs_[kept++] = pair;
        }
        if (kept != outsideZonePairs_.size()) {
            outsideZonePairs_.resize(kept);
            zonePairListStale_ = true;
            ZonesChanged(*record);
        }
    }
    bodies_.PushBack(body);
    if (body->attenuate_) PairBodyWithZones(body);
}

void PhysicsWorld::RemoveBody(Body* body) {
    ++removalCount_;
    RemoveZonePairsOfBody(body);
    if (body->GetList() == &bodies_) bodies_.Remove(body);
    auto found = recordOf_.find(body);
    if (found != recordOf_.end()) {
        BodyStepRecord* record = found->second;
        recordOf_.erase(found);
        body->record_ = nullptr;
        if (stepping_) {
            // The step may take its pairs again from the records in their
            // sweep places: this one leaves at the step's end.
            record->body_ = nullptr;
            record->excluded_ = true;
            record->tight_ = false;
            if (record->order_ < records_.size() && records_[record->order_] == record)
                broadPhase_.ForgetBodyAt(record->order_);
        } else {
            // The records are sorted afresh every step, so their order can change here.
            auto place = std::find(records_.begin(), records_.end(), record);
            if (place != records_.end()) {
                *place = records_.back();
                records_.pop_back();
            }
            delete record;
        }
    }
    if (stepping_) {
        for (BodyPair& pair : pairs_)
            if (pair.first == body || pair.second == body) pair = BodyPair(nullptr, nullptr);
    }
}

void PhysicsWorld::PairBodyWithZones(Body* body) {
    for (Body& other : bodies_) {
        if (&other == body || !IsPlanet(&other)) continue;
        if (auto* zone = other.GetOwner()->GetComponent<GravityZoneGenerator>())
            AddZonePair(body, zone);
    }
}

void PhysicsWorld::AddGravityZone(GravityZoneGenerator* zone) {
    for (Body& body : bodies_)
        if (!IsPlanet(&body) && body.attenuate_) AddZonePair(&body, zone);
}

void PhysicsWorld::AddZonePair(Body* body, GravityZoneGenerator* zone) {
    if (body == nullptr) return;
    if (BodyStepRecord* record = body->record_) {
        std::vector<GravityZoneGenerator*>& zones = record->zones_;
        if (std::find(zones.begin(), zones.end(), zone) != zones.end()) return;
        zones.push_back(zone);
        ZonesChanged(*record);
    } else {
        const ZonePair pair(body, zone);
        if (std::find(outsideZonePairs_.begin(), outsideZonePairs_.end(), pair) !=
            outsideZonePairs_.end())
            return;
        outsideZonePairs_.push_back(pair);
    }
    zonePairListStale_ = true;
}

void PhysicsWorld::KeepZonePairs(Body* a, Body* b, GravityZoneGenerator* zoneA,
                                 GravityZoneGenerator* zoneB, bool hit) {
    // A body resting on a planet hits it every step: for the sweep's pairs,
    // its copy of each body's list tells, without the body's record, when
    // the pairing stands as it is.
    const bool placed = IsPlacedPair(a, b);
    if (hit) {
        if (zoneA != nullptr && !(placed && broadPhase_.SurelyHoldsZone(testedSecond_, zoneA)))
            AddZonePair(b, zoneA);
        if (zoneB != nullptr && !(placed && broadPhase_.SurelyHoldsZone(testedFirst_, zoneB)))
            AddZonePair(a, zoneB);
    } else {
        if (zoneA != nullptr && (!placed || broadPhase_.MayHoldZone(testedSecond_, zoneA)))
            RemoveZonePair(b, zoneA);
        if (zoneB != nullptr && (!placed || broadPhase_.MayHoldZone(testedFirst_, zoneB)))
            RemoveZonePair(a, zoneB);
    }
}

void PhysicsWorld::DropZonePair(BodyStepRecord& record, GravityZoneGenerator* zone) {
    // The order of a list means nothing: fill the hole with the last one.
    // Most lists are empty or hold the one planet the body stands on.
    std::vector<GravityZoneGenerator*>& zones = record.zones_;
    for (GravityZoneGenerator*& place : zones) {
        if (place != zone) continue;
        place = zones.back();
        zones.pop_back();
        zonePairListStale_ = true;
        ZonesChanged(record);
        return;
    }
}

void PhysicsWorld::ZonesChanged(BodyStepRecord& record) {
    // Outside a step the next search of pairs copies the list afresh.
    if (stepping_ && record.order_ < records_.size() && records_[record.order_] == &record)
        broadPhase_.NoteZonesAt(record.order_, record);
}

void PhysicsWorld::RemoveZonePair(Body* body, GravityZoneGenerator* zone) {
    if (body == nullptr) return;
    if (BodyStepRecord* record = body->record_) return DropZonePair(*record, zone);
    auto place =
        std::find(outsideZonePairs_.begin(), outsideZonePairs_.end(), ZonePair(body, zone));
    if (place == outsideZonePairs_.end()) return;
    *place = outsideZonePairs_.back();
    outsideZonePairs_.pop_back();
    zonePairListStale_ = true;
}

void PhysicsWorld::RemoveZonePairsOfBody(Body* body) {
    if (body == nullptr) return;
    if (BodyStepRecord* record = body->record_) {
        if (record->zones_.empty()) return;
        record->zones_.clear();
        zonePairListStale_ = true;
        ZonesChanged(*record);
        return;
    }
    for (size_t i = outsideZonePairs_.size(); i-- > 0;)
        if (outsideZonePairs_[i].first == body) RemoveZonePair(body, outsideZonePairs_[i].second);
}

void PhysicsWorld::RemoveZonePairsOfZone(GravityZoneGenerator* zone) {
    for (Body& body : bodies_) RemoveZonePair(&body, zone);
    for (size_t i = outsideZonePairs_.size(); i-- > 0;)
        if (outsideZonePairs_[i].second == zone) RemoveZonePair(outsideZonePairs_[i].first, zone);
}

bool PhysicsWorld::HasZonePair(Body* body, GravityZoneGenerator* zone) const {
    if (body == nullptr) return false;
    if (const BodyStepRecord* record = body->record_)
        return std::find(record->zones_.begin(), record->zones_.end(), zone) !=
               record->zones_.end();
    return std::find(outsideZonePairs_.begin(), outsideZonePairs_.end(), ZonePair(body, zone)) !=
           outsideZonePairs_.end();
}

const std::vector<PhysicsWorld::ZonePair>& PhysicsWorld::GetZonePairs() const {
    if (zonePairListStale_) {
        zonePairList_.clear();
        for (Body& body : bodies_)
            for (GravityZoneGenerator* zone : body.record_->zones_)
                zonePairList_.emplace_back(&body, zone);
        zonePairList_.insert(zonePairList_.end(), outsideZonePairs_.begin(),
                             outsideZonePairs_.end());
        zonePairListStale_ = false;
    }
    return zonePairList_;
}

}  // namespace Vantorin
