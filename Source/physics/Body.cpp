#include "physics/Body.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "core/Assert.h"
#include "core/ComponentNames.h"
#include "core/Core.h"
#include "core/FrameTime.h"
#include "core/Math.h"
#include "core/Prefetch.h"
#include "core/Quaternion.h"
#include "core/Stream.h"
#include "core/Transform.h"
#include "physics/BodyStepRecord.h"
#include "physics/CollisionCheck.h"
#include "physics/CollisionMessage.h"
#include "physics/Contact.h"
#include "physics/Cube.h"
#include "physics/GravityZoneGenerator.h"
#include "physics/Line.h"
#include "physics/PhysicsDebugDraw.h"
#include "physics/PhysicsWorld.h"
#include "physics/Plane.h"
#include "physics/Sphere.h"
#include "physics/Triangle.h"

namespace Vantorin {

namespace {

constexpr float kMaximumSpeed = 1000.0f;
constexpr float kSlowDown = 0.9f;
// How fast a body turns towards its planet, in radians per second: in the air
// by the inverse of its squared height over the surface, on the ground at a
// fixed rate.
constexpr float kAirborneTurnRate = 160000.0f;
constexpr float kGroundTurnRate = 10000.0f;
// How far a plane is drawn to either side.
constexpr float kPlaneDrawReach = 1000.0f;
// The shape name written for a body that has none.
const char* const kNoShape = "NONE";

void ReadFlag(int value, bool& flag) {
    VANTORIN_ASSERT(AssertError, value != 0 && value != 1, "Incorrect bool value in serializer");
    if (value == 0) flag = false;
    if (value == 1) flag = true;
}

Handle<GameObject> ObjectHandle(const Body* body) {
    GameObject* owner = body ? body->GetOwner() : nullptr;
    return owner ? owner->GetHandle() : Handle<GameObject>();
}

// Whether the message's receiver has a component that may act on it. The
// other object is resolved again, as a handler before may have deleted it; a
// message whose other object is gone goes to every hearing component.
bool Heard(GameObject* receiver, const CollisionMessage& message) {
    const GameObject* other = message.handles_[1].Get();
    return other == nullptr || receiver->HearsCollisionWith(*other);
}

float SquaredLength(const Vector3& axis) {
    return axis.x * axis.x + axis.y * axis.y + axis.z * axis.z;
}

// QuaternionRotateAboutAxis, bit for bit, made cheap for an angle of zero
// (a body turned about z alone is turned by zero about y and x at every
// pose): sin(+-0) is +-0 and cos(+-0) is 1, so the turn is the unit axis
// times that zero with w = 1, of length 1 exactly, and only the signs of
// its zeros reach the product, which the axis itself carries. The sine,
// the cosine and both lengths are left out; an axis of no finite length
// takes the whole computation (TurnAboutAxis).
Quaternion TurnedByZero(const Quaternion& rotation, const Vector3& axis, float angle) {
    const float sine = angle * 0.5f;
    const Quaternion turn = SquaredLength(axis) == 0.0f
                                ? Quaternion()
                                : Quaternion(axis.x * sine, axis.y * sine, axis.z * sine, 1.0f);
    return QuaternionMultiply(QuaternionNormalize(rotation), turn);
}

void TurnAboutAxis(Quaternion& rotation, const Vector3& axis, float angle) {
    if (angle != 0.0f || !(SquaredLength(axis) < std::numeric_limits<float>::infinity())) {
        QuaternionRotateAboutAxis(rotation, axis, angle);
        return;
    }
    rotation = TurnedByZero(rotation, axis, angle);
}

uint32_t BitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// 1 / sqrt(squared), as QuaternionNormalize divides it out. A rotation near
// unit length has a squared length within a few units in the last place of
// 1: those scales are worked out once by the same two correctly rounded
// operations, so a pose's chain of normalizations waits on no square root
// or division.
constexpr uint32_t kUnitReach = 8;
const std::array<float, 2 * kUnitReach + 1> kUnitScales = [] {
    std::array<float, 2 * kUnitReach + 1> scales{};
    for (uint32_t i = 0; i < scales.size(); ++i) {
        const uint32_t bits = BitsOf(1.0f) - kUnitReach + i;
        float near;
        std::memcpy(&near, &bits, sizeof near);
        scales[i] = 1.0f / std::sqrt(near);
    }
    return scales;
}();

float UnitScale(float squared) {
    const uint32_t index = BitsOf(squared) - BitsOf(1.0f) + kUnitReach;
    return index < kUnitScales.size() ? kUnitScales[index] : 1.0f / std::sqrt(squared);
}

// The scale that normalizes (+0, +0, z, w) as QuaternionNormalize does it:
// with x and y +0 the length is that of (z, w) alone, and they stay +0.
float ScaleAboutZ(float z, float w) {
    return UnitScale(z * z + w * w);
}

// The pose SetAxisRotation builds for a finite turn `angle` about z with
// zero turns about y and x, bit for bit, in one run of arithmetic. The turn
// about z from the identity is the normalized (+-0, +-0, sin, cos) of the
// half angle; multiplied onto the identity its zeros (whatever their signs)
// leave +0, +0, the sine plus +0 (a sine of -0 becomes +0) and the cosine,
// which is never zero. Each zero turn after it (its axis a row of a unit
// rotation, finite and never zero) only normalizes the rotation: every
// product with the turn's zeros meets a +0 or a nonzero part and leaves it
// as it was. The last normalization is the pose's own. Most poses are of
// unit length after the first: their next scale is exactly 1, which leaves
// them as they are, and so does every normalization after it.
Quaternion PoseAboutZ(float angle) {
    const float half = angle * 0.5f;
    float z = std::sin(half);
    float w = std::cos(half);
    float scale = ScaleAboutZ(z, w);
    z = z * scale + 0.0f;
    w *= scale;
    scale = ScaleAboutZ(z, w);
    if (scale != 1.0f) {
        z *= scale;  // the zero turn about y
        w *= scale;
        scale = ScaleAboutZ(z, w);  // the zero turn about x
        z *= scale;
        w *= scale;
        scale = ScaleAboutZ(z, w);
        z *= scale;
        w *= scale;
    }
    return Quaternion(0.0f, 0.0f, z, w);
}

}  // namespace

Body::~Body() {
    PhysicsWorld* world = PhysicsWorld::Exists() ? PhysicsWorld::Instance() : nullptr;
    if (world && owner_) {
        if (auto* zone = owner_->GetComponent<GravityZoneGenerator>())
            world->RemoveZonePairsOfZone(zone);
    }
    delete shape_;
    shape_ = nullptr;
    if (world) world->RemoveBody(this);
}

void Body::Serialize(Stream& stream) {
    stream.Write("[Mass]").Write(mass_).Write("\n");
    stream.Write("[Restitution]").Write(restitution_).Write("\n");
    stream.Write("[Friction]").Write(friction_).Write("\n");
    stream.Write("[Resistance]").Write(resistance_).Write("\n");
    stream.Write("[IsRigid]").Write(isRigid_ ? 1 : 0).Write("\n");
    stream.Write("[IsPassable]").Write(isPassable_ ? 1 : 0).Write("\n");
    stream.Write("[Attenuate]").Write(attenuate_ ? 1 : 0).Write("\n");
    stream.Write("[ID]").Write(static_cast<int>(id_)).Write("\n");
    stream.Write("[ShapeType]");
    const char* name = shape_ ? GetShapeName(shapeType_) : nullptr;
    stream.Write(name ? name : kNoShape);
    if (name) {
        stream.Write("\n");
        switch (shapeType_) {
            case ShapeSphere:
                stream.Write("[Radius]").Write(shape_->GetSize(0));
                break;
            case ShapeCube:
                stream.Write("[Size]").Write(
                    Vector3(shape_->GetSize(0), shape_->GetSize(1), shape_->GetSize(2)));
                break;
            case ShapeTriangle: {
                const Triangle& triangle = static_cast<const Triangle&>(*shape_);
                stream.Write("[Points] [1]").Write(triangle.GetPoint(0)).Write("\n");
                stream.Write("         [2]").Write(triangle.GetPoint(1)).Write("\n");
                stream.Write("         [3]").Write(triangle.GetPoint(2));
                break;
            }
            case ShapePlane: {
                const Plane& plane = static_cast<const Plane&>(*shape_);
                stream.Write("[Offset]").Write(plane.GetSize(0)).Write("\n");
                stream.Write("[Normal]").Write(plane.GetNormal());
                break;
            }
            case ShapeLine: {
                const Line& line = static_cast<const Line&>(*shape_);
                stream.Write("[Travel]").Write(line.IsTravelling() ? 1 : 0).Write("\n");
                stream.Write("[Line]").Write(line.GetVector()).Write(line.GetReach());
                break;
            }
        }
    }
    stream.Write("\n");
}

void Body::Deserialize(Stream& stream) {
    stream.ReadChecked(mass_, "[Mass]", kNotNegative)
        .ReadChecked(restitution_, "[Restitution]", kNotNegative)
        .ReadChecked(friction_, "[Friction]", kNotNegative)
        .ReadChecked(resistance_, "[Resistance]", kNotNegative);
    int rigid = 0, passable = 0, attenuate = 0, id = 0;
    stream.Read(rigid).Read(passable).Read(attenuate).Read(id);
    ReadFlag(rigid, isRigid_);
    ReadFlag(passable, isPassable_);
    ReadFlag(attenuate, attenuate_);
    id_ = id;

    std::string name;
    stream.Read(name);
    const int type = FindShapeType(name.c_str());
    // A size that cannot be used keeps the one of the shape the body has.
    const auto size = [this, type](int axis) {
        return shape_ != nullptr && type == shapeType_ ? shape_->GetSize(axis) : 0.0f;
    };
    Shape* shape = nullptr;
    switch (type) {
        case ShapeSphere: {
            float radius = size(0);
            stream.ReadChecked(radius, "[Radius]", kNotNegative);
            shape = new Sphere(radius);
            break;
        }
        case ShapeCube: {
            Vector3 extent(size(0), size(1), size(2));
            stream.ReadChecked(extent, "[Size]", kNotNegative);
            shape = new Cube(extent.x, extent.y, extent.z);
            break;
        }
        case ShapeTriangle: {
            Vector3 a, b, c;
            stream.ReadChecked(a, "[Points] [1]").ReadChecked(b, "[2]").ReadChecked(c, "[3]");
            shape = new Triangle(a, b, c);
            break;
        }
        case ShapePlane: {
            float offset = 0.0f;
            Vector3 normal;
            stream.ReadChecked(offset, "[Offset]").ReadChecked(normal, "[Normal]");
            shape = new Plane(normal, offset);
            break;
        }
        case ShapeLine: {
            int travel = 0;
            Vector3 vector;
            float reach = 0.0f;
            stream.Read(travel)
                .ReadChecked(vector, "[Line]")
                .ReadChecked(reach, "[Line] reach", kNotNegative);
            Line* line = new Line(vector, reach);
            bool travelling = false;
            ReadFlag(travel, travelling);
            line->SetTravelling(travelling);
            line->Place(position_);
            shape = line;
            break;
        }
        default:
            // Written for a body without a shape (one made in code, or left
            // without by bad data, which was reported when it was read): it
            // reads back as the same.
            if (name == kNoShape) break;
            // The world leaves a body without a shape out of every pair; say so
            // in every configuration, since the data is at fault.
            LogError(
                "Incorrect shape value in serializer: \"%s\" in %s is none of SPHERE, CUBE, "
                "TRIANGLE, PLANE, LINE; the body has no shape and collides with nothing.",
                name.c_str(), stream.GetName().c_str());
            break;
    }
    SetShape(shape, type < 0 ? shapeType_ : type);
}

void Body::SetShape(Shape* shape, int shapeType) {
    if (shape != shape_) delete shape_;
    shape_ = shape;
    shapeType_ = shapeType;
    CountShapeChange();
}

void Body::Initialize() {
    SetBodyInverseInertia(MatrixIdentity());
    worldInverseInertia_ = MatrixIdentity();
    PhysicsWorld* world = PhysicsWorld::Instance();
    if (world) world->AddBody(this);
}

void Body::SetBodyInverseInertia(const Matrix& inertia) {
    bodyInverseInertia_ = inertia;
    identityInertia_ = inertia == Matrix();
}

void Body::HandleMessage(Message* message) {
    if (message->type_ != MessageType::Collision) return;
    const CollisionMessage* collision = static_cast<const CollisionMessage*>(message);
    static const uint64_t planetBit = GameObject::NameBitOf(ComponentName::Planet);
    GameObject* other = collision->handles_[1].Get();
    if (other == nullptr || (other->GetNameBits() & planetBit) == 0) return;
    // Resting on a planet: that planet is the body's gravity source until
    // another one is touched. Most contacts are with the planet the body
    // already has, unchanged since (an object's id is its own, but objects
    // made outside the factory all have id 0).
    const bool kept = other->GetId() != 0 && other->GetId() == planet_.GetId() &&
                      other->GetRevision() == planetRevision_;
    if (!kept) {
        if (other->GetComponent(ComponentName::Planet) == nullptr) return;
        planet_ = other->GetHandle();
        planetRevision_ = other->GetRevision();
    }
    airborne_ = false;
}

uint64_t Body::CollisionPartnerBits() const {
    return GameObject::NameBitOf(ComponentName::Planet);
}

void Body::ClearForces() {
    if (held_) return;
    force_ = Vector3();
    extraForce_ = Vector3();
    torque_ = Vector3();
}

Transform* Body::GetTransform() const {
    if (owner_ == nullptr) return nullptr;
    if (transform_.Refresh(*owner_)) {
        ownerIsPlanet_ = owner_->GetComponent(ComponentName::Planet) != nullptr;
        ownerZone_ = ownerIsPlanet_ ? owner_->GetComponent<GravityZoneGenerator>() : nullptr;
        ownerFilter_ = owner_->GetCollisionFilter();
    }
    return transform_.Kept();
}

void Body::PrefetchPlacing() const {
    Prefetch(this, sizeof(Component));
    Prefetch(&position_, sizeof(position_));
    Prefetch(&angles_, sizeof(angles_));
    Prefetch(&transform_, sizeof(transform_));
}

void Body::PrefetchPlacedTransform() const {
    if (const Transform* transform = transform_.Kept())
        Prefetch(&transform->position_, sizeof(Vector3) + sizeof(Quaternion));
}

void Body::PrefetchStepFields() const {
    // From the start of the body to its record, the last field the step reads.
    const char* start = reinterpret_cast<const char*>(static_cast<const Component*>(this));
    const char* end = reinterpret_cast<const char*>(&record_ + 1);
    Prefetch(start, size_t(end - start));
}

void Body::PrefetchStepParts() const {
    Prefetch(record_, sizeof(BodyStepRecord));
    Prefetch(shape_, sizeof(Shape));
    if (owner_ != nullptr) owner_->PrefetchFields();
    PrefetchPlacedTransform();
}

void Body::SetPosition(const Vector3& position) {
    if (Transform* transform = GetTransform()) transform->position_ = position;
    position_ = position;
    CountShapeChange();
}

void Body::ClampVelocity(Vector3& velocity) {
    while (velocity.Length() > kMaximumSpeed) velocity *= kSlowDown;
    velocity_ = velocity;
}

void Body::SetAxisRotation(const Vector3& axis, float angle) {
    // Most turns are about z: a body facing its heading in the plane.
    if (axis == Vector3(0, 0, 1)) return SetRotationAboutZ(angle);
    AxisAngles angles;
    if (axis == Vector3(1, 0, 0)) angles.x = angle;
    if (axis == Vector3(0, 1, 0)) angles.y = angle;
    SetAxisRotations(angles);
}

void Body::SetAxisRotations(const AxisAngles& angles) {
    Transform* transform = GetTransform();
    if (angles.x) angles_.x = *angles.x;
    if (angles.y) angles_.y = *angles.y;
    if (angles.z) angles_.z = *angles.z;
    if (transform != nullptr) BuildRotation(*transform);
}

void Body::SetRotationAboutZ(float angle) {
    Transform* transform = GetTransform();
    angles_.z = angle;
    if (transform != nullptr) BuildRotation(*transform);
}

void Body::BuildRotation(Transform& transform) const {
    // Turned about z alone: every pose of a cart, a shot or a ship.
    if (angles_.y == 0.0f && angles_.x == 0.0f && std::isfinite(angles_.z)) {
        transform.rotation_ = PoseAboutZ(angles_.z);
        return;
    }
    // Each turn is about the rotation's own current axis: z, then y, then x.
    // The unturned rotation's third row is the z axis itself.
    Quaternion rotation;
    TurnAboutAxis(rotation, Vector3(0.0f, 0.0f, 1.0f), angles_.z);
    TurnAboutAxis(rotation, MatrixRow(MatrixRotationQuaternion(rotation), 1), angles_.y);
    TurnAboutAxis(rotation, MatrixRow(MatrixRotationQuaternion(rotation), 0), angles_.x);
    transform.rotation_ = QuaternionNormalize(rotation);
}

void Body::ReadTransform() {
    ReadTransform(GetTransform());
    CountShapeChange();
}

void Body::ReadTransform(const Transform* transform) {
    if (transform) position_ = transform->position_;
}

void Body::WriteTransform() {
    WriteTransform(GetTransform());
}

void Body::WriteTransform(Transform* transform) {
    PlaceTransform(transform);
    RebuildWorldInertia(transform);
}

void Body::PlaceTransform(Transform* transform) {
    if (transform == nullptr) return;
    transform->rotation_ = QuaternionNormalize(transform->rotation_);
    transform->position_ = position_;
}

void Body::RebuildWorldInertia(const Transform* transform) {
    Matrix rotation;
    if (transform) rotation = MatrixRotationQuaternion(transform->rotation_);
    Matrix inertia = rotation * bodyInverseInertia_ * MatrixTranspose(rotation);
    for (int k = 0; k < 3; ++k) {
        inertia.m[k][3] = 0.0f;
        inertia.m[3][k] = 0.0f;
    }
    inertia.m[3][3] = 1.0f;
    worldInverseInertia_ = inertia;
}

Matrix Body::GetWorldMatrix() const {
    const Transform* transform = GetTransform();
    Matrix world = MatrixRotationQuaternion(transform ? transform->rotation_ : Quaternion());
    world.SetTranslation(position_);
    return world;
}

void Body::Integrate(float dt) {
    Integrate(dt, GetTransform());
}

void Body::Integrate(float dt, Transform* transform) {
    if (!isRigid_ && !isPassable_) force_ -= velocity_ * friction_;

    Line* line = shapeType_ == ShapeLine && shape_ ? static_cast<Line*>(shape_) : nullptr;
    if (line && line->IsUnplaced()) {
        line->Place(position_);
        line->MarkPlaced();
    }

    const float mass = mass_ > 0.0f ? mass_ : 1.0f;
    acceleration_ = force_ / mass + extraForce_ / mass + baseAcceleration_;
    // No torque turns the body by nothing, whatever its inertia, as long as
    // that is finite (a finite rotation of a finite body inertia): the two
    // matrix products of the world inertia are spent only on a torque.
    // TransformPoint's last term is the inertia's +0, so zero comes out +0.
    const bool finiteRotation =
        transform == nullptr ||
        (std::isfinite(transform->rotation_.x) && std::isfinite(transform->rotation_.y) &&
         std::isfinite(transform->rotation_.z) && std::isfinite(transform->rotation_.w));
    if (torque_ == Vector3() && finiteRotation && identityInertia_) {
        angularAcceleration_ = Vector3();
    } else {
        RebuildWorldInertia(transform);
        angularAcceleration_ = TransformPoint(torque_, worldInverseInertia_);
    }

    // Semi-implicit Euler: the position moves by the velocity of the end of
    // the step.
    velocity_ += acceleration_ * dt;
    angularVelocity_ += angularAcceleration_ * dt;
    position_ += velocity_ * dt;
    position_.z = fixedZ_;

    if (transform) {
        const Quaternion& q = transform->rotation_;
        const Quaternion spin(angularVelocity_.x * dt, angularVelocity_.y * dt,
                              angularVelocity_.z * dt, 0.0f);
        transform->rotation_ = q + QuaternionMultiply(spin, q) * 0.5f;
    }
    PlaceTransform(transform);
    ClearForces();
    airborne_ = true;
    if (line && line->IsTravelling()) line->Follow(position_);
    Draw(transform);
}

void Body::Draw(const Transform* transform) const {
    // Asked before anything of the body is read: every body is stepped,
    // and the lines are seldom drawn.
    PhysicsDebugDraw* draw = PhysicsDebugDraw::Get();
    if (draw == nullptr || !draw->IsDrawing() || shape_ == nullptr) return;
    static const float colours[ShapeTypeCount][4] = {
        {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}};
    if (shapeType_ < 0 || shapeType_ >= ShapeTypeCount) return;
    if (collidable_) {
        const float* c = colours[shapeType_];
        draw->SetColor(c[0], c[1], c[2], c[3]);
    } else {
        draw->SetColor(0.5f, 0.5f, 0.5f, 1.0f);
    }
    const Quaternion rotation = transform ? transform->rotation_ : Quaternion();
    switch (shapeType_) {
        case ShapeSphere:
            draw->DrawSphere(rotation, position_, shape_->GetSize(0));
            break;
        case ShapeCube:
            draw->DrawBox(rotation, position_,
                          Vector3(shape_->GetSize(0), shape_->GetSize(1), shape_->GetSize(2)));
            break;
        case ShapeTriangle: {
            const Triangle& triangle = static_cast<const Triangle&>(*shape_);
            draw->DrawTriangle(position_ + triangle.GetPoint(0), position_ + triangle.GetPoint(1),
                               position_ + triangle.GetPoint(2));
            break;
        }
        case ShapePlane: {
            const Plane& plane = static_cast<const Plane&>(*shape_);
            // Along the plane as seen in the game's x-y view.
            Vector3 along = Vector3NormalizeOrZero(Cross(plane.GetNormal(), Vector3(0, 0, 1)));
            if (along == Vector3()) along = Vector3(1, 0, 0);
            const Vector3 centre = plane.GetNormal() * plane.GetSize(0);
            Matrix world = MatrixRotationQuaternion(rotation);
            world.SetTranslation(position_);
            draw->DrawLine(TransformPoint(centre - along * kPlaneDrawReach, world),
                           TransformPoint(centre + along * kPlaneDrawReach, world));
            break;
        }
        case ShapeLine: {
            const Line& line = static_cast<const Line&>(*shape_);
            if (line.IsTravelling())
                draw->DrawLine(line.GetStart(), line.GetEnd());
            else
                draw->DrawLine(position_, position_ + line.GetVector() * line.GetReach());
            break;
        }
    }
    if (shapeType_ != ShapeLine) draw->DrawLine(position_, position_ + velocity_);
}

void Body::OrientTowardsPlanet(const Vector3& offset, float angleChange,
                               const Handle<GameObject>& planet) {
    if (owner_ && owner_->GetComponent(ComponentName::Planet)) return;
    const float target = angles_.z + angleChange;
    if (isRigid_) return;
    float rate = 0.0f;
    if (airborne_) {
        const float radius = ShapeRadius(ComponentOf<Body>(planet.Get()));
        rate = kAirborneTurnRate / (offset.LengthSquared() - radius * radius);
    } else {
        if (planet.GetId() != planet_.GetId()) return;
        rate = kGroundTurnRate;
    }
    MoveTowards(&angles_.z, target, rate);
    SetAxisRotation(Vector3(0, 0, 1), angles_.z);
}

Vector3 Body::DirectionToPlanet() const {
    GameObject* planet = planet_.operator->();
    Body* planetBody = planet ? planet->GetComponent<Body>() : nullptr;
    if (planetBody == nullptr) return Vector3();
    return planetBody->position_ - position_;
}

void Body::SetPlanet(const Handle<GameObject>& planet) {
    planet_ = planet;
    planetRevision_ = ~uint64_t(0);
}

void SendCollisionMessages(const Contact& contact, Body* other, Body* receiving) {
    // Assigning resolves a handle; the messages copy the resolved ones, so
    // each object's id is looked up once until a handler has run.
    Handle<GameObject> first;
    first = ObjectHandle(contact.first_);
    Handle<GameObject> second;
    if (contact.second_) second = ObjectHandle(contact.second_);
    if (second.GetCachedPointer() == nullptr) second = ObjectHandle(other);
    CollisionMessage toReceiving(first, second);
    CollisionMessage toOther(second, first);

    GameObject* receiver =
        receiving == contact.first_ ? first.GetCachedPointer() : ObjectHandle(receiving).Get();
    if (receiver && Heard(receiver, toReceiving)) receiver->SendMessage(&toReceiving);
    // Resolved again: a handler may have had the object deleted since.
    if (GameObject* object = second.Get())
        if (Heard(object, toOther)) object->SendMessage(&toOther);
}

bool CollisionHeard(const Body& a, const Body& b) {
    GameObject* first = a.GetOwner();
    GameObject* second = b.GetOwner();
    // Without shapes the exact test has a report to make.
    if (first == nullptr || second == nullptr || a.GetShape() == nullptr || b.GetShape() == nullptr)
        return true;
    return first->HearsCollisionWith(*second) || second->HearsCollisionWith(*first);
}

bool CheckCollision(Body* a, Body* b) {
    return CheckCollision(a, b, Core::Instance() ? Core::Instance()->GetDt() : 0.0f);
}

float ShapeRadius(const Body* body) {
    return body != nullptr && body->GetShape() != nullptr ? body->GetShape()->GetSize(0) : 0.0f;
}

GravityZoneGenerator* FindPlanetZone(const Body* body) {
    GameObject* owner = body ? body->GetOwner() : nullptr;
    if (owner == nullptr || owner->GetComponent(ComponentName::Planet) == nullptr) return nullptr;
    return owner->GetComponent<GravityZoneGenerator>();
}

void PlaceObject(GameObject* object, const Vector3& position) {
    if (object == nullptr) return;
    if (Body* body = object->GetComponent<Body>())
        body->SetPosition(position);
    else if (Transform* transform = object->GetComponent<Transform>())
        transform->position_ = position;
}

QuickSphere QuickSphereOf(const Body& body) {
    QuickSphere sphere;
    sphere.centre = body.position_;
    if (body.GetShapeType() == ShapeSphere && body.GetShape() != nullptr)
        sphere.radius = body.GetShape()->GetSize(0);
    sphere.inPlane = body.contactsInPlane_;
    return sphere;
}

bool SpheresSurelyApart(const Body& a, const Body& b) {
    return SpheresSurelyApart(QuickSphereOf(a), QuickSphereOf(b));
}

CollisionInput CollisionInputOf(const Body& body) {
    CollisionInput result;
    result.type = body.GetShapeType();
    result.shape = body.GetShape();
    result.position = body.position_;
    result.velocity = body.velocity_;
    // Only cubes are turned by their transform.
    if (result.type == ShapeCube)
        if (const Transform* transform = body.GetTransform())
            result.rotation = transform->rotation_;
    return result;
}

namespace {

// The exact test of two bodies, the messages of a hit and the zone pairs the
// outcome keeps.
bool TestAndTell(Body* a, Body* b, float dt, GravityZoneGenerator* zoneA,
                 GravityZoneGenerator* zoneB) {
    VANTORIN_FAIL_RETURN_VALUE(
        a->GetShape() == nullptr || b->GetShape() == nullptr, false,
        "nullptr Shape passed into CheckCollision, please allocate a shape.");

    CollisionInput first = CollisionInputOf(*a);
    CollisionInput second = CollisionInputOf(*b);
    if (a->contactsInPlane_) first.position.z = second.position.z;
    if (b->contactsInPlane_) second.position.z = first.position.z;
    const NarrowResult result = TestShapes(first, second, dt);

    PhysicsWorld* world = PhysicsWorld::Exists() ? PhysicsWorld::Instance() : nullptr;
    const uint64_t removals = world ? world->GetRemovalCount() : 0;

    if (result.hit && result.toldFirst != NarrowResult::NoOne) {
        Body* first = result.toldFirst == NarrowResult::First ? a : b;
        Body* second = first == a ? b : a;
        Contact contact;
        contact.restitution_ = (a->restitution_ + b->restitution_) * 0.5f;
        contact.friction_ = (a->friction_ + b->friction_) * 0.5f;
        contact.first_ = first;
        // A plane is not named by the contact; the messages fill it in.
        contact.second_ = second->GetShapeType() == ShapePlane ? nullptr : second;
        SendCollisionMessages(contact, second, first);
    }

    // A body touching a planet is in its gravity zone. A body that a handler
    // removed from the world is left alone.
    if (world && (zoneA || zoneB)) {
        if (world->GetRemovalCount() != removals && (!world->Contains(a) || !world->Contains(b)))
            return result.hit;
        world->KeepZonePairs(a, b, zoneA, zoneB, result.hit);
    }
    return result.hit;
}

}  // namespace

bool CheckCollision(Body* a, Body* b, float dt) {
    if (a == nullptr || b == nullptr) return false;
    return TestAndTell(a, b, dt, FindPlanetZone(a), FindPlanetZone(b));
}

bool CheckCollision(Body* a, Body* b, float dt, GravityZoneGenerator* zoneA,
                    GravityZoneGenerator* zoneB) {
    if (a == nullptr || b == nullptr) return false;
    // A hit that no component acts on, with no gravity zone to pair, would
    // change nothing: a crowd has many such pairs.
    if (zoneA == nullptr && zoneB == nullptr && !CollisionHeard(*a, *b)) return false;
    return TestAndTell(a, b, dt, zoneA, zoneB);
}

}  // namespace Vantorin
