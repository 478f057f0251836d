#include <cmath>
#include <cstdint>
#include <functional>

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
    owner->rotation_ = QuaternionRotationAxis(Vector3(0, 1, 0), kHalfPi);
    const Quaternion partRotation(0.1f, 0.2f, 0.3f, 0.9f);
    TransformOf(connector->GetOwned()[0].object_)->rotation_ = partRotation;
    carrier->Update();

    // One unit along the owner's rotated x axis.
    const Vector3 rotatedX = TransformPoint(Vector3(1, 0, 0), MatrixRotationY(kHalfPi));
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

TEST_F(ConnectorTest, AnOwnedObjectsTransformSwappedForAnotherIsTheOneMoved) {
    GameObject* carrier = factory_.CreateObject("Objects/Carrier.kvd").Get();
    Connector* connector = carrier->GetComponent<Connector>();
    ASSERT_EQ(connector->GetOwned().size(), 2u);
    GameObject* part = connector->GetOwned()[0].object_.Get();
    TransformOf(carrier)->position_ = Vector3(10, 0, 0);
    carrier->Update();
    EXPECT_EQ(TransformOf(part)->position_, Vector3(11, 0, 0));

    // The Transform the connector moved so far goes (deleted); a new one
    // takes its place.
    delete part->RemoveComponent(Transform::kTypeName);
    auto* fresh = new Transform;
    ASSERT_TRUE(part->AddComponent(fresh));
    TransformOf(carrier)->position_ = Vector3(20, 0, 0);
    carrier->Update();
    EXPECT_EQ(fresh->position_, Vector3(21, 0, 0));

    // Without a Transform the part is left alone; the other one still follows.
    delete part->RemoveComponent(Transform::kTypeName);
    TransformOf(carrier)->position_ = Vector3(30, 0, 0);
    carrier->Update();
    EXPECT_EQ(part->GetComponent<Transform>(), nullptr);
    EXPECT_EQ(TransformOf(connector->GetOwned()[1].object_)->position_, Vector3(30, 2, 0));
}

// The Transform found for an entry is kept between frames: an entry handed
// another object (made from the same file, so alike in all but its id) moves
// the new one from then on, and leaves the old one where it was.
TEST_F(ConnectorTest, AnEntryGivenAnotherObjectMovesThatOne) {
    GameObject* carrier = factory_.CreateObject("Objects/Carrier.kvd").Get();
    Connector* connector = carrier->GetComponent<Connector>();
    GameObject* spare = factory_.CreateObject("Objects/Part.kvd").Get();
    const Handle<GameObject> first = connector->GetOwned()[0].object_;
    ASSERT_EQ(spare->GetRevision(), first->GetRevision());
    TransformOf(carrier)->position_ = Vector3(10, 0, 0);
    carrier->Update();
    EXPECT_EQ(TransformOf(first)->position_, Vector3(11, 0, 0));

    connector->GetOwned()[0].object_ = spare->GetHandle();
    TransformOf(carrier)->position_ = Vector3(20, 0, 0);
    carrier->Update();
    EXPECT_EQ(TransformOf(spare)->position_, Vector3(21, 0, 0));
    EXPECT_EQ(TransformOf(first)->position_, Vector3(11, 0, 0));
}

// An offset's rotation is written as it was read, x, y and z; its w is kept
// by the entry and moves what follows.
TEST_F(ConnectorTest, AnOffsetsRotationIsWrittenAsRead) {
    Write("Components/Connectors/Turned.kvd",
          "[NumberOfObjects] 1 \n"
          "[ObjectName] Part.kvd \n[OffsetPosition] 1.5 , -2 , 0.25 \n"
          "[OffsetRotation] 0 , 0 , 0.7071068 \n");
    Write("Objects/Turned.kvd", "Transform Origin.kvd Connector Turned.kvd");
    GameObject* carrier = factory_.CreateObject("Objects/Turned.kvd").Get();
    Connector* connector = carrier->GetComponent<Connector>();
    ASSERT_EQ(connector->GetOwned().size(), 1u);
    const Connector::Offset& offset = connector->GetOwned()[0].offset_;
    EXPECT_EQ(offset.position_, Vector3(1.5f, -2, 0.25f));
    EXPECT_EQ(offset.rotation_, Quaternion(0, 0, 0.7071068f, 1));

    TextStream written;
    ASSERT_TRUE(written.Open(Stream::WRITE, "Written.kvd"));
    connector->Serialize(written);
    ASSERT_TRUE(written.Close());
    EXPECT_EQ(folder_.Read("Written.kvd"),
              "[NumberOfObjects] 1 \n[ObjectName] Part.kvd \n[OffsetPosition] 1.5 , -2 , 0.25 \n"
              "[OffsetRotation] 0 , 0 , 0.7071068 \n");

    // The owner unturned: the offset's own turn carries the part's position.
    connector->GetOwned()[0].offset_.rotation_ = QuaternionRotationAxis(Vector3(0, 0, 1), kHalfPi);
    connector->GetOwned()[0].offset_.position_ = Vector3(1, 0, 0);
    carrier->Update();
    const Vector3 part = TransformOf(connector->GetOwned()[0].object_)->position_;
    EXPECT_NEAR(part.x, 0.0f, 1e-5);
    EXPECT_NEAR(std::fabs(part.y), 1.0f, 1e-5);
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

// An owned object destroyed without its connector (the editor's delete) is
// dropped with one report, not reported at every frame; the others follow on.
TEST_F(ConnectorTest, AnOwnedObjectDestroyedBehindItsBackIsDroppedWithOneReport) {
    AssertRecorder recorder;
    GameObject* carrier = factory_.CreateObject("Objects/Carrier.kvd").Get();
    Connector* connector = carrier->GetComponent<Connector>();
    const Handle<GameObject> kept = connector->GetOwned()[1].object_;
    connector->GetOwned()[0].object_->Destroy();
    factory_.Update();
    TransformOf(carrier)->position_ = Vector3(5, 0, 0);
    for (int frame = 0; frame < 10; ++frame) carrier->Update();
    ASSERT_EQ(connector->GetOwned().size(), 1u);
    EXPECT_EQ(connector->GetOwned()[0].object_, kept);
    EXPECT_EQ(TransformOf(kept)->position_, Vector3(5, 2, 0));
    if (VANTORIN_DEVELOPMENT) {
        ASSERT_EQ(recorder.Count(), 1u);
        EXPECT_NE(recorder.Reports()[0].message.find("Objects/Carrier.kvd"), std::string::npos);
    }
}

TEST_F(ConnectorTest, TheCountOfOwnedChangesMovesWithEveryChangeOfTheEntries) {
    AssertRecorder recorder;
    GameObject* carrier = factory_.CreateObject("Objects/Carrier.kvd").Get();
    Connector* connector = carrier->GetComponent<Connector>();
    const Connector& reader = *connector;
    const Handle<GameObject> spare = factory_.CreateObject("Objects/Part.kvd");
    Write("One.kvd",
          "[NumberOfObjects] 1 \n"
          "[ObjectName] Part.kvd \n[OffsetPosition] 1 , 0 , 0 \n[OffsetRotation] 0 , 0 , 0 \n");
    struct Case {
        const char* what;
        std::function<void()> change;
        bool moves;
    };
    const Case cases[] = {
        {"the entries read", [&] { EXPECT_EQ(reader.GetOwned().size(), 2u); }, false},
        {"the owned objects moved", [&] { carrier->Update(); }, false},
        {"an entry added",
         [&] { connector->AddOwnedObject(spare, Vector3(), Quaternion(0, 0, 0, 1)); }, true},
        {"the last entry released", [&] { connector->ReleaseLastOwned(); }, true},
        {"the entries handed out for changing", [&] { connector->GetOwned(); }, true},
        {"the entries matched to records",
         [&] {
             TextStream stream;
             stream.Open(Stream::READ, "One.kvd");
             connector->Deserialize(stream);
             EXPECT_EQ(reader.GetOwned().size(), 1u);
         },
         true},
        {"an entry whose object went dropped",
         [&] {
             reader.GetOwned()[0].object_->Destroy();
             factory_.Update();
             carrier->Update();
             EXPECT_TRUE(reader.GetOwned().empty());
         },
         true},
    };
    for (const Case& c : cases) {
        const uint64_t before = reader.GetOwnedChanges();
        c.change();
        EXPECT_EQ(reader.GetOwnedChanges() != before, c.moves) << c.what;
    }
}

TEST_F(ConnectorTest, DetachedObjectsStayWhereTheyAreAndLive) {
    GameObject* carrier = factory_.CreateObject("Objects/Carrier.kvd").Get();
    Connector* connector = carrier->GetComponent<Connector>();
    Handle<GameObject> first = factory_.CreateObject("Objects/Part.kvd")->GetHandle();
    Handle<GameObject> second = factory_.CreateObject("Objects/Part.kvd")->GetHandle();
    connector->AttachObject(first, Vector3(0, 0, 1), Quaternion());
    connector->AttachObject(second, Vector3(0, 0, 2), Quaternion());
    connector->AttachObject(first, Vector3(0, 0, 3), Quaternion());
    carrier->Update();

    // Every entry of one object goes; the other keeps following.
    connector->DetachObject(first);
    ASSERT_EQ(connector->GetAttached().size(), 1u);
    EXPECT_EQ(connector->GetAttached()[0].object_, second);
    TransformOf(carrier)->position_ = Vector3(4, 0, 0);
    carrier->Update();
    EXPECT_EQ(TransformOf(first)->position_, Vector3(0, 0, 3));
    EXPECT_EQ(TransformOf(second)->position_, Vector3(4, 0, 2));
    // Detaching what is not attached changes nothing.
    connector->DetachObject(first);
    EXPECT_EQ(connector->GetAttached().size(), 1u);

    connector->DetachAll();
    EXPECT_TRUE(connector->GetAttached().empty());
    EXPECT_EQ(connector->GetOwned().size(), 2u);
    carrier->Destroy();
    factory_.Update();
    EXPECT_TRUE(first.IsValid());
    EXPECT_TRUE(second.IsValid());
}

// With nothing to carry the connector rests, and its object leaves the
// update walk when nothing else in it updates; whatever it is given next
// wakes it, and from then on follows the owner again.
TEST_F(ConnectorTest, AnEmptyConnectorRestsUntilItIsGivenSomething) {
    Write("Components/Connectors/None.kvd", "[NumberOfObjects] 0 \n");
    Write("Objects/EmptyCarrier.kvd", "Transform Origin.kvd Connector None.kvd");
    struct Case {
        const char* what;
        void (*give)(Connector*, const Handle<GameObject>&);
        void (*takeBack)(Connector*);
    };
    const Case cases[] = {
        {"attached",
         [](Connector* c, const Handle<GameObject>& o) {
             c->AttachObject(o, Vector3(0, 0, 1), Quaternion());
         },
         [](Connector* c) { c->DetachAll(); }},
        {"owned",
         [](Connector* c, const Handle<GameObject>& o) {
             c->AddOwnedObject(o, Vector3(0, 0, 1), Quaternion());
         },
         [](Connector* c) { c->ReleaseLastOwned(); }},
    };
    for (const Case& c : cases) {
        GameObject* carrier = factory_.CreateObject("Objects/EmptyCarrier.kvd").Get();
        Connector* connector = carrier->GetComponent<Connector>();
        carrier->Update();
        EXPECT_TRUE(connector->IsResting()) << c.what;
        EXPECT_FALSE(carrier->NeedsUpdate()) << c.what;

        const Handle<GameObject> part = factory_.CreateObject("Objects/Part.kvd")->GetHandle();
        c.give(connector, part);
        EXPECT_FALSE(connector->IsResting()) << c.what;
        EXPECT_TRUE(carrier->NeedsUpdate()) << c.what;
        TransformOf(carrier)->position_ = Vector3(3, 0, 0);
        carrier->Update();
        EXPECT_EQ(TransformOf(part)->position_, Vector3(3, 0, 1)) << c.what;

        // Emptied again: it rests from its next update, and the part stays.
        c.takeBack(connector);
        carrier->Update();
        EXPECT_TRUE(connector->IsResting()) << c.what;
        TransformOf(carrier)->position_ = Vector3(7, 0, 0);
        carrier->Update();
        EXPECT_EQ(TransformOf(part)->position_, Vector3(3, 0, 1)) << c.what;
    }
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

// An object file whose connector owns an object of that same file, directly
// or through the connector of another file, would be made again inside its
// own reading without end. The object that would close the circle is not
// made (reported once a making), and the rest of each file is.
TEST_F(ConnectorTest, AnObjectOwningItselfStopsWhereTheCircleCloses) {
    Write("Components/Connectors/Self.kvd",
          "[NumberOfObjects] 2 \n"
          "[ObjectName] Part.kvd \n[OffsetPosition] 1 , 0 , 0 \n[OffsetRotation] 0 , 0 , 0 \n"
          "[ObjectName] Self.kvd \n[OffsetPosition] 0 , 2 , 0 \n[OffsetRotation] 0 , 0 , 0 \n");
    Write("Objects/Self.kvd", "Transform Origin.kvd Connector Self.kvd");
    Write("Components/Connectors/ToSecond.kvd",
          "[NumberOfObjects] 1 \n"
          "[ObjectName] Second.kvd \n[OffsetPosition] 1 , 0 , 0 \n[OffsetRotation] 0 , 0 , 0 \n");
    Write("Objects/First.kvd", "Transform Origin.kvd Connector ToSecond.kvd");
    Write("Components/Connectors/ToFirst.kvd",
          "[NumberOfObjects] 1 \n"
          "[ObjectName] First.kvd \n[OffsetPosition] 1 , 0 , 0 \n[OffsetRotation] 0 , 0 , 0 \n");
    Write("Objects/Second.kvd", "Transform Origin.kvd Connector ToFirst.kvd");

    struct Case {
        const char* file;
        // Objects made, and the files of the outer object's owned objects.
        size_t objects;
        std::vector<std::string> owned;
    };
    const Case cases[] = {{"Objects/Self.kvd", 2, {"Objects/Part.kvd"}},
                          {"Objects/First.kvd", 2, {"Objects/Second.kvd"}}};
    for (const Case& c : cases) {
        // The second making reads every file from the cache.
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(std::string(c.file) + (pass == 0 ? " from disk" : " from the cache"));
            AssertRecorder recorder;
            factory_.DestroyAll();
            GameObject* object = factory_.CreateObject(c.file).Get();
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(factory_.GetObjects().size(), c.objects);
            const std::vector<Connector::Connection>& owned =
                object->GetComponent<Connector>()->GetOwned();
            ASSERT_EQ(owned.size(), c.owned.size());
            for (size_t i = 0; i < owned.size(); ++i) {
                ASSERT_NE(owned[i].object_.Get(), nullptr);
                EXPECT_EQ(owned[i].object_->GetArchetypeFile(), c.owned[i]);
            }
            EXPECT_EQ(recorder.Logged("owns an object of its own file"), 1);
            // Every entry is a live object: following them reports nothing.
            for (const auto& entry : factory_.GetObjects()) entry.second->Update();
            EXPECT_EQ(recorder.Count(), 1u);
        }
    }
}

// A carrier of three owned parts (two made from the same file) and a rider,
// saved or cloned after losing parts in each pattern, with a second object
// after it whose values a misread would take.
class ConnectorFatesTest : public ConnectorTest {
protected:
    struct Part {
        std::string file;
        Vector3 offset;
    };
    struct Case {
        const char* what;
        std::vector<int> destroyed;
    };

    ConnectorFatesTest() {
        // A name with a space, written as a quoted text.
        Write("Objects/Other Part.kvd", "Transform Origin.kvd\n");
        Write("Components/Connectors/Three.kvd",
              "[NumberOfObjects] 3 \n"
              "[ObjectName] Part.kvd \n[OffsetPosition] 1 , 0 , 0 \n[OffsetRotation] 0 , 0 , 0 \n"
              "[ObjectName] \"Other Part.kvd\" \n[OffsetPosition] 0 , 2 , 0 \n[OffsetRotation] 0 , "
              "0 , 0 \n"
              "[ObjectName] Part.kvd \n[OffsetPosition] 0 , 0 , 3 \n[OffsetRotation] 0 , 0 , 0 \n");
        Write("Objects/Trio.kvd", "Transform Origin.kvd Connector Three.kvd");
        Write("Components/Probes/Second.kvd", "[Count] 1 \n[Speed] 1 \n[Label] second \n");
        Write("Objects/Second.kvd", "Transform Origin.kvd Probe Second.kvd");
    }

    static const std::vector<Case>& Cases() {
        static const std::vector<Case> cases = {
            {"none destroyed", {}}, {"the first", {0}},        {"the middle", {1}},
            {"the last", {2}},      {"the first two", {0, 1}}, {"all", {0, 1, 2}},
        };
        return cases;
    }

    // Builds the scene, destroys the case's parts and returns the parts that
    // must come back, in order.
    std::vector<Part> Build(const Case& c) {
        carrier_ = factory_.CreateObject("Objects/Trio.kvd", true, true).Get();
        Connector* connector = carrier_->GetComponent<Connector>();
        const Handle<GameObject> rider = factory_.CreateObject("Objects/Part.kvd")->GetHandle();
        connector->AttachObject(rider, Vector3(0, 9, 0), Quaternion());
        GameObject* second = factory_.CreateObject("Objects/Second.kvd", true, true).Get();
        second->GetComponent<Probe>()->count_ = 77;
        second->GetComponent<Probe>()->label_ = "after";
        // Offsets that differ from the file, so the connector is always written.
        std::vector<Part> expected;
        for (int i = 0; i < 3; ++i) {
            Connector::Connection& entry =
                const_cast<Connector::Connection&>(connector->GetOwned()[i]);
            entry.offset_.position_ = Vector3(10.5f + i, -1, 0.25f * i);
            bool gone = false;
            for (int d : c.destroyed) gone = gone || d == i;
            if (gone)
                entry.object_->Destroy();
            else
                expected.push_back({entry.object_->GetArchetypeFile(), entry.offset_.position_});
        }
        factory_.Update();
        return expected;
    }

    static void ExpectParts(GameObject* carrier, const std::vector<Part>& expected) {
        const std::vector<Connector::Connection>& owned =
            carrier->GetComponent<Connector>()->GetOwned();
        ASSERT_EQ(owned.size(), expected.size());
        for (size_t i = 0; i < owned.size(); ++i) {
            ASSERT_TRUE(owned[i].object_.IsValid()) << i;
            EXPECT_EQ(owned[i].object_->GetArchetypeFile(), expected[i].file) << i;
            EXPECT_EQ(owned[i].offset_.position_, expected[i].offset) << i;
        }
        // Following every entry finds every object.
        carrier->Update();
    }

    // The level objects of the given archetype, in id order.
    std::vector<GameObject*> Find(const std::string& file) {
        std::vector<GameObject*> found;
        for (const Factory::ObjectPair& pair : factory_.GetObjects())
            if (pair.second->GetArchetypeFile() == file &&
                factory_.GetLevelObjects().count(pair.first) != 0)
                found.push_back(pair.second);
        return found;
    }

    GameObject* carrier_ = nullptr;
};

TEST_F(ConnectorFatesTest, SavedAndLoadedWhateverThePartsFates) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        factory_.DestroyAll();
        const std::vector<Part> expected = Build(c);
        AssertRecorder recorder;
        ASSERT_TRUE(factory_.SaveLevel("Fates.kvd"));
        const std::string saved = folder_.Read("Fates.kvd");

        factory_.DestroyAll();
        EXPECT_TRUE(factory_.LoadLevel("Fates.kvd")) << saved;
        // Parts lost before saving are gone again once the queue is served.
        factory_.Update();
        const std::vector<GameObject*> carriers = Find("Objects/Trio.kvd");
        ASSERT_EQ(carriers.size(), 1u) << saved;
        ExpectParts(carriers[0], expected);
        const std::vector<GameObject*> seconds = Find("Objects/Second.kvd");
        ASSERT_EQ(seconds.size(), 1u) << saved;
        EXPECT_EQ(seconds[0]->GetComponent<Probe>()->count_, 77);
        EXPECT_EQ(seconds[0]->GetComponent<Probe>()->label_, "after");
        // The carrier, its parts and the second object: nothing more.
        EXPECT_EQ(factory_.GetObjects().size(), expected.size() + 2);
        EXPECT_EQ(recorder.Count(), 0u) << recorder.Reports()[0].text;

        // What was loaded saves as the same file.
        ASSERT_TRUE(factory_.SaveLevel("Again.kvd"));
        EXPECT_EQ(folder_.Read("Again.kvd"), saved);
    }
}

TEST_F(ConnectorFatesTest, ClonedWhateverThePartsFates) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        factory_.DestroyAll();
        const std::vector<Part> expected = Build(c);
        AssertRecorder recorder;
        GameObject* clone = factory_.CloneObject(carrier_->GetHandle()).Get();
        ASSERT_NE(clone, nullptr);
        factory_.Update();
        ExpectParts(clone, expected);
        // The clone's parts are its own.
        const std::vector<Connector::Connection>& mine =
            clone->GetComponent<Connector>()->GetOwned();
        for (const Connector::Connection& theirs : carrier_->GetComponent<Connector>()->GetOwned())
            for (const Connector::Connection& entry : mine)
                EXPECT_NE(entry.object_, theirs.object_);
        EXPECT_TRUE(clone->GetComponent<Connector>()->GetAttached().empty());
        EXPECT_EQ(recorder.Count(), 0u) << recorder.Reports()[0].text;
    }
}

TEST_F(ConnectorFatesTest, RecordsMatchEntriesByFileAndAddTheUnmatched) {
    GameObject* carrier = factory_.CreateObject("Objects/Trio.kvd").Get();
    Connector* connector = carrier->GetComponent<Connector>();
    const Handle<GameObject> other = connector->GetOwned()[1].object_;
    const Handle<GameObject> lastPart = connector->GetOwned()[2].object_;
    // Written by a connector whose first part was lost and which gained one
    // at run time.
    Write("Override.kvd",
          "[NumberOfObjects] 3 \n"
          "[ObjectName] \"Other Part.kvd\" \n[OffsetPosition] 5 , 0 , 0 \n[OffsetRotation] 0 , 0 , "
          "0 \n"
          "[ObjectName] Part.kvd \n[OffsetPosition] 6 , 0 , 0 \n[OffsetRotation] 0 , 0 , 0 \n"
          "[ObjectName] Second.kvd \n[OffsetPosition] 7 , 0 , 0 \n[OffsetRotation] 0 , 0 , 0 \n");
    TextStream stream;
    stream.Open(Stream::READ, "Override.kvd");
    connector->Deserialize(stream);
    EXPECT_FALSE(stream.HasFailed());
    factory_.Update();
    ASSERT_EQ(connector->GetOwned().size(), 3u);
    EXPECT_EQ(connector->GetOwned()[0].object_, other);
    EXPECT_EQ(connector->GetOwned()[1].object_, lastPart);
    EXPECT_EQ(connector->GetOwned()[1].offset_.position_, Vector3(6, 0, 0));
    EXPECT_EQ(connector->GetOwned()[2].object_->GetArchetypeFile(), "Objects/Second.kvd");
    // The first part, left without a record, is gone; the new one is owned.
    EXPECT_EQ(factory_.GetObjects().size(), 4u);
}

// Hand-damaged levels: the damaged object is reported, the load is not a
// success, and the object after it is still read whole.
TEST_F(ConnectorFatesTest, DamagedLevelStopsAtTheNextObject) {
    const std::string record2 =
        "[ObjectName] Part.kvd \n[OffsetPosition] 4 , 0 , 0 \n[OffsetRotation] 0 , 0 , 0 \n";
    const std::string record3 =
        "[ObjectName] \"Other Part.kvd\" \n[OffsetPosition] 0 , 5 , 0 \n[OffsetRotation] 0 , 0 , 0 "
        "\n";
    const std::string head = "[Object] Trio.kvd \n[Overwrite] 1 \n[Component] Connector \n";
    const std::string next =
        "[Object] Second.kvd \n[Overwrite] 1 \n[Component] Probe \n[Count] 12 \n[Speed] 2 \n"
        "[Label] intact \n[Overwrite] 0 \n\n";
    struct Damage {
        const char* what;
        std::string carrier;
        // Parts left once the connector has read what it could: a connector
        // that misreads changes nothing; one that reads whole keeps its
        // values even when the object goes wrong after it.
        size_t parts;
    };
    const Damage damages[] = {
        {"count larger than its records",
         "[NumberOfObjects] 3 \n" + record2 + record3 + "[Overwrite] 0 \n\n", 3},
        {"a word for a number",
         "[NumberOfObjects] 2 \n" + record2 +
             "[ObjectName] \"Other Part.kvd\" \n[OffsetPosition] 0 , five , 0 \n[OffsetRotation] 0 "
             ", 0 , 0 "
             "\n[Overwrite] 0 \n\n",
         3},
        {"a negative count", "[NumberOfObjects] -2 \n[Overwrite] 0 \n\n", 3},
        {"count smaller than its records",
         "[NumberOfObjects] 1 \n" + record2 + record3 + "[Overwrite] 0 \n\n", 1},
        {"no terminator", "[NumberOfObjects] 2 \n" + record2 + record3, 2},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        factory_.DestroyAll();
        AssertRecorder recorder;
        Write("Damaged.kvd", head + d.carrier + next);
        EXPECT_FALSE(factory_.LoadLevel("Damaged.kvd"));
        EXPECT_TRUE(recorder.Saw("Level \"Damaged.kvd\"")) << d.carrier;
        factory_.Update();
        const std::vector<GameObject*> carriers = Find("Objects/Trio.kvd");
        ASSERT_EQ(carriers.size(), 1u);
        const std::vector<Connector::Connection>& owned =
            carriers[0]->GetComponent<Connector>()->GetOwned();
        ASSERT_EQ(owned.size(), d.parts);
        if (d.parts == 3) {
            // The archetype's parts and offsets.
            EXPECT_EQ(owned[0].offset_.position_, Vector3(1, 0, 0));
            EXPECT_EQ(owned[2].offset_.position_, Vector3(0, 0, 3));
        } else {
            EXPECT_EQ(owned[0].offset_.position_, Vector3(4, 0, 0));
        }
        const std::vector<GameObject*> seconds = Find("Objects/Second.kvd");
        ASSERT_EQ(seconds.size(), 1u);
        EXPECT_EQ(seconds[0]->GetComponent<Probe>()->count_, 12);
        EXPECT_EQ(seconds[0]->GetComponent<Probe>()->label_, "intact");
        // The owned parts, the carrier and the second object only.
        EXPECT_EQ(factory_.GetObjects().size(), d.parts + 2);
    }
}

}  // namespace
}  // namespace Vantorin
