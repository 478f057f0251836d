#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "AssertRecorder.h"
#include "TestComponents.h"
#include "core/Memory.h"
#include "core/PoolAllocator.h"

namespace Vantorin {
namespace {

using Log = std::vector<std::string>;

class GameObjectTest : public ::testing::Test, public FactoryFixture {
protected:
    GameObjectTest() {
        Write("Components/Probes/P.kvd", "[Count] 1 [Speed] 2 [Label] p");
        Write("Components/Alphas/A.kvd", "4 5 a");
        Write("Components/Zulus/Z.kvd", "6 7 z");
        // Listed out of name order on purpose.
        Write("Objects/Three.kvd", "Zulu Z.kvd\nProbe P.kvd\nAlpha A.kvd\n");
    }
    GameObject* Make(const std::string& file = "Objects/Three.kvd", bool initialize = true) {
        return factory_.CreateObject(file, initialize).Get();
    }
    // The tags of the components that heard each of two messages sent in a
    // row, in the order they heard them.
    static std::array<Log, 2> HearTwoMessages(GameObject* object) {
        std::array<Log, 2> heard;
        for (Log& log : heard) {
            ComponentLog().clear();
            Message message(MessageType::Collision);
            object->SendMessage(&message);
            for (const std::string& line : ComponentLog())
                if (line.find(":msg") != std::string::npos)
                    log.push_back(line.substr(0, line.find(':')));
        }
        return heard;
    }
};

TEST_F(GameObjectTest, ComponentsRunInNameOrder) {
    GameObject* object = Make();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetId(), 1u);
    EXPECT_EQ(object->GetArchetypeFile(), "Objects/Three.kvd");
    EXPECT_EQ(ComponentLog(), (Log{"Probe1:init", "Probe:init", "Probe2:init"}));
    ComponentLog().clear();
    Message message(MessageType::Collision);
    object->SendMessage(&message);
    object->Update();
    EXPECT_EQ(ComponentLog(), (Log{"Probe1:msg6", "Probe:msg6", "Probe2:msg6", "Probe1:update",
                                   "Probe:update", "Probe2:update"}));
    Probe* probe = object->GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_TRUE(probe->initializedWithOwner_);
    EXPECT_EQ(probe->GetOwner(), object);
    EXPECT_EQ(probe->GetDataFile(), "Components/Probes/P.kvd");
    EXPECT_EQ(probe->count_, 1);
    EXPECT_EQ(probe->label_, "p");
    // A typed lookup refuses a component of another class under its name.
    ASSERT_TRUE(object->AddComponent("Transform", new Probe));
    EXPECT_EQ(object->GetComponent<Transform>(), nullptr);
    EXPECT_EQ(object->GetComponent("Missing"), nullptr);
}

TEST_F(GameObjectTest, QueuedRemoval) {
    GameObject* object = Make();
    Probe* alpha = ProbeNamed(object, "Alpha");
    // Queued during its own update: runs the rest of the frame, gone at the next.
    alpha->onUpdate_ = [](Probe* self) { self->GetOwner()->QueueComponentRemoval("Alpha"); };
    object->QueueComponentRemoval("Zulu");
    object->QueueComponentRemoval("Zulu");
    ComponentLog().clear();
    object->Update();
    EXPECT_EQ(ComponentLog(), (Log{"Probe2:delete", "Probe1:update", "Probe:update"}));
    ComponentLog().clear();
    object->Update();
    EXPECT_EQ(ComponentLog(), (Log{"Probe1:delete", "Probe:update"}));

    AssertRecorder recorder;
    object->QueueComponentRemoval("Nothing");
    object->Update();
    if (VANTORIN_DEVELOPMENT) {
        EXPECT_TRUE(recorder.Saw("No component \"Nothing\" exists for this game object."));
    }
    EXPECT_EQ(object->GetComponents().size(), 1u);
}

TEST_F(GameObjectTest, ComponentsAddedAndRemovedDuringTheUpdate) {
    GameObject* object = Make();
    Probe* alpha = ProbeNamed(object, "Alpha");
    Component* stripped = nullptr;
    alpha->onUpdate_ = [&](Probe* self) {
        if (stripped) return;
        // Strip and delete the next sibling, add a new one after the rest.
        stripped = self->GetOwner()->RemoveComponent("Probe");
        delete stripped;
        self->GetOwner()->AddComponent("Zz", new Probe);
    };
    ComponentLog().clear();
    object->Update();
    EXPECT_EQ(ComponentLog(),
              (Log{"Probe1:update", "Probe:delete", "Probe2:update", "Probe:update"}));
    EXPECT_EQ(object->GetComponent("Probe"), nullptr);
    EXPECT_NE(object->GetComponent("Zz"), nullptr);
}

TEST_F(GameObjectTest, DuplicateNameIsNotAdded) {
    GameObject* object = Make();
    AssertRecorder recorder;
    Probe* extra = new Probe;
    EXPECT_FALSE(object->AddComponent(extra));
    EXPECT_NE(object->GetComponent("Probe"), extra);
    delete extra;
    if (VANTORIN_DEVELOPMENT) {
        EXPECT_TRUE(recorder.Saw("Component (Probe) already exists for this game object."));
    }
    // The same in an object file: the second is dropped.
    Write("Objects/Twice.kvd", "Probe P.kvd Probe P.kvd");
    EXPECT_EQ(Make("Objects/Twice.kvd")->GetComponents().size(), 1u);
}

TEST_F(GameObjectTest, EmptyObjectFileGivesNoComponentsAndIsReported) {
    // The making that reads a file without components from disk says so;
    // later ones take the cache's copy. A file that is not there is reported
    // by its opening alone.
    Write("Objects/Empty.kvd", "");
    Write("Objects/Blank.kvd", " \n\t\n");
    for (const char* file : {"Objects/Empty.kvd", "Objects/Blank.kvd"}) {
        for (int making = 0; making < 2; ++making) {
            AssertRecorder recorder;
            EXPECT_TRUE(Make(file)->GetComponents().empty());
            EXPECT_EQ(
                recorder.Logged(std::string("\"") + file + "\" gives the object no components"),
                making == 0 ? 1 : 0)
                << file << " making " << making;
        }
    }
    AssertRecorder recorder;
    EXPECT_TRUE(Make("Objects/Missing.kvd")->GetComponents().empty());
    EXPECT_EQ(recorder.Logged("gives the object no components"), 0);
    EXPECT_EQ(recorder.Logged("Objects/Missing.kvd"), 1);
    // An object with components says nothing of the kind.
    Make();
    EXPECT_EQ(recorder.Logged("gives the object no components"), 0);
}

TEST_F(GameObjectTest, DeletionFollowsNameOrderAndHidesDeletedSiblings) {
    GameObject* object = Make();
    Probe* zulu = ProbeNamed(object, "Zulu");
    bool alphaFound = true;
    zulu->onDelete_ = [&] { alphaFound = object->GetComponent("Alpha") != nullptr; };
    ComponentLog().clear();
    object->Destroy();
    factory_.Update();
    EXPECT_EQ(ComponentLog(), (Log{"Probe1:delete", "Probe:delete", "Probe2:delete"}));
    EXPECT_FALSE(alphaFound);
}

// Classes that keep the empty update, and those with one of their own
// (also beside an update of another base's, or inherited from a class
// between them and Component).
static_assert(!kOverridesUpdate<Transform>);
static_assert(kOverridesUpdate<Connector>);
static_assert(kOverridesUpdate<Probe>);
static_assert(kOverridesUpdate<NamedProbe<1>>);

// An object lists itself with the factory for updates only while a component
// has an update of its own or a removal is queued; components made by the
// factory's creators say whether they have one, others count as updating.
TEST_F(GameObjectTest, OnlyObjectsWithSomethingToUpdateAreListedForUpdates) {
    Write("Components/Transforms/T.kvd", "[Position] 0 , 0 , 0 [Rotation] 0 , 0 , 0");
    Write("Objects/Still.kvd", "Transform T.kvd");
    const auto listed = [this](const GameObject* object) {
        const std::vector<GameObject*>& objects = factory_.GetUpdatedObjects();
        return std::count(objects.begin(), objects.end(), object);
    };
    GameObject* still = Make("Objects/Still.kvd");
    GameObject* three = Make();
    GameObject* other = Make("Objects/Still.kvd");
    EXPECT_FALSE(still->GetComponent<Transform>()->HasUpdate());
    EXPECT_TRUE(three->GetComponent("Alpha")->HasUpdate());
    EXPECT_EQ(factory_.GetUpdatedObjects(), std::vector<GameObject*>{three});

    // A component made without a creator counts as updating.
    Transform* made = new Transform;
    EXPECT_TRUE(made->HasUpdate());
    still->AddComponent("Extra", made);
    EXPECT_EQ(factory_.GetUpdatedObjects(), (std::vector<GameObject*>{still, three}));
    delete still->RemoveComponent("Extra");
    EXPECT_EQ(listed(still), 0);

    // A queued removal lists the object until it is carried out.
    other->QueueComponentRemoval("Transform");
    EXPECT_EQ(factory_.GetUpdatedObjects(), (std::vector<GameObject*>{three, other}));
    other->Update();
    EXPECT_TRUE(other->GetComponents().empty());
    EXPECT_EQ(listed(other), 0);

    // Losing its last updating component unlists an object; a deleted one
    // leaves the list, and so does every object at DestroyAll.
    three->QueueComponentRemoval("Alpha");
    three->QueueComponentRemoval("Probe");
    three->Update();
    EXPECT_EQ(listed(three), 1);
    delete three->RemoveComponent("Zulu");
    EXPECT_TRUE(factory_.GetUpdatedObjects().empty());
    GameObject* again = Make();
    EXPECT_EQ(factory_.GetUpdatedObjects(), std::vector<GameObject*>{again});
    again->Destroy();
    factory_.Update();
    EXPECT_TRUE(factory_.GetUpdatedObjects().empty());
    Make();
    factory_.DestroyAll();
    EXPECT_TRUE(factory_.GetUpdatedObjects().empty());
}

// A resting component is left out of its object's update, and an object with
// nothing else to update out of the factory's list, until it wakes. Woken
// during an update, it is stepped in that update when it sorts after the
// component that woke it, as the walk over every component would step it.
TEST_F(GameObjectTest, RestingComponentsAreLeftOutUntilTheyWake) {
    GameObject* object = Make();
    Probe* alpha = ProbeNamed(object, "Alpha");
    Probe* probe = ProbeNamed(object, "Probe");
    Probe* zulu = ProbeNamed(object, "Zulu");
    const auto listed = [this](const GameObject* object) {
        const std::vector<GameObject*>& objects = factory_.GetUpdatedObjects();
        return std::count(objects.begin(), objects.end(), object);
    };
    const auto rest = [](Probe* self) { self->SetResting(true); };
    for (Probe* each : {alpha, probe, zulu}) each->onUpdate_ = rest;
    ComponentLog().clear();
    object->Update();
    EXPECT_EQ(ComponentLog(), (Log{"Probe1:update", "Probe:update", "Probe2:update"}));
    EXPECT_FALSE(probe->HasUpdate());
    EXPECT_EQ(listed(object), 0);
    ComponentLog().clear();
    object->Update();
    EXPECT_EQ(ComponentLog(), Log{});

    // Alpha wakes Zulu, after it: stepped at once; Zulu wakes Probe, before
    // it: stepped at the next update.
    alpha->onUpdate_ = [zulu](Probe* self) {
        self->SetResting(true);
        zulu->SetResting(false);
    };
    zulu->onUpdate_ = [probe](Probe* self) {
        self->SetResting(true);
        probe->SetResting(false);
    };
    alpha->SetResting(false);
    EXPECT_EQ(listed(object), 1);
    object->Update();
    EXPECT_EQ(ComponentLog(), (Log{"Probe1:update", "Probe2:update"}));
    EXPECT_EQ(listed(object), 1);
    ComponentLog().clear();
    object->Update();
    EXPECT_EQ(ComponentLog(), Log{"Probe:update"});
    EXPECT_EQ(listed(object), 0);

    // Taken out and put back resting or awake, a component keeps the count
    // right; one outside any object only takes the mark.
    probe->SetResting(false);
    EXPECT_EQ(listed(object), 1);
    delete object->RemoveComponent("Probe");
    EXPECT_EQ(listed(object), 0);
    Probe* outside = new Probe;
    outside->SetResting(true);
    EXPECT_FALSE(outside->HasUpdate());
    ASSERT_TRUE(object->AddComponent(outside));
    EXPECT_EQ(listed(object), 0);
    outside->SetResting(false);
    EXPECT_EQ(listed(object), 1);
    delete object->RemoveComponent("Probe");
    EXPECT_EQ(listed(object), 0);
}

// The update walks only the components with an update of their own, in name
// order, and follows additions and removals made by an update as the walk
// over every component would.
// A message reaches the components in name order; one that takes itself out
// while it hears the message, whatever the length of its name, leaves the
// rest to hear it once, and one added after it hears it too.
TEST_F(GameObjectTest, ComponentsAddedAndRemovedWhileAMessageIsHeard) {
    for (const size_t length :
         {size_t(1), size_t(20), size_t(47), size_t(48), size_t(49), size_t(200)}) {
        GameObject* object = Make();
        const std::string name = "Beta" + std::string(length, 'x');
        auto* leaving = new Probe;
        leaving->tag_ = "Leaving";
        ASSERT_TRUE(object->AddComponent(name, leaving));
        Component* removed = nullptr;
        leaving->onMessage_ = [&](Probe*) {
            removed = object->RemoveComponent(name);
            auto* added = new Probe;
            added->tag_ = "Added";
            object->AddComponent(name + "y", added);
        };
        ComponentLog().clear();
        Message message(MessageType::Collision);
        object->SendMessage(&message);
        EXPECT_EQ(ComponentLog(),
                  (Log{"Probe1:msg6", "Leaving:msg6", "Added:msg6", "Probe:msg6", "Probe2:msg6"}))
            << "name of " << name.size() << " characters";
        EXPECT_EQ(removed, leaving);
        delete removed;
    }
}

// A component whose class hears no messages (it keeps Component's empty
// HandleMessage).
class Quiet : public Component {
public:
    static constexpr const char* kTypeName = "Quiet";
    void Serialize(Stream&) override {}
    void Deserialize(Stream&) override {}
    void Initialize() override {}
};

template <class T>
Component* Created() {
    return ComponentTypeCreator<T>().Create();
}

// The factory's creators tell from the class whether a component hears
// messages; one made any other way hears them all.
TEST(ComponentHearingTest, TheClassTellsWhetherAComponentHearsMessages) {
    struct Case {
        const char* what;
        Component* component;
        bool hears;
    };
    const Case cases[] = {
        {"its own HandleMessage", Created<Probe>(), true},
        {"a base class's HandleMessage", Created<NamedProbe<1>>(), true},
        {"none", Created<Quiet>(), false},
        {"none, in the engine", Created<Transform>(), false},
        {"none, made without a creator", new Quiet, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.component->HearsMessages(), c.hears) << c.what;
        delete c.component;
    }
}

// Components of one type come from a pool of their own: made in turn with
// other types between them, they lie one block apart, and freed ones go back.
// Blocks earlier tests freed come back first, in any order; a fresh page
// hands its blocks out from its end backwards.
TEST(ComponentPoolTest, ComponentsOfOneTypeLieSideBySide) {
    std::vector<Component*> taken{Created<Quiet>()};
    const unsigned char pool = reinterpret_cast<const unsigned char*>(taken[0])[-4];
    EXPECT_GT(pool, Memory::MAX_POOLS);
    const PoolAllocator& quiet = EngineMemory().GetKindPool(pool - Memory::MAX_POOLS - 1);
    const int live = quiet.GetInfo().liveBlocks - 1;
    const int pages = quiet.GetInfo().pagesInUse;
    while (quiet.GetInfo().pagesInUse == pages) taken.push_back(Created<Quiet>());
    Component* first = taken.back();
    Component* between = Created<Probe>();
    Component* second = Created<Quiet>();
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(second)[-4], pool);
    EXPECT_NE(reinterpret_cast<const unsigned char*>(between)[-4], pool);
    EXPECT_EQ(reinterpret_cast<const char*>(first) - reinterpret_cast<const char*>(second),
              quiet.GetInfo().blockSize);
    delete second;
    for (Component* component : taken) delete component;
    delete between;
    EXPECT_EQ(quiet.GetInfo().liveBlocks, live);
}

// A message reaches only the components that hear messages, in name order,
// and follows what a handler changes as a walk over every component would:
// a listener added behind the one hearing hears it too, one added before it
// or removed does not; resting changes nothing; a message sent from a
// handler is delivered whole in between. The next message finds the object
// as it is then.
TEST_F(GameObjectTest, MessagesReachTheHearingComponentsAsTheyChange) {
    struct Case {
        const char* what;
        std::function<void(GameObject*)> change;
        Log first;
        Log next;
    };
    auto probe = [](const std::string& tag) {
        auto* added = new Probe;
        added->tag_ = tag;
        return added;
    };
    // Taken out during a delivery, deleted after it (one of them is the
    // component whose handler runs).
    std::vector<Component*> removed;
    const Case cases[] = {
        {"nothing", [](GameObject*) {}, {"A", "C", "E"}, {"A", "C", "E"}},
        {"a listener added behind",
         [&](GameObject* o) { o->AddComponent("Cc", probe("Cc")); },
         {"A", "C", "Cc", "E"},
         {"A", "C", "Cc", "E"}},
        {"a listener added before",
         [&](GameObject* o) { o->AddComponent("Ab", probe("Ab")); },
         {"A", "C", "E"},
         {"A", "Ab", "C", "E"}},
        {"a quiet one added",
         [](GameObject* o) { o->AddComponent("Cq", Created<Quiet>()); },
         {"A", "C", "E"},
         {"A", "C", "E"}},
        {"a later listener removed",
         [&](GameObject* o) { removed.push_back(o->RemoveComponent("E")); },
         {"A", "C"},
         {"A", "C"}},
        {"a quiet one removed",
         [&](GameObject* o) { removed.push_back(o->RemoveComponent("D")); },
         {"A", "C", "E"},
         {"A", "C", "E"}},
        {"itself removed",
         [&](GameObject* o) { removed.push_back(o->RemoveComponent("C")); },
         {"A", "C", "E"},
         {"A", "E"}},
        {"itself at rest",
         [](GameObject* o) { ProbeNamed(o, "C")->SetResting(true); },
         {"A", "C", "E"},
         {"A", "C", "E"}},
        {"a message sent in between",
         [](GameObject* o) {
             Message inner(MessageType::TransportEvent);
             o->SendMessage(&inner);
         },
         {"A", "C", "A", "C", "E", "E"},
         {"A", "C", "E"}},
        {"a listener added, then a message sent in between",
         [&](GameObject* o) {
             o->AddComponent("Cc", probe("Cc"));
             Message inner(MessageType::TransportEvent);
             o->SendMessage(&inner);
         },
         {"A", "C", "A", "C", "Cc", "E", "Cc", "E"},
         {"A", "C", "Cc", "E"}},
    };
    for (const Case& c : cases) {
        GameObject* object = Make("Objects/Three.kvd", false);
        for (const char* name : {"Alpha", "Probe", "Zulu"}) delete object->RemoveComponent(name);
        for (const char* name : {"A", "C", "E"}) object->AddComponent(name, probe(name));
        for (const char* name : {"B", "D"}) object->AddComponent(name, Created<Quiet>());
        // C makes the change while it hears the first message, once.
        bool changed = false;
        ProbeNamed(object, "C")->onMessage_ = [&](Probe* self) {
            if (changed) return;
            changed = true;
            c.change(self->GetOwner() ? self->GetOwner() : object);
        };
        object->Initialize();
        const std::array<Log, 2> heard = HearTwoMessages(object);
        EXPECT_EQ(heard[0], c.first) << c.what;
        EXPECT_EQ(heard[1], c.next) << c.what;
        for (Component* component : removed) delete component;
        removed.clear();
    }
}

// However many components hear, each message reaches them all in name order,
// and a change made by the last of them (a listener added behind it, one
// before it removed) shows from the same message on as it would anywhere.
TEST_F(GameObjectTest, MessagesReachEveryHearingComponentHoweverMany) {
    const std::vector<std::string> names = {"A", "B", "C", "D", "E", "F", "G"};
    for (size_t count = 1; count <= names.size(); ++count) {
        GameObject* object = Make("Objects/Three.kvd", false);
        for (const char* name : {"Alpha", "Probe", "Zulu"}) delete object->RemoveComponent(name);
        const std::vector<std::string> hearing(names.begin(), names.begin() + long(count));
        for (const std::string& name : hearing) {
            auto* probe = new Probe;
            probe->tag_ = name;
            object->AddComponent(name, probe);
            object->AddComponent(name + "q", Created<Quiet>());
        }
        Component* removed = nullptr;
        ProbeNamed(object, hearing.back().c_str())->onMessage_ = [&](Probe* self) {
            if (removed != nullptr || count < 2) return;
            auto* added = new Probe;
            added->tag_ = "Z";
            self->GetOwner()->AddComponent("Z", added);
            removed = self->GetOwner()->RemoveComponent("A");
        };
        object->Initialize();
        const std::array<Log, 2> heard = HearTwoMessages(object);
        Log first(hearing.begin(), hearing.end());
        Log next(hearing.begin() + (count < 2 ? 0 : 1), hearing.end());
        if (count >= 2) {
            first.push_back("Z");
            next.push_back("Z");
        }
        EXPECT_EQ(heard[0], first) << count << " hearing";
        EXPECT_EQ(heard[1], next) << count << " hearing";
        delete removed;
    }
}

// An object hears a collision when one of its components that hear messages
// may act on it: one that acts on any collision, or one for which the other
// object holds a partner. Components that hear nothing do not count.
TEST_F(GameObjectTest, ACollisionIsHeardWhereAComponentMayActOnIt) {
    const uint64_t planet = GameObject::NameBitOf("Planet");
    const uint64_t region = GameObject::NameBitOf("Region");
    const uint64_t any = ~uint64_t(0);
    ASSERT_NE(planet, region);
    struct Listener {
        const char* name;
        uint64_t partners;
    };
    struct Case {
        const char* what;
        std::vector<Listener> listeners;
        const char* otherHolds;
        bool heard;
    };
    const Case cases[] = {
        {"no listener", {}, "Planet", false},
        {"its partner held", {{"A", planet}}, "Planet", true},
        {"its partner not held", {{"A", planet}}, "Region", false},
        {"one of two partners held", {{"A", planet}, {"C", region}}, "Region", true},
        {"a listener to any collision beside", {{"A", planet}, {"C", any}}, "Region", true},
        {"a listener to no collision", {{"A", 0}}, "Planet", false},
        {"a listener to any collision, nothing held", {{"A", any}}, nullptr, true},
    };
    for (const Case& c : cases) {
        auto object = std::make_unique<GameObject>();
        auto other = std::make_unique<GameObject>();
        object->AddComponent("Q", Created<Quiet>());
        for (const Listener& listener : c.listeners) {
            auto* probe = new Probe;
            probe->partners_ = listener.partners;
            object->AddComponent(listener.name, probe);
        }
        if (c.otherHolds) other->AddComponent(c.otherHolds, Created<Quiet>());
        EXPECT_EQ(object->HearsCollisionWith(*other), c.heard) << c.what;
        // The same from copies of the two objects' filters.
        const GameObject::CollisionFilter mine = object->GetCollisionFilter();
        const GameObject::CollisionFilter theirs = other->GetCollisionFilter();
        EXPECT_EQ(GameObject::Hears(mine.partnerBits, theirs.nameBits), c.heard) << c.what;
    }
}

// A copy of an object's filter answers as the object does for as long as no
// object's revision moved: every change that could alter the answer moves
// it, and one made while a message is delivered leaves the copy at yes.
TEST_F(GameObjectTest, EveryChangeThatAltersTheFilterIsCounted) {
    // A probe that stops listening and rests when told.
    class Switching : public Probe {
    public:
        using Component::SetListening;
        using Component::SetResting;
    };
    auto object = std::make_unique<GameObject>();
    auto other = std::make_unique<GameObject>();
    auto* planetsOnly = new Probe;
    planetsOnly->partners_ = GameObject::NameBitOf("Planet");
    object->AddComponent("A", planetsOnly);
    auto* listener = new Switching;
    listener->partners_ = 0;
    object->AddComponent("B", listener);
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"a component joins", [&] { object->AddComponent("C", new Probe); }},
        {"it leaves", [&] { delete object->RemoveComponent("C"); }},
        {"one stops listening", [&] { listener->SetListening(false); }},
        {"it listens again", [&] { listener->SetListening(true); }},
        {"one rests", [&] { listener->SetResting(true); }},
        {"it wakes", [&] { listener->SetResting(false); }},
        {"the other gains a partner", [&] { other->AddComponent("Planet", Created<Quiet>()); }},
        {"it loses it", [&] { delete other->RemoveComponent("Planet"); }},
    };
    for (const Case& c : cases) {
        const uint64_t moves = GameObject::GetRevisionMoves();
        c.change();
        EXPECT_NE(GameObject::GetRevisionMoves(), moves) << c.what;
        const GameObject::CollisionFilter mine = object->GetCollisionFilter();
        EXPECT_EQ(GameObject::Hears(mine.partnerBits, other->GetCollisionFilter().nameBits),
                  object->HearsCollisionWith(*other))
            << c.what;
    }

    bool heardMeanwhile = false;
    planetsOnly->onMessage_ = [&](Probe*) {
        object->AddComponent("Q", Created<Quiet>());
        heardMeanwhile = GameObject::Hears(object->GetCollisionFilter().partnerBits,
                                           other->GetCollisionFilter().nameBits);
        delete object->RemoveComponent("Q");
    };
    Message message(MessageType::Collision);
    object->SendMessage(&message);
    EXPECT_TRUE(heardMeanwhile);
}

// The answer follows the components of both objects as they join and leave;
// while a message is delivered, a change leaves it at yes until the delivery
// ends.
TEST_F(GameObjectTest, WhetherACollisionIsHeardFollowsTheComponents) {
    auto object = std::make_unique<GameObject>();
    auto other = std::make_unique<GameObject>();
    auto* planetsOnly = new Probe;
    planetsOnly->partners_ = GameObject::NameBitOf("Planet");
    object->AddComponent("A", planetsOnly);
    EXPECT_FALSE(object->HearsCollisionWith(*other));

    object->AddComponent("C", new Probe);
    EXPECT_TRUE(object->HearsCollisionWith(*other));
    delete object->RemoveComponent("C");
    EXPECT_FALSE(object->HearsCollisionWith(*other));

    bool heardMeanwhile = false;
    planetsOnly->onMessage_ = [&](Probe*) {
        object->AddComponent("Q", Created<Quiet>());
        heardMeanwhile = object->HearsCollisionWith(*other);
        delete object->RemoveComponent("Q");
    };
    Message message(MessageType::Collision);
    object->SendMessage(&message);
    EXPECT_TRUE(heardMeanwhile);
    EXPECT_FALSE(object->HearsCollisionWith(*other));

    other->AddComponent("Planet", Created<Quiet>());
    EXPECT_TRUE(object->HearsCollisionWith(*other));
}

// Lookups by name find exactly the components present, with few names or
// many, after removals and after a name comes back.
TEST_F(GameObjectTest, LookupsFindExactlyTheNamesPresent) {
    for (const int count : {1, 3, 200}) {
        GameObject* object = Make("Objects/Three.kvd", false);
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) names.push_back("Part" + std::to_string(i * 7919 % 1000));
        for (const std::string& name : names) ASSERT_TRUE(object->AddComponent(name, new Probe));
        for (const std::string& name : names)
            EXPECT_NE(object->GetComponent(name), nullptr) << name;
        for (int i = 0; i < 500; ++i) {
            const std::string absent = "Other" + std::to_string(i);
            EXPECT_EQ(object->GetComponent(absent), nullptr) << absent;
        }
        EXPECT_EQ(object->GetComponent(""), nullptr);
        EXPECT_NE(object->GetComponent("Zulu"), nullptr);

        delete object->RemoveComponent(names.front());
        EXPECT_EQ(object->GetComponent(names.front()), nullptr);
        if (count > 1) {
            object->QueueComponentRemoval(names.back());
            object->Update();
            EXPECT_EQ(object->GetComponent(names.back()), nullptr);
        }
        auto* back = new Probe;
        ASSERT_TRUE(object->AddComponent(names.front(), back));
        EXPECT_EQ(object->GetComponent(names.front()), back);
    }
}

TEST_F(GameObjectTest, TheUpdatePassesOverComponentsWithoutAnUpdate) {
    Write("Components/Transforms/T.kvd", "[Position] 0 , 0 , 0 [Rotation] 0 , 0 , 0");
    Write("Objects/Mixed.kvd", "Zulu Z.kvd\nTransform T.kvd\nAlpha A.kvd\n");
    GameObject* object = Make("Objects/Mixed.kvd");
    Probe* alpha = ProbeNamed(object, "Alpha");
    int calls = 0;
    alpha->onUpdate_ = [&](Probe* self) {
        if (calls++ != 0) return;
        // Added after the current one: visited in this update.
        self->GetOwner()->AddComponent("Beta", new Probe);
    };
    ComponentLog().clear();
    object->Update();
    EXPECT_EQ(ComponentLog(), (Log{"Probe1:update", "Probe:update", "Probe2:update"}));
    ComponentLog().clear();
    object->Update();
    EXPECT_EQ(ComponentLog(), (Log{"Probe1:update", "Probe:update", "Probe2:update"}));
}

// The first component with an update is held by the object itself, and the
// name of the one just visited is read only when the list changed: whatever
// the first one does to the list during its update (whatever the length of
// its name), the walk goes on from its place by name, as over every
// component, and never touches one taken out.
TEST_F(GameObjectTest, TheWalkGoesOnFromTheFirstComponentWhateverItDoesToTheList) {
    struct Case {
        const char* what;
        // What the first component does in its first update.
        std::function<void(GameObject*, const std::string& name)> change;
        Log first, second;
    };
    const auto added = [](GameObject* object, const std::string& name, const char* tag) {
        auto* probe = new Probe;
        probe->tag_ = tag;
        ASSERT_TRUE(object->AddComponent(name, probe));
    };
    const Case cases[] = {
        {"takes itself out and is deleted",
         [](GameObject* object, const std::string& name) { delete object->RemoveComponent(name); },
         {"First:update", "First:delete", "Probe1:update", "Probe:update", "Probe2:update"},
         {"Probe1:update", "Probe:update", "Probe2:update"}},
        {"is replaced by one just after its name",
         [&](GameObject* object, const std::string& name) {
             Component* self = object->RemoveComponent(name);
             added(object, name + "a", "After");
             delete self;
         },
         {"First:update", "First:delete", "After:update", "Probe1:update", "Probe:update",
          "Probe2:update"},
         {"After:update", "Probe1:update", "Probe:update", "Probe2:update"}},
        {"adds one before its name",
         [&](GameObject* object, const std::string&) { added(object, "A", "Before"); },
         {"First:update", "Probe1:update", "Probe:update", "Probe2:update"},
         {"Before:update", "First:update", "Probe1:update", "Probe:update", "Probe2:update"}},
        {"rests",
         [](GameObject* object, const std::string& name) {
             ProbeNamed(object, name.c_str())->SetResting(true);
         },
         {"First:update", "Probe1:update", "Probe:update", "Probe2:update"},
         {"Probe1:update", "Probe:update", "Probe2:update"}},
        {"takes out every other component",
         [](GameObject* object, const std::string&) {
             for (const char* other : {"Alpha", "Probe", "Zulu"})
                 delete object->RemoveComponent(other);
         },
         {"First:update", "Probe1:delete", "Probe:delete", "Probe2:delete"},
         {"First:update"}},
    };
    for (const Case& c : cases)
        for (const size_t length :
             {size_t(0), size_t(14), size_t(15), size_t(47), size_t(48), size_t(200)}) {
            GameObject* object = Make();
            // Sorts before "Alpha".
            const std::string name = "Aa" + std::string(length, 'x');
            auto* first = new Probe;
            first->tag_ = "First";
            ASSERT_TRUE(object->AddComponent(name, first));
            bool changed = false;
            first->onUpdate_ = [&changed, &c, object, name](Probe*) {
                if (changed) return;
                changed = true;
                c.change(object, name);
            };
            ComponentLog().clear();
            object->Update();
            EXPECT_EQ(ComponentLog(), c.first) << c.what << ", name of " << name.size();
            ComponentLog().clear();
            object->Update();
            EXPECT_EQ(ComponentLog(), c.second) << c.what << ", name of " << name.size();
            object->Destroy();
            factory_.Update();
        }
}

// A probe that notes the walk's hint for what its update will read.
class HintedProbe : public Probe {
public:
    explicit HintedProbe(const char* tag) { tag_ = tag; }
    void PrefetchParts() const override { ComponentLog().push_back(tag_ + ":parts"); }
};

TEST_F(GameObjectTest, TheHintsForWhatUpdatesReadReachOnlyLiveUpdatedComponents) {
    Write("Objects/Empty.kvd", "");
    GameObject* object = Make("Objects/Empty.kvd");
    ASSERT_NE(object, nullptr);
    auto* alpha = new HintedProbe("A");
    ASSERT_TRUE(object->AddComponent("Alpha", alpha));
    ASSERT_TRUE(object->AddComponent("Middle", new HintedProbe("M")));
    ASSERT_TRUE(object->AddComponent("Zulu", new HintedProbe("Z")));
    struct Step {
        const char* what;
        std::function<void()> change;
        bool update;
        Log hinted;
    };
    const Step steps[] = {
        {"no update yet: the list is not made", [] {}, false, {}},
        {"after an update: every updating component, in order",
         [] {},
         true,
         {"A:parts", "M:parts", "Z:parts"}},
        {"the first one rests: nothing until the list is made again",
         [&] { alpha->SetResting(true); },
         false,
         {}},
        {"after the next update: the ones still updating", [] {}, true, {"M:parts", "Z:parts"}},
        {"one is taken out and deleted: none reached until the list is made again",
         [&] { delete object->RemoveComponent("Middle"); },
         false,
         {}},
        {"after the next update: the one left", [] {}, true, {"Z:parts"}},
        {"the first one wakes: nothing until the list is made again",
         [&] { alpha->SetResting(false); },
         false,
         {}},
        {"after the next update: both, in order", [] {}, true, {"A:parts", "Z:parts"}},
        {"both are taken out and deleted: never reached",
         [&] {
             delete object->RemoveComponent("Alpha");
             delete object->RemoveComponent("Zulu");
         },
         false,
         {}},
        {"after the next update: none left", [] {}, true, {}},
    };
    for (const Step& step : steps) {
        step.change();
        if (step.update) object->Update();
        ComponentLog().clear();
        // The earlier stages read the list as it stands, stale or not.
        object->PrefetchFields();
        object->PrefetchUpdateList();
        object->PrefetchUpdated();
        object->PrefetchUpdatedParts();
        EXPECT_EQ(ComponentLog(), step.hinted) << step.what;
    }
}

// Laid out as the classes that derive from Component virtually (carts,
// resources): a list node first, the class's own fields, and the shared
// Component behind them, away from the object's start.
struct ListLinks {
    void* links[2] = {nullptr, nullptr};
};
class LinkedProbe : public ListLinks, public virtual Component {
public:
    void Serialize(Stream&) override {}
    void Deserialize(Stream&) override {}
    void Initialize() override {}
    char fields_[40] = {};
};
class OtherLinkedProbe : public ListLinks, public virtual Component {
public:
    void Serialize(Stream&) override {}
    void Deserialize(Stream&) override {}
    void Initialize() override {}
};
// Both at once, as a cart that is also a resource.
class DoublyLinkedProbe : public LinkedProbe, public OtherLinkedProbe {
public:
    void Serialize(Stream&) override {}
    void Deserialize(Stream&) override {}
    void Initialize() override {}
};

TEST_F(GameObjectTest, TheWalkFetchesEachUpdatedComponentFromItsObjectsStart) {
    Write("Objects/Empty.kvd", "");
    GameObject* object = Make("Objects/Empty.kvd");
    ASSERT_NE(object, nullptr);
    auto* linked = new LinkedProbe;
    auto* doubly = new DoublyLinkedProbe;
    // The fixture shows the fault only while the Component lies apart.
    ASSERT_NE(static_cast<const void*>(static_cast<Component*>(linked)), linked);
    ASSERT_NE(static_cast<const void*>(static_cast<Component*>(doubly)), doubly);
    auto* plain = new Probe;
    ASSERT_TRUE(object->AddComponent("A", linked));
    ASSERT_TRUE(object->AddComponent("B", plain));
    ASSERT_TRUE(object->AddComponent("C", doubly));
    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<const void*> starts;
    };
    const Step steps[] = {
        {"first in the list and behind it", [] {}, {linked, plain, doubly}},
        {"the list made again without the first",
         [&] { delete object->RemoveComponent("A"); },
         {plain, doubly}},
    };
    for (const Step& step : steps) {
        step.change();
        object->Update();
        for (size_t i = 0; i < step.starts.size(); ++i)
            EXPECT_EQ(object->PrefetchedStartAt(i), step.starts[i]) << step.what << ", " << i;
    }
}

}  // namespace
}  // namespace Vantorin
