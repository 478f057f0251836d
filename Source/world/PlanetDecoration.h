#pragma once

#include <cstdint>

#include "core/Handle.h"

namespace Vantorin {

class GameObject;
class Model;
class Sprite;
class Transform;

// A planet's decoration (its ozone, a mountain, the lightning or the rain):
// its object and where it stands around the planet. The components the
// planet moves, sizes and fades every frame are found once, when the object
// is made, and used only while the object lives.
struct PlanetDecoration {
    Handle<GameObject> object;
    float angle = 0.0f;
    float distance = 0.0f;
    Transform* transform = nullptr;
    Sprite* sprite = nullptr;
    Model* model = nullptr;

    // Has the factory make the object (none without a factory).
    void Make(const char* file);
    // The components while the object lives; null once it is gone.
    Transform* LiveTransform() const { return object.Get() != nullptr ? transform : nullptr; }
    Sprite* LiveSprite() const { return object.Get() != nullptr ? sprite : nullptr; }
    Model* LiveModel() const { return object.Get() != nullptr ? model : nullptr; }
};

// A cloud as the planet turns it every frame: its object by id, where it
// stands and its transform. Kept small and apart from the clouds' sprites,
// so that turning a planet's clouds reads a few cache lines.
struct PlanetCloud {
    uint32_t id = 0;
    float angle = 0.0f;
    float distance = 0.0f;
    Transform* transform = nullptr;

    Handle<GameObject> Object() const { return Handle<GameObject>(id, nullptr); }
    // The transform while the object lives; null once it is gone.
    Transform* LiveTransform() const { return Object().Get() != nullptr ? transform : nullptr; }
};

// Moves `value` towards `target` by `step`, landing exactly on it; nothing
// when the target lies the other way. The decorations fade with these.
inline void RaiseTowards(float& value, float target, float step) {
    if (target > value) value = target - value <= step ? target : value + step;
}
inline void LowerTowards(float& value, float target, float step) {
    if (target < value) value = value - target <= step ? target : value - step;
}

}  // namespace Vantorin
