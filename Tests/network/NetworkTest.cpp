#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AssertRecorder.h"
#include "FakeClock.h"
#include "LoopbackMatch.h"
#include "SimulatedNetwork.h"
#include "core/NetworkMemory.h"
#include "core/TestComponents.h"
#include "network/AssignNetworkId.h"
#include "network/MessageRouter.h"
#include "network/MessageSerializer.h"
#include "network/Network.h"
#include "network/NetworkIdComponent.h"
#include "network/PlayerIDMessage.h"
#include "network/SelectCometMessage.h"
#include "network/TestMessage.h"
#include "network/UpdateTrainMessage.h"

namespace Vantorin {
namespace {

// The network system without its thread, pairing as a client: received
// bundles are pushed on queue 1 as the thread would, and Update takes them.
class NetworkTest : public ::testing::Test, public FactoryFixture {
protected:
    NetworkTest() {
        serializer_.Initialize();
        WriteCrate(*this);
        Write("Objects/Barrel.kvd", "Transform Crate.kvd\r\nNetworkIdComponent Crate.kvd\r\n");
    }
    ~NetworkTest() override {
        MessageRouter::SetAction(MessageType::UpdateTrain, {});
        MessageRouter::SetAction(MessageType::SelectComet, {});
        factory_.DestroyAll();
    }

    void Start(bool asClient) {
        NetworkOptions options;
        options.withoutThread = true;
        options.pairAsClient = asClient;
        network_ = std::make_unique<Network>(options);
        router_ = std::make_unique<MessageRouter>();
    }

    // An object of `file` placed at `position`, initialized (so registered).
    NetworkIdComponent* Place(const char* file, Vector3 position) {
        GameObject* object = factory_.CreateObject(file, false).Get();
        object->GetComponent<Transform>()->position_ = position;
        object->Initialize();
        return object->GetComponent<NetworkIdComponent>();
    }

    // A message from the network arena, as the thread delivers it.
    template <class T>
    T* Received() {
        return static_cast<T*>(MessageSerializer::Instance()->CreateMessage(T().type_));
    }
    void Deliver(NetworkMessageBase* message) {
        network_->GetQueues().received.push(
            ReceivedNetworkMessageBundle{new Session::MessageReceived(message)});
        network_->Update();
    }
    void Assign(int id, unsigned seed, const char* file, Vector3 position) {
        AssignNetworkId* assignment = Received<AssignNetworkId>();
        assignment->networkId_ = id;
        assignment->seed_ = seed;
        assignment->fileNameHash_ =
            static_cast<int>(NetworkIdComponent::HashFileName(file) & 0xFFFF);
        assignment->position_ = position;
        Deliver(assignment);
    }

    NetworkMemory memory_;
    MessageSerializer serializer_;
    std::unique_ptr<Network> network_;
    std::unique_ptr<MessageRouter> router_;
};

// The development start looks for a server for as long as it was asked to,
// also longer than one stopwatch reading spans (about 7 minutes): a wait of
// 10 minutes without an answer ends after 10 minutes, offline.
TEST(NetworkWaitTest, AWaitLongerThanAStopwatchSpansEndsWhenItIsUp) {
    FakeClock clock;
    SimulatedNetwork network(clock, 1);
    NetworkMemory memory;
    MessageSerializer serializer;
    NetworkOptions options;
    options.searchForServer = true;
    options.waitSeconds = 600.0;
    int passes = 0;
    // Ten seconds a pass; the two hundredth pass quits, as a closed window would.
    options.keepWaiting = [&] {
        clock.Advance(10.0);
        return ++passes < 200;
    };
    Network system(options);
    EXPECT_FALSE(system.IsConnected());
    EXPECT_EQ(system.GetMode(), Network::None);
    EXPECT_GE(passes, 60);
    EXPECT_LE(passes, 62);
}

TEST(NetworkIdHashTest, SignExtendedFileNameHashes) {
    struct Case {
        std::string name;
        unsigned expected;
    };
    const Case cases[] = {
        {"", 0x9DC5},
        {"Objects/Caf\xC3\xA9.kvd", 0xDE6D},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NetworkIdComponent::HashFileName(c.name) & 0xFFFF, c.expected) << c.name;
    // 25 characters: every third one counts; 9: every one.
    const std::string a = "abcdefghijklmnopqrstuvwxy";
    std::string b = a;
    b[1] = 'Z';  // not at a multiple of 3
    EXPECT_EQ(NetworkIdComponent::HashFileName(a), NetworkIdComponent::HashFileName(b));
    b[3] = 'Z';
    EXPECT_NE(NetworkIdComponent::HashFileName(a), NetworkIdComponent::HashFileName(b));
    EXPECT_NE(NetworkIdComponent::HashFileName("abcdefghi"),
              NetworkIdComponent::HashFileName("abcdefgh!"));
}

TEST_F(NetworkTest, LocalIdsCountFromOneAndSeedEachObjectsGenerator) {
    Start(false);
    NetworkIdComponent* first = Place("Objects/Crate.kvd", Vector3(0, 0, 0));
    NetworkIdComponent* second = Place("Objects/Crate.kvd", Vector3(5, 0, 0));
    EXPECT_EQ(first->GetNetworkId(), 1);
    EXPECT_EQ(second->GetNetworkId(), 2);
    EXPECT_EQ(network_->GetObjectByNetworkId(2).Get(), second->GetOwner());
    EXPECT_FALSE(network_->GetObjectByNetworkId(3).IsValid());
    // A reseed: the first value after seed 0 is 12345.
    AssignNetworkId assignment;
    assignment.networkId_ = 7;
    assignment.seed_ = 0;
    first->HandleMessage(&assignment);
    AssertRecorder recorder;
    EXPECT_EQ(first->NetRand(), 12345);
}

// A thread started later idles like the one a start-up makes, pumps the
// queues, and goes with the system; a running one is left alone.
TEST_F(NetworkTest, AnIdleThreadStartsOnlyWhenNoneRuns) {
    Start(false);
    EXPECT_FALSE(network_->IsThreadRunning());
    EXPECT_TRUE(network_->StartIdleThread());
    EXPECT_TRUE(network_->IsThreadRunning());
    EXPECT_FALSE(network_->StartIdleThread());
    network_->Update();
    router_.reset();
    network_.reset();
}

// Ids travel in 16 bits: the last one handed out is 65,535, and later
// objects stay unidentified (reported once, counted each time).
TEST_F(NetworkTest, NoIdAbove65535IsHandedOut) {
    Start(false);
    AssertRecorder recorder;
    NetworkIdComponent component;
    for (int i = 1; i <= Network::kMaxNetworkId; ++i)
        network_->Register(&component, 7, Vector3(static_cast<float>(i), 0, 0));
    EXPECT_EQ(component.GetNetworkId(), 65535);
    EXPECT_EQ(recorder.Count(), 0u);
    NetworkIdComponent late, later;
    network_->Register(&late, 7, Vector3(0, 1, 0));
    network_->Register(&later, 7, Vector3(0, 2, 0));
    EXPECT_EQ(late.GetNetworkId(), -1);
    EXPECT_EQ(later.GetNetworkId(), -1);
    EXPECT_FALSE(network_->IsKnownNetworkId(65536));
    EXPECT_EQ(network_->GetCounters().idsExhausted, 2);
    EXPECT_EQ(recorder.Count(), 1u);
    EXPECT_TRUE(recorder.Saw("65535"));
}

// A received id pairs with the nearest waiting object of the same file within
// squared distance 1.0; a later one at an equal distance wins.
TEST_F(NetworkTest, AssignmentsPairWithTheNearestObjectOfTheSameFile) {
    struct Case {
        const char* what;
        std::vector<Vector3> objects;  // Crates, placed in this order
        Vector3 assignedAt;
        int expected;  // index of the object that gets id 40, -1 for none
        bool warned;
    };
    const Case cases[] = {
        {"nearest", {Vector3(0.9f, 0, 0), Vector3(0.2f, 0, 0)}, Vector3(0, 0, 0), 1, true},
        {"tie: the later", {Vector3(0.5f, 0, 0), Vector3(-0.5f, 0, 0)}, Vector3(0, 0, 0), 1, true},
        {"squared distance exactly 1", {Vector3(1, 0, 0)}, Vector3(0, 0, 0), 0, false},
        {"just beyond", {Vector3(1.001f, 0, 0)}, Vector3(0, 0, 0), -1, false},
        {"one in reach", {Vector3(3, 0, 0), Vector3(0, 0.5f, 0)}, Vector3(0, 0, 0), 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AssertRecorder recorder;
        Start(true);
        std::vector<NetworkIdComponent*> placed;
        for (const Vector3& position : c.objects)
            placed.push_back(Place("Objects/Crate.kvd", position));
        Assign(40, 99, "Objects/Crate.kvd", c.assignedAt);
        for (size_t i = 0; i < placed.size(); ++i)
            EXPECT_EQ(placed[i]->GetNetworkId(), static_cast<int>(i) == c.expected ? 40 : -1) << i;
        EXPECT_EQ(recorder.Saw("two prime candidates"), c.warned && VANTORIN_DEVELOPMENT);
        router_.reset();
        network_.reset();
        factory_.DestroyAll();
    }
}

TEST_F(NetworkTest, EitherArrivalOrderPairsAndOtherFilesNeverDo) {
    Start(true);
    Assign(5, 1, "Objects/Crate.kvd", Vector3(2, 0, 0));
    Assign(6, 2, "Objects/Barrel.kvd", Vector3(0, 0, 0));
    EXPECT_EQ(network_->GetWaitingCount(), 2);
    NetworkIdComponent* crate = Place("Objects/Crate.kvd", Vector3(0, 0, 0));
    EXPECT_EQ(crate->GetNetworkId(), -1) << "a barrel's id at its place does not fit a crate";
    // Development builds watch an id still waited for; an assigned one rests.
    crate->Update();
    EXPECT_EQ(crate->HasUpdate(), static_cast<bool>(VANTORIN_DEVELOPMENT));
    NetworkIdComponent* late = Place("Objects/Crate.kvd", Vector3(2, 0.5f, 0));
    EXPECT_EQ(late->GetNetworkId(), 5);
    Assign(7, 3, "Objects/Crate.kvd", Vector3(0, 0, 0.5f));
    EXPECT_EQ(crate->GetNetworkId(), 7);
    EXPECT_FALSE(crate->HasUpdate());
    EXPECT_EQ(network_->GetWaitingCount(), 1);  // the barrel's id
}

TEST_F(NetworkTest, DuplicateIdsAreIgnoredAndAnObjectDestroyedUnidentifiedStopsWaiting) {
    Start(true);
    NetworkIdComponent* crate = Place("Objects/Crate.kvd", Vector3(0, 0, 0));
    Assign(9, 1, "Objects/Crate.kvd", Vector3(0, 0, 0));
    ASSERT_EQ(crate->GetNetworkId(), 9);
    // The same id again (in use), and an id twice while it waits.
    Assign(9, 1, "Objects/Crate.kvd", Vector3(10, 0, 0));
    Assign(11, 1, "Objects/Crate.kvd", Vector3(20, 0, 0));
    Assign(11, 1, "Objects/Crate.kvd", Vector3(30, 0, 0));
    EXPECT_EQ(network_->GetCounters().ignoredAssignments, 2);
    EXPECT_EQ(network_->GetWaitingCount(), 1);

    // Destroyed before any assignment came: its record goes with it, and a
    // later assignment at its place waits instead of reaching freed memory.
    NetworkIdComponent* gone = Place("Objects/Crate.kvd", Vector3(50, 0, 0));
    EXPECT_EQ(network_->GetWaitingCount(), 2);
    factory_.Destroy(gone->GetOwner());
    factory_.Update();
    EXPECT_EQ(network_->GetWaitingCount(), 1);
    Assign(12, 1, "Objects/Crate.kvd", Vector3(50, 0, 0));
    EXPECT_EQ(network_->GetWaitingCount(), 2);
}

// Received actions: applied once their ids resolve, in arrival order; an
// action naming a destroyed object is dropped; kinds a game session does not
// expect are dropped and counted.
TEST_F(NetworkTest, ReceivedActionsWaitForTheirIdsAndApplyInArrivalOrder) {
    Start(true);
    std::vector<int> applied;
    MessageRouter::SetAction(
        MessageType::UpdateTrain,
        {nullptr, [&](NetworkMessageBase& message, GameObject&, GameObject*) {
             applied.push_back(static_cast<UpdateTrainMessage&>(message).trainId_ * 100 +
                               static_cast<UpdateTrainMessage&>(message).planetId_);
         }});
    NetworkIdComponent* train = Place("Objects/Crate.kvd", Vector3(0, 0, 0));
    Assign(1, 1, "Objects/Crate.kvd", Vector3(0, 0, 0));
    auto action = [&](int trainId, int planetId) {
        UpdateTrainMessage* message = Received<UpdateTrainMessage>();
        message->trainId_ = trainId;
        message->planetId_ = planetId;
        Deliver(message);
    };
    action(1, 2);  // planet 2 not known yet
    action(1, 1);
    action(1, 2);
    EXPECT_EQ(applied, std::vector<int>{101});
    EXPECT_EQ(network_->GetParkedCount(), 2);
    Place("Objects/Barrel.kvd", Vector3(9, 9, 9));
    Assign(2, 1, "Objects/Barrel.kvd", Vector3(9, 9, 9));
    EXPECT_EQ(applied, (std::vector<int>{101, 102, 102}));
    EXPECT_EQ(network_->GetParkedCount(), 0);

    // The train goes: actions naming it are dropped, not parked.
    factory_.Destroy(train->GetOwner());
    factory_.Update();
    action(1, 2);
    EXPECT_EQ(network_->GetParkedCount(), 0);
    EXPECT_EQ(network_->GetCounters().actionsForGoneObjects, 1);

    // Test kinds, the handshake and a server's own messages misdirected.
    Deliver(Received<TestMessage>());
    Deliver(MessageSerializer::Instance()->CreateMessage(MessageType::Listener));
    EXPECT_EQ(network_->GetCounters().unexpectedKinds, 2);
    PlayerIDMessage* player = Received<PlayerIDMessage>();
    player->playerId_ = 3;
    Deliver(player);
    EXPECT_EQ(network_->GetPlayerId(), 3);
    EXPECT_EQ(applied.size(), 3u);
}

// A parked action whose ids come in is applied once, whole, even when what
// it makes is identified while it runs (a comet's cart, whose id the server
// sent ahead of the action): the parked actions are looked at again only
// after it, from the oldest, in arrival order.
TEST_F(NetworkTest, AParkedActionThatIdentifiesWhatItMakesIsAppliedOnceAndWhole) {
    Start(true);
    std::vector<std::string> steps;
    NetworkIdComponent* made = nullptr;
    MessageRouter::SetAction(MessageType::SelectComet,
                             {nullptr, [&](NetworkMessageBase& message, GameObject&, GameObject*) {
                                  const int comet =
                                      static_cast<SelectCometMessage&>(message).cometId_;
                                  steps.push_back("spawn " + std::to_string(comet));
                                  if (comet == 1)
                                      made = Place("Objects/Barrel.kvd", Vector3(9, 9, 9));
                                  steps.push_back("spawned " + std::to_string(comet));
                              }});
    auto select = [&](int cometId) {
        SelectCometMessage* message = Received<SelectCometMessage>();
        message->cometId_ = cometId;
        Deliver(message);
    };
    // The cart's id, then the action on a comet not identified here yet,
    // then one on the cart itself (the server made it before relaying).
    Assign(2, 1, "Objects/Barrel.kvd", Vector3(9, 9, 9));
    select(1);
    select(2);
    EXPECT_EQ(network_->GetParkedCount(), 2);
    Place("Objects/Crate.kvd", Vector3(0, 0, 0));
    Assign(1, 1, "Objects/Crate.kvd", Vector3(0, 0, 0));
    EXPECT_EQ(steps, (std::vector<std::string>{"spawn 1", "spawned 1", "spawn 2", "spawned 2"}));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetNetworkId(), 2);
    EXPECT_EQ(network_->GetParkedCount(), 0);
    EXPECT_EQ(network_->GetCounters().applied, 2);
}

// Offline (a search for a server given up just as a session came up, whose
// first messages are still on their way), what a server sends belongs to
// another game: no player id is taken and no action applies to the local
// objects, whose ids were handed out here.
TEST_F(NetworkTest, OfflineNothingReceivedIsTaken) {
    Start(false);
    int applied = 0;
    MessageRouter::SetAction(
        MessageType::UpdateTrain,
        {nullptr, [&](NetworkMessageBase&, GameObject&, GameObject*) { ++applied; }});
    NetworkIdComponent* local = Place("Objects/Crate.kvd", Vector3(0, 0, 0));
    ASSERT_EQ(local->GetNetworkId(), 1);
    PlayerIDMessage* player = Received<PlayerIDMessage>();
    player->playerId_ = 3;
    Deliver(player);
    UpdateTrainMessage* action = Received<UpdateTrainMessage>();
    action->trainId_ = 1;
    action->planetId_ = 1;
    Deliver(action);
    Assign(2, 1, "Objects/Crate.kvd", Vector3(0, 0, 0));
    EXPECT_EQ(network_->GetPlayerId(), -1);
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(network_->GetWaitingCount(), 0);
    EXPECT_EQ(network_->GetCounters().unexpectedKinds, 3);
}

// The router names no game class: a kind's required component and its step
// come from whoever registers the kind. Routed locally, an action on an
// object without the component is dropped and counted, one on an object
// with it is applied, and a kind nobody registered changes nothing.
TEST_F(NetworkTest, ActionsTakeTheirCheckAndStepFromWhoeverRegistersThem) {
    Write("Components/Probes/Crate.kvd", "[Count] 0 [Speed] 0 [Label] comet");
    Write("Objects/Comet.kvd",
          "Transform Crate.kvd\r\nNetworkIdComponent Crate.kvd\r\nProbe Crate.kvd\r\n");
    Start(false);
    const int bare = Place("Objects/Crate.kvd", Vector3(0, 0, 0))->GetNetworkId();
    const int comet = Place("Objects/Comet.kvd", Vector3(5, 0, 0))->GetNetworkId();
    std::vector<int> applied;
    MessageRouter::SetAction(
        MessageType::SelectComet,
        {"Probe", [&](NetworkMessageBase& message, GameObject&, GameObject*) {
             applied.push_back(static_cast<SelectCometMessage&>(message).cometId_);
         }});
    auto select = [&](int id) {
        SelectCometMessage* message = network_->CreateMessage<SelectCometMessage>();
        message->cometId_ = id;
        return router_->RouteMessage(NetworkMessageBundleConst{message, -1}).code;
    };
    EXPECT_EQ(select(bare), NetworkResult::Ok);
    EXPECT_EQ(select(comet), NetworkResult::Ok);
    EXPECT_EQ(applied, std::vector<int>{comet});
    EXPECT_EQ(router_->GetMissingComponentDrops(), 1);

    MessageRouter::SetAction(MessageType::SelectComet, {});
    select(bare);
    select(comet);
    EXPECT_EQ(applied.size(), 1u);
    EXPECT_EQ(router_->GetMissingComponentDrops(), 1);
}

TEST_F(NetworkTest, ParkedActionsAreBoundedAndEverythingQueuedIsFreedOnShutdown) {
    const int liveBefore = NetworkMemory::Instance()->GetLiveCount();
    Start(true);
    for (int i = 0; i < Network::kMaxParked + 10; ++i) {
        UpdateTrainMessage* message = Received<UpdateTrainMessage>();
        message->trainId_ = 500;
        message->planetId_ = 501;
        network_->GetQueues().received.push(
            ReceivedNetworkMessageBundle{new Session::MessageReceived(message)});
    }
    network_->Update();
    EXPECT_EQ(network_->GetParkedCount(), Network::kMaxParked);
    EXPECT_EQ(network_->GetCounters().parkedOverflow, 10);
    // Left in the queues and the parked list: each goes back to its arena.
    network_->GetQueues().received.push(
        ReceivedNetworkMessageBundle{new Session::MessageReceived(Received<UpdateTrainMessage>())});
    UpdateTrainMessage* outgoing = network_->CreateMessage<UpdateTrainMessage>();
    network_->GetQueues().send.push(NetworkMessageBundleConst{outgoing, -1});
    const int engineBefore = EngineMemory().GetLiveCount();
    router_.reset();
    network_.reset();
    EXPECT_EQ(NetworkMemory::Instance()->GetLiveCount(), liveBefore);
    EXPECT_EQ(EngineMemory().GetLiveCount(), engineBefore - 1);
}

}  // namespace
}  // namespace Vantorin
