#pragma once

#include <cstdint>
#include <optional>

#include "core/CachedComponent.h"
#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Handle.h"
#include "core/IntrusiveList.h"
#include "core/Matrix.h"
#include "core/Vector3.h"
#include "physics/CollisionCheck.h"

namespace Vantorin {

class BodyStepRecord;
class GravityZoneGenerator;
class Shape;
class Transform;

// A rigid body: mass, a collision shape, and a position and velocity that
// the physics step integrates from the forces game code adds. The body and
// its object's Transform hold the same position: each step starts from the
// transform's and writes the result back, so game code may move an object
// through either.
//
// Data file (values by order): "[Mass]" "[Restitution]" "[Friction]"
// "[Resistance]" floats; "[IsRigid]" "[IsPassable]" "[Attenuate]" flags (0 or
// 1) and "[ID]"; "[ShapeType]" and the shape's name with its values.
class Body : public Component, public IntrusiveList<Body>::Node {
public:
    static constexpr const char* kTypeName = "Body";
    Body() = default;
    ~Body() override;

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    void Initialize() override;
    void HandleMessage(Message* message) override;
    // Only a contact with a planet sets the body's planet.
    uint64_t CollisionPartnerBits() const override;

    // Unless rigid, adds to the force of this step. Neither adds nor clears
    // while the body is held (PhysicsWorld::HoldObjectsUpTo): the force
    // waits for the step after the pause as it stood.
    void AddForce(const Vector3& force) {
        if (!isRigid_ && !held_) force_ += force;
    }
    void ClearForces();
    // Whether the last physics step held the body (a paused game's).
    bool IsHeld() const { return held_; }
    // Moves the body and its object's Transform.
    void SetPosition(const Vector3& position);
    // Scales `velocity` (the caller's vector too) by 0.9 until it is no
    // longer than 1000, then takes it as the body's velocity.
    void ClampVelocity(Vector3& velocity);
    // Sets the angle about one of the three world axes and rebuilds the
    // transform's rotation from the three angles (z, then y, then x).
    void SetAxisRotation(const Vector3& axis, float angle);
    // Angles about the world axes for SetAxisRotations: an axis left empty
    // keeps the body's angle about it.
    struct AxisAngles {
        std::optional<float> x;
        std::optional<float> y;
        std::optional<float> z;
    };
    // Sets the given angles and rebuilds the transform's rotation once from
    // the three, as SetAxisRotation does for one.
    void SetAxisRotations(const AxisAngles& angles);
    // SetAxisRotation about the z axis (which it calls for that axis),
    // without comparing an axis.
    void SetRotationAboutZ(float angle);
    // Takes the position from the object's Transform.
    void ReadTransform();
    // Normalizes the transform's rotation, rebuilds the world inertia and
    // writes the position into the transform.
    void WriteTransform();
    // The transform's rotation with the body's position as translation.
    Matrix GetWorldMatrix() const;
    // One step of semi-implicit Euler: forces to velocity, the new velocity to
    // position. Called by the physics step only.
    void Integrate(float dt);

    // Turns the body about z towards `offset` from its planet, quickly while
    // airborne, slowly on the ground of its own planet.
    void OrientTowardsPlanet(const Vector3& offset, float angleChange,
                             const Handle<GameObject>& planet);
    // From the body to its planet's body.
    Vector3 DirectionToPlanet() const;
    void SetPlanet(const Handle<GameObject>& planet);

    Shape* GetShape() const { return shape_; }
    int GetShapeType() const { return shapeType_; }
    // Replaces the shape (the body owns it); null leaves the body without one.
    void SetShape(Shape* shape, int shapeType);
    // The object's Transform, or null when it has none.
    Transform* GetTransform() const;
    // Hints for a walk that places many bodies (SetPosition, then
    // SetAxisRotation): the first starts loading what of the body placing
    // reads, the second, once that is at hand, the Transform it writes (as
    // last found). They change nothing.
    void PrefetchPlacing() const;
    void PrefetchPlacedTransform() const;
    // Hints for the physics step's walk over every body, in the same way:
    // the first starts loading what of the body the step reads, the
    // second, once that is at hand, what lies outside it (its record,
    // shape, Transform as last found, and the owner's fields that tell
    // whether that Transform still holds). They change nothing.
    void PrefetchStepFields() const;
    void PrefetchStepParts() const;

    // What the step reads of every body comes first, packed into as few
    // cache lines as it will go (scenes of thousands of bodies do not fit the
    // cache); first of all what the pair loop and a contact read of it (the
    // exact test, the contact's mix, the hearing check, the planet contact's
    // flag), so that a body met in a pair costs few lines; what the step
    // seldom reads comes after.
    //
    // Game code moves a body through SetPosition (or its Transform between
    // steps), never by writing here: a collision handler's move must be
    // counted (CountShapeChange) for the step's pairs to stay sound.
    Vector3 position_;
    Vector3 velocity_;

private:
    Shape* shape_ = nullptr;
    int32_t shapeType_ = 0;

public:
    float friction_ = 0.0f;
    float restitution_ = 1.0f;
    // Set by code, never read from data: the body meets others as if it lay
    // at their depth, so only x and y decide a contact. The cursor is drawn
    // in front of everything and still touches what is under the pointer.
    bool contactsInPlane_ = false;
    // Set by every step; cleared by a contact with a planet, so it is clear
    // exactly while the body rests on one.
    bool airborne_ = true;
    bool collidable_ = true;
    bool isRigid_ = false;
    bool isPassable_ = false;

private:
    bool held_ = false;
    mutable bool ownerIsPlanet_ = false;
    // Whether the body's inverse inertia is the identity, kept with it: a
    // step without torque reads only this.
    bool identityInertia_ = true;

public:
    float mass_ = 1.0f;
    float fixedZ_ = 0.0f;
    Vector3 baseAcceleration_;
    Vector3 acceleration_;
    Vector3 angularAcceleration_;
    Vector3 angularVelocity_;
    Vector3 angles_;
    Vector3 force_;
    Vector3 extraForce_;
    Vector3 torque_;

private:
    friend class PhysicsWorld;
    void ReadTransform(const Transform* transform);
    void WriteTransform(Transform* transform);
    // WriteTransform without the world inertia, which only a torque reads:
    // the physics step normalizes and places every body twice a step.
    void PlaceTransform(Transform* transform);
    void RebuildWorldInertia(const Transform* transform);
    // The transform's rotation from the three angles (z, then y, then x).
    void BuildRotation(Transform& transform) const;
    // Integrate with the transform the step found for the body this step.
    void Integrate(float dt, Transform* transform);
    void Draw(const Transform* transform) const;

    // The owner's Transform as GetTransform last found it, kept while the
    // owner has not changed: bodies are placed every frame.
    mutable CachedComponent<Transform> transform_;
    // Found with it, for the physics step: whether the owner is a planet
    // (above), and then its gravity zone; and the owner's collision filter,
    // which holds as long as the owner's revision does.
    mutable GravityZoneGenerator* ownerZone_ = nullptr;
    mutable GameObject::CollisionFilter ownerFilter_;
    // The world's record of the body while it is in the world.
    BodyStepRecord* record_ = nullptr;

public:
    float unusedFloats_[2] = {0.7f, 0.1f};
    float resistance_ = 1.0f;
    int32_t id_ = 0;
    // The data always sets it; a bad value in the data leaves it set.
    bool attenuate_ = true;
    // Rebuilt by WriteTransform, and by a step that turns the body by a torque.
    Matrix worldInverseInertia_;
    Vector3 planetOffset_ = Vector3(100000.0f, 100000.0f, 100000.0f);
    // The gravity source: the planet the body last rested on (empty until then).
    Handle<GameObject> planet_;

private:
    // The planet's revision when a contact last found it one: a contact
    // with it while that holds needs no search for its Planet.
    uint64_t planetRevision_ = ~uint64_t(0);

public:
    void SetBodyInverseInertia(const Matrix& inertia);

private:
    Matrix bodyInverseInertia_;
};

// What the exact shape test needs of the body: its shape, position,
// velocity and, for a cube, its transform's rotation.
CollisionInput CollisionInputOf(const Body& body);

// Runs the exact test for the two bodies' shapes; on a hit that is not
// silent, both objects receive collision messages. Keeps the world's gravity
// zone pairs of a planet's body current. True on a hit.
bool CheckCollision(Body* a, Body* b);
// Puts the object at `position`: through its Body when it has one (which
// places its Transform too), else through its Transform. Null does nothing.
void PlaceObject(GameObject* object, const Vector3& position);
// The body as a sphere for the quick test where it is now: the radius is
// not a number for a body that is no sphere or has no shape.
QuickSphere QuickSphereOf(const Body& body);
// SpheresSurelyApart for the two bodies where they are now: whether both are
// spheres so far apart that the exact test of CheckCollision would report a
// miss. A crowd's boxes overlap far more often than its shapes: this answers
// most of those pairs cheaply.
bool SpheresSurelyApart(const Body& a, const Body& b);
// Whether a hit of the two bodies could matter to a component of either
// object (GameObject::HearsCollisionWith): false when CheckCollision's
// messages would surely change nothing. True whenever that is not certain.
bool CollisionHeard(const Body& a, const Body& b);
// The first size of the body's shape (a sphere's radius); 0 without the body
// or its shape.
float ShapeRadius(const Body* body);
// The gravity zone of a planet's body; null for a body that is no planet.
GravityZoneGenerator* FindPlanetZone(const Body* body);
// The same with the frame time given (the physics step passes its own).
bool CheckCollision(Body* a, Body* b, float dt);
// The same for the physics step, which has looked up the bodies' planet
// zones (null for a body that is no planet) once for the whole step. A
// contact that would change nothing (no zone to pair and, by CollisionHeard,
// no component to act on it) is not tested, and gives false.
bool CheckCollision(Body* a, Body* b, float dt, GravityZoneGenerator* zoneA,
                    GravityZoneGenerator* zoneB);

}  // namespace Vantorin
