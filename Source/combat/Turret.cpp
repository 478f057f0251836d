/*
 * Stacks a turret on a planet's column of industries and, once it is placed, launches rockets at
 * what its gun touches. MergeWith finds the top industry and links both ways, through its next
 * pointer and below_; the destructor and ForgetBelow take those links apart. OnPlaced arms the
 * turret, after which Update fires at the gun's first hit whenever the cooldown has run out.
 */
#include "combat/Turret.h"

#include <cmath>

#include "combat/Rocket.h"
#include "core/Connector.h"
#include "core/Factory.h"
#include "core/FrameTime.h"
#include "core/Message.h"
#include "core/Stream.h"
#include "core/Transform.h"
#include "physics/Body.h"
#include "physics/CollisionList.h"
#include "physics/CollisionMessage.h"
#include "physics/Shape.h"
#include "rendering/Model.h"
#include "world/BaseResource.h"
#include "world/Industry.h"
#include "world/Planet.h"
#include "world/ResourceKind.h"

namespace Vantorin {

Turret::Turret() {
    kind_ = ResourceKind::Turret;
}

Turret::~Turret() {
    // The link is cut only if it still leads here, so that whatever has since taken this place in
    // the stack stays linked.
    if (below_ != nullptr && below_->GetNext() == this) below_->SetNext(nullptr);
    below_ = nullptr;
}

void Turret::Serialize(Stream& stream) {
    stream.Write("[Cooldown] ").Write(cooldown_);
}

void Turret::Deserialize(Stream& stream) {
    stream.ReadChecked(cooldown_, "[Cooldown]", kNotNegative);
}

void Turret::Initialize() {
    Resource::Initialize();
    if (owner_ == nullptr) return;
    if (BaseResource* marker = owner_->GetComponent<BaseResource>()) marker->name_ = kTypeName;
    const Connector* connector = owner_->GetComponent<Connector>();
    // The first object the Connector owns is the gun, so it must be attached before this runs. Its
    // CollisionList supplies the targets.
    gun_ = connector != nullptr && !connector->GetOwned().empty() ? connector->GetOwned()[0].object_
                                                                  : Handle<GameObject>();
    GameObject* gun = gun_.Get();
    gunList_ = gun != nullptr ? gun->GetComponent<CollisionList>() : nullptr;
    if (gunList_ == nullptr)
        LogError("The turret \"%s\" has no gun with a CollisionList: it never fires.",
                 owner_->GetArchetypeFile().c_str());
    cooldownTimer_ = 0.0f;
}

void Turret::HandleMessage(Message* message) {
    // A turret that already has a planet ignores collisions; selecting one is only for a turret
    // not yet settled.
    if (GetPlanet() != nullptr || message == nullptr || message->type_ != MessageType::Collision)
        return;
    GameObject* other = static_cast<CollisionMessage*>(message)->handles_[1].Get();
    HandleSelection(message, other != nullptr ? other->GetComponent<Planet>() : nullptr);
}

void Turret::Update() {
    Resource::Update();
    // The timer keeps falling below zero while there is no target, so an idle turret fires on its
    // first hit. Firing assigns the full cooldown, so idle time earns no extra shots.
    cooldownTimer_ -= CoreFrameTime();
    static constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    if (Model* model = GetModel()) model->SetColour(kWhite);
    // The gun went with its object: the list went with it.
    if (!gun_.IsValid()) gunList_ = nullptr;
    if (armed_ && gunList_ != nullptr && !gunList_->hits_.empty() && cooldownTimer_ <= 0.0f) {
        Fire();
        cooldownTimer_ = cooldown_;
    }
}

bool Turret::MergeWith(Handle<GameObject>* other, Planet* planet) {
    GameObject* object = other != nullptr ? other->Get() : nullptr;
    Industry* top = object != nullptr ? object->GetComponent<Industry>() : nullptr;
    if (top == nullptr || planet == nullptr || planet->GetOwner() == nullptr) return false;
    // Climbs to the last element of the stack. An element that is not an Industry makes the merge
    // fail before anything is moved or linked.
    while (top->GetNext() != nullptr) {
        Industry* above = dynamic_cast<Industry*>(top->GetNext());
        if (above == nullptr) return false;
        top = above;
    }
    const Transform* topTransform = top->GetTransform();
    const Transform* centre = planet->GetOwner()->GetComponent<Transform>();
    if (topTransform == nullptr || centre == nullptr) return false;
    const float radius = ShapeRadius(top->GetBody());
    const Vector3 outwards = topTransform->position_ - centre->position_;
    // Keeps the top industry's direction from the planet's centre and goes further out by
    // kStackStep of its radii: at distance 100 with radius 5, the turret sits at 100 + 5 ×
    // kStackStep.
    const Vector3 at = centre->position_ +
                       Vector3NormalizeOrZero(outwards) * (outwards.Length() + kStackStep * radius);
    if (GetTransform() != nullptr) GetTransform()->position_ = at;
    if (GetBody() != nullptr) GetBody()->SetPosition(at);
    // A type object is only positioned and never joins the stack, yet the merge still counts as
    // successful.
    if (!IsTypeObject()) {
        top->SetNext(this);
        below_ = top;
    }
    return true;
}

void Turret::OnPlaced() {
    Resource::OnPlaced();
    armed_ = true;
}

void Turret::ForgetBelow(const Industry* below) {
    // below_ is a plain pointer that the destructor follows, so it must be cleared before that
    // industry goes. A call for another industry changes nothing.
    if (below_ == below) below_ = nullptr;
}

void Turret::Fire() {
    if (gunList_ == nullptr || gunList_->hits_.empty() || !Factory::Exists()) return;
    const Handle<GameObject> target = gunList_->hits_.front();
    const Transform* targetTransform = ComponentOf<Transform>(target.Get());
    const Transform* own = GetTransform();
    // Checked before the rocket is created, so a target without a position leaves no stray rocket.
    if (targetTransform == nullptr || own == nullptr) return;
    const Vector3 from = own->position_;
    // Not normalised, so a farther target gets a harder push: a target 30 across and 40 up gives a
    // push of length 50, and a turn of about 0.93 radians from the x axis below.
    const Vector3 d = targetTransform->position_ - from;
    GameObject* rocketObject = Factory::Instance()->CreateObject(kRocketFile).Get();
    Rocket* rocket = ComponentOf<Rocket>(rocketObject);
    if (rocket == nullptr) return;
    if (Transform* transform = rocketObject->GetComponent<Transform>()) transform->position_ = from;
    Body* body = rocketObject->GetComponent<Body>();
    // The body carries the rocket: it starts where the transform does.
    if (body != nullptr) body->SetPosition(from);
    rocket->LaunchAt(from, d, target, owner_->GetHandle());
    if (body != nullptr) {
        body->SetAxisRotation(Vector3(0.0f, 0.0f, 1.0f), std::atan2(d.y, d.x));
        body->attenuate_ = false;
    }
}

}  // namespace Vantorin
