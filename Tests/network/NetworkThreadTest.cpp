#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <set>
#include <vector>

#include "LoopbackMatch.h"
#include "network/AddCartMessage.h"
#include "network/MessageRouter.h"
#include "network/SelectCartMessage.h"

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
        RunUntil(
            server, {}, [] { return false; }, 0.5);
        EXPECT_EQ(server.GetCounters().applied, 10);
        EXPECT_LE(EngineMemory().GetLiveCount(), engineBefore);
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

}  // namespace
}  // namespace Vantorin
