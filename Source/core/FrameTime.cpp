/*
 * Steps values by the core's frame time, or computes them from its game time. The stepping helpers
 * keep no state between calls: the caller owns the value and passes it in again each frame. A step
 * that would overshoot is replaced by the target itself, and without a core the value stays as it
 * was.
 */
#include "core/FrameTime.h"

#include <cmath>

#include "core/Core.h"
#include "core/Math.h"
#include "core/Vector3.h"

namespace Vantorin {

float CoreFrameTime() {
    return Core::Exists() ? Core::Instance()->GetDt() : 0.0f;
}

float CoreGameTime() {
    return Core::Exists() ? Core::Instance()->GetGameTime() : 0.0f;
}

bool IsStillFrame() {
    // False without a core, although CoreFrameTime gives 0 then.
    return Core::Exists() && Core::Instance()->GetDt() <= 0.0f;
}

void IncreaseTowards(float* value, float target, float rate) {
    Core* core = Singleton<Core>::Instance();
    // Written as a negation so that a NaN on either side returns too.
    if (core == nullptr || !(target > *value)) return;
    const float step = rate * core->GetDt();
    // With a step of 1, 3 moves towards 10 as 4, while 9.5 lands on 10.
    if (target - *value > step)
        *value += step;
    else
        *value = target;
}

void DecreaseTowards(float* value, float target, float rate) {
    Core* core = Singleton<Core>::Instance();
    if (core == nullptr || !(target < *value)) return;
    const float step = rate * core->GetDt();
    if (*value - target > step)
        *value -= step;
    else
        *value = target;
}

void MoveTowards(float* value, float target, float rate) {
    if (Singleton<Core>::Instance() == nullptr) return;
    if (target > *value)
        IncreaseTowards(value, target, rate);
    else if (target < *value)
        DecreaseTowards(value, target, rate);
}

void MoveVectorTowards(Vector3* current, const Vector3* target) {
    Core* core = Singleton<Core>::Instance();
    if (core == nullptr) return;
    const Vector3 difference = *target - *current;
    // A zero difference has no direction to normalize.
    if (difference == Vector3()) return;
    const float rate = 10.0f;  // units per second, the same for every caller
    const Vector3 step = difference.GetNormalized() * (rate * core->GetDt());
    if (difference.LengthSquared() < step.LengthSquared())
        *current = *target;
    else
        *current += step;
}

void Oscillate(float* out, float a, float b, float frequency, float start, float phase) {
    Core* core = Singleton<Core>::Instance();
    if (core == nullptr) return;
    const float t = kTwoPi * ((core->GetGameTime() - start) * frequency + phase);
    // Over one cycle f goes 0, 1, 0: with a = 2 and b = 6, a quarter cycle gives 4 and a half
    // gives 6.
    const float f = (1.0f - std::cos(t)) / 2.0f;
    *out = (1.0f - f) * a + f * b;
}

}  // namespace Vantorin
