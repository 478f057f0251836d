#pragma once

#include "combat/PlayerState/Base.h"
#include "core/CachedComponent.h"
#include "core/GameObject.h"
#include "core/Handle.h"

namespace Vantorin {

class Body;
class Camera;
class Competitor;
class Player;

namespace PlayerState {

// The player's state while alive and on foot (index 0 of its machine):
// pushed over the world by the movement controls, zooming the camera,
// following a train. Edges: to 1 (RocketRiding) while the competitor rides a
// rocket, to 2 (Dead) once it is dead.
//
// Each frame (Step):
// 1. speed scale s = -(camera z) / (0.4 x (camera MinZ + MaxZ)); 1 without
//    a camera, a camera transform or zoom limits that add up to 0;
// 2. d = (MoveRight - MoveLeft, MoveUp - MoveDown, 0) of the GameControl
//    values, normalized unless zero; unless the body is rigid it is pushed
//    by s x moveForce x d;
// 3. the camera's zoom force gains zoomForce x (ZoomIn - ZoomOut);
// 4. a movement control (MoveUp to MoveRight) triggered ends following;
//    otherwise a followed object that is gone or has no Body ends
//    following, and one that has places the player's body at its body;
// 5. FollowNext triggered follows the train after the one followed last in
//    the transport registry's list (the first when that one is no longer
//    listed, or none was followed, or it was the last); no trains, nothing.
class Normal : public Base {
public:
    // The two edges on the owner's machine; none, with a report, when the
    // owner has no Player or Competitor.
    void SetUp() override;
    // One frame with this camera (null: none).
    void Step(Camera* camera);

    // The push's speed scale for this camera (see above).
    static float SpeedScale(const Camera* camera);

    // The train followed last (id 0 for none).
    const Handle<GameObject>& GetLastTrain() const { return lastTrain_; }

private:
    // Step with the active camera.
    void Act() override;
    void Follow();
    void FollowNextTrain();

    Player* player_ = nullptr;
    Competitor* competitor_ = nullptr;
    Handle<GameObject> lastTrain_;
    // The Body of the object followed, which every frame reads.
    CachedComponent<Body> followedBody_;
};

}  // namespace PlayerState
}  // namespace Vantorin
