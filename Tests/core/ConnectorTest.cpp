#include <cmath>

#include <gtest/gtest.h>

#include "AssertRecorder.h"
#include "TestComponents.h"
#include "core/Math.h"
#include "core/Matrix.h"
#include "core/TextStream.h"

namespace Vantorin {
namespace {

class ConnectorTest : public ::testing::Test, public FactoryFixture {
protected:
    ConnectorTest() {
        Write("Components/Transforms/Origin.kvd", "[Position] 0 , 0 , 0 \n[Rotation] 0 , 0 , 0 \n");
        Write("Objects/Part.kvd", "Transform Origin.kvd\n");
        Write("Components/Connectors/Two.kvd",
              "[NumberOfObjects] 2 \n"
              "[ObjectName] Part.kvd \n[OffsetPosition] 1 , 0 , 0 \n[OffsetRotation] 0 , 0 , 0 \n"
              "[ObjectName] Part.kvd \n[OffsetPosition] 0 , 2 , 0 \n[OffsetRotation] 0 , 0 , 0 \n");
        Write("Objects/Carrier.kvd", "Transform Origin.kvd Connector Two.kvd");
    }
    static Transform* TransformOf(GameObject* object) { return object->GetComponent<Transform>(); }
    static Transform* TransformOf(const Handle<GameObject>& handle) {
        return TransformOf(handle.Get());
    }
};

TEST_F(ConnectorTest, TransformKeepsItsRotationW) {
    Transform transform;
    transform.rotation_.w = 0.25f;
    Write("t.kvd", "[Position] 0 , 5.5 , -2 \n[Rotation] 0 , 0 , 0 \n");
    TextStream stream;
    stream.Open(Stream::READ, "t.kvd");
    transform.Deserialize(stream);
    EXPECT_EQ(transform.position_, Vector3(0, 5.5f, -2));
    EXPECT_EQ(transform.rotation_, Quaternion(0, 0, 0, 0.25f));
    Transform fresh;
    EXPECT_EQ(fresh.rotation_, Quaternion(0, 0, 0, 1));
}

TEST_F(ConnectorTest, OwnedObjectsFollowTheOwner) {
    GameObject* carrier = factory_.CreateObject("Objects/Carrier.kvd").Get();
    Connector* connector = carrier->GetComponent<Connector>();
    ASSERT_EQ(connector->GetOwned().size(), 2u);
    // Owned objects are made while the carrier is read: lower ids, not level objects.
    EXPECT_EQ(connector->GetOwned()[0].object_.GetId(), 1u);
    EXPECT_EQ(carrier->GetId(), 3u);
    EXPECT_TRUE(factory_.GetLevelObjects().empty());

    Transform* owner = TransformOf(carrier);
    owner->position_ = Vector3(10, 0, 0);
    owner->rotation_ = QuaternionRotationAxis(Vector3(0, 1, 0), Pi / 2);
    const Quaternion partRotation(0.1f, 0.2f, 0.3f, 0.9f);
    TransformOf(connector->GetOwned()[0].object_)->rotation_ = partRotation;
    carrier->Update();

    // One unit along the owner's rotated x axis.
    const Vector3 rotatedX = TransformPoint(Vector3(1, 0, 0), MatrixRotationY(Pi / 2));
    const Vector3 first = TransformOf(connector->GetOwned()[0].object_)->position_;
    EXPECT_NEAR(first.x, 10 + rotatedX.x, 1e-5);
    EXPECT_NEAR(first.y, rotatedX.y, 1e-5);
    EXPECT_NEAR(first.z, rotatedX.z, 1e-5);
    EXPECT_NEAR((first - owner->position_).Length(), 1.0f, 1e-5);
    EXPECT_NEAR(std::fabs(first.z), 1.0f, 1e-5);
    const Vector3 second = TransformOf(connector->GetOwned()[1].object_)->position_;
    EXPECT_NEAR(second.y, 2.0f, 1e-5);
    EXPECT_NEAR(second.x, 10.0f, 1e-5);
    // The connected object's own rotation stays.
    EXPECT_EQ(TransformOf(connector->GetOwned()[0].object_)->rotation_, partRotation);
}

TEST_F(ConnectorTest, AttachedObjectsFollowButAreNotOwned) {
    AssertRecorder recorder;
    GameObject* carrier = factory_.CreateObject("Objects/Carrier.kvd").Get();
    Connector* connector = carrier->GetComponent<Connector>();
    Handle<GameObject> rider = factory_.CreateObject("Objects/Part.kvd")->GetHandle();
    Handle<GameObject> gone = factory_.CreateObject("Objects/Part.kvd")->GetHandle();
    connector->AttachObject(gone, Vector3(0, 0, 1), Quaternion());
    connector->AttachObject(rider, Vector3(0, 0, 5), Quaternion());
    TransformOf(carrier)->position_ = Vector3(1, 1, 1);
    // Destroyed elsewhere: skipped from then on, never followed.
    gone->Destroy();
    factory_.Update();
    carrier->Update();
    EXPECT_EQ(TransformOf(rider)->position_, Vector3(1, 1, 6));
    EXPECT_EQ(recorder.Count(), 0u);

    // Destroying the carrier takes its owned objects with it, not the rider.
    const Handle<GameObject> owned = connector->GetOwned()[0].object_;
    carrier->Destroy();
    factory_.Update();
    EXPECT_FALSE(owned.IsValid());
    EXPECT_TRUE(rider.IsValid());
    EXPECT_EQ(factory_.GetObjects().size(), 1u);
}

TEST_F(ConnectorTest, SavedAndOverriddenThroughALevel) {
    GameObject* carrier = factory_.CreateObject("Objects/Carrier.kvd", true, true).Get();
    Connector* connector = carrier->GetComponent<Connector>();
    const Handle<GameObject> firstOwned = connector->GetOwned()[0].object_;
    ASSERT_TRUE(factory_.SaveLevel("Unchanged.kvd"));
    EXPECT_EQ(folder_.Read("Unchanged.kvd"), "[Object] Carrier.kvd \n[Overwrite] 0 \n\n");

    // Change an offset through a level override: the same objects stay.
    Write("Moved.kvd",
          "[Object] Carrier.kvd \n[Overwrite] 1 \n[Component] Connector \n[NumberOfObjects] 2 \n"
          "[ObjectName] Part.kvd \n[OffsetPosition] 3 , 0 , 0 \n[OffsetRotation] 0 , 0 , 0 \n"
          "[ObjectName] Part.kvd \n[OffsetPosition] 0 , 4 , 0 \n[OffsetRotation] 0 , 0 , 0 \n"
          "[Overwrite] 0 \n\n");
    const size_t before = factory_.GetObjects().size();
    {
        TextStream stream;
        stream.Open(Stream::READ, "Moved.kvd");
        int overwrite = 0;
        std::string name;
        stream.Read(name).Read(overwrite).Read(name);
        connector->Deserialize(stream);
    }
    EXPECT_EQ(factory_.GetObjects().size(), before);
    EXPECT_EQ(connector->GetOwned()[0].offset_.position_, Vector3(3, 0, 0));
    EXPECT_EQ(connector->GetOwned()[0].object_, firstOwned);
    factory_.DestroyAll();
    ASSERT_TRUE(factory_.LoadLevel("Moved.kvd"));
    EXPECT_EQ(factory_.GetObjects().size(), before);
    GameObject* loaded = factory_.GetObjects().rbegin()->second;
    Connector* loadedConnector = loaded->GetComponent<Connector>();
    ASSERT_EQ(loadedConnector->GetOwned().size(), 2u);
    EXPECT_EQ(loadedConnector->GetOwned()[0].offset_.position_, Vector3(3, 0, 0));
    EXPECT_EQ(loadedConnector->GetOwned()[1].offset_.position_, Vector3(0, 4, 0));

    // The saved connector names its objects without "Objects/".
    ASSERT_TRUE(factory_.SaveLevel("Saved.kvd"));
    const std::string saved = folder_.Read("Saved.kvd");
    EXPECT_NE(saved.find("[Component] Connector \n[NumberOfObjects] 2 \n[ObjectName] Part.kvd \n"
                         "[OffsetPosition] 3 , 0 , 0 \n[OffsetRotation] 0 , 0 , 0 \n"),
              std::string::npos)
        << saved;
}

TEST_F(ConnectorTest, BadConnectorDataStopsAtTheEndOfTheFile) {
    AssertRecorder recorder;
    Write("Components/Connectors/Huge.kvd",
          "[NumberOfObjects] 2000000000 \n[ObjectName] Part.kvd \n[OffsetPosition] 1 , 0 , 0 \n"
          "[OffsetRotation] 0 , 0 , 0 \n");
    Write("Objects/Huge.kvd", "Transform Origin.kvd Connector Huge.kvd");
    GameObject* carrier = factory_.CreateObject("Objects/Huge.kvd").Get();
    EXPECT_EQ(carrier->GetComponent<Connector>()->GetOwned().size(), 1u);
    // Deleting everything at once never touches owned objects already gone.
    factory_.DestroyAll();
    EXPECT_TRUE(factory_.GetObjects().empty());
}

}  // namespace
}  // namespace Vantorin
