#include <gtest/gtest.h>

#include <filesystem>

#include "AssertRecorder.h"
#include "TestComponents.h"

namespace Vantorin {
namespace {

class FactoryTest : public ::testing::Test, public FactoryFixture {
protected:
    FactoryTest() {
        Write("Components/Transforms/Ship.kvd",
              "[Position] 1 , 2 , 3 \r\n[Rotation] 0 , 0 , 0 \r\n");
        Write("Components/Probes/Ship.kvd", "[Count] 3 \r\n[Speed] 1 \r\n[Label] ship \r\n");
        Write("Objects/Ship.kvd", "Transform Ship.kvd\r\nProbe Ship.kvd\r\n");
    }
    GameObject* Make(bool levelObject = false) {
        return factory_.CreateObject("Objects/Ship.kvd", true, levelObject).Get();
    }
    int LogErrors(const AssertRecorder& recorder, const std::string& text) {
        int count = 0;
        for (const AssertInfo& info : recorder.Reports())
            if (info.condition == "LogError" && info.message.find(text) != std::string::npos)
                ++count;
        return count;
    }
};

TEST_F(FactoryTest, CachedCreationMatchesTheDiskUntilReload) {
    GameObject* first = Make();
    EXPECT_EQ(first->GetComponent<Transform>()->position_, Vector3(1, 2, 3));
    EXPECT_EQ(first->GetComponent<Transform>()->rotation_, Quaternion(0, 0, 0, 1));
    EXPECT_NE(cache_.GetFile("Objects/Ship.kvd"), nullptr);
    EXPECT_NE(cache_.GetFile("Components/Probes/Ship.kvd"), nullptr);

    // The second object comes from the cache, whatever the disk says now.
    Write("Components/Probes/Ship.kvd", "[Count] 9 [Speed] 9 [Label] changed");
    Probe* cached = Make()->GetComponent<Probe>();
    EXPECT_EQ(cached->count_, 3);
    EXPECT_EQ(cached->label_, "ship");
    cache_.ReloadDataFiles();
    Probe* reread = Make()->GetComponent<Probe>();
    EXPECT_EQ(reread->count_, 9);
    EXPECT_EQ(reread->label_, "changed");
}

TEST_F(FactoryTest, IdsAndQueuedDestruction) {
    AssertRecorder recorder;
    GameObject* first = Make();
    Handle<GameObject> second = Make()->GetHandle();
    EXPECT_EQ(first->GetId(), 1u);
    EXPECT_EQ(second.GetId(), 2u);
    first->Destroy();
    first->Destroy();
    // Still usable until the factory's update.
    EXPECT_EQ(factory_.Find(1), first);
    factory_.Update();
    EXPECT_EQ(factory_.Find(1), nullptr);
    EXPECT_TRUE(second.IsValid());
    EXPECT_EQ(recorder.Count(), 0u);
    factory_.DestroyAll();
    EXPECT_FALSE(second.IsValid());
    EXPECT_EQ(Make()->GetId(), 3u);
}

// A component that, being deleted, looks at another object through a handle.
class Watcher : public Probe {
public:
    static constexpr const char* kTypeName = "Watcher";
    ~Watcher() override {
        GameObject* other = other_.Get();
        seen_->push_back(other ? other->GetComponent<Probe>()->label_ : "gone");
        seen_->push_back(self_.IsValid() ? "self found" : "self gone");
    }
    Handle<GameObject> other_;
    Handle<GameObject> self_;
    std::vector<std::string>* seen_ = nullptr;
};

TEST_F(FactoryTest, DestroyAllHidesEachObjectAsItGoes) {
    factory_.AddCreator<Watcher>();
    Write("Components/Watchers/W.kvd", "0 0 w");
    Write("Objects/Watching.kvd", "Watcher W.kvd Probe Ship.kvd");
    std::vector<std::string> seen;
    GameObject* a = factory_.CreateObject("Objects/Watching.kvd").Get();
    GameObject* b = factory_.CreateObject("Objects/Watching.kvd").Get();
    auto watch = [&](GameObject* object, GameObject* other) {
        Watcher* watcher = object->GetComponent<Watcher>();
        watcher->other_ = other->GetHandle();
        watcher->self_ = object->GetHandle();
        watcher->seen_ = &seen;
    };
    watch(a, b);
    watch(b, a);
    factory_.DestroyAll();
    // a goes first and still sees b; b then finds a gone. Neither finds itself.
    EXPECT_EQ(seen, (std::vector<std::string>{"ship", "self gone", "gone", "self gone"}));
    EXPECT_TRUE(factory_.GetObjects().empty());
    EXPECT_FALSE(factory_.IsDestroyingAll());
}

// The count of a name's losses moves when an object that held a component
// of that name leaves, also one that gave the component away first, and
// stays while only others go; it cannot be told while a resolver stands in.
TEST_F(FactoryTest, LossesOfANameMoveOnlyWithObjectsThatHeldIt) {
    Write("Objects/Plain.kvd", "Transform Ship.kvd\r\n");
    const uint64_t probe = GameObject::NameBitOf(Probe::kTypeName);
    ASSERT_NE(probe, GameObject::NameBitOf(Transform::kTypeName));
    struct Case {
        const char* what;
        bool holdsProbe, givesItAway, moves;
    };
    const Case cases[] = {{"an object without one", false, false, false},
                          {"an object with one", true, false, true},
                          {"one that gave it away before going", true, true, true}};
    for (const Case& c : cases) {
        GameObject* object =
            factory_.CreateObject(c.holdsProbe ? "Objects/Ship.kvd" : "Objects/Plain.kvd").Get();
        if (c.givesItAway) delete object->RemoveComponent(Probe::kTypeName);
        const uint64_t before = factory_.GetLossesNamed(probe);
        object->Destroy();
        EXPECT_EQ(factory_.GetLossesNamed(probe), before) << c.what << ": only queued";
        factory_.Update();
        EXPECT_EQ(factory_.GetLossesNamed(probe) != before, c.moves) << c.what;
    }
    Make();
    uint64_t before = factory_.GetLossesNamed(probe);
    factory_.DestroyAll();
    EXPECT_NE(factory_.GetLossesNamed(probe), before) << "all at once";

    before = factory_.GetLossesNamed(probe);
    Handle<GameObject>::SetResolver([](uint32_t) { return nullptr; });
    EXPECT_EQ(factory_.GetLossesNamed(probe), Factory::kLossesUnknown);
    Handle<GameObject>::SetResolver(nullptr);
    EXPECT_EQ(factory_.GetLossesNamed(probe), before);
}

TEST_F(FactoryTest, BadObjectDataIsReportedWithoutCrashing) {
    struct Case {
        const char* name;
        const char* objectFile;  // null: no file at all
        const char* expectedError;
        size_t components;
    };
    const Case cases[] = {
        {"missing file", nullptr, "Cannot open the data file \"Objects/Bad.kvd\"", 0},
        {"unknown type", "Probe Ship.kvd Gizmo G.kvd", "Unknown component type \"Gizmo\"", 1},
        {"truncated pair", "Probe Ship.kvd Transform", "\"Objects/Bad.kvd\" ended before", 1},
        {"missing component file", "Probe Nowhere.kvd",
         "Cannot open the data file \"Components/Probes/Nowhere.kvd\"", 1},
        {"garbage", "\x01\x02\xff\xfe [[[ ,,, \x7f\x80 \xc3\x28 \t\r\n\v zz",
         "Unknown component type", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AssertRecorder recorder;
        cache_.ReloadDataFiles();
        std::remove("Objects/Bad.kvd");
        if (c.objectFile) Write("Objects/Bad.kvd", c.objectFile);
        GameObject* object = factory_.CreateObject("Objects/Bad.kvd").Get();
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetComponents().size(), c.components);
        EXPECT_GE(LogErrors(recorder, c.expectedError), 1);
        // A second creation through the cache does not crash either.
        EXPECT_NE(factory_.CreateObject("Objects/Bad.kvd").Get(), nullptr);
    }
}

// A name that a data file joins to a folder of the game (an object of a
// level, a component's file of an object file, an object a connector owns)
// never reaches a file outside the game's folders: that part is not made,
// with a report, however the file outside looks.
TEST_F(FactoryTest, NamesFromDataFilesStayInsideTheGamesFolders) {
    TempFolder outside;
    outside.Write("Objects/Ship.kvd", "Probe Ship.kvd\n");
    outside.Write("Components/Probes/Ship.kvd", "[Count] 66 \n[Speed] 6 \n[Label] outside \n");
    const std::string up =
        "../" + std::filesystem::path(outside.Path("x")).parent_path().filename().string() + "/";
    struct Case {
        const char* name;
        std::string level;       // a level naming an object, or ""
        std::string objectFile;  // else an object file naming a component's file
        size_t objects;          // made in the end
    };
    const Case cases[] = {
        {"level object", "[Object] ../" + up + "Objects/Ship.kvd \n[Overwrite] 0 \n\n", "", 0},
        {"component file", "",
         "Transform Ship.kvd Probe ../../" + up + "Components/Probes/Ship.kvd", 1},
        {"owned object", "", "Connector Far.kvd", 1},
    };
    Write("Components/Connectors/Far.kvd", "[NumberOfObjects] 1 \n[ObjectName] ../" + up +
                                               "Objects/Ship.kvd \n[OffsetPosition] 0 , 0 , 0 "
                                               "\n[OffsetRotation] 0 , 0 , 0 \n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AssertRecorder recorder;
        factory_.DestroyAll();
        cache_.ReloadDataFiles();
        if (!c.level.empty()) {
            Write("Outside.kvd", c.level);
            EXPECT_FALSE(factory_.LoadLevel("Outside.kvd"));
        } else {
            Write("Objects/Inside.kvd", c.objectFile);
            ASSERT_NE(factory_.CreateObject("Objects/Inside.kvd").Get(), nullptr);
        }
        EXPECT_EQ(factory_.GetObjects().size(), c.objects);
        for (const auto& pair : factory_.GetObjects()) {
            EXPECT_EQ(pair.second->GetComponent<Probe>(), nullptr);
            if (Connector* connector = pair.second->GetComponent<Connector>()) {
                EXPECT_TRUE(connector->GetOwned().empty());
            }
        }
        EXPECT_EQ(LogErrors(recorder, "outside the game's folders"), 1);
    }
    // A name that climbs out of its folder and back into the game stays allowed.
    factory_.DestroyAll();
    Write("Objects/Back.kvd", "Probe ../Probes/Ship.kvd");
    GameObject* back = factory_.CreateObject("Objects/../Objects/Back.kvd").Get();
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(back->GetComponent<Probe>()->count_, 3);
}

TEST_F(FactoryTest, UnknownTypeIsAssertedInDevelopment) {
    REQUIRE_ASSERTIONS();
    AssertRecorder recorder;
    EXPECT_EQ(factory_.CreateComponent("Gizmo", "Components/Gizmos/G.kvd"), nullptr);
    EXPECT_TRUE(recorder.Saw("Creator for \"Gizmo\" does not exist. Have to register."));
    recorder.Clear();
    factory_.AddCreator<Probe>();
    EXPECT_TRUE(recorder.Saw("Creator (Probe) already exists."));
    recorder.Clear();
    factory_.Destroy(Make());
    factory_.DestroyAll();
    GameObject ghost;
    factory_.Destroy(&ghost);  // id 0 was never registered
    factory_.Update();
    EXPECT_TRUE(recorder.Saw("Object with ID of 0 does not exist."));
}

TEST_F(FactoryTest, CreateComponentForALiveObject) {
    GameObject* object = Make();
    Component* extra =
        factory_.CreateComponentFor("Alpha", "Components/Probes/Ship.kvd", object->GetHandle());
    ASSERT_NE(extra, nullptr);
    EXPECT_TRUE(static_cast<Probe*>(extra)->initializedWithOwner_);
    EXPECT_EQ(static_cast<Probe*>(extra)->count_, 3);
    EXPECT_TRUE(object->AddComponent("Alpha", extra));
}

TEST_F(FactoryTest, CloneCopiesCurrentValuesByName) {
    GameObject* source = Make();
    source->GetComponent<Transform>()->position_ = Vector3(7, 8, 9);
    Probe* probe = source->GetComponent<Probe>();
    probe->count_ = 42;
    probe->label_ = "edited";
    // Added at run time and sorting before the others: a walk by position
    // would hand every value to the wrong component.
    Probe* added = new NamedProbe<1>;
    added->count_ = 5;
    added->speed_ = 2.5f;
    added->label_ = "added";
    source->AddComponent("Alpha", added);

    Handle<GameObject> handle = factory_.CloneObject(source->GetHandle());
    GameObject* clone = handle.Get();
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, source);
    EXPECT_EQ(clone->GetArchetypeFile(), "Objects/Ship.kvd");
    EXPECT_EQ(factory_.GetLevelObjects().count(clone->GetId()), 1u);
    EXPECT_EQ(clone->GetComponent<Transform>()->position_, Vector3(7, 8, 9));
    Probe* clonedProbe = clone->GetComponent<Probe>();
    EXPECT_EQ(clonedProbe->count_, 42);
    EXPECT_EQ(clonedProbe->label_, "edited");
    EXPECT_TRUE(clonedProbe->initializedWithOwner_);
    Probe* clonedAdded = ProbeNamed(clone, "Alpha");
    ASSERT_NE(clonedAdded, nullptr);
    EXPECT_EQ(clonedAdded->count_, 5);
    EXPECT_EQ(clonedAdded->label_, "added");
    EXPECT_EQ(cache_.GetFile("TEMPORARY"), nullptr);

    // A component stripped from the source at run time: the rest still match.
    delete source->RemoveComponent("Probe");
    GameObject* second = factory_.CloneObject(source->GetHandle()).Get();
    EXPECT_EQ(second->GetComponent<Transform>()->position_, Vector3(7, 8, 9));
    EXPECT_EQ(ProbeNamed(second, "Alpha")->label_, "added");
}

// Writes one value more than it reads.
class Lopsided : public Probe {
public:
    static constexpr const char* kTypeName = "Lopsided";
    void Serialize(Stream& stream) override { stream.Write(count_).Write(count_); }
    void Deserialize(Stream& stream) override { stream.Read(count_); }
};

TEST_F(FactoryTest, CloneThatCannotReadItsValuesIsNoClone) {
    AssertRecorder recorder;
    factory_.AddCreator<Lopsided>();
    Write("Components/Lopsideds/Odd.kvd", "4");
    Write("Objects/Odd.kvd", "Transform Ship.kvd Lopsided Odd.kvd");
    GameObject* source = factory_.CreateObject("Objects/Odd.kvd").Get();
    const size_t before = factory_.GetObjects().size();
    EXPECT_FALSE(factory_.CloneObject(source->GetHandle()).IsValid());
    EXPECT_EQ(LogErrors(recorder, "values of its component \"Lopsided\" cannot be read"), 1);
    factory_.Update();
    EXPECT_EQ(factory_.GetObjects().size(), before);
    EXPECT_EQ(cache_.GetFile("TEMPORARY"), nullptr);
}

// The level file layout, byte for byte.
TEST_F(FactoryTest, SaveLevelWritesTheExactLayoutAndLoadLevelReadsItBack) {
    GameObject* moved = Make(true);
    GameObject* untouched = Make(true);
    GameObject* tuned = Make(true);
    GameObject* notInLevel = Make(false);
    GameObject* deleted = Make(true);
    (void)untouched;
    moved->GetComponent<Transform>()->position_ = Vector3(12345.678f, 0.5f, -2);
    // Six significant digits would write 1 and lose the override.
    tuned->GetComponent<Probe>()->speed_ = 1.0000001f;
    notInLevel->GetComponent<Probe>()->count_ = 100;
    deleted->Destroy();
    factory_.Update();

    ASSERT_TRUE(factory_.SaveLevel("Level.kvd"));
    const std::string expected =
        "[Object] Ship.kvd \n"
        "[Overwrite] 1 \n"
        "[Component] Transform \n"
        "[Position] 12345.678 , 0.5 , -2 \n"
        "[Rotation] 0 , 0 , 0 \n"
        "[Overwrite] 0 \n"
        "\n"
        "[Object] Ship.kvd \n"
        "[Overwrite] 0 \n"
        "\n"
        "[Object] Ship.kvd \n"
        "[Overwrite] 1 \n"
        "[Component] Probe \n"
        "[Count] 3 \n"
        "[Speed] 1.0000001 \n"
        "[Label] ship \n"
        "[Overwrite] 0 \n"
        "\n";
    EXPECT_EQ(folder_.Read("Level.kvd"), expected);

    factory_.DestroyAll();
    ComponentLog().clear();
    ASSERT_TRUE(factory_.LoadLevel("Level.kvd"));
    ASSERT_EQ(factory_.GetObjects().size(), 3u);
    std::vector<GameObject*> loaded;
    for (const Factory::ObjectPair& pair : factory_.GetObjects()) loaded.push_back(pair.second);
    EXPECT_EQ(loaded[0]->GetComponent<Transform>()->position_, Vector3(12345.678f, 0.5f, -2));
    EXPECT_EQ(loaded[1]->GetComponent<Probe>()->speed_, 1.0f);
    EXPECT_EQ(loaded[2]->GetComponent<Probe>()->speed_, 1.0000001f);
    // Overrides are applied before the objects are initialized.
    EXPECT_TRUE(loaded[2]->GetComponent<Probe>()->initializedWithOwner_);

    // Saving again right after loading writes the same file.
    ASSERT_TRUE(factory_.SaveLevel("Again.kvd"));
    const std::string again = folder_.Read("Again.kvd");
    EXPECT_EQ(again.substr(again.size() - expected.size()), expected);
}

// The loader overrides only components that an object made from its file
// has. One given to a level object in play (a weapon picked up) is left
// out of the save, so what sorts after it still loads back; one put in
// place of a component of the same name is an override as before.
TEST_F(FactoryTest, ASaveLeavesOutComponentsTheObjectsFileDoesNotMake) {
    AssertRecorder recorder;
    GameObject* armed = Make(true);
    armed->GetComponent<Transform>()->position_ = Vector3(4, 5, 6);
    auto* picked = static_cast<Probe*>(
        factory_.CreateComponentFor("Alpha", "Components/Probes/Ship.kvd", armed->GetHandle()));
    ASSERT_NE(picked, nullptr);
    picked->count_ = 7;
    ASSERT_TRUE(armed->AddComponent("Alpha", picked));
    GameObject* replaced = Make(true);
    delete replaced->RemoveComponent("Probe");
    auto* fresh = static_cast<Probe*>(
        factory_.CreateComponentFor("Probe", "Components/Probes/Ship.kvd", replaced->GetHandle()));
    ASSERT_NE(fresh, nullptr);
    fresh->count_ = 9;
    ASSERT_TRUE(replaced->AddComponent("Probe", fresh));

    ASSERT_TRUE(factory_.SaveLevel("Level.kvd"));
    EXPECT_EQ(folder_.Read("Level.kvd"),
              "[Object] Ship.kvd \n"
              "[Overwrite] 1 \n"
              "[Component] Transform \n"
              "[Position] 4 , 5 , 6 \n"
              "[Rotation] 0 , 0 , 0 \n"
              "[Overwrite] 0 \n"
              "\n"
              "[Object] Ship.kvd \n"
              "[Overwrite] 1 \n"
              "[Component] Probe \n"
              "[Count] 9 \n"
              "[Speed] 1 \n"
              "[Label] ship \n"
              "[Overwrite] 0 \n"
              "\n");

    factory_.DestroyAll();
    EXPECT_TRUE(factory_.LoadLevel("Level.kvd"));
    ASSERT_EQ(factory_.GetObjects().size(), 2u);
    GameObject* first = factory_.GetObjects().begin()->second;
    GameObject* second = std::next(factory_.GetObjects().begin())->second;
    EXPECT_EQ(first->GetComponent<Transform>()->position_, Vector3(4, 5, 6));
    EXPECT_EQ(first->GetComponent("Alpha"), nullptr);
    EXPECT_EQ(second->GetComponent<Probe>()->count_, 9);
    for (const AssertInfo& report : recorder.Reports()) ADD_FAILURE() << report.message;
}

// A level is replaced only once the new one is written whole; one that
// cannot be written is said so and leaves nothing behind.
TEST_F(FactoryTest, ASaveThatCannotBeWrittenIsFalseAndLeavesTheOldLevel) {
    auto partialFiles = [this] {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.Path("")))
            count += entry.path().filename().string().find(".saving") != std::string::npos;
        return count;
    };
    AssertRecorder recorder;
    Make(true);
    Write("Level.kvd", "old");
    ASSERT_TRUE(factory_.SaveLevel("Level.kvd"));
    EXPECT_NE(folder_.Read("Level.kvd"), "old");
    EXPECT_EQ(partialFiles(), 0);

    EXPECT_FALSE(factory_.SaveLevel("Missing/Level.kvd"));
    EXPECT_FALSE(std::filesystem::exists(folder_.Path("Missing")));
    // A folder where the level should be: written beside, never put in place.
    std::filesystem::create_directories(folder_.Path("Taken.kvd/inside"));
    EXPECT_FALSE(factory_.SaveLevel("Taken.kvd"));
    EXPECT_EQ(partialFiles(), 0);
    EXPECT_TRUE(std::filesystem::exists(folder_.Path("Taken.kvd/inside")));
    if (VANTORIN_DEVELOPMENT) {
        EXPECT_GE(LogErrors(recorder, "could not be written"), 1);
    }
}

TEST_F(FactoryTest, LevelWithCrLfLineEndsLoads) {
    Write("Crlf.kvd",
          "[Object] Ship.kvd \r\n[Overwrite] 1 \r\n[Component] Probe \r\n[Count] 8 \r\n[Speed] 2 "
          "\r\n[Label] crlf \r\n[Overwrite] 0 \r\n\r\n");
    ASSERT_TRUE(factory_.LoadLevel("Crlf.kvd"));
    ASSERT_EQ(factory_.GetObjects().size(), 1u);
    Probe* probe = factory_.GetObjects().begin()->second->GetComponent<Probe>();
    EXPECT_EQ(probe->count_, 8);
    EXPECT_EQ(probe->label_, "crlf");
}

TEST_F(FactoryTest, BadLevelFiles) {
    AssertRecorder recorder;
    EXPECT_FALSE(factory_.LoadLevel("Levels/Nowhere/GameObjects.kvd"));
    EXPECT_EQ(LogErrors(recorder, "Levels/Nowhere/GameObjects.kvd"), 1);

    Write("Empty.kvd", "");
    EXPECT_TRUE(factory_.LoadLevel("Empty.kvd"));
    EXPECT_TRUE(factory_.GetObjects().empty());

    // An override for a component the archetype lacks stops that object;
    // loading goes on at the next one.
    Write("Lacking.kvd",
          "[Object] Ship.kvd \n[Overwrite] 1 \n[Component] Connector \n[NumberOfObjects] 0 \n"
          "[Overwrite] 0 \n\n[Object] Ship.kvd \n[Overwrite] 0 \n\n");
    EXPECT_FALSE(factory_.LoadLevel("Lacking.kvd"));
    EXPECT_EQ(LogErrors(recorder,
                        "Level \"Lacking.kvd\": object \"Ship.kvd\" has no component "
                        "\"Connector\" to override."),
              1);
    EXPECT_EQ(factory_.GetObjects().size(), 2u);

    // Truncated in the middle of an override: not a success.
    factory_.DestroyAll();
    Write("Cut.kvd", "[Object] Ship.kvd \n[Overwrite] 1 \n[Component] Probe \n[Count] 8 ");
    EXPECT_FALSE(factory_.LoadLevel("Cut.kvd"));
    EXPECT_EQ(LogErrors(recorder, "\"Cut.kvd\" ended before"), 1);
    EXPECT_EQ(LogErrors(recorder, "component \"Probe\" of object \"Ship.kvd\" cannot be read"), 1);
    // A terminator that is neither 0 nor 1 is reported by file and key; the
    // rest of that object is skipped, never read as the names of objects.
    for (const char* value : {"2", "-1", "yes"}) {
        SCOPED_TRACE(value);
        factory_.DestroyAll();
        AssertRecorder bad;
        Write("Bad.kvd", std::string("[Object] Ship.kvd \n[Overwrite] 1 \n[Component] Probe \n"
                                     "[Count] 8 \n[Speed] 2 \n[Label] first \n[Overwrite] ") +
                             value +
                             " \n[Component] Transform \n[Position] 9 , 9 , 9 \n"
                             "[Rotation] 0 , 0 , 0 \n[Overwrite] 0 \n\n"
                             "[Object] Ship.kvd \n[Overwrite] 1 \n[Component] Probe \n[Count] 5 "
                             "\n[Speed] 2 \n[Label] second \n[Overwrite] 0 \n\n");
        EXPECT_FALSE(factory_.LoadLevel("Bad.kvd"));
        ASSERT_EQ(factory_.GetObjects().size(), 2u);
        GameObject* first = factory_.GetObjects().begin()->second;
        GameObject* second = std::next(factory_.GetObjects().begin())->second;
        EXPECT_EQ(first->GetComponent<Probe>()->label_, "first");
        EXPECT_EQ(first->GetComponent<Transform>()->position_, Vector3(1, 2, 3));
        EXPECT_EQ(second->GetComponent<Probe>()->label_, "second");
        ASSERT_EQ(bad.Reports().size(), 1u);
        EXPECT_NE(bad.Reports()[0].message.find("Level \"Bad.kvd\""), std::string::npos);
        EXPECT_NE(bad.Reports()[0].message.find("[Overwrite]"), std::string::npos);
    }

    // And plain garbage.
    Write("Garbage.kvd", "\xff\xfe\x01 1 1 1 [ , \x80zz 1 Probe");
    factory_.LoadLevel("Garbage.kvd");
}

}  // namespace
}  // namespace Vantorin
