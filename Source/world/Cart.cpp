#include "world/Cart.h"

#include <algorithm>
#include <cmath>

#include "core/Assert.h"
#include "core/Connector.h"
#include "core/Core.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/Prefetch.h"
#include "core/Transform.h"
#include "physics/Body.h"
#include "physics/Shape.h"
#include "rendering/Model.h"
#include "rendering/Sparkle.h"
#include "world/BaseCart.h"
#include "world/Industry.h"
#include "world/Planet.h"
#include "world/Resource.h"
#include "world/Train.h"

namespace Vantorin {

namespace {

// Steps in a row that use no distance before a frame's move ends: a route
// over circles or rails of no size would otherwise turn for ever.
constexpr int kMostIdleSteps = 4;

// The entry `from` holds for the planet `to`, or null (quietly).
const PathInfo* EntryFor(Planet* from, const Planet* to) {
    if (from == nullptr || to == nullptr) return nullptr;
    auto found = from->GetPaths().find(to->GetId());
    return found != from->GetPaths().end() ? &found->second : nullptr;
}

const Circle& CircleOf(const PathInfo& entry, int index) {
    return index == 0 ? entry.pathway->GetCircleA() : entry.pathway->GetCircleB();
}

// The circle of the planet a rail's entry leads to, where a cart riding it lands.
const Circle& LandingCircle(const PathInfo& entry) {
    return CircleOf(entry, entry.reversed != 0 ? 1 : 0);
}

const Pathway::Side& RailOf(const PathInfo& entry) {
    return entry.pathway->GetSide(entry.reversed != 0 ? 1 : 0);
}

}  // namespace

Cart::~Cart() {
    if (coupledTrain_ != nullptr)
        coupledTrain_->DropCart(this);
    else if (IntrusiveList<Cart>* list = GetList())
        list->Remove(this);
}

void Cart::Initialize() {
    if (owner_ == nullptr) return;
    body_ = owner_->GetComponent<Body>();
    model_ = owner_->GetComponent<Model>();
    // The sparkle shows only while the cart circles a planet.
    SetSparkle(false);
}

void Cart::Update() {
    // The owner's fields, the model's size and the front destination lie
    // apart from one another and from the cart: asked for together here,
    // their loads overlap rather than wait one after another.
    if (owner_ != nullptr) owner_->PrefetchFields();
    PrefetchSizeAndFront();
    const Train* train = trainPart_.Of(train_);
    if (train == nullptr || !Core::Exists()) return;
    const float distance = train->GetCurrentSpeed() * Core::Instance()->GetDt();
    // Circling, the cart faces along the rim from where it stood. The angle
    // is worked out only for a cart that still circles once it moved: on a
    // rail it faces along the rail.
    bool facesRim = false;
    float fromCentreX = 0.0f;
    float fromCentreY = 0.0f;
    if (body_ != nullptr)
        if (const Transform* planet = nextTransform_.Of(next_)) {
            facesRim = true;
            fromCentreX = body_->position_.x - planet->position_.x;
            fromCentreY = body_->position_.y - planet->position_.y;
        }
    const PathInfo* entry = FollowPath(distance);
    if (entry == nullptr) return;
    const float heading =
        facesRim && place_.onPlanet ? std::atan2(fromCentreY, fromCentreX) - kHalfPi : 0.0f;
    PlaceOwner(*entry, heading);
}

void Cart::PrefetchParts() const {
    Prefetch(static_cast<const Component*>(this), sizeof(Component));
    if (body_ != nullptr) body_->PrefetchPlacing();
    if (const Train* train = trainPart_.Kept()) Prefetch(&train->speed_, sizeof(train->speed_));
    if (const Connector* connector = connector_.Kept())
        Prefetch(&connector->GetOwned(), sizeof(connector->GetOwned()));
    PrefetchSizeAndFront();
}

void Cart::PrefetchSizeAndFront() const {
    if (model_ != nullptr) Prefetch(&model_->size_, sizeof(model_->size_));
    if (!destinations_.empty()) Prefetch(&destinations_.front(), sizeof(Handle<GameObject>));
}

void Cart::PlaceOwner(const PathInfo& entry, float heading) {
    if (body_ == nullptr || entry.pathway == nullptr) return;
    const float modelSize = model_ != nullptr ? model_->size_.x : 0.0f;
    Vector3 position = body_->position_;
    if (place_.onPlanet) {
        const Body* planetBody = nextBody_.Of(next_);
        const Transform* centre = nextTransform_.Of(next_);
        if (planetBody == nullptr || centre == nullptr) return;
        const float shape = ShapeRadius(planetBody);
        const float radius = shape + 0.4f * modelSize;
        position = centre->position_;
        position.x += radius * std::cos(place_.progress);
        position.y += radius * std::sin(place_.progress);
    } else {
        const Pathway::Side& rail = RailOf(entry);
        position.x = rail.x1 + place_.progress * rail.dx;
        position.y = rail.y1 + place_.progress * rail.dy;
        const float length = std::sqrt(rail.dx * rail.dx + rail.dy * rail.dy);
        if (length > 0.0f) {
            position.x += -rail.dy / length * 0.4f * modelSize;
            position.y += rail.dx / length * 0.4f * modelSize;
        }
        heading = std::atan2(-rail.dx, rail.dy) + kHalfPi;
    }
    body_->SetPosition(position);
    body_->SetAxisRotation(Vector3(0.0f, 0.0f, 1.0f), heading);
}

void Cart::StandOnPlanet() {
    if (!place_.onPlanet) return;
    // The planet's own loop: a rail of no length, enough to stand on.
    Planet* here = nextPlanet_.Of(next_);
    if (const PathInfo* loop = EntryFor(here, here)) PlaceOwner(*loop, place_.progress - kHalfPi);
}

bool Cart::DropUnreachableFront(Planet* here, const PathInfo*& entry) {
    if (destinations_.empty() && next_.IsValid()) {
        VANTORIN_ASSERT(AssertError, true, "Destination error.");
        destinations_.push_back(next_);
        return true;
    }
    // Nothing to go to and nowhere to stand: no path to follow.
    if (destinations_.empty()) return false;
    entry = EntryFor(here, frontPlanet_.Of(destinations_.front()));
    if (here == nullptr || (entry != nullptr && entry->pathway != nullptr)) return false;
    destinations_.pop_front();
    if (destinations_.empty()) destinations_.push_back(next_);
    return true;
}

const PathInfo* Cart::FollowPath(float distance) {
    const PathInfo* last = nullptr;
    int idleSteps = 0;
    while (distance > 0.0f && idleSteps < kMostIdleSteps) {
        const Handle<GameObject> front =
            destinations_.empty() ? Handle<GameObject>() : destinations_.front();
        const PathInfo* entry = nullptr;
        const Circle* circle = nullptr;
        if (place_.onPlanet && next_ != front) {
            Planet* here = nextPlanet_.Of(next_);
            if (DropUnreachableFront(here, entry)) continue;
            if (entry != nullptr && entry->pathway != nullptr)
                circle = &CircleOf(*entry, entry->reversed != 0 ? 1 : 0);
        } else {
            entry = RailEntry();
            if (entry != nullptr && entry->pathway != nullptr)
                circle = &CircleOf(*entry, entry->reversed != 0 ? 0 : 1);
        }
        if (circle == nullptr) {
            // Reported once: a stranded cart stays where it is.
            VANTORIN_ASSERT(AssertError, !reportedNoPath_,
                            "Cannot move on path that does not exist.");
            reportedNoPath_ = true;
            return nullptr;
        }
        const float before = distance;
        if (place_.onPlanet)
            MoveAroundPlanet(*entry, *circle, distance);
        else
            MoveAlongPath(*entry, distance);
        last = entry;
        idleSteps = distance < before ? 0 : idleSteps + 1;
    }
    return last;
}

void Cart::MoveAroundPlanet(const PathInfo& entry, const Circle& circle, float& distance) {
    SetSparkle(true);
    const CircleStep step = CartMotion::AroundPlanet(place_, RailOf(entry), circle, distance);
    PassResources(step.start, step.swept);
    if (!step.reachedDeparture) return;
    if (LeaderYetToLeave()) {
        // Once more round, as with a lap owed.
        place_.fullTurn = true;
        return;
    }
    NextDestination();
}

const Cart* Cart::Leader() const {
    if (coupledTrain_ == nullptr || GetList() != &coupledTrain_->GetCarts()) return nullptr;
    IntrusiveList<Cart>::Iterator here(const_cast<Cart*>(this));
    if (here == coupledTrain_->GetCarts().Begin()) return coupledTrain_;
    return &*--here;
}

bool Cart::LeaderYetToLeave() const {
    // Only a cart about to take the rail away waits, not one that has come
    // round to the end of its route.
    if (destinations_.empty() || destinations_.front() == next_) return false;
    const Cart* leader = Leader();
    if (leader == nullptr || leader->next_ != next_) return false;
    const CartPlace& ahead = leader->place_;
    // Still riding in, or owing a turn here.
    if (!ahead.onPlanet || ahead.laps > 0) return true;
    // The way out is where this cart stands. A leader less than half a turn
    // short of it is about to leave (it moves later in this frame); one
    // further round is behind.
    float way = CartMotion::WrapAhead(ahead.progress - place_.progress);
    if (way == 0.0f && ahead.fullTurn) way = kTwoPi;
    return way >= kPi;
}

void Cart::MoveAlongPath(const PathInfo& entry, float& distance) {
    SetSparkle(false);
    CartMotion::AlongRail(place_, RailOf(entry), LandingCircle(entry), distance);
}

void Cart::SetSparkle(bool on) {
    if (owner_ == nullptr) return;
    if (connector_.Refresh(*owner_)) sparkleKnown_ = false;
    const Connector* connector = connector_.Kept();
    if (connector == nullptr) return;
    if (sparkleKnown_ && sparkleOn_ == on && sparkleChanges_ == connector->GetOwnedChanges())
        return;
    sparkleKnown_ = false;
    if (connector->GetOwned().size() < 2) return;
    // Only the cart lights its sparkle: one written stays as written.
    const Handle<GameObject>& second = connector->GetOwned()[1].object_;
    if (sparkleId_ != second.GetId() || sparkleOn_ != on) {
        GameObject* object = second.Get();
        Sparkle* sparkle = object != nullptr ? object->GetComponent<Sparkle>() : nullptr;
        if (sparkle == nullptr) return;
        sparkle->emitting_ = on;
        sparkleId_ = second.GetId();
        sparkleOn_ = on;
    }
    sparkleKnown_ = true;
    sparkleChanges_ = connector->GetOwnedChanges();
}

void Cart::NextDestination() {
    const Handle<GameObject> front =
        destinations_.empty() ? Handle<GameObject>() : destinations_.front();
    if (next_ != front) {
        current_ = next_;
        next_ = front;
        place_.progress = 0.0f;
        place_.onPlanet = false;
    } else {
        place_.fullTurn = true;
    }
    OnArrive();
    if (!destinations_.empty()) destinations_.pop_front();
    VANTORIN_ASSERT(AssertError, destinations_.empty(), "Destination error.");
}

void Cart::PassResources(float start, float swept) {
    Planet* planet = nextPlanet_.Of(next_);
    if (planet == nullptr) return;
    const Planet::ResourceAngles& table = planet->GetResourceAngles();
    const IntrusiveList<Resource>& list = planet->GetResources();
    const uint64_t changes = list.Changes();
    // The table stays as it is while the list does: the resources passed
    // are found for a run of the table at once, then handed on in order.
    constexpr size_t kRun = 32;
    for (size_t first = 0; first < table.angles.size(); first += kRun) {
        const size_t count = std::min(kRun, table.angles.size() - first);
        for (uint32_t passed = CartMotion::PassedMask(start, swept, &table.angles[first], count);
             passed != 0; passed &= passed - 1) {
            Resource* resource = table.resources[first + size_t(__builtin_ctz(passed))];
            PassResource(*resource);
            if (list.Changes() == changes) continue;
            // A handler changed the planet's resources: the rest as the
            // list holds them now.
            for (Resource* next = IntrusiveList<Resource>::Next(resource); next != nullptr;
                 next = IntrusiveList<Resource>::Next(next))
                if (CartMotion::Passes(start, swept, next->GetAngle())) PassResource(*next);
            return;
        }
    }
}

void Cart::PassResource(Resource& resource) {
    OnPassResource(&resource);
    if (resource.GetKind() != 0) return;
    // The stack above, bottom first; a building of another kind on top
    // ends this stack's walk only.
    const Industry* below = dynamic_cast<Industry*>(&resource);
    for (Resource* up = below != nullptr ? below->GetNext() : nullptr; up != nullptr;) {
        Industry* industry = dynamic_cast<Industry*>(up);
        if (industry == nullptr) break;
        OnPassResource(industry);
        up = industry->GetNext();
    }
}

void Cart::CopyDestinations(uint32_t leaderId) {
    Cart* leader = Of(Handle<GameObject>(leaderId, nullptr).Get());
    if (leader == nullptr || leader == this) return;
    destinations_ = leader->destinations_;
}

Pathway::Side Cart::GetCurrentSegment() const {
    const PathInfo* entry = nullptr;
    if (place_.onPlanet)
        entry = EntryFor(
            nextPlanet_.Of(next_),
            frontPlanet_.Of(destinations_.empty() ? Handle<GameObject>() : destinations_.front()));
    else
        entry = RailEntry();
    return entry != nullptr && entry->pathway != nullptr ? RailOf(*entry) : Pathway::Side();
}

float Cart::AngleOnPlanet() const {
    if (place_.onPlanet) return place_.progress;
    const PathInfo* entry = RailEntry();
    if (entry == nullptr || entry->pathway == nullptr) return place_.progress;
    // Where MoveAlongPath lands it.
    return CartMotion::DepartureAngle(RailOf(*entry), LandingCircle(*entry));
}

const PathInfo* Cart::RailEntry() const {
    return EntryFor(currentPlanet_.Of(current_), nextPlanet_.Of(next_));
}

bool Cart::AppendDestination(Handle<GameObject> planet) {
    if (VANTORIN_FAILED(static_cast<int>(destinations_.size()) >= kMaxDestinations,
                        "The route is full: the planet is not added."))
        return false;
    destinations_.push_back(planet);
    return true;
}

Cart* Cart::Of(const GameObject* object) {
    const BaseCart* marker = object != nullptr ? object->GetComponent<BaseCart>() : nullptr;
    return marker != nullptr ? marker->GetCart() : nullptr;
}

}  // namespace Vantorin
