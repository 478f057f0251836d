#include "rendering/Spotlight.h"

#include <cmath>

#include "core/Assert.h"
#include "core/Core.h"
#include "core/GameObject.h"
#include "core/Matrix.h"
#include "core/Quaternion.h"
#include "core/Transform.h"
#include "rendering/Light.h"
#include "rendering/Model.h"

namespace Vantorin {

namespace {

Spotlight* latest = nullptr;

const Vector3 coneSize(250.0f, 250.0f, 1000.0f);

// The turn that takes +z onto `direction` with y as near to up as it goes;
// false (no turn) when the direction is zero or straight along up.
bool FacingRotation(const Vector3& direction, Quaternion& rotation) {
    const Vector3 forward = Vector3NormalizeOrZero(direction);
    if (forward == Vector3()) return false;
    const Vector3 right = Vector3NormalizeOrZero(Cross(Vector3(0.0f, 1.0f, 0.0f), forward));
    if (right == Vector3() || !std::isfinite(right.x + right.y + right.z)) return false;
    const Vector3 up = Cross(forward, right);
    // Rows: where x, y and z of the object go (the inverse of a view's turn).
    const Matrix turn(right.x, right.y, right.z, 0.0f, up.x, up.y, up.z, 0.0f, forward.x, forward.y,
                      forward.z, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    rotation = QuaternionNormalize(QuaternionRotationMatrix(turn));
    return std::isfinite(rotation.x + rotation.y + rotation.z + rotation.w);
}

}  // namespace

Spotlight::~Spotlight() {
    if (latest == this) latest = nullptr;
}

Spotlight* Spotlight::GetLatest() {
    return latest;
}

void Spotlight::Initialize() {
    transform_ = owner_ != nullptr ? owner_->GetComponent<Transform>() : nullptr;
    if (transform_ == nullptr)
        LogError("A spotlight has no \"Transform\" on its object: it stays.");
    latest = this;
}

void Spotlight::Update() {
    Step(Core::Exists() ? Core::Instance()->GetDt() : 0.0f);
}

void Spotlight::Step(float dt) {
    if (transform_ == nullptr) return;
    Vector3& position = transform_->position_;
    if (position != target_) {
        position += (target_ - position) * (dt * 5.0f);
        Quaternion rotation;
        if (FacingRotation(lookAt_ - position, rotation)) transform_->rotation_ = rotation;
    }
    if (position != lookAt_ && owner_ != nullptr) {
        const Vector3 d = Vector3NormalizeOrZero(lookAt_ - position);
        if (Light* light = owner_->GetComponent<Light>()) {
            light->coneScale_ = coneSize;
            light->spotDirection_[0] = d.x;
            light->spotDirection_[1] = d.y;
            light->spotDirection_[2] = d.z;
            light->spotDirection_[3] = 1.0f;
        }
        if (Model* model = owner_->GetComponent<Model>()) model->size_ = coneSize;
    }
}

}  // namespace Vantorin
