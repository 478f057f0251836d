#pragma once

#include <cstdint>

#include "combat/Bullet.h"
#include "core/Vector3.h"

namespace Vantorin {

class Body;
class Transform;

// The ball cannons throw to each other ("Objects//CannonShot.kvd", as the
// cannon names it). Launched by a cannon, it flies with its body until it
// touches another cannon, which captures it: hidden and still inside that
// cannon until that cannon throws it again. Touching the cannon that threw
// it (cannonId_) or anything without a Cannon changes nothing.
//
// Removing the component removes the whole shot.
//
// Data file: no values.
class CannonShot : public Bullet {
public:
    static constexpr const char* kTypeName = "CannonShot";
    static constexpr float kSpeed = 150.0f;

    CannonShot() = default;
    // Destroys its object unless that object is going already.
    ~CannonShot() override;

    void Serialize(Stream&) override {}
    void Deserialize(Stream&) override {}
    void Initialize() override;
    void HandleMessage(Message* message) override;

    // Moves the body to `position` and sends it along `direction` at kSpeed.
    void Launch(const Vector3& position, const Vector3& direction);
    // A bullet's own launch is still a shot's.
    using Bullet::Launch;

    // The object id of the cannon that threw it (0: none yet).
    uint32_t cannonId_ = 0;

private:
    Body* body_ = nullptr;
    Transform* transform_ = nullptr;
};

}  // namespace Vantorin
