#pragma once

#include "combat/Bullet.h"
#include "core/CachedComponent.h"
#include "core/Event.h"
#include "core/GameObject.h"
#include "core/Handle.h"
#include "core/Vector3.h"

namespace Vantorin {

class Body;
class LifeOSuction;
class Sprite;
class Transform;

// A grab arm thrown by the medic's weapon ("Objects/MedicGrabArm.kvd"),
// drawn to the medic by a link ("Objects/GrabLink.kvd").
//
// States: 0 flying out, pushed along its flight by forcePerFrame_ until it
// is grabLength_ from the medic; 1 returning empty (reach passed, or a solid
// object without a Competitor touched); 2 returning with a catch (a
// competitor touched: carried on the arm's Connector, passable). Returning,
// it is pulled towards the medic. It retracts when, returning, it touches
// the medic, when lifetime_ seconds are up, or at once when the medic is
// gone: the catch is dropped where the arm is (still, and solid again
// unless it died on the arm), the link and the arm go, and the weapon is
// told once. Flying out, it passes its own medic.
//
// Data file, by order: "[Damage] " int (carried only), "[ForcePerFrame] ",
// "[Knockback] " (seconds to retract by itself), "[GrabLength] " floats.
class GrabArm : public Bullet {
public:
    static constexpr const char* kTypeName = "GrabArm";
    static constexpr const char* kLinkFile = "Objects/GrabLink.kvd";
    static constexpr const char* kOutSound = "medicarmOut";
    static constexpr const char* kInSound = "medicarmIn";
    static constexpr float kLinkHeight = 10.0f;
    enum State { FlyingOut = 0, ReturningEmpty = 1, ReturningWithCatch = 2 };

    GrabArm() = default;
    // Cancels the retraction; an arm going without retracting still drops
    // its catch, takes its link along and tells the weapon.
    ~GrabArm() override;

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    // Starts the retraction timer and makes the link.
    void Initialize() override;
    void HandleMessage(Message* message) override;
    void Update() override;

    // Sends the arm along `direction` for the weapon, from the medic.
    void Start(LifeOSuction* weapon, const Vector3& direction, const Handle<GameObject>& medic);
    // Once; later calls do nothing.
    void Retract();
    // The weapon went: nothing is reported to it any more.
    void ForgetWeapon() { weapon_ = nullptr; }

    int GetState() const { return state_; }
    const Handle<GameObject>& GetLink() const { return link_; }
    const Handle<GameObject>& GetCatch() const { return caught_; }

    float grabLength_ = 0.0f;

private:
    // Drops the catch, destroys the link and tells the weapon.
    void LetGo();
    void PlaceLink(const Vector3& medic, const Vector3& arm);
    void PlayOnMedic(const char* sound) const;

    Transform* transform_ = nullptr;
    Body* body_ = nullptr;
    LifeOSuction* weapon_ = nullptr;
    Handle<Event> retractTimer_;
    int state_ = FlyingOut;
    Vector3 armDirection_;
    bool retracting_ = false;
    Handle<GameObject> link_;
    Handle<GameObject> caught_;
    // What every update reads of the medic and of the link.
    CachedComponent<Transform> medicTransform_;
    CachedComponent<Transform> linkTransform_;
    CachedComponent<Sprite> linkSprite_;
};

}  // namespace Vantorin
