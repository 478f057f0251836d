/*
 * Checks how a Body moves, turns, is loaded and saved, and is drawn, mostly by setting its fields
 * directly and comparing them after one call. Each test works in its own PhysicsScene, where a
 * sphere supplies the body together with its GameObject and Transform. Data tests put ints, floats
 * and strings into a cached file, let Deserialize take them in order, and some write the body out
 * again for a second one to read. Tests of whole steps go through the scene's world instead of
 * calling Integrate, and recorders catch the asserts and draw calls that leave no trace in the
 * body.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "AssertRecorder.h"
#include "PhysicsScene.h"
#include "WriteAndReadBack.h"
#include "core/Core.h"
#include "core/DataStream.h"
#include "core/Math.h"
#include "physics/GravityGenerator.h"
#include "physics/PhysicsDebugDraw.h"

namespace Vantorin {
namespace {

// GoogleTest constructs the fixture anew for each test, so bodies added to scene_ in one test
// cannot collide with or be drawn in another.
class BodyTest : public ::testing::Test {
protected:
    Body* MakeBody(const Vector3& position = Vector3()) {
        return PhysicsScene::BodyOf(scene_.AddSphere(position, 1.0f));
    }
    PhysicsScene scene_;
};

// The velocity changes first and the position then uses the new one. For the first row, 4 / 2 x
// 0.5 gives velocity 1, and the position goes from x 1 to 1 + 1 x 0.5 = 1.5. Drag takes velocity x
// friction x dt: 10 - 10 x 0.5 x 0.5 = 7.5.
TEST_F(BodyTest, IntegratesSemiImplicitEuler) {
    struct Case {
        const char* name;
        float mass;
        float friction;
        bool rigid;
        bool passable;
        Vector3 velocity;
        Vector3 force;
        Vector3 extraForce;
        Vector3 expectedVelocity;
    };
    // Half a second and the small values in the table are exact in binary, which is why the
    // results can be compared with EXPECT_EQ and need no tolerance.
    const float dt = 0.5f;
    const Case cases[] = {
        {"force over mass", 2, 0, false, false, {}, {4, 0, 0}, {}, {1, 0, 0}},
        {"mass 0 counts as 1", 0, 0, false, false, {}, {4, 0, 0}, {}, {2, 0, 0}},
        {"negative mass counts as 1", -3, 0, false, false, {}, {0, 4, 0}, {}, {0, 2, 0}},
        {"drag against the velocity", 1, 0.5f, false, false, {10, 0, 0}, {}, {}, {7.5f, 0, 0}},
        {"passable: no drag", 1, 0.5f, false, true, {10, 0, 0}, {}, {}, {10, 0, 0}},
        {"rigid: no drag", 1, 0.5f, true, false, {10, 0, 0}, {}, {}, {10, 0, 0}},
        {"rigid: extra force still moves it", 2, 0, true, false, {}, {}, {0, 8, 0}, {0, 2, 0}},
    };
    for (const Case& c : cases) {
        // A new body for each row keeps velocity and position from carrying over. It starts away
        // from the origin, so a position that was overwritten instead of advanced would show.
        Body* body = MakeBody(Vector3(1, 1, 0));
        body->mass_ = c.mass;
        body->friction_ = c.friction;
        body->isRigid_ = c.rigid;
        body->isPassable_ = c.passable;
        body->velocity_ = c.velocity;
        body->force_ = c.force;
        body->extraForce_ = c.extraForce;
        body->Integrate(dt);
        EXPECT_EQ(body->velocity_, c.expectedVelocity) << c.name;
        // The position moves by the new velocity.
        EXPECT_EQ(body->position_, Vector3(1, 1, 0) + c.expectedVelocity * dt) << c.name;
        // The step uses up the force, so whoever wants a lasting push must add it again before
        // each step.
        EXPECT_EQ(body->force_, Vector3()) << c.name;
        EXPECT_EQ(body->GetTransform()->position_, body->position_) << c.name;
    }
}

// The two forces add up to 4, which gives velocity 4 after one second. The second step has no
// force and must keep 4; a force left over would make it 8. The position is then 4 + 4 = 8.
TEST_F(BodyTest, ForcesAreClearedAfterEachStep) {
    Body* body = MakeBody();
    body->AddForce(Vector3(2, 0, 0));
    body->AddForce(Vector3(2, 0, 0));
    body->Integrate(1.0f);
    EXPECT_EQ(body->velocity_, Vector3(4, 0, 0));
    body->Integrate(1.0f);
    EXPECT_EQ(body->velocity_, Vector3(4, 0, 0));
    EXPECT_EQ(body->position_, Vector3(8, 0, 0));

    // AddForce drops the force of a rigid body at once, instead of storing it for Integrate to
    // ignore.
    body->isRigid_ = true;
    body->AddForce(Vector3(100, 0, 0));
    EXPECT_EQ(body->force_, Vector3());
}

// A z velocity of 300 over 1/60 s would carry the body 5 units, from 5 to 10, but the step puts z
// back to fixedZ_. The flag airborne_ is cleared first to show that Integrate itself sets it;
// contact has to clear it again after the step.
TEST_F(BodyTest, KeepsToItsPlaneAndIsAirborneAfterEachStep) {
    Body* body = MakeBody(Vector3(0, 0, 5));
    body->fixedZ_ = -2.0f;
    body->velocity_ = Vector3(0, 0, 300);
    body->airborne_ = false;
    body->Integrate(1.0f / 60.0f);
    EXPECT_EQ(body->position_.z, -2.0f);
    EXPECT_TRUE(body->airborne_);
}

// ClampVelocity changes the vector passed in and also stores the result as the body's velocity. It
// scales by 0.9 repeatedly instead of cutting to a limit: after eight factors 1076.17 is still too
// fast, and after nine 968.55 is let through.
TEST_F(BodyTest, ClampVelocity) {
    Body* body = MakeBody();
    Vector3 velocity(0, 2500, 0);
    body->ClampVelocity(velocity);
    // Nine times 0.9: 2500 x 0.9^9.
    EXPECT_NEAR(velocity.y, 968.55f, 0.01f);
    EXPECT_EQ(body->velocity_, velocity);
    // A speed of 5 is under the limit, so the vector must come back exactly as it was.
    Vector3 slow(3, 4, 0);
    body->ClampVelocity(slow);
    EXPECT_EQ(slow, Vector3(3, 4, 0));
}

TEST_F(BodyTest, SetPositionMovesTheTransformToo) {
    Body* body = MakeBody();
    body->SetPosition(Vector3(4, 5, 6));
    EXPECT_EQ(body->position_, Vector3(4, 5, 6));
    EXPECT_EQ(body->GetTransform()->position_, Vector3(4, 5, 6));
}

// The body keeps the Transform it found between calls: one taken out of
// the object, or put in its place, must be what the next call sees.
TEST_F(BodyTest, SetPositionFollowsTheTransformThatIsThereNow) {
    GameObject* object = scene_.AddSphere(Vector3(), 1.0f);
    Body* body = PhysicsScene::BodyOf(object);
    body->SetPosition(Vector3(1, 2, 3));
    // RemoveComponent hands the component back and the test deletes it, so the pointer the body
    // kept from the first SetPosition now leads to freed memory. GetTransform has to notice the
    // removal and return null.
    delete object->RemoveComponent(Transform::kTypeName);
    EXPECT_EQ(body->GetTransform(), nullptr);
    // With no Transform to write to, the setters must still update the body's own position and
    // angles.
    body->SetPosition(Vector3(4, 5, 6));
    body->SetAxisRotation(Vector3(0, 0, 1), 0.5f);
    EXPECT_EQ(body->position_, Vector3(4, 5, 6));
    body->SetRotationAboutZ(0.75f);
    EXPECT_EQ(body->angles_.z, 0.75f);

    auto* replacement = new Transform();
    ASSERT_TRUE(object->AddComponent(replacement));
    body->SetPosition(Vector3(7, 8, 9));
    EXPECT_EQ(body->GetTransform(), replacement);
    EXPECT_EQ(replacement->position_, Vector3(7, 8, 9));
}

// Writing to the Transform directly bypasses SetPosition, so the body still holds the old
// position. A step of zero time moves nothing by velocity, which leaves the Transform as the only
// source of (50, 60, 0).
TEST_F(BodyTest, StepStartsFromTheTransform) {
    GameObject* object = scene_.AddSphere(Vector3(), 1.0f);
    object->GetComponent<Transform>()->position_ = Vector3(50, 60, 0);
    scene_.world_.Step(0.0f);
    EXPECT_EQ(PhysicsScene::BodyOf(object)->position_, Vector3(50, 60, 0));
}

TEST_F(BodyTest, SetAxisRotation) {
    Body* body = MakeBody();
    Transform* transform = body->GetTransform();
    body->SetAxisRotation(Vector3(0, 0, 1), kHalfPi);
    EXPECT_FLOAT_EQ(body->angles_.z, kHalfPi);
    // Vectors are rows here: row 0 of the matrix is where the x axis ends up, so after the quarter
    // turn it reads (0, 1, 0).
    const Matrix turned = MatrixRotationQuaternion(transform->rotation_);
    // A quarter turn about z takes the x axis to the y axis.
    EXPECT_NEAR(turned.m[0][0], 0.0f, 1e-6f);
    EXPECT_NEAR(turned.m[0][1], 1.0f, 1e-6f);

    // A diagonal axis changes no angle: the rotation is rebuilt as it was.
    const Quaternion before = transform->rotation_;
    // An unrelated rotation is written in, so only a rebuild from the stored angles can bring the
    // earlier one back. The z angle is still a quarter turn, and the 2.0 passed with the diagonal
    // axis is stored nowhere.
    transform->rotation_ = Quaternion(0.3f, 0.2f, 0.1f, 0.9f);
    body->SetAxisRotation(Vector3(1, 1, 0), 2.0f);
    EXPECT_FLOAT_EQ(body->angles_.x, 0.0f);
    EXPECT_NEAR(transform->rotation_.z, before.z, 1e-6f);
    EXPECT_NEAR(transform->rotation_.w, before.w, 1e-6f);
}

// The rotation is a function of the three angles alone, and game state
// (hashed byte for byte) keeps it: each angle's turn about the rotation's
// own axis, as QuaternionRotateAboutAxis makes it, down to the signs of
// zeros, whatever shortcut a zero angle takes; SetRotationAboutZ as
// SetAxisRotation about z.
TEST_F(BodyTest, SetAxisRotationKeepsEveryBitOfTheTurnsAboutEachAxis) {
    const float zero = 0.0f, negativeZero = -0.0f;
    // Tiny, denormal and huge turns too: the sine and cosine meet their edges.
    std::vector<float> zs = {zero,   negativeZero, 1e-30f, 1e-45f, -1e-45f, 0.5f, -kHalfPi,
                             kTwoPi, -1234.5f,     1e7f,   -3e38f, kPi,     -kPi};
    // The headings a shot or a cart takes, as atan2 gives them, each with its
    // neighbours, and every binade of both signs.
    for (int i = -2048; i <= 2048; ++i) {
        // Going through sine, cosine and atan2 gives the rounded values such headings really have,
        // which can differ in the last bits from i x pi / 2048. The loop makes 4097 headings from
        // -pi to pi, three values for each.
        const float heading = std::atan2(std::sin(i * kPi / 2048), std::cos(i * kPi / 2048));
        zs.insert(zs.end(),
                  {heading, std::nextafter(heading, 10.0f), std::nextafter(heading, -10.0f)});
    }
    // The range runs from the smallest denormal, to which 1.37 x 2^-149 rounds, up to 1.37 x
    // 2^127, about 2.3e38 and still finite.
    for (int exponent = -149; exponent <= 127; ++exponent)
        for (float sign : {1.0f, -1.0f}) zs.push_back(sign * std::ldexp(1.37f, exponent));
    const float others[] = {zero, negativeZero, 0.3f, -2.0f};
    Body* body = MakeBody();
    for (float z : zs)
        for (float y : others)
            for (float x : others)
                for (bool aboutZ : {false, true}) {
                    // One body serves all combinations, so x and y are set anew each time. The z
                    // given here is only a placeholder that the call below replaces.
                    body->angles_ = Vector3(x, y, 0.0f);
                    if (aboutZ)
                        body->SetRotationAboutZ(z);
                    else
                        body->SetAxisRotation(Vector3(0, 0, 1), z);
                    // Comparing bytes tells -0 from +0, which == does not. It also shows that the
                    // angle is stored as given: 1e7 is not reduced to a single turn.
                    EXPECT_EQ(std::memcmp(&body->angles_.z, &z, sizeof(float)), 0);
                    // The reference turns about z, then y, then x, taking each axis from the
                    // rotation reached so far, and normalizes once at the end. Another order, or
                    // normalizing between the turns, could change the last bits and fail the
                    // comparison.
                    Quaternion expected;
                    QuaternionRotateAboutAxis(expected,
                                              MatrixRow(MatrixRotationQuaternion(expected), 2), z);
                    QuaternionRotateAboutAxis(expected,
                                              MatrixRow(MatrixRotationQuaternion(expected), 1), y);
                    QuaternionRotateAboutAxis(expected,
                                              MatrixRow(MatrixRotationQuaternion(expected), 0), x);
                    expected = QuaternionNormalize(expected);
                    const Quaternion& got = body->GetTransform()->rotation_;
                    EXPECT_EQ(std::memcmp(&got, &expected, sizeof(Quaternion)), 0)
                        << (aboutZ ? "about z: " : "") << "z " << z << " y " << y << " x " << x
                        << ": " << got.x << " " << got.y << " " << got.z << " " << got.w;
                }
}

TEST_F(BodyTest, SpinsByItsAngularVelocity) {
    Body* body = MakeBody();
    body->angularVelocity_ = Vector3(0, 0, 1);
    // One hundred steps of 0.01 s at 1 radian per second make one radian.
    for (int i = 0; i < 100; ++i) body->Integrate(0.01f);
    // Small steps of q + q'/2: close to one radian about z.
    const Quaternion q = body->GetTransform()->rotation_;
    // A turn by t about z is stored as z = sin(t/2) and w = cos(t/2), hence the factor 2. Each
    // small step lengthens the quaternion slightly, to about 1.00125 after 100 steps if it were
    // never normalized, so the length check fails without that.
    EXPECT_NEAR(2.0f * std::atan2(q.z, q.w), 1.0f, 0.01f);
    EXPECT_NEAR(QuaternionLength(q), 1.0f, 1e-5f);
}

TEST_F(BodyTest, TorqueTurnsThroughTheWorldInertia) {
    Body* body = MakeBody();
    Transform* transform = body->GetTransform();
    // A quarter turn about z, and a body inertia that is not the same about x and y.
    transform->rotation_ = Quaternion(0, 0, std::sqrt(0.5f), std::sqrt(0.5f));
    Matrix inertia;
    inertia.m[0][0] = 2.0f;
    body->SetBodyInverseInertia(inertia);
    body->torque_ = Vector3(0, 1, 0);
    body->Integrate(0.5f);
    // The world's y is the body's x, where the inverse inertia is 2.
    EXPECT_NEAR(body->angularAcceleration_.y, 2.0f, 1e-5f);
    // Angular acceleration 2 over half a second gives 1.
    EXPECT_NEAR(body->angularVelocity_.y, 1.0f, 1e-5f);

    // Without a torque nothing turns it, and zero comes out as +0.
    body->SetBodyInverseInertia(Matrix());
    // The torque is not set again. The acceleration was 2 after the last step, so zero here shows
    // that it is worked out afresh each time and not carried over.
    body->Integrate(0.5f);
    for (float value : {body->angularAcceleration_.x, body->angularAcceleration_.y,
                        body->angularAcceleration_.z}) {
        EXPECT_EQ(value, 0.0f);
        // EXPECT_EQ accepts -0 as equal to 0, so the sign needs a check of its own.
        EXPECT_FALSE(std::signbit(value));
    }
}

// Gravity adds a force of strength x mass downwards: 20 x 2 = 40.
TEST_F(BodyTest, GravityGenerator) {
    Body* body = MakeBody();
    GravityGenerator gravity(20.0f);
    body->mass_ = 2.0f;
    gravity.Apply(body);
    EXPECT_EQ(body->force_, Vector3(0, -40, 0));
    body->ClearForces();
    // Integrate treats mass 0 as 1, but gravity gives such a body no force, and a rigid one none
    // either. One check after both calls covers the two cases, because nothing clears the force in
    // between.
    body->mass_ = 0.0f;
    gravity.Apply(body);
    body->mass_ = 2.0f;
    body->isRigid_ = true;
    gravity.Apply(body);
    EXPECT_EQ(body->force_, Vector3());
    EXPECT_EQ(scene_.world_.GetGravity().strength_, 20.0f);
}

// Reads a body from text given as it would be in a data file.
class BodyDataTest : public BodyTest {
protected:
    // Puts the values in a cached file and has the body read it by name. The ASSERT leaves only
    // this helper when the stream does not open, so the calling test goes on with the body unread.
    void Read(Body& body, const std::vector<int>& ints, const std::vector<float>& floats,
              const std::vector<std::string>& strings) {
        const std::string name = "Components/Bodys/Test" + std::to_string(files_++) + ".kvd";
        DataFile* file = scene_.cache_.CreateFile(name);
        file->ints_ = ints;
        file->floats_ = floats;
        file->strings_ = strings;
        DataStream stream;
        ASSERT_TRUE(stream.Open(Stream::READ, name));
        body.Deserialize(stream);
    }
    // Writes the body into the cache and reads it back into a fresh one.
    void RoundTrip(Body& from, Body& to) {
        WriteAndReadBack(from, to, "Components/Bodys/Written" + std::to_string(files_++) + ".kvd");
    }
    // Numbers the files so that no two reads or writes in a test share a name. It starts at 0, and
    // the unknown shape test relies on that when it looks for Test0.kvd in the message.
    int files_ = 0;
};

TEST_F(BodyDataTest, ReadsEveryShape) {
    Body body;
    // The ints are rigid, passable, attenuate and id. The floats are mass, restitution, friction
    // and resistance, and from the fifth on they belong to the shape, here the radius 7.
    Read(body, {1, 0, 1, 42}, {2, 0.5f, 0.25f, 3, 7}, {"SPHERE"});
    EXPECT_EQ(body.mass_, 2.0f);
    EXPECT_EQ(body.restitution_, 0.5f);
    EXPECT_EQ(body.friction_, 0.25f);
    EXPECT_EQ(body.resistance_, 3.0f);
    EXPECT_TRUE(body.isRigid_);
    EXPECT_FALSE(body.isPassable_);
    EXPECT_TRUE(body.attenuate_);
    EXPECT_EQ(body.id_, 42);
    ASSERT_EQ(body.GetShapeType(), ShapeSphere);
    EXPECT_EQ(body.GetShape()->GetSize(0), 7.0f);

    // The same body is read again and again, so each read must also replace the shape left by the
    // one before.
    Read(body, {0, 0, 0, 0}, {1, 1, 0, 1, 1, 2, 3}, {"CUBE"});
    ASSERT_EQ(body.GetShapeType(), ShapeCube);
    EXPECT_EQ(static_cast<Cube*>(body.GetShape())->GetSizes(), Vector3(1, 2, 3));

    Read(body, {0, 0, 0, 0}, {1, 1, 0, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {"TRIANGLE"});
    ASSERT_EQ(body.GetShapeType(), ShapeTriangle);
    EXPECT_EQ(static_cast<Triangle*>(body.GetShape())->GetPoint(2), Vector3(7, 8, 9));

    // For a plane the offset comes first and the normal after it.
    Read(body, {0, 0, 0, 0}, {1, 1, 0, 1, -5, 0, 1, 0}, {"PLANE"});
    ASSERT_EQ(body.GetShapeType(), ShapePlane);
    EXPECT_EQ(body.GetShape()->GetSize(0), -5.0f);
    EXPECT_EQ(static_cast<Plane*>(body.GetShape())->GetNormal(), Vector3(0, 1, 0));

    // The file holds no position, so the line starts from the body's, set here before the read.
    // Its floats are the vector (3, 0, 0) and the reach 50, which puts the end at 10 + 3 = 13
    // whatever the reach is. The fifth int marks it as travelling.
    body.position_ = Vector3(10, 0, 0);
    Read(body, {0, 0, 0, 0, 1}, {1, 1, 0, 1, 3, 0, 0, 50}, {"LINE"});
    ASSERT_EQ(body.GetShapeType(), ShapeLine);
    const Line& line = *static_cast<Line*>(body.GetShape());
    EXPECT_TRUE(line.IsTravelling());
    EXPECT_EQ(line.GetVector(), Vector3(3, 0, 0));
    EXPECT_EQ(line.GetReach(), 50.0f);
    EXPECT_EQ(line.GetStart(), Vector3(10, 0, 0));
    EXPECT_EQ(line.GetEnd(), Vector3(13, 0, 0));
}

TEST_F(BodyDataTest, WritesWhatItReads) {
    // The order must match the values of the shape types, since the loop index is compared with
    // GetShapeType and also picks the row of values.
    const char* shapes[] = {"SPHERE", "CUBE", "TRIANGLE", "PLANE", "LINE"};
    const std::vector<float> values[] = {
        {4}, {1, 2, 3}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {-5, 0, 1, 0}, {3, 4, 0, 9}};
    for (int type = 0; type < 5; ++type) {
        Body original;
        std::vector<float> floats = {2, 0.5f, 0.25f, 3};
        floats.insert(floats.end(), values[type].begin(), values[type].end());
        Read(original, {0, 1, 1, 7, 1}, floats, {shapes[type]});
        Body copy;
        RoundTrip(original, copy);
        EXPECT_EQ(copy.GetShapeType(), type) << shapes[type];
        EXPECT_EQ(copy.mass_, 2.0f);
        EXPECT_TRUE(copy.isPassable_);
        EXPECT_EQ(copy.id_, 7);
        // This has to stop the test, because the lines below cast the shape and call it.
        ASSERT_NE(copy.GetShape(), nullptr) << shapes[type];
        if (type == ShapeLine) {
            const Line& line = *static_cast<Line*>(copy.GetShape());
            EXPECT_TRUE(line.IsTravelling());
            EXPECT_EQ(line.GetVector(), Vector3(3, 4, 0));
            EXPECT_EQ(line.GetReach(), 9.0f);
        } else if (type != ShapeTriangle) {
            EXPECT_EQ(copy.GetShape()->GetSize(0), original.GetShape()->GetSize(0));
        }
    }
}

// A flag other than 0 or 1 is reported and leaves the field at its default, here rigid false and
// attenuate true. The valid 1 between the two bad flags is still read into its own field, so a bad
// value does not shift those after it.
TEST_F(BodyDataTest, BadFlagsKeepTheirValue) {
    AssertRecorder recorder;
    Body body;
    Read(body, {2, 1, 5, 0}, {1, 1, 0, 1, 1}, {"SPHERE"});
    EXPECT_FALSE(body.isRigid_);
    EXPECT_TRUE(body.isPassable_);
    EXPECT_TRUE(body.attenuate_);
    // The message is expected only in development builds, while the values above must hold in
    // every build.
    if (VANTORIN_DEVELOPMENT) {
        EXPECT_TRUE(recorder.Saw("Incorrect bool value in serializer"));
    }
}

TEST_F(BodyDataTest, UnknownShapeLeavesABodyTheWorldCanStep) {
    AssertRecorder recorder;
    // Initialization is held back so that the body reads its data first, in the order a loaded
    // object would go through.
    GameObject* object = scene_.Add(ShapeSphere, nullptr, Vector3(), {}, /*initialize=*/false);
    Body* body = PhysicsScene::BodyOf(object);
    Read(*body, {0, 0, 0, 0}, {1, 1, 0, 1, 2}, {"BLOB"});
    EXPECT_EQ(body->GetShape(), nullptr);
    // Reported in every configuration, naming the shape and the file.
    EXPECT_TRUE(recorder.Saw("\"BLOB\""));
    EXPECT_TRUE(recorder.Saw("Components/Bodys/Test0.kvd"));

    object->Initialize();
    // The sphere and the plane both cover the origin, where the body is. With a shape it would
    // collide with them; without one it must receive nothing and still move by its velocity, 1 x
    // 1.
    scene_.AddSphere(Vector3(), 5.0f);
    scene_.AddPlane(Vector3(0, 1, 0), 0.0f);
    body->velocity_ = Vector3(1, 0, 0);
    scene_.world_.Step(1.0f);
    EXPECT_EQ(body->position_, Vector3(1, 0, 0));
    EXPECT_TRUE(PhysicsScene::Received(object).empty());
    EXPECT_FALSE(CheckCollision(body, PhysicsScene::BodyOf(scene_.AddSphere(Vector3(), 1)), 0.0f));
}

// Records what bodies draw.
class DrawRecorder : public PhysicsDebugDraw {
public:
    // Set installs this recorder and returns the one before it, which the destructor puts back.
    // Recorders therefore have to be destroyed in the reverse order of their creation, as locals
    // are.
    DrawRecorder() { previous_ = Set(this); }
    ~DrawRecorder() override { Set(previous_); }
    // The alpha value is left out of the log, so a change to it alone would not fail a test.
    void SetColor(float r, float g, float b, float a) override {
        log_.push_back("color " + std::to_string(r) + " " + std::to_string(g) + " " +
                       std::to_string(b));
    }
    void DrawSphere(const Quaternion&, const Vector3&, float radius) override {
        log_.push_back("sphere " + std::to_string(radius));
    }
    void DrawBox(const Quaternion&, const Vector3&, const Vector3&) override {
        log_.push_back("box");
    }
    void DrawTriangle(const Vector3&, const Vector3&, const Vector3&) override {
        log_.push_back("triangle");
    }
    void DrawLine(const Vector3& from, const Vector3& to) override {
        // Only the extent along x is logged, so a test must give its velocity along x to see it.
        log_.push_back("line " + std::to_string(to.x - from.x));
    }
    std::vector<std::string> log_;
    PhysicsDebugDraw* previous_;
};

TEST_F(BodyTest, DrawsItsShapeAfterEachStep) {
    DrawRecorder draw;
    GameObject* sphere = scene_.AddSphere(Vector3(), 2.0f);
    PhysicsScene::BodyOf(sphere)->velocity_ = Vector3(3, 0, 0);
    GameObject* ghost = scene_.AddCube(Vector3(500, 0, 0), Vector3(1, 1, 1));
    PhysicsScene::BodyOf(ghost)->collidable_ = false;
    // A step of zero time still draws. Each body logs its color, its shape and then a line as long
    // as its velocity: 3 for the sphere and 0 for the resting cube. The body that does not collide
    // is drawn in grey instead of red.
    scene_.world_.Step(0.0f);
    const std::vector<std::string> expected = {"color 1.000000 0.000000 0.000000",
                                               "sphere 2.000000",
                                               "line 3.000000",
                                               "color 0.500000 0.500000 0.500000",
                                               "box",
                                               "line 0.000000"};
    EXPECT_EQ(draw.log_, expected);
}

}  // namespace
}  // namespace Vantorin
