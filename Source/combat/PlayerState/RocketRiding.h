#pragma once

#include "combat/PlayerState/Base.h"
#include "core/CachedComponent.h"

namespace Vantorin {

class Body;
class Competitor;
class Player;
class Transform;

namespace PlayerState {

// The player's state while riding a rocket (index 1 of its machine).
// Edges: to 0 (Normal) once the competitor no longer rides, to 2 (Dead)
// once it is dead (the dead state lets go of the rocket). Entering sets
// the ride time to a third of the competitor's MaxJumpTime.
//
// Each frame while the competitor's rocket resolves (Step):
// 1. t = -x - y for (x, y) = normalize(MoveRight - MoveLeft, MoveUp -
//    MoveDown) of the GameControl values (zero without input);
// 2. unless the rocket's body is rigid it is pushed by its local y x t x
//    4000 and its local x x -|t x 1000| (turning brakes);
// 3. the competitor takes the rocket's rotation;
// 4. at a ride time of MaxJumpTime or more the ride ends: the competitor's
//    riding flag and its RocketLauncher's (when it has one) are cleared;
// 5. otherwise, while GameControl::Take is held, the rider boosts: the
//    rocket lets go of everything it holds, the competitor's body is pushed
//    along its local y by JumpForce x (MaxJumpTime - ride time), and the
//    ride time grows by the frame time.
class RocketRiding : public Base {
public:
    static constexpr float kSteeringPush = 4000.0f;
    static constexpr float kTurningBrake = 1000.0f;

    // The edges on the owner's machine; none, with a report, when the owner
    // has no Player or Competitor.
    void SetUp() override;
    void Enter() override;

    void Step(float frameTime);

    // Ends the competitor's ride at once: its rocket lets go of what it
    // holds, and its riding flag and its launcher's are cleared.
    static void LetGo(Competitor& competitor);

private:
    // Step with the core's frame time.
    void Act() override;

    Player* player_ = nullptr;
    Competitor* competitor_ = nullptr;
    // The ridden rocket's Transform and Body, which every step reads.
    CachedComponent<Transform> rocketTransform_;
    CachedComponent<Body> rocketBody_;
};

}  // namespace PlayerState
}  // namespace Vantorin
