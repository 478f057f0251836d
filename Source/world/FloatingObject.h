#pragma once

#include <functional>

#include "core/Component.h"
#include "core/Vector3.h"

namespace Vantorin {

class Model;
class Transform;

// Background scenery that drifts past the camera. The object is put 1024
// units from the active camera in both x and y (a corner of the view, which
// side each by a coin toss), behind the play plane at a z of 100 to 1000,
// and drifts at 1 to 200 units a second roughly towards the camera: the way
// to the camera turned 0 to 45 degrees counter-clockwise. Once it has been
// out of the camera's view for more than five seconds (or was never seen
// within five seconds of being placed) it is placed anew. Its own rotation
// is never touched; only the drift is turned.
//
// Needs a "Transform" and a "Model" (whose box decides what is in view) on
// its object and an active camera. Without them it does nothing and says so
// once; an object placed before any camera existed is placed as soon as one
// does. Every random number comes from CosmeticRandom(), so scenery never
// moves the match's shared sequence. It has no data values.
class FloatingObject : public Component {
public:
    static constexpr const char* kTypeName = "FloatingObject";

    // Seconds out of view after which the object is placed anew.
    static constexpr float kOutOfViewLimit = 5.0f;
    // Distance from the camera in x and in y at which it is placed.
    static constexpr float kOffset = 1024.0f;

    void Serialize(Stream&) override {}
    void Deserialize(Stream&) override {}
    // Finds the owner's Transform and Model, then places the object.
    void Initialize() override;
    // Drifts by the core's frame time, counts the time out of view and
    // places the object anew when that is over the limit.
    void Update() override;

    // Places the object around the active camera.
    void Respawn();

    // The two steps with the camera's position given (what Respawn and
    // Update do once they have found the camera): PlaceAround draws five
    // numbers, in order x side, y side, speed, turn, depth. `inView` is asked
    // once a step, after the drift (and any new placement), whether the
    // object is now in view.
    void PlaceAround(const Vector3& camera);
    void Step(float dt, const Vector3& camera, const std::function<bool()>& inView);

    Transform* transform_ = nullptr;
    // World units a second, in x and y.
    Vector3 velocity_;
    // In view since it was last placed.
    bool seen_ = false;
    float outOfViewTime_ = 0.0f;

private:
    // The active camera's position; false (reported once) when there is no
    // camera, or the object lacks its Transform or Model.
    bool FindCamera(Vector3& camera);

    Model* model_ = nullptr;
    bool placed_ = false;
    bool reported_ = false;
};

}  // namespace Vantorin
