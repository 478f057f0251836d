/*
 * Lets the first player aim a cannon with the cursor and throws its shot. Collision messages start
 * the aim and pick the target; Update then charges the aim while select is held, fires when it is
 * let go, and otherwise keeps turning the aim direction towards the target's body. charge_ links
 * the two sides: it spaces out the retargeting and also shows that an aim has been held long
 * enough to fire. Fire reuses the shot while its handle is valid, starts three timed calls for the
 * look of cannon and shot, and resets the aim.
 */
#include "combat/Cannon.h"

#include "combat/CannonShot.h"
#include "combat/Player.h"
#include "combat/Selector.h"
#include "core/Core.h"
#include "core/Factory.h"
#include "core/FrameTime.h"
#include "core/Timer.h"
#include "input/Controller.h"
#include "input/GameControl.h"
#include "physics/Body.h"
#include "physics/CollisionMessage.h"
#include "rendering/DebugDraw.h"
#include "rendering/Model.h"
#include "world/BaseResource.h"
#include "world/EconomyRegistry.h"
#include "world/Planet.h"
#include "world/ResourceKind.h"

namespace Vantorin {

Cannon::Cannon() {
    kind_ = ResourceKind::Cannon;
}

Cannon::~Cannon() {
    // The timed calls capture this, so they must not outlive the cannon.
    CancelCalls();
}

void Cannon::CancelCalls() {
    Timer::Cancel(squash_);
    Timer::Cancel(grow_);
    Timer::Cancel(restore_);
}

void Cannon::Initialize() {
    Resource::Initialize();
    if (BaseResource* marker = ComponentOf<BaseResource>(owner_)) marker->name_ = kTypeName;
}

bool Cannon::IsSelectHeld(int control) const {
    const EconomyRegistry* economy = GetEconomy();
    const Controller* controller = economy != nullptr ? economy->FirstController() : nullptr;
    return controller != nullptr && controller->IsPressed(control);
}

void Cannon::HandleMessage(Message* message) {
    if (message == nullptr || message->type_ != MessageType::Collision) return;
    const auto* collision = static_cast<CollisionMessage*>(message);
    GameObject* self = collision->handles_[0].Get();
    GameObject* other = collision->handles_[1].Get();
    if (self == nullptr || other == nullptr) return;
    // Pressing on the cannon aims it, carried or placed.
    if ((self->GetComponent<Selector>() != nullptr || other->GetComponent<Selector>() != nullptr) &&
        Player::ControlsAct() && IsSelectHeld(GameControl::Select)) {
        aiming_ = true;
        // A first press starts with no charge and so sets no target yet. Later contacts do so once
        // more than 0.15 s has built up, and resetting the charge makes the next change wait as
        // long again.
        if (charge_ > kRetarget) {
            target_ = other->GetHandle();
            charge_ = 0.0f;
        }
    }
    // A cannon already on a planet can be aimed, but takes no further part in selection and
    // placing.
    if (GetPlanet() != nullptr) return;
    HandleSelection(message, other->GetComponent<Planet>());
}

void Cannon::Update() {
    Resource::Update();
    Body* body = GetBody();
    // A placed cannon must still feel the cursor.
    if (body != nullptr) body->collidable_ = true;
    if (Player::ControlsAct()) TakeControls();
    // Read after the controls: firing drops the target, so the aim is not moved again in the same
    // update.
    const Body* target = targetBody_.Of(target_);
    if (target == nullptr || body == nullptr) return;
    AimAt(target->position_);
#if VANTORIN_DEVELOPMENT
    const bool* drawing = DebugDraw::GetSwitch();
    if (drawing != nullptr && *drawing) {
        DebugDraw::SetColor(1, 1, 0, 1);
        DebugDraw::DrawLine(target->position_, body->position_);
    }
#endif
}

void Cannon::TakeControls() {
    if (IsSelectHeld(GameControl::Release)) {
        aiming_ = false;
        charge_ = 0.0f;
    }
    if (aiming_) {
        if (IsSelectHeld(GameControl::Select))
            charge_ += CoreFrameTime();
        else if (charge_ > 0.0f)
            Fire();
    }
}

void Cannon::AimAt(const Vector3& place) {
    const Body* body = GetBody();
    // At the cannon's own place there is no direction to take, so the last one is kept.
    if (body != nullptr && place != body->position_)
        aimDirection_ = Vector3NormalizeOrZero(place - body->position_);
}

void Cannon::Fire() {
    const float start = CoreGameTime();
    shotSize_ = kShotStartSize;
    // A new shot is made only when the handle is dead: at the first firing, or after the old shot
    // was destroyed.
    if (!shot_.IsValid() && Factory::Exists()) shot_ = Factory::Instance()->CreateObject(kShotFile);
    GameObject* shot = shot_.Get();
    const Body* body = GetBody();
    if (CannonShot* cannonShot = ComponentOf<CannonShot>(shot)) {
        cannonShot->Launch(body != nullptr ? body->position_ : Vector3(), aimDirection_);
        // The shot starts inside this cannon; knowing the id keeps it from being captured again at
        // once.
        if (owner_ != nullptr) cannonShot->cannonId_ = owner_->GetId();
    }
    if (Model* model = ComponentOf<Model>(shot)) {
        // A shot captured by a cannon was hidden, so it has to be shown again.
        model->visible_ = true;
        model->size_ = Vector3(kShotStartSize, kShotStartSize, kShotStartSize);
    }

    // A restore call left from the previous firing would otherwise reset the model in the middle
    // of the new squash.
    CancelCalls();
    const float width = GetModelSize().x;
    squash_ = Timer::CallAfter(kSquashTime, true, [this, start, width] {
        Model* model = GetModel();
        if (model == nullptr) return;
        Oscillate(&model->size_.x, 0.2f * width, 2.5f * width, 4.0f, start, 0.5f / 4.0f);
        Oscillate(&model->size_.y, 0.2f * width, 2.5f * width, 4.0f, start, 0.0f);
    });
    grow_ = Timer::CallAfter(kGrowTime, true, [this] {
        // From 2 to 15 in steps of 0.5 takes 26 calls; after that the size stays at 15.
        if (shotSize_ < kShotMostSize) shotSize_ += kShotGrowth;
        if (Model* model = ComponentOf<Model>(shot_.Get()))
            model->size_ = Vector3(shotSize_, shotSize_, shotSize_);
    });
    // Due after the same time as the squash, to bring back the size the squash has distorted.
    restore_ = Timer::CallAfter(kSquashTime, false, [this] {
        if (Model* model = GetModel()) model->size_ = GetModelSize();
    });
    charge_ = 0.0f;
    aiming_ = false;
    target_ = Handle<GameObject>();
}

}  // namespace Vantorin
