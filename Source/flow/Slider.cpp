/*
 * Clamps and snaps an object's x position on a track measured once. Initialize derives both ends
 * and the stop spacing from the position at that moment, so the data has to be read before it.
 * Update works from these stored values, and a new length takes effect only after another
 * Initialize.
 */
#include "flow/Slider.h"

#include "combat/Player.h"
#include "core/GameObject.h"
#include "core/Stream.h"
#include "core/Transform.h"
#include "flow/GameLogic.h"
#include "input/Controller.h"
#include "input/GameControl.h"

namespace Vantorin {

void Slider::Serialize(Stream& stream) {
    stream.Write("[MaxDistance]").Write(maxDistance_).Write("\n");
    stream.Write("[Intervals] ").Write(intervals_).Write("\n");
}

void Slider::Deserialize(Stream& stream) {
    stream.ReadChecked(maxDistance_, "[MaxDistance]", kNotNegative)
        .ReadChecked(intervals_, "[Intervals]", kNotNegative);
}

void Slider::Initialize() {
    transform_ = owner_ ? owner_->GetComponent<Transform>() : nullptr;
    const Vector3 p = transform_ ? transform_->position_ : Vector3();
    rightEnd_ = Vector3(p.x + maxDistance_ * 0.5f, p.y, p.z);
    leftEnd_ = Vector3(p.x - maxDistance_ * 0.5f, p.y, p.z);
    index_ = 0;
    // One stop or none would divide by zero: such a track keeps one stop.
    intervalLength_ = intervals_ >= 2 ? maxDistance_ / float(intervals_ - 1) : 0.0f;
}

bool Slider::IsHeld() {
    if (!GameLogic::Exists()) return false;
    Player* player = GameLogic::Instance()->GetCombat().GetFirstPlayer();
    Controller* controller = player ? player->GetController() : nullptr;
    return controller != nullptr && controller->GetValue(GameControl::Select) > 0.0f;
}

void Slider::Update() {
    if (transform_ == nullptr) return;
    float& x = transform_->position_.x;
    if (x < leftEnd_.x) {
        x = leftEnd_.x;
        index_ = 0;
        return;
    }
    const bool oneStop = !(intervalLength_ > 0.0f);
    if (x > rightEnd_.x) {
        index_ = oneStop ? 0 : intervals_ - 1;
        x = leftEnd_.x + float(index_) * intervalLength_;
        return;
    }
    // Adding half a spacing before the truncation rounds to the nearest stop: with a spacing of 25
    // and the knob 40 from the left end, (40 + 12.5) / 25 = 2.1 gives stop 2, at 50. The checks
    // above keep the knob between the ends here.
    index_ = oneStop ? 0 : int32_t((x - leftEnd_.x + intervalLength_ * 0.5f) / intervalLength_);
    // index_ is already updated, so it follows the knob during a drag while x is left alone.
    if (IsHeld()) return;
    x = leftEnd_.x + float(index_) * intervalLength_;
}

}  // namespace Vantorin
