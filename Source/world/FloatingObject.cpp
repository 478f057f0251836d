#include "world/FloatingObject.h"

#include <cmath>

#include "core/Assert.h"
#include "core/Core.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/Random.h"
#include "core/Transform.h"
#include "rendering/Camera.h"
#include "rendering/Graphics.h"
#include "rendering/Model.h"

namespace Vantorin {

void FloatingObject::Initialize() {
    transform_ = owner_ != nullptr ? owner_->GetComponent<Transform>() : nullptr;
    model_ = owner_ != nullptr ? owner_->GetComponent<Model>() : nullptr;
    Respawn();
}

bool FloatingObject::FindCamera(Vector3& camera) {
    const char* missing = nullptr;
    Camera* active = Graphics::Exists() ? Graphics::Instance()->GetActiveCamera() : nullptr;
    if (transform_ == nullptr || model_ == nullptr)
        missing = "a \"Transform\" and a \"Model\" on its object";
    else if (active == nullptr || active->GetTransform() == nullptr)
        missing = "an active camera";
    if (missing == nullptr) {
        camera = active->GetTransform()->position_;
        return true;
    }
    // Every frame would say the same: once is enough.
    if (!reported_) {
        LogError("The floating object of \"%s\" needs %s: it stays where it is.",
                 owner_ != nullptr ? owner_->GetArchetypeFile().c_str() : "", missing);
        reported_ = true;
    }
    return false;
}

void FloatingObject::Respawn() {
    Vector3 camera;
    if (FindCamera(camera)) PlaceAround(camera);
}

void FloatingObject::Update() {
    Vector3 camera;
    if (!FindCamera(camera)) return;
    // Made before any camera was active: its first placement is now.
    if (!placed_) PlaceAround(camera);
    const float dt = Core::Exists() ? Core::Instance()->GetDt() : 0.0f;
    Step(dt, camera, [this] { return model_->IsInView(); });
}

void FloatingObject::PlaceAround(const Vector3& camera) {
    if (transform_ == nullptr) return;
    Vector3& position = transform_->position_;
    position = camera;
    // Drawn from the cosmetic sequence: when scenery is placed follows what
    // the camera sees, which differs between peers and runs, and must not
    // move the draws the match itself makes.
    position.x += CosmeticRandom() % 2 == 0 ? -kOffset : kOffset;
    position.y += CosmeticRandom() % 2 == 0 ? -kOffset : kOffset;

    const float speed = CosmeticRandomFloat(1.0f, 200.0f);
    // Camera and object share a z here, so the way lies in x and y and is
    // never zero.
    velocity_ = camera - position;
    velocity_.Normalize();
    velocity_ *= speed;

    // Always counter-clockwise as the camera sees it (x right, y up).
    const float turn = CosmeticRandomFloat(0.0f, 45.0f) * kDegree;
    const float c = std::cos(turn), s = std::sin(turn);
    velocity_ = Vector3(velocity_.x * c - velocity_.y * s, velocity_.x * s + velocity_.y * c, 0.0f);

    // Behind the play plane (the camera looks along +z from negative z).
    position.z = CosmeticRandomFloat(100.0f, 1000.0f);
    outOfViewTime_ = 0.0f;
    seen_ = false;
    placed_ = true;
}

void FloatingObject::Step(float dt, const Vector3& camera, const std::function<bool()>& inView) {
    if (transform_ == nullptr) return;
    transform_->position_ += velocity_ * dt;
    if (outOfViewTime_ > kOutOfViewLimit) PlaceAround(camera);
    const bool visible = inView();
    if (seen_) {
        outOfViewTime_ = visible ? 0.0f : outOfViewTime_ + dt;
    } else {
        // Never seen since placed: the time counts even in the frame it
        // first comes into view.
        outOfViewTime_ += dt;
        if (visible) seen_ = true;
    }
}

}  // namespace Vantorin
