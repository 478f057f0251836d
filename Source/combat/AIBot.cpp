/*
 * Keeps a bot's current region, its target region and the route of legs between them, all as raw
 * pointers that can outlive the objects they belong to. Beside them it stores handles or ids of
 * those objects, and DropGoneRegions uses these to forget whatever has gone before the getters,
 * FindPath or Update use it. Collisions set the current region, FindPath fills the route, and
 * Update measures how near the bot is to the first leg's start. Damage goes to a Health that two
 * bots may share.
 */
#include "combat/AIBot.h"

#include "combat/Health.h"
#include "core/Assert.h"
#include "core/Connector.h"
#include "core/Factory.h"
#include "core/Prefetch.h"
#include "core/StateMachine.h"
#include "core/Transform.h"
#include "physics/Body.h"
#include "physics/CollisionMessage.h"
#include "rendering/DebugDraw.h"
#include "world/Region.h"
#include "world/RegionAStar.h"

namespace Vantorin {

namespace {

Handle<GameObject> ObjectOf(Region* region) {
    GameObject* owner = region != nullptr ? region->GetOwner() : nullptr;
    return owner != nullptr ? owner->GetHandle() : Handle<GameObject>();
}

// Moves whenever an object that held a Region may have gone.
uint64_t RegionObjectLosses() {
    static const uint64_t regionBit = GameObject::NameBitOf(Region::kTypeName);
    // Without a Factory the count is unknown, which makes DropGoneRegions check its handles on
    // every call.
    return Factory::Exists() ? Factory::Instance()->GetLossesNamed(regionBit)
                             : Factory::kLossesUnknown;
}

}  // namespace

AIBot::~AIBot() {
    DeletePathLegs(path_);
}

void AIBot::Initialize() {
    if (owner_ == nullptr) return;
    transform_ = owner_->GetComponent<Transform>();
    body_ = owner_->GetComponent<Body>();
    // An object without a Health of its own leaves health_ as it was, so one shared earlier by a
    // partner stays.
    if (Health* health = owner_->GetComponent<Health>()) ShareHealth(health, owner_->GetHandle());
    partner_ = Handle<GameObject>();
    if (health_ != nullptr && owner_->GetComponent(StateMachine::kTypeName) != nullptr)
        HandHealthToPartner();
}

void AIBot::HandHealthToPartner() {
    // Without a Connector it is a bot of one object, as every ordinary bot
    // is: it keeps its own Health.
    const Connector* connector = owner_->GetComponent<Connector>();
    if (connector == nullptr) return;
    GameObject* half =
        connector->GetOwned().empty() ? nullptr : connector->GetOwned()[0].object_.Get();
    VANTORIN_FAIL_RETURN(half == nullptr,
                         "Bot \"%s\": its Connector owns no object to share its Health with.",
                         owner_->GetArchetypeFile().c_str());
    AIBot* other = half->GetComponent<AIBot>();
    VANTORIN_FAIL_RETURN(other == nullptr, "Bot \"%s\": its partner \"%s\" has no AIBot.",
                         owner_->GetArchetypeFile().c_str(), half->GetArchetypeFile().c_str());
    // The handle passed is this bot's owner, not the half, because TakeDamage looks for the Health
    // on the object that holds it.
    other->ShareHealth(health_, owner_->GetHandle());
    other->partner_ = owner_->GetHandle();
}

void AIBot::ShareHealth(Health* health, const Handle<GameObject>& owner) {
    health_ = health;
    healthOwner_ = owner;
}

void AIBot::HandleMessage(Message* message) {
    if (message == nullptr || message->type_ != MessageType::Collision) return;
    const Handle<GameObject>& other = static_cast<CollisionMessage*>(message)->handles_[1];
    // Reports a contact with an object that is already gone.
    GameObject* object = other.operator->();
    if (object == nullptr) return;
    Region* region = touchedRegion_.Of(*object);
    if (region == nullptr) return;
    // The same region of the same object again changes nothing, and what
    // was found alive stays so until the losses move.
    if (region != region_ || regionObject_.GetId() != object->GetId()) SetRegion(region);
}

uint64_t AIBot::CollisionPartnerBits() const {
    return GameObject::NameBitOf(Region::kTypeName);
}

void AIBot::SetRegion(Region* region) {
    region_ = region;
    regionObject_ = ObjectOf(region);
    // The loss count has not moved, so without this reset DropGoneRegions would return early and
    // never check the new handle.
    aliveAt_ = kAliveUnknown;
}

void AIBot::SetTargetRegion(Region* region) {
    targetRegion_ = region;
    targetObject_ = ObjectOf(region);
    aliveAt_ = kAliveUnknown;
}

Region* AIBot::GetRegion() {
    DropGoneRegions();
    return region_;
}

Region* AIBot::GetTargetRegion() {
    DropGoneRegions();
    return targetRegion_;
}

// Checks handles only when the loss count differs from the one at the last check. With aliveAt_ at
// 7, calls return at once while the count is 7; at 8 everything is checked and 8 is stored.
void AIBot::DropGoneRegions() {
    const uint64_t losses = RegionObjectLosses();
    static_assert(Factory::kLossesUnknown == kAliveUnknown);
    if (aliveAt_ == losses && losses != kAliveUnknown) return;
    if (region_ != nullptr && !regionObject_.IsValid()) region_ = nullptr;
    if (targetRegion_ != nullptr && !targetObject_.IsValid()) targetRegion_ = nullptr;
    for (uint32_t id : pathObjects_) {
        if (Handle<GameObject>(id, nullptr).IsValid()) continue;
        // One lost object voids the whole route. The loop must stop here, since ClearPath empties
        // the vector it is walking.
        ClearPath();
        break;
    }
    aliveAt_ = losses;
}

void AIBot::ClearPath() {
    DeletePathLegs(path_);
    pathObjects_.clear();
    NoteFirstLeg();
}

// Must follow every change to path_, or firstLeg_ could point at a deleted leg.
void AIBot::NoteFirstLeg() {
    firstLeg_ = path_.Empty() ? nullptr : &*path_.Begin();
}

// Keeps pathObjects_ in step with path_, two ids a leg: a route of three legs holds six ids, and
// four remain after the drop.
void AIBot::DropFirstLeg() {
    if (path_.Empty()) return;
    PathLeg* leg = &*path_.Begin();
    path_.Remove(leg);
    delete leg;
    // Each leg put its two regions' objects at the front.
    const size_t dropped = pathObjects_.size() < 2 ? pathObjects_.size() : 2;
    pathObjects_.erase(pathObjects_.begin(), pathObjects_.begin() + static_cast<long>(dropped));
    NoteFirstLeg();
}

bool AIBot::FindPath() {
    DropGoneRegions();
    if (region_ == nullptr || targetRegion_ == nullptr) return false;
    const bool found = RegionAStar::FindPath(region_, path_, targetRegion_, false);
    NoteFirstLeg();
    // Ends the rest that Update begins when there is no route.
    if (firstLeg_ != nullptr) SetResting(false);
    pathObjects_.clear();
    for (const PathLeg& leg : path_) {
        // The order, from then to, leg by leg, is what lets DropFirstLeg erase from the front.
        pathObjects_.push_back(ObjectIdOf(leg.from));
        pathObjects_.push_back(ObjectIdOf(leg.to));
    }
    aliveAt_ = kAliveUnknown;
    return found;
}

void AIBot::TakeDamage(int amount) {
    GameObject* owner = healthOwner_.Get();
    // Compares pointers before health_ is dereferenced, so a Health that its owner no longer holds
    // is not touched.
    if (owner == nullptr || health_ == nullptr || owner->GetComponent<Health>() != health_) return;
    health_->TakeDamage(amount);
}

void AIBot::PrefetchParts() const {
    Prefetch(transform_, sizeof(Transform));
    if (firstLeg_ != nullptr) Prefetch(firstLeg_, sizeof(PathLeg));
    Prefetch(pathObjects_.data(), pathObjects_.size() * sizeof(uint32_t));
}

void AIBot::Update() {
    // Has to come before firstLeg_ is read, as it may delete the route.
    DropGoneRegions();
    // Nothing to step without a route, and only FindPath makes one: the
    // visible half of a ship never has one.
    if (firstLeg_ == nullptr) return SetResting(true);
    if (transform_ == nullptr) return;
    const PathLeg& first = *firstLeg_;
    const Vector3 centre = CentreOf(first.from, fromTransform_);
    isNear_ = (centre - transform_->position_).LengthSquared() < kNearDistanceSquared;

    const bool* drawing = DebugDraw::GetSwitch();
    if (drawing == nullptr || !*drawing) return;
    // The other regions through a keeper of their own, so the first region's
    // stays kept: a leg's end is the next leg's start.
    CachedComponent<Transform> drawn;
    DebugDraw::SetColor(1, 0, 1, 1);
    DebugDraw::DrawCircle(CentreOf(first.to, drawn), 5.0f);
    DebugDraw::SetColor(1, 1, 0, 1);
    // The route has a last leg here, because firstLeg_ is null whenever path_ is empty.
    DebugDraw::DrawCircle(CentreOf(path_.Last()->from, drawn), 5.0f);
    DebugDraw::SetColor(1, 1, 1, 1);
    for (const PathLeg& leg : path_)
        DebugDraw::DrawLine(CentreOf(leg.from, drawn), CentreOf(leg.to, drawn));
}

}  // namespace Vantorin
