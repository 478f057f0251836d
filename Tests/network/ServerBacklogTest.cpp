#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "FakeClock.h"
#include "LoopbackDiscovery.h"
#include "SimulatedNetwork.h"
#include "core/NetworkMemory.h"
#include "network/AddCartMessage.h"
#include "network/ClientListener.h"
#include "network/NetworkThread.h"
#include "network/Session.h"

namespace Vantorin {
namespace {

constexpr uint16_t kBacklogDiscoveryPort = 47130;

// The server role of a network thread on the in-process network, one pass
// at a time on the test's thread, with a fake clock: the test decides how
// much processor time the server gets. The client is a session of its own,
// driven by the test; the test plays the server's main thread too.
class ServerBacklogTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(discovery_.Listen(), Listener::Ok); }
    void TearDown() override {
        server_.reset();
        delete client_;
        clientListener_.reset();
        FreeReturned();
    }

    // Starts the server and brings a client in; its session then delivers
    // the carts' numbers into `received_`.
    void Join() {
        server_ = std::make_unique<NetworkThread::Server>(context_);
        ASSERT_EQ(server_->Start().flag, 0);
        clientListener_ = std::make_unique<Listener::ClientListener>();
        Listener::ClientListener& listener = *clientListener_;
        ASSERT_EQ(listener.Start(
                      [&listener](const BaseSocket::Remote& server,
                                  const Listener::ListenerPacket& hello) {
                          listener.ConnectTo(server, hello);
                          return 0;
                      },
                      Listener::KeepListenerMessage),
                  Listener::Ok);
        double sinceHello = 1.0;
        for (int step = 0; step < 240 * 5 && (client_ == nullptr || clientId_ < 0); ++step) {
            clock_.Advance(1.0 / 240.0);
            sinceHello += 1.0 / 240.0;
            if (client_ == nullptr && sinceHello > 0.5) {
                sinceHello = 0.0;
                (void)listener.BroadcastHello();
            }
            if (client_ == nullptr) (void)listener.Update(client_);
            (void)server_->Pass();
            ReadStatus();
        }
        ASSERT_NE(client_, nullptr);
        ASSERT_GE(clientId_, 1);
        client_->SetBufferingReceivedMessages(false);
        client_->SetDeliverCallback([this](Session::MessageReceived* record) {
            if (record->message->type_ == MessageType::AddCart)
                received_.push_back(static_cast<AddCartMessage*>(record->message)->cartId_);
            Session::DeleteMessage(record->message);
            delete record;
        });
        (void)client_->FlushReceivedMessages();
        client_->SetMessageSentCallback([](const NetworkMessageBase* message) { delete message; });
    }

    // The client sends an action of its own to the server.
    void Play() {
        AddCartMessage* cart = new AddCartMessage();
        cart->cartId_ = played_++;
        EXPECT_EQ(client_->QueueMessage(cart), Session::Ok);
    }

    // The main thread relays one reliable action more to every client.
    void Route() {
        AddCartMessage* cart = new AddCartMessage();
        cart->cartId_ = routed_++;
        queues_.send.push(NetworkMessageBundleConst{cart, -1});
    }

    // One step of `seconds`: the server makes `passes` passes of its loop,
    // the client (when it answers) updates often enough to read and
    // acknowledge everything.
    void Step(double seconds, int passes, bool clientAnswers) {
        clock_.Advance(seconds);
        for (int i = 0; i < passes; ++i) (void)server_->Pass();
        for (int i = 0; i < 4 && clientAnswers && clientResult_ == Session::Ok; ++i)
            clientResult_ = client_->Update();
        ReadStatus();
        FreeReturned();
        TakeReceived();
    }

    // The server's main thread takes in what its clients sent.
    void TakeReceived() {
        ReceivedNetworkMessageBundle bundle;
        while (queues_.received.try_pop(bundle)) {
            taken_.push_back(static_cast<AddCartMessage*>(bundle.received->message)->cartId_);
            queues_.handled.push(DeletionReceivedNetworkMessageBundle{bundle.received});
        }
    }

    void ReadStatus() {
        NetworkSystemMessage status;
        while (queues_.status.try_pop(status)) {
            if (status.code == NetworkSystemMessage::Connected)
                clientId_ = status.value;
            else
                ended_.push_back(status);
        }
    }
    // The messages every session is done with, back to their owner.
    void FreeReturned() {
        DeletionNetworkMessageBundle sent;
        while (queues_.sent.try_pop(sent)) {
            ++returned_;
            delete sent.message;
        }
    }

    FakeClock clock_;
    NetworkMemory memory_;
    SimulatedNetwork network_{clock_, 23};
    LoopbackDiscovery discovery_{kBacklogDiscoveryPort};
    NetworkQueues queues_;
    NetworkThread::Context context_{queues_};
    std::unique_ptr<NetworkThread::Server> server_;
    std::unique_ptr<Listener::ClientListener> clientListener_;
    Session* client_ = nullptr;
    int clientId_ = -1;
    std::vector<NetworkSystemMessage> ended_;
    std::vector<int> received_;
    // The first result of the client's session other than Ok.
    Session::Result clientResult_ = Session::Ok;
    int routed_ = 0;
    int returned_ = 0;
    // The client's own actions: sent, and taken in by the server.
    int played_ = 0;
    std::vector<int> taken_;
};

// A server whose thread gets one pass a tick packs one message a pass, far
// less than the main thread relays: its backlog reaches the session's bound
// although the client acknowledges every packet. The client is not ended for
// the server's own lateness, and while the server is backed up it takes
// nothing new in; once its thread runs freely again, everything arrives, in
// order, both ways, and every message goes back to its owner once.
TEST_F(ServerBacklogTest, AStarvedServerDoesNotEndAClientThatStillAcknowledges) {
    Join();
    if (HasFatalFailure()) return;
    constexpr int kActions = Session::kMaxQueuedMessages + Session::kMaxQueuedMessages / 2;
    while (routed_ < kActions) {
        for (int i = 0; i < 100 && routed_ < kActions; ++i) Route();
        // The client plays once the session has been full for a while.
        if (routed_ > Session::kMaxQueuedMessages + 500) Play();
        Step(1.0 / 60.0, 1, true);
    }
    EXPECT_GT(played_, 10);
    EXPECT_TRUE(taken_.empty()) << "the server took input in while backed up";
    for (int step = 0; step < 240 * 20 && (static_cast<int>(received_.size()) < kActions ||
                                           static_cast<int>(taken_.size()) < played_);
         ++step)
        Step(1.0 / 240.0, 64, true);

    EXPECT_TRUE(ended_.empty()) << "status " << ended_.front().code << " for client "
                                << ended_.front().value;
    EXPECT_EQ(clientResult_, Session::Ok);
    ASSERT_EQ(received_.size(), static_cast<size_t>(kActions));
    for (int i = 0; i < kActions; ++i) ASSERT_EQ(received_[i], i);
    EXPECT_EQ(returned_, kActions);
    ASSERT_EQ(taken_.size(), static_cast<size_t>(played_));
    for (int i = 0; i < played_; ++i) EXPECT_EQ(taken_[i], i);
}

// A client that stops answering is still ended for falling behind, long
// before its session would time out, whether the server's thread runs freely
// (64 passes a tick) or is starved (one); every message goes back to its
// owner.
class ServerBacklogSilentClientTest : public ServerBacklogTest,
                                      public ::testing::WithParamInterface<int> {};

TEST_P(ServerBacklogSilentClientTest, AClientThatStopsAcknowledgingStillFallsBehind) {
    const int passes = GetParam();
    Join();
    if (HasFatalFailure()) return;
    for (double seconds = 0.0; ended_.empty() && seconds < 9.0; seconds += 1.0 / 60.0) {
        for (int i = 0; i < 100; ++i) Route();
        Step(1.0 / 60.0, passes, false);
    }
    ASSERT_EQ(ended_.size(), 1u);
    EXPECT_EQ(ended_[0].code, NetworkSystemMessage::FellBehind);
    EXPECT_EQ(ended_[0].value, clientId_);
    // What waited for the client, and what comes after it, goes back.
    for (int i = 0; i < 100; ++i) Route();
    Step(1.0 / 60.0, 4, false);
    EXPECT_EQ(returned_, routed_);
}

INSTANTIATE_TEST_SUITE_P(Passes, ServerBacklogSilentClientTest, ::testing::Values(64, 1));

// The other way round: the session the handshake made is handed to the
// client role of a network thread with queues of its own, run one pass at a
// time, so the test decides how much processor time the client gets. The
// server's thread runs freely (64 passes a step) when it answers; the test
// plays both main threads.
class ClientBacklogTest : public ServerBacklogTest {
protected:
    void TearDown() override {
        role_.reset();
        clientContext_.outbox.ReturnWaiting();
        TakeClientQueues();
        (void)DropUnsent();
        ServerBacklogTest::TearDown();
    }

    void TakeOver() {
        Join();
        if (HasFatalFailure()) return;
        session_ = client_;
        session_->SetMessageSentCallback(clientContext_.messageSent);
        role_ = std::make_unique<NetworkThread::Client>(clientContext_);
        role_->Begin(client_);
        client_ = nullptr;  // the role's now
    }

    // The player makes one reliable action more.
    void Act() {
        AddCartMessage* cart = new AddCartMessage();
        cart->cartId_ = acted_++;
        cart->owner_ = 1;
        clientQueues_.send.push(NetworkMessageBundleConst{cart, -1});
    }

    // One step of `seconds`: the client's thread makes `passes` passes, the
    // server's (when it answers) enough to take in and acknowledge it all.
    void ClientStep(double seconds, int passes, bool serverAnswers) {
        clock_.Advance(seconds);
        for (int i = 0; i < passes && role_->HasSession(); ++i) {
            (void)role_->Pass();
            if (role_->HasSession())
                mostQueued_ = std::max(mostQueued_, session_->GetStatistics().reliableQueued);
        }
        for (int i = 0; i < 64 && serverAnswers; ++i) (void)server_->Pass();
        ReadStatus();
        TakeReceived();
        context_.FreeHandledMessages();
        TakeClientQueues();
    }

    // Deletes the actions still in the main thread's queue; how many.
    int DropUnsent() {
        int count = 0;
        NetworkMessageBundleConst unsent;
        while (clientQueues_.send.try_pop(unsent)) {
            ++count;
            delete unsent.message;
        }
        return count;
    }

    // What the client's thread reports and hands back to its main thread.
    void TakeClientQueues() {
        NetworkSystemMessage status;
        while (clientQueues_.status.try_pop(status))
            if (status.code != NetworkSystemMessage::Connected) clientEnded_.push_back(status);
        DeletionNetworkMessageBundle sent;
        while (clientQueues_.sent.try_pop(sent)) {
            ++clientReturned_;
            delete sent.message;
        }
        ReceivedNetworkMessageBundle received;
        while (clientQueues_.received.try_pop(received))
            clientQueues_.handled.push(DeletionReceivedNetworkMessageBundle{received.received});
        clientContext_.FreeHandledMessages();
    }

    NetworkQueues clientQueues_;
    NetworkThread::Context clientContext_{clientQueues_};
    std::unique_ptr<NetworkThread::Client> role_;
    // The role's session, while it has one.
    Session* session_ = nullptr;
    int mostQueued_ = 0;
    int acted_ = 0;
    int clientReturned_ = 0;
    std::vector<NetworkSystemMessage> clientEnded_;
};

// A client whose thread gets one pass a tick packs one message a pass, fewer
// than its player makes: its backlog reaches the session's bound although
// the server acknowledges every packet. The session is not ended for the
// client's own lateness; once the thread runs freely again, every action
// reaches the server, in order, and goes back to its owner once.
TEST_F(ClientBacklogTest, AStarvedClientKeepsItsSessionWithAServerThatStillAcknowledges) {
    TakeOver();
    if (HasFatalFailure()) return;
    constexpr int kActions = Session::kMaxQueuedMessages + Session::kMaxQueuedMessages / 2;
    while (acted_ < kActions) {
        for (int i = 0; i < 100 && acted_ < kActions; ++i) Act();
        ClientStep(1.0 / 60.0, 1, true);
    }
    // Full, but for the one message each pass packs.
    EXPECT_GE(mostQueued_, Session::kMaxQueuedMessages - 1);
    for (int step = 0; step < 240 * 20 && static_cast<int>(taken_.size()) < kActions; ++step)
        ClientStep(1.0 / 240.0, 64, true);

    EXPECT_TRUE(clientEnded_.empty()) << "status " << clientEnded_.front().code;
    EXPECT_TRUE(role_->HasSession());
    EXPECT_TRUE(ended_.empty()) << "the server ended client " << ended_.front().value;
    ASSERT_EQ(taken_.size(), static_cast<size_t>(kActions));
    for (int i = 0; i < kActions; ++i) ASSERT_EQ(taken_[i], i);
    EXPECT_EQ(clientReturned_, kActions);
}

// A server that stops answering still ends the client's session for falling
// behind, long before it would time out, whether the client's thread runs
// freely (64 passes a tick) or is starved (one). What the session held goes
// back to its owner; the actions behind it wait for the next session.
class ClientBacklogSilentServerTest : public ClientBacklogTest,
                                      public ::testing::WithParamInterface<int> {};

TEST_P(ClientBacklogSilentServerTest, ASessionWithAServerThatStopsAcknowledgingStillFallsBehind) {
    const int passes = GetParam();
    TakeOver();
    if (HasFatalFailure()) return;
    for (double seconds = 0.0; clientEnded_.empty() && seconds < 9.0; seconds += 1.0 / 60.0) {
        for (int i = 0; i < 100; ++i) Act();
        ClientStep(1.0 / 60.0, passes, false);
    }
    ASSERT_EQ(clientEnded_.size(), 1u);
    EXPECT_EQ(clientEnded_[0].code, NetworkSystemMessage::FellBehind);
    EXPECT_FALSE(role_->HasSession());
    // The thread ends: the one message it kept goes back too.
    clientContext_.outbox.ReturnWaiting();
    TakeClientQueues();
    const int waiting = DropUnsent();
    EXPECT_GT(waiting, 0);
    EXPECT_EQ(clientReturned_ + waiting, acted_);
}

INSTANTIATE_TEST_SUITE_P(Passes, ClientBacklogSilentServerTest, ::testing::Values(64, 1));

}  // namespace
}  // namespace Vantorin
