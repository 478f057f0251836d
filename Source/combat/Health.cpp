#include "combat/Health.h"

#include "core/Core.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/Stream.h"
#include "rendering/Model.h"

namespace Vantorin {

namespace {

// A hit turns the model towards red and back within the second.
constexpr float kFlashColour[4] = {1.0f, 0.0f, 0.0f, 1.0f};
constexpr float kFlashSeconds = 1.0f;

}  // namespace

void Health::Serialize(Stream& stream) {
    stream.Write("[Health] ").Write(static_cast<int>(startHealth_)).Write("\n");
    stream.Write("[InvulnTime] ").Write(invulnTime_);
}

void Health::Deserialize(Stream& stream) {
    int health = int(health_);
    stream.ReadChecked(health, "[Health]", kNotNegative)
        .ReadChecked(invulnTime_, "[InvulnTime]", kNotNegative);
    health_ = health;
    // Until it initializes, the component writes back what it read.
    startHealth_ = health_;
    SetResting(false);
}

void Health::Initialize() {
    // A model another component chose (it may initialize first) is kept.
    if (flashed_.Get() == nullptr)
        flashed_.Set(owner_ != nullptr ? owner_->GetComponent<Model>() : nullptr);
    startHealth_ = health_;
}

void Health::Update() {
    Step(Core::Exists() ? Core::Instance()->GetDt() : 0.0f);
    // Unhurt and no longer invulnerable, later steps would change nothing
    // until the next hit, which wakes it: most things with hit points are
    // not being shot at.
    if (invulnTimer_ <= 0.0f && health_ > 0) SetResting(true);
}

void Health::Step(float frameTime) {
    if (invulnTimer_ > 0.0f) invulnTimer_ -= frameTime;
    if (health_ <= 0 && owner_ != nullptr) owner_->Destroy();
}

void Health::TakeDamage(int amount) {
    if (invulnTimer_ > 0.0f) return;
    SetResting(false);
    // Hit points and damage come from data files: hits of the largest
    // values landing in one frame (no invulnerability) stop at the ends of
    // the range instead of running past them.
    health_ = SaturatingSubtract(health_, amount);
    invulnTimer_ += invulnTime_;
    // Starting a glow first sets the colour back to the base colour.
    if (Model* model = flashed_.Get()) model->StartColorGlow(kFlashColour, kFlashSeconds);
}

}  // namespace Vantorin
