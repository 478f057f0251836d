#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackMatch.h"
#include "network/AddCartMessage.h"
#include "network/MessageRouter.h"
#include "network/PlaceResourceMessage.h"
#include "network/SelectCartMessage.h"
#include "network/SelectResourceMessage.h"
#include "network/UpdateTrainMessage.h"

namespace Vantorin {
namespace {

// An action's identity: its kind and the two ids it names.
struct Action {
    int type;
    int first;
    int second;
    bool operator==(const Action& other) const {
        return type == other.type && first == other.first && second == other.second;
    }
};

Action ActionOf(const NetworkMessageBase& message) {
    if (message.type_ == MessageType::AddCart) {
        const auto& m = static_cast<const AddCartMessage&>(message);
        return Action{m.type_, m.cartId_, m.trainId_};
    }
    const auto& m = static_cast<const SelectCartMessage&>(message);
    return Action{m.type_, m.cartId_, m.selectorId_};
}

// A client that records the actions it sees.
struct RecordingClient : ThreadClient {
    std::vector<Action> actions;
    RecordingClient() {
        onAction = [this](const NetworkMessageBase& message) {
            actions.push_back(ActionOf(message));
        };
    }
};

// The game server (a Network in the server role) and clients over real
// loopback sockets.
class NetworkThreadTest : public ::testing::Test, public LoopbackFixture {
protected:
    ~NetworkThreadTest() override {
        MessageRouter::SetAction(MessageType::AddCart, {});
        MessageRouter::SetAction(MessageType::SelectCart, {});
        MessageRouter::SetAction(MessageType::SelectResource, {});
        MessageRouter::SetAction(MessageType::PlaceResource, {});
        MessageRouter::SetAction(MessageType::UpdateTrain, {});
    }

    // Every action the server applies, from now on.
    const std::vector<Action>& RecordAppliedActions() {
        auto record = [this](NetworkMessageBase& message, GameObject&, GameObject*) {
            appliedOnServer_.push_back(ActionOf(message));
        };
        MessageRouter::SetAction(MessageType::AddCart, {nullptr, record});
        MessageRouter::SetAction(MessageType::SelectCart, {nullptr, record});
        return appliedOnServer_;
    }

    // An AddCart (add) or SelectCart action naming two ids.
    static NetworkMessageBase* NewAction(Network& network, bool add, int first, int second) {
        if (add) {
            AddCartMessage* m = network.CreateMessage<AddCartMessage>();
            m->cartId_ = first;
            m->trainId_ = second;
            return m;
        }
        SelectCartMessage* m = network.CreateMessage<SelectCartMessage>();
        m->cartId_ = first;
        m->selectorId_ = second;
        return m;
    }

    // Places two crates and starts `client`: true once the server handed it
    // both their ids.
    bool JoinOverTwoCrates(Network& server, ThreadClient& client) {
        PlaceCrates(2);
        client.Start();
        return RunUntil(
            server, {&client}, [&] { return client.assignedIds.size() == 2u; }, 20.0);
    }

    std::vector<Action> appliedOnServer_;
};

TEST_F(NetworkThreadTest, ClientsJoinTakeTheServersIdsAndSeeEveryActionInTheServersOrder) {
    NetworkOptions options;
    options.server = true;
    Network server(options);
    MessageRouter router;
    ASSERT_TRUE(router.IsNetworked());
    const std::vector<Action>& appliedOnServer = RecordAppliedActions();

    constexpr int kObjects = 12;
    PlaceCrates(kObjects);

    RecordingClient one, two;
    one.Start();
    ASSERT_TRUE(RunUntil(
        server, {&one}, [&] { return one.playerId >= 0; }, 20.0));
    two.Start();
    ASSERT_TRUE(RunUntil(
        server, {&one, &two},
        [&] {
            return two.playerId >= 0 && two.assignedIds.size() == static_cast<size_t>(kObjects);
        },
        20.0));
    EXPECT_EQ(one.playerId, 1);
    EXPECT_EQ(two.playerId, 2);
    std::vector<int> ids;
    for (int i = 1; i <= kObjects; ++i) ids.push_back(i);
    EXPECT_EQ(one.assignedIds, ids);
    EXPECT_EQ(two.assignedIds, ids);

    // A seeded script of actions from all three, mixed kinds in bursts.
    std::mt19937 random(20);
    std::vector<Action> sent;
    for (int burst = 0; burst < 20; ++burst) {
        for (int i = 0; i < 6; ++i) {
            const int sender = static_cast<int>(random() % 3);
            const bool add = random() % 2 == 0;
            const int first = 1 + static_cast<int>(random() % kObjects);
            const int second = 1 + static_cast<int>(random() % kObjects);
            NetworkMessageBase* message = NewAction(server, add, first, second);
            sent.push_back(ActionOf(*message));
            if (sender == 0) {
                router.RouteMessage(NetworkMessageBundleConst{message, -1});
            } else {
                ThreadClient& client = sender == 1 ? one : two;
                client.queues.send.push(NetworkMessageBundleConst{message, -1});
            }
        }
        RunUntil(
            server, {&one, &two}, [] { return false; }, 0.03);
    }
    ASSERT_TRUE(RunUntil(
        server, {&one, &two},
        [&] { return one.actions.size() == sent.size() && two.actions.size() == sent.size(); },
        20.0));
    EXPECT_EQ(appliedOnServer.size(), sent.size());
    EXPECT_EQ(one.actions, appliedOnServer);
    EXPECT_EQ(two.actions, appliedOnServer);

    one.Stop();
    two.Stop();
}

// A client that vanishes without a word (its thread ends, its port closes)
// times out on the server while the other client goes on playing; its
// player id is free again for the next client.
TEST_F(NetworkThreadTest, AVanishedClientTimesOutWhileTheOtherGoesOn) {
    NetworkOptions options;
    options.server = true;
    Network server(options);
    MessageRouter router;
    const std::vector<Action>& appliedOnServer = RecordAppliedActions();
    constexpr int kObjects = 3;
    PlaceCrates(kObjects);

    RecordingClient one, gone;
    one.Start();
    ASSERT_TRUE(RunUntil(
        server, {&one}, [&] { return one.playerId >= 0; }, 20.0));
    gone.Start();
    ASSERT_TRUE(RunUntil(
        server, {&one, &gone},
        [&] { return gone.playerId >= 0 && server.GetClients().size() == 2; }, 20.0));
    ASSERT_EQ(gone.playerId, 2);
    gone.Stop();

    // Actions from the server and the remaining client flow all along; the
    // session's time-out is 10 s.
    int round = 0;
    auto act = [&] {
        const bool add = round % 2 == 0;
        NetworkMessageBase* fromServer = NewAction(server, add, 1 + round % kObjects, 1);
        router.RouteMessage(NetworkMessageBundleConst{fromServer, -1});
        NetworkMessageBase* fromOne = NewAction(server, !add, 2, 1 + round % kObjects);
        one.queues.send.push(NetworkMessageBundleConst{fromOne, -1});
        ++round;
    };
    const auto left = [&] { return server.GetClients() == std::set<int>{1}; };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (!left() && std::chrono::steady_clock::now() < end) {
        act();
        RunUntil(server, {&one}, left, 0.1);
    }
    ASSERT_TRUE(left()) << "the vanished client never timed out";
    for (int i = 0; i < 5; ++i) act();
    ASSERT_TRUE(RunUntil(
        server, {&one}, [&] { return one.actions.size() == static_cast<size_t>(2 * round); },
        20.0));
    EXPECT_EQ(appliedOnServer.size(), static_cast<size_t>(2 * round));
    EXPECT_EQ(one.actions, appliedOnServer);

    RecordingClient next;
    next.Start();
    ASSERT_TRUE(RunUntil(
        server, {&one, &next},
        [&] {
            return next.playerId >= 0 && next.assignedIds.size() == static_cast<size_t>(kObjects);
        },
        20.0));
    EXPECT_EQ(next.playerId, 2);
    EXPECT_EQ(server.GetClients(), (std::set<int>{1, 2}));
    one.Stop();
    next.Stop();
}

// A full match: seven clients and the server each route actions at an
// eighth of what a link carries (every action goes to every client, so
// together they fill a link) for two seconds of play: nobody falls behind or
// is held back for long, and every client sees every action in the server's
// order.
TEST_F(NetworkThreadTest, AFullMatchWithEveryPlayerAtItsShareEndsNobody) {
    NetworkOptions options;
    options.server = true;
    Network server(options);
    MessageRouter router;
    const std::vector<Action>& appliedOnServer = RecordAppliedActions();
    constexpr int kObjects = 8;
    PlaceCrates(kObjects);

    std::vector<std::unique_ptr<RecordingClient>> clients;
    std::vector<ThreadClient*> pumped;
    for (int i = 0; i < NetworkThread::kMaxClients; ++i) {
        clients.push_back(std::make_unique<RecordingClient>());
        clients.back()->Start();
        pumped.push_back(clients.back().get());
        ASSERT_TRUE(RunUntil(
            server, pumped,
            [&] { return server.GetClients().size() == static_cast<size_t>(i + 1); }, 20.0));
    }
    testing::internal::CaptureStdout();
    constexpr int kPlayers = NetworkThread::kMaxClients + 1;
    // An action of 36 bits: 113 to a packet, 30 packets a second.
    constexpr int kLinkActions = 30 * (Session::kPayloadBits / 36);
    constexpr double kShare = kLinkActions / static_cast<double>(kPlayers);
    // A round is one action of every player.
    const int rounds = static_cast<int>(2.0 * kShare);
    // The sessions tick and pack only when their threads run: on a busy
    // machine the link carries less than its worth, and players who kept to
    // the clock would outrun it until sessions fall behind, the machine's
    // fault and not the program's. So the rounds wait (and the wait is not
    // played) while half a second of the link is on its way to some client:
    // more than the server lets build up before it paces the clients, and
    // well within what a session holds.
    constexpr size_t kAhead = kLinkActions / 2;
    int routed = 0;
    auto onTheirWay = [&] {
        size_t fewest = static_cast<size_t>(routed) * kPlayers;
        for (const auto& client : clients) fewest = std::min(fewest, client->actions.size());
        return static_cast<size_t>(routed) * kPlayers - fewest;
    };
    // Seconds of the rounds' schedule played: only time in which the link
    // kept up counts.
    double played = 0.0;
    auto last = std::chrono::steady_clock::now();
    while (routed < rounds) {
        if (onTheirWay() > kAhead) {
            if (!RunUntil(
                    server, pumped, [&] { return onTheirWay() <= kAhead; }, 60.0))
                break;
            last = std::chrono::steady_clock::now();
            continue;
        }
        const auto now = std::chrono::steady_clock::now();
        played += std::chrono::duration<double>(now - last).count();
        last = now;
        for (; routed < rounds && routed < played * kShare && onTheirWay() <= kAhead; ++routed) {
            for (int sender = 0; sender < kPlayers; ++sender) {
                NetworkMessageBase* message =
                    NewAction(server, routed % 2 == 0, 1 + routed % kObjects, 1 + sender);
                if (sender == 0)
                    router.RouteMessage(NetworkMessageBundleConst{message, -1});
                else
                    clients[sender - 1]->queues.send.push(NetworkMessageBundleConst{message, -1});
            }
        }
        // Rounds held back are played late, not in a burst.
        played = std::min(played, (routed + 1) / kShare);
        RunUntil(
            server, pumped, [] { return false; }, 0.005);
    }
    const size_t total = static_cast<size_t>(routed) * kPlayers;
    const bool allSeen = RunUntil(
        server, pumped,
        [&] {
            for (const auto& client : clients)
                if (client->actions.size() < total) return false;
            return true;
        },
        60.0);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(routed, rounds) << "the link stopped carrying the actions";
    EXPECT_TRUE(allSeen);
    EXPECT_EQ(printed.find("fell too far behind"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("left"), std::string::npos) << printed;
    EXPECT_EQ(server.GetClients().size(), static_cast<size_t>(NetworkThread::kMaxClients));
    EXPECT_EQ(appliedOnServer.size(), total);
    for (const auto& client : clients) EXPECT_EQ(client->actions, appliedOnServer);
    for (const auto& client : clients) client->Stop();
}

// An action whose apply step refuses it on the server (the object lacks the
// component it needs) goes no further, from a client or from the server;
// what follows it is relayed as usual.
TEST_F(NetworkThreadTest, AnActionTheServerRefusesIsNotRelayed) {
    NetworkOptions options;
    options.server = true;
    Network server(options);
    MessageRouter router;
    // Selecting takes a resource; the crates are none.
    MessageRouter::SetAction(MessageType::SelectResource, {"BaseResource", nullptr});
    std::vector<int> kinds;
    ThreadClient one;
    one.onAction = [&](const NetworkMessageBase& message) { kinds.push_back(message.type_); };
    ASSERT_TRUE(JoinOverTwoCrates(server, one));

    auto select = [&] {
        SelectResourceMessage* m = server.CreateMessage<SelectResourceMessage>();
        m->resourceId_ = 1;
        m->selectorId_ = 2;
        return m;
    };
    one.queues.send.push(NetworkMessageBundleConst{select(), -1});
    one.queues.send.push(NetworkMessageBundleConst{NewAction(server, true, 1, 2), -1});
    router.RouteMessage(NetworkMessageBundleConst{select(), -1});
    router.RouteMessage(NetworkMessageBundleConst{NewAction(server, false, 2, 1), -1});
    ASSERT_TRUE(RunUntil(
        server, {&one}, [&] { return kinds.size() >= 2u; }, 20.0));
    RunUntil(
        server, {&one}, [] { return false; }, 0.3);
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<int>{MessageType::SelectCart, MessageType::AddCart}));
    EXPECT_EQ(server.GetCounters().refusedActions, 2);
    EXPECT_EQ(server.GetCounters().applied, 2);
    EXPECT_EQ(router.GetMissingComponentDrops(), 2);
    one.Stop();
}

// Trains' updates go from the server to its clients only: one that a client
// sends (a broken or cheating one) steers no train on the server and is not
// relayed, while its actions still are.
TEST_F(NetworkThreadTest, AServerTakesNoTrainUpdateFromAClient) {
    NetworkOptions options;
    options.server = true;
    Network server(options);
    MessageRouter router;
    const std::vector<Action>& appliedOnServer = RecordAppliedActions();
    int trainUpdates = 0;
    MessageRouter::SetAction(
        MessageType::UpdateTrain,
        {nullptr, [&](NetworkMessageBase&, GameObject&, GameObject*) { ++trainUpdates; }});
    RecordingClient one;
    std::vector<int> kinds;
    one.onAction = [&](const NetworkMessageBase& message) { kinds.push_back(message.type_); };
    ASSERT_TRUE(JoinOverTwoCrates(server, one));

    UpdateTrainMessage* update = server.CreateMessage<UpdateTrainMessage>();
    update->trainId_ = 1;
    update->planetId_ = 2;
    update->progress_ = 0.5f;
    one.queues.send.push(NetworkMessageBundleConst{update, -1});
    one.queues.send.push(NetworkMessageBundleConst{NewAction(server, true, 1, 2), -1});
    ASSERT_TRUE(RunUntil(
        server, {&one}, [&] { return !kinds.empty(); }, 20.0));
    RunUntil(
        server, {&one}, [] { return false; }, 0.3);
    EXPECT_EQ(trainUpdates, 0);
    EXPECT_EQ(appliedOnServer.size(), 1u);
    EXPECT_EQ(kinds, std::vector<int>{MessageType::AddCart});
    EXPECT_EQ(server.GetCounters().unexpectedKinds, 1);
    one.Stop();
}

// Every id a client knows came from the server: an action naming one the
// server never handed out is not from a working client. It is dropped and
// counted, not parked for an id that will never come (parked, it would count
// against the room for received messages for good).
TEST_F(NetworkThreadTest, AServerParksNoActionNamingAnIdItNeverHandedOut) {
    NetworkOptions options;
    options.server = true;
    Network server(options);
    MessageRouter router;
    const std::vector<Action>& appliedOnServer = RecordAppliedActions();
    RecordingClient one;
    ASSERT_TRUE(JoinOverTwoCrates(server, one));
    for (int i = 0; i < 3; ++i)
        one.queues.send.push(NetworkMessageBundleConst{NewAction(server, true, 1, 900 + i), -1});
    one.queues.send.push(NetworkMessageBundleConst{NewAction(server, false, 2, 1), -1});
    ASSERT_TRUE(RunUntil(
        server, {&one}, [&] { return !one.actions.empty(); }, 20.0));
    EXPECT_EQ(appliedOnServer, (std::vector<Action>{{MessageType::SelectCart, 2, 1}}));
    EXPECT_EQ(one.actions, appliedOnServer);
    EXPECT_EQ(server.GetParkedCount(), 0);
    EXPECT_EQ(server.GetCounters().unknownIds, 3);
    one.Stop();
}

// A client's actions say nothing of who sent them (the sender's player id
// does not travel): the server applies each in the name of the client whose
// session it came in on, whatever the client's copy held, and its own in its
// player's name.
TEST_F(NetworkThreadTest, AServerAppliesEachActionInItsSendersName) {
    NetworkOptions options;
    options.server = true;
    Network server(options);
    MessageRouter router;
    // Kind, the first id it names, and the player id it is applied with.
    std::vector<Action> applied;
    auto record = [&applied](NetworkMessageBase& message, GameObject&, GameObject*) {
        int playerId = -1;
        int first = -1;
        if (message.type_ == MessageType::SelectCart) {
            const auto& m = static_cast<const SelectCartMessage&>(message);
            first = m.cartId_;
            playerId = m.playerId_;
        } else if (message.type_ == MessageType::SelectResource) {
            const auto& m = static_cast<const SelectResourceMessage&>(message);
            first = m.resourceId_;
            playerId = m.playerId_;
        } else if (message.type_ == MessageType::PlaceResource) {
            const auto& m = static_cast<const PlaceResourceMessage&>(message);
            first = m.resourceId_;
            playerId = m.playerId_;
        }
        applied.push_back(Action{message.type_, first, playerId});
    };
    for (int type :
         {MessageType::SelectCart, MessageType::SelectResource, MessageType::PlaceResource})
        MessageRouter::SetAction(type, {nullptr, record});
    PlaceCrates(3);
    ThreadClient one, two;
    one.Start();
    ASSERT_TRUE(RunUntil(
        server, {&one}, [&] { return one.assignedIds.size() == 3u; }, 20.0));
    two.Start();
    ASSERT_TRUE(RunUntil(
        server, {&one, &two}, [&] { return two.assignedIds.size() == 3u; }, 20.0));
    ASSERT_EQ(two.playerId, 2);

    // Each names the other's player id, or the server's, in its own copy.
    auto select = [&server](int cart, int claimed) {
        SelectCartMessage* m = server.CreateMessage<SelectCartMessage>();
        m->cartId_ = cart;
        m->selectorId_ = 3;
        m->playerId_ = claimed;
        return m;
    };
    one.queues.send.push(NetworkMessageBundleConst{select(1, 2), -1});
    ASSERT_TRUE(RunUntil(
        server, {&one, &two}, [&] { return applied.size() == 1u; }, 20.0));
    SelectResourceMessage* take = server.CreateMessage<SelectResourceMessage>();
    take->resourceId_ = 2;
    take->selectorId_ = 3;
    take->playerId_ = 0;
    PlaceResourceMessage* place = server.CreateMessage<PlaceResourceMessage>();
    place->resourceId_ = 2;
    place->planetId_ = 1;
    place->playerId_ = 1;
    two.queues.send.push(NetworkMessageBundleConst{take, -1});
    ASSERT_TRUE(RunUntil(
        server, {&one, &two}, [&] { return applied.size() == 2u; }, 20.0));
    two.queues.send.push(NetworkMessageBundleConst{place, -1});
    ASSERT_TRUE(RunUntil(
        server, {&one, &two}, [&] { return applied.size() == 3u; }, 20.0));
    router.RouteMessage(NetworkMessageBundleConst{select(3, 1), -1});

    EXPECT_EQ(applied, (std::vector<Action>{{MessageType::SelectCart, 1, 1},
                                            {MessageType::SelectResource, 2, 2},
                                            {MessageType::PlaceResource, 2, 2},
                                            {MessageType::SelectCart, 3, 0}}));
    one.Stop();
    two.Stop();
}

TEST_F(NetworkThreadTest, AnIdleThreadStopsAtOnceAndAServerWithoutClientsHandsMessagesBack) {
    NetworkOptions options;
    options.server = true;
    {
        Network server(options);
        MessageRouter router;
        GameObject* object = factory_.CreateObject("Objects/Crate.kvd").Get();
        ASSERT_NE(object, nullptr);
        const int engineBefore = EngineMemory().GetLiveCount();
        for (int i = 0; i < 10; ++i) {
            AddCartMessage* m = server.CreateMessage<AddCartMessage>();
            m->cartId_ = 1;
            m->trainId_ = 1;
            router.RouteMessage(NetworkMessageBundleConst{m, -1});
        }
        // Nobody to send to: every message (and the id assignment) comes back.
        EXPECT_TRUE(RunUntil(
            server, {}, [&] { return EngineMemory().GetLiveCount() <= engineBefore; }, 20.0));
        EXPECT_EQ(server.GetCounters().applied, 10);
        factory_.DestroyAll();
    }

    ThreadClient idle;
    idle.thread.Start(idle.queues);
    idle.Stop();

    // Role changes and a stop that arrive together: each command is taken
    // in turn, the stop is not lost behind them.
    ThreadClient hurried;
    for (int code : {NetworkSystemMessage::RunClient, NetworkSystemMessage::RunIdle,
                     NetworkSystemMessage::RunServer, NetworkSystemMessage::RunClient}) {
        NetworkSystemMessage command;
        command.code = code;
        hurried.queues.commands.push(command);
    }
    hurried.thread.Start(hurried.queues);
    NetworkSystemMessage stop;
    stop.code = NetworkSystemMessage::Stop;
    hurried.queues.commands.push(stop);
    ASSERT_TRUE(hurried.AwaitStopped(20.0));
    hurried.thread.Join();
}

// A thread whose owner goes without stopping it (a test's failed assertion,
// a start that throws) is stopped by its handle rather than waited on for
// ever.
TEST_F(NetworkThreadTest, AThreadItsOwnerLeavesRunningStopsWhenItsHandleGoes) {
    auto client = std::make_unique<ThreadClient>();
    client->Start();
    auto gone = std::make_shared<std::atomic<bool>>(false);
    std::thread owner([client = std::move(client), gone]() mutable {
        client.reset();
        *gone = true;
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!*gone && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!*gone) {
        // Still waiting on a thread that never ends: leave it rather than hang.
        owner.detach();
        FAIL() << "the handle waited on a running thread";
    }
    owner.join();
}

}  // namespace
}  // namespace Vantorin
