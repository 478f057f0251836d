#include "physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/ComponentCreator.h"
#include "core/ComponentNames.h"
#include "core/Core.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "physics/AxisAlignedBoundingBox.h"
#include "physics/GravityZoneGenerator.h"
#include "physics/Shape.h"

namespace Vantorin {

namespace {
constexpr float worldGravity = 20.0f;
constexpr size_t reservedPairs = 256;
constexpr float compactMove = AxisAlignedBoundingBox::margin - 1.0f;

bool IsPlanet(const Body* body) {
    return body->GetOwner() && body->GetOwner()->GetComponent(ComponentName::Planet);
}

bool IsHeld(const Body& body, uint32_t heldUpTo) {
    const GameObject* owner = body.GetOwner();
    return owner != nullptr && owner->GetId() <= heldUpTo;
}
}  // namespace

PhysicsWorld::PhysicsWorld() : gravity_(worldGravity) {
    pairs_.reserve(reservedPairs);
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
    for (Body& body : bodies_) body.box_ = nullptr;
    bodies_.Clear();
    for (AxisAlignedBoundingBox* box : boxes_) delete box;
}

void PhysicsWorld::Update() {
    Core* core = Core::Instance();
    Step(core ? core->GetDt() : 0.0f);
}

void PhysicsWorld::Step(float dt) {
    const bool holding = heldUpTo_ != 0 && !(dt > 0.0f);
    // Positions that game code wrote into transforms since the last step win.
    for (Body& body : bodies_) {
        body.held_ = holding && IsHeld(body, heldUpTo_);
        if (body.held_) continue;
        Transform* transform = body.GetTransform();
        body.ReadTransform(transform);
        body.PlaceTransform(transform);
    }

    pairs_.clear();
    for (Body& body : bodies_) {
        if (body.held_) {
            body.box_->excluded = true;
            continue;
        }
        // The box is made around the position before the move; the margin
        // covers the move.
        const Vector3 before = body.position_;
        // Nothing joined or left an object since the loop above found the
        // transforms.
        body.Integrate(dt, body.GetOwner() ? body.transform_ : nullptr);
        AxisAlignedBoundingBox* box = body.box_;
        if (body.GetShapeType() == ShapeTriangle && body.GetShape() && !box->reportedTriangle) {
            // Asking a triangle for its size reports that it has none: once per body.
            body.GetShape()->GetSize(0);
            box->reportedTriangle = true;
        }
        box->Refresh(before, body.GetShapeType(), body.GetShape());
        box->key = body.position_.x;
        box->collidable = body.collidable_;
        const int type = body.GetShapeType();
        const Vector3 moved = body.position_ - before;
        // Within a little less than the margin, so rounding cannot matter.
        // Found with the transform above, as IsPlanet and FindPlanetZone would.
        const bool planet = body.GetOwner() != nullptr && body.ownerIsPlanet_;
        box->zone = planet ? body.ownerZone_ : nullptr;
        box->compact = (type == ShapeSphere || type == ShapeCube) &&
                       std::fabs(moved.x) < compactMove && std::fabs(moved.y) < compactMove &&
                       !planet;
        if (box->compact && type == ShapeSphere && !box->excluded)
            box->Tighten(body.position_, body.GetShape()->GetSize(0));
        else
            box->tight = false;
    }
    if (bruteForce_)
        BroadPhase::FindPairsBruteForce(boxes_, pairs_, tightPairs_);
    else
        broadPhase_.FindPairs(boxes_, pairs_, tightPairs_);
    lastPairCount_ = pairs_.size();

    // Collision handlers run in here; a body removed by one leaves a hole.
    // The tight rule leaves out pairs that cannot touch where the bodies
    // are now: once a handler moves or reshapes a body, the rest of the
    // step takes the wide rule's pairs.
    stepping_ = true;
    const uint64_t changes = ShapeChangeCount();
    bool wide = !tightPairs_;
    for (size_t i = 0; i < pairs_.size(); ++i) {
        const BodyPair pair = pairs_[i];
        if (pair.first == nullptr || pair.second == nullptr) continue;
        const AxisAlignedBoundingBox& boxA = *pair.first->box_;
        const AxisAlignedBoundingBox& boxB = *pair.second->box_;
        // A miss tells no one: the many pairs of a crowd whose boxes meet but
        // whose spheres do not need no exact test. With a planet it only
        // ends the other body's pairing with the planet's zone, as
        // CheckCollision does on a miss; most pairs with a planet are bodies
        // that share its x or y far from it.
        if (SpheresSurelyApart(*pair.first, *pair.second)) {
            if (boxA.zone != nullptr) RemoveZonePair(pair.second, boxA.zone);
            if (boxB.zone != nullptr) RemoveZonePair(pair.first, boxB.zone);
            continue;
        }
        // A hit that no component acts on, with no gravity zone to pair,
        // would change nothing.
        if (boxA.zone == nullptr && boxB.zone == nullptr &&
            !CollisionHeard(*pair.first, *pair.second))
            continue;
        const uint32_t first = boxA.order;
        const uint32_t second = boxB.order;
        CheckCollision(pair.first, pair.second, dt, boxA.zone, boxB.zone);
        if (!wide && ShapeChangeCount() != changes) {
            wide = true;
            broadPhase_.FindWidePairsAfter(boxes_, std::min(first, second), std::max(first, second),
                                           pairs_);
            i = size_t(-1);
        }
    }
    stepping_ = false;
    pairs_.clear();
    // The boxes of bodies removed meanwhile kept their places until now.
    for (size_t i = boxes_.size(); i-- > 0;) {
        if (boxes_[i]->body != nullptr) continue;
        delete boxes_[i];
        boxes_[i] = boxes_.back();
        boxes_.pop_back();
    }
}

void PhysicsWorld::AddBody(Body* body) {
    if (body == nullptr || boxOf_.count(body)) return;
    AxisAlignedBoundingBox* box = new AxisAlignedBoundingBox(body);
    box->sequence = nextSequence_++;
    box->excluded = true;  // until its first refresh
    boxes_.push_back(box);
    boxOf_[body] = box;
    body->box_ = box;
    if (unboxedZonePairs_ != 0) {
        for (const ZonePair& pair : zonePairs_) {
            if (pair.first != body) continue;
            box->zones.push_back(pair.second);
            --unboxedZonePairs_;
        }
    }
    bodies_.PushBack(body);
    if (body->attenuate_) PairBodyWithZones(body);
}

void PhysicsWorld::RemoveBody(Body* body) {
    ++removalCount_;
    RemoveZonePairsOfBody(body);
    if (body->GetList() == &bodies_) bodies_.Remove(body);
    auto found = boxOf_.find(body);
    if (found != boxOf_.end()) {
        AxisAlignedBoundingBox* box = found->second;
        boxOf_.erase(found);
        body->box_ = nullptr;
        if (stepping_) {
            // The step may take its pairs again from the boxes in their
            // sweep places: this one leaves at the step's end.
            box->body = nullptr;
            box->excluded = true;
            box->tight = false;
        } else {
            // The boxes are sorted afresh every step, so their order can change here.
            auto place = std::find(boxes_.begin(), boxes_.end(), box);
            if (place != boxes_.end()) {
                *place = boxes_.back();
                boxes_.pop_back();
            }
            delete box;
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
    AxisAlignedBoundingBox* box = body != nullptr ? body->box_ : nullptr;
    if (box != nullptr) {
        if (std::find(box->zones.begin(), box->zones.end(), zone) != box->zones.end()) return;
    } else if (zoneIndex_.count(ZonePair(body, zone))) {
        return;
    }
    zoneIndex_.emplace(ZonePair(body, zone), zonePairs_.size());
    zonePairs_.emplace_back(body, zone);
    if (box != nullptr)
        box->zones.push_back(zone);
    else
        ++unboxedZonePairs_;
}

void PhysicsWorld::RemoveZonePair(Body* body, GravityZoneGenerator* zone) {
    AxisAlignedBoundingBox* box = body != nullptr ? body->box_ : nullptr;
    if (box != nullptr) {
        std::vector<GravityZoneGenerator*>& zones = box->zones;
        auto place = std::find(zones.begin(), zones.end(), zone);
        if (place == zones.end()) return;
        *place = zones.back();
        zones.pop_back();
    }
    auto found = zoneIndex_.find(ZonePair(body, zone));
    if (found == zoneIndex_.end()) return;
    if (box == nullptr) --unboxedZonePairs_;
    // The order of the pairs means nothing: fill the hole with the last one.
    const size_t index = found->second;
    zoneIndex_.erase(found);
    if (index + 1 != zonePairs_.size()) {
        zonePairs_[index] = zonePairs_.back();
        zoneIndex_[zonePairs_[index]] = index;
    }
    zonePairs_.pop_back();
}

void PhysicsWorld::RemoveZonePairsOfBody(Body* body) {
    if (body != nullptr && body->box_ != nullptr) {
        while (!body->box_->zones.empty()) RemoveZonePair(body, body->box_->zones.back());
        return;
    }
    for (size_t i = zonePairs_.size(); i-- > 0;)
        if (zonePairs_[i].first == body) RemoveZonePair(body, zonePairs_[i].second);
}

void PhysicsWorld::RemoveZonePairsOfZone(GravityZoneGenerator* zone) {
    for (size_t i = zonePairs_.size(); i-- > 0;)
        if (zonePairs_[i].second == zone) RemoveZonePair(zonePairs_[i].first, zone);
}

bool PhysicsWorld::HasZonePair(Body* body, GravityZoneGenerator* zone) const {
    return zoneIndex_.count(ZonePair(body, zone)) != 0;
}

}  // namespace Vantorin
