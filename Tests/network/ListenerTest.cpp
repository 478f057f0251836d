/*
 * Runs the client, server and peer listeners through discovery, request, confirmation and session
 * hand-over on a simulated network, and checks the sessions that come out. Time moves only when a
 * test advances the fake clock, so the fixture's stepping loop drives everything: it advances the
 * clock, updates the listeners, then looks at a stop condition. Small client and server wrappers
 * play the owners' part, while scripted sockets and injected packets stand in for strangers, late
 * traffic and silent partners. A session handed out belongs to the test, which passes it to the
 * fixture for deletion or deletes it itself. Most stories end by sending a message each way over
 * the new sessions, since a ready result alone does not prove that they are connected.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "AssertRecorder.h"
#include "FakeClock.h"
#include "LoopbackDiscovery.h"
#include "SimulatedNetwork.h"
#include "core/NetworkMemory.h"
#include "network/ClientListener.h"
#include "network/Link.h"
#include "network/ListenerMessage.h"
#include "network/MessageSerializer.h"
#include "network/PeerListener.h"
#include "network/ServerListener.h"
#include "network/Session.h"
#include "network/Socket.h"
#include "network/TestMessage.h"

namespace Vantorin {
namespace {

using namespace Listener;

// The port the fixture's discovery runs on. Raw requests are aimed at it, and sessions between two
// peers use it as well, so such a session has to be closed before another peer can start.
constexpr uint16_t kDiscoveryPort = 47110;

// Listeners on the in-process network, driven by a fake clock.
class ListenerTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs on a network that could
    // not be set up.
    void SetUp() override { ASSERT_EQ(discovery_.Listen(), Listener::Ok); }
    // Sessions go here and not in a destructor because the fixture's members, the network and the
    // clock among them, still exist during TearDown.
    void TearDown() override {
        for (Session* session : sessions_) delete session;
    }

    // Hands a session to the fixture, which deletes it in TearDown. Null passes through
    // unrecorded, so a failed handshake can be wrapped too. Keep a session once and do not delete
    // it elsewhere, or it is deleted twice. The pointer comes back so that the call can sit inside
    // another call's arguments.
    Session* Keep(Session* session) {
        if (session != nullptr) sessions_.push_back(session);
        return session;
    }

    // A client whose owner connects to the first server it hears of and
    // broadcasts a hello every 0.5 s, as the network thread does.
    struct Client {
        // The callback given to the listener captures this object's address, so a started Client
        // must not be copied or moved.
        ClientListener listener;
        Session* session = nullptr;
        // The results of Update other than Ok, in order. A test reads the course of a handshake
        // from them, for example Declined followed by SessionReady.
        std::vector<int> results;
        // Starts above the 0.5 s limit so that the first Step sends a hello at once instead of
        // half a second later.
        double sinceHello = 1.0;

        void Start() {
            ASSERT_EQ(listener.Start(
                          [this](const BaseSocket::Remote& server, const ListenerPacket& hello) {
                              // Connects from inside the listener's own callback. A declined
                              // client that goes back to searching comes through here again at the
                              // next server hello, which is how it retries without help from the
                              // test.
                              listener.ConnectTo(server, hello);
                              return 0;
                          },
                          KeepListenerMessage),
                      Listener::Ok);
        }
        void Step(double dt) {
            // The listener stops itself when it hands over its session. Updating it further would
            // add NotStarted to the results, and tests compare that list exactly.
            if (listener.GetState() == ClientListener::Stopped) return;
            sinceHello += dt;
            if (sinceHello > 0.5) {
                sinceHello = 0.0;
                listener.BroadcastHello();
            }
            const int result = listener.Update(session);
            if (result != Listener::Ok) results.push_back(result);
        }
    };
    struct Server {
        ServerListener listener;
        std::vector<Session*> sessions;
        int helloCalls = 0;
        // Both filters are optional. The accept filter sees the client's address and its packet
        // and may turn a request down; the remote filter sees the address alone.
        void Start(ServerListener::AcceptFilter accept = nullptr,
                   ServerListener::RemoteFilter remote = nullptr) {
            // Mind the order: this function takes accept before remote, but the listener takes
            // remote before accept.
            ASSERT_EQ(listener.Start(
                          KeepListenerMessage,
                          [this](ListenerPacket& hello) {
                              ++helloCalls;
                              // Marks the first data byte of the outgoing hello, so that a test
                              // reading the raw reply can tell that it went through this callback.
                              hello.buffer_[ListenerPacket::kDataOffset] = 'Q';
                              return 0;
                          },
                          std::move(remote), std::move(accept)),
                      Listener::Ok);
        }
        void Step() {
            // A fresh empty slot for each step, so one server can hand out several sessions and
            // none overwrites another. The sessions collect in order of arrival; the wrapper does
            // not delete them.
            Session* slot = nullptr;
            if (listener.Update(slot) == SessionReady) sessions.push_back(slot);
        }
    };

    // Advances time in steps of 1/240 s, calling `step` after each, until
    // `until` holds or `seconds` pass.
    void Run(double seconds, const std::function<void()>& step,
             const std::function<bool()>& until = nullptr) {
        // The clock moves before the step, and the stop condition is looked at after it, so a run
        // of any positive length makes at least one step even if the condition already holds. A
        // run of 0.15 s is about 36 steps.
        const double dt = 1.0 / 240.0;
        for (double t = 0.0; t < seconds; t += dt) {
            clock_.Advance(dt);
            step();
            if (until && until()) return;
        }
    }

    // Steps the client, the server and then `also` every 1/240 s until the
    // client holds its session and the server has handed out `sessions`, or
    // `seconds` pass. Returns the seconds it took.
    double Handshake(Client& client, Server& server, size_t sessions = 1,
                     const std::function<void()>& also = nullptr, double seconds = 3.0) {
        // Counts simulated time, not real time. Running out of time is not reported as a failure:
        // the function returns roughly `seconds`, and the caller has to check the sessions.
        // `sessions` is the server's total since it was created, so a second client on the same
        // server waits for 2, not 1.
        double waited = 0.0;
        Run(
            seconds,
            [&] {
                waited += 1.0 / 240.0;
                client.Step(1.0 / 240.0);
                server.Step();
                if (also) also();
            },
            [&] { return client.session != nullptr && server.sessions.size() >= sessions; });
        return waited;
    }

    // Steps two peers until each holds a session or 6 s pass, recording the
    // states each went through.
    void Pair(PeerListener& a, PeerListener& b, Session*& sessionA, Session*& sessionB,
              std::vector<PeerListener::State>& statesA,
              std::vector<PeerListener::State>& statesB) {
        Run(
            6.0,
            [&] {
                // A peer stops once it has handed over its session, often some steps before the
                // other side is done, so each is updated only while it runs. Both slots must be
                // null on entry, or the stop condition takes an old pointer for a new session.
                if (a.GetState() != PeerListener::Stopped) a.Update(sessionA);
                if (b.GetState() != PeerListener::Stopped) b.Update(sessionB);
                // Records a state only when it differs from the last one, so the list is a path
                // such as Listening, Offering, Stopped. States are sampled after both updates; one
                // entered and left within a single step does not show.
                if (statesA.empty() || statesA.back() != a.GetState())
                    statesA.push_back(a.GetState());
                if (statesB.empty() || statesB.back() != b.GetState())
                    statesB.push_back(b.GetState());
            },
            [&] { return sessionA != nullptr && sessionB != nullptr; });
    }

    // Sends a raw datagram to the discovery port from a socket of its own.
    void SendRaw(const std::vector<uint8_t>& bytes, uint16_t toPort, BroadcastSocket& from) {
        // An empty vector is a valid input and goes out as a datagram of zero bytes. The sending
        // socket stays with the caller, who can read replies from it later.
        BaseSocket::Remote to(BaseSocket::Remote::Localhost, toPort);
        EXPECT_TRUE(from.SendTo(bytes.data(), static_cast<int>(bytes.size()), to).IsOk());
    }
    // Where datagrams from `socket` come from, as others hear it.
    BaseSocket::Remote AddressOf(BroadcastSocket& socket) {
        // Sends a packet to a probe socket and takes the sender address the probe reports. The
        // packet's role and kind play no part. No clock step lies between send and read, so the
        // datagram has to be there at once.
        BroadcastSocket probe;
        EXPECT_TRUE(probe.Open(0).IsOk());
        BaseSocket::Remote probeRemote(BaseSocket::Remote::Localhost, probe.GetPort());
        const std::vector<uint8_t> bytes = Packet(0, 0);
        EXPECT_TRUE(socket.SendTo(bytes.data(), ListenerPacket::kSize, probeRemote).IsOk());
        uint8_t buffer[ListenerPacket::kSize];
        BaseSocket::Remote from;
        EXPECT_TRUE(probe.ReceiveFrom(buffer, ListenerPacket::kSize, from).IsOk());
        return from;
    }
    // Gives a packet as plain bytes, so that a test can send any combination of role, kind and
    // port, including ones a listener would not produce.
    static std::vector<uint8_t> Packet(uint32_t role, uint32_t kind, uint16_t port = 0) {
        ListenerPacket packet(role, kind);
        packet.SetPort(port);
        return std::vector<uint8_t>(packet.buffer_, packet.buffer_ + ListenerPacket::kSize);
    }

    // Two sessions carry a reliable message each way.
    static void ExpectConnected(Session* a, Session* b, FakeClock& clock) {
        // These assertions leave only this helper; the calling test goes on.
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        // Both delivery callbacks write into this local vector, so the sessions must not be
        // updated again after the function returns.
        std::vector<int> got;
        for (Session* session : {a, b}) {
            session->SetBufferingReceivedMessages(false);
            // The callback owns what it is given and deletes both the message and its record. Only
            // test messages are counted; a listener message left over from the handshake is
            // deleted without upsetting the result.
            session->SetDeliverCallback([&got](Session::MessageReceived* record) {
                if (record->message->type_ == MessageType::Test)
                    got.push_back(static_cast<TestMessage*>(record->message)->shortValue_);
                Session::DeleteMessage(record->message);
                delete record;
            });
            // A sent message comes back as a pointer to const but is still the test's to free,
            // hence the cast.
            session->SetMessageSentCallback([](const NetworkMessageBase* message) {
                Session::DeleteMessage(const_cast<NetworkMessageBase*>(message));
            });
        }
        for (int side = 0; side < 2; ++side) {
            TestMessage* message =
                static_cast<TestMessage*>(MessageSerializer::Instance()->CreateMessage(17));
            // Side 0 sends 1 and side 1 sends 2, so the values received show which directions
            // work.
            message->shortValue_ = static_cast<int16_t>(side + 1);
            EXPECT_EQ((side == 0 ? a : b)->QueueMessage(message), Session::Ok);
        }
        // Up to 1200 steps, or 5 s of simulated time, ending as soon as two test messages have
        // arrived. Both sessions must be updated in each step, as either may have something to
        // send or to receive.
        for (int i = 0; i < 240 * 5 && got.size() < 2; ++i) {
            clock.Advance(1.0 / 240.0);
            EXPECT_EQ(a->Update(), Session::Ok);
            EXPECT_EQ(b->Update(), Session::Ok);
        }
        // The two directions may finish in either order, so the values are sorted first. A message
        // delivered twice in place of the other would give {1, 1} or {2, 2} and fail.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, (std::vector<int>{1, 2}));
    }

    // Pairs `peer` with a fresh peer, checks that both directions carry a
    // message, then closes both sessions: they hold the discovery port.
    void PairWithAFreshPeer(PeerListener& peer, Session*& slot) {
        // `other` lives only for this call. The assertions below leave just this helper, so
        // callers test HasFatalFailure() afterwards.
        PeerListener other;
        ASSERT_EQ(other.Start(KeepListenerMessage), Listener::Ok);
        Session* sessionOther = nullptr;
        std::vector<PeerListener::State> statesPeer, statesOther;
        Pair(peer, other, slot, sessionOther, statesPeer, statesOther);
        ASSERT_NE(slot, nullptr);
        ASSERT_NE(sessionOther, nullptr);
        ExpectConnected(slot, sessionOther, clock_);
        // The caller's slot still holds the old address after this and must not be used again.
        for (Session* session : {slot, sessionOther}) delete session;
    }

    // The order of these members matters: network_ is built with clock_, so the clock has to be
    // declared first, and as members are destroyed in reverse it also outlives the network.
    FakeClock clock_;
    NetworkMemory memory_;
    LoopbackDiscovery discovery_{kDiscoveryPort};
    SimulatedNetwork network_{clock_, 5};
    // Owning pointers, filled through Keep and deleted in TearDown. A session that a test deletes
    // itself must not be in here.
    std::vector<Session*> sessions_;
};

TEST_F(ListenerTest, SetUpCallsReportTheirResults) {
    // The fixture has already initialized the library, so a second call is refused and the port
    // stays as it was.
    EXPECT_EQ(Listener::Initialize(kDiscoveryPort), AlreadyInitialized);
    EXPECT_EQ(GetBroadcastPort(), kDiscoveryPort);
    ClientListener client;
    ServerListener server;
    PeerListener peer;
    // Stop and Update on a listener that was not started give an error code and do nothing else;
    // the same holds for a second Start below.
    EXPECT_EQ(client.Stop(), NotStarted);
    EXPECT_EQ(server.Stop(), NotStarted);
    EXPECT_EQ(peer.Stop(), NotStarted);
    Session* slot = nullptr;
    EXPECT_EQ(client.Update(slot), NotStarted);
    ASSERT_EQ(client.Start([](const BaseSocket::Remote&, const ListenerPacket&) { return 0; },
                           KeepListenerMessage),
              Listener::Ok);
    EXPECT_EQ(client.Start([](const BaseSocket::Remote&, const ListenerPacket&) { return 0; },
                           KeepListenerMessage),
              AlreadyStarted);
    ASSERT_EQ(server.Start(KeepListenerMessage, [](ListenerPacket&) { return 0; }), Listener::Ok);
    EXPECT_EQ(server.Start(KeepListenerMessage, [](ListenerPacket&) { return 0; }), AlreadyStarted);
    EXPECT_EQ(client.Stop(), Listener::Ok);
    EXPECT_EQ(server.Stop(), Listener::Ok);
    // Shutdown comes after both listeners are stopped. The last Initialize puts the library back
    // into the state in which the test began, ready for the fixture's own clean-up.
    EXPECT_EQ(Listener::Shutdown(), Listener::Ok);
    EXPECT_EQ(Listener::Shutdown(), NotInitialized);
    EXPECT_EQ(Listener::Initialize(kDiscoveryPort), Listener::Ok);
}

// A discovery port the system will not give and a network that will not
// carry a datagram are reported in every configuration, only the first time
// of a run (the listeners and their owners keep trying), and the listeners
// work once the network does.
TEST_F(ListenerTest, DiscoveryOpensAndSendsThatFailAreReportedOnceARun) {
    AssertRecorder recorder;
    ClientListener client;
    ServerListener server;
    PeerListener peer;
    // Start needs its callbacks on each call, so the repeated attempts share these lambdas. The
    // client's callback ignores servers, which keeps it from connecting.
    auto startClient = [&] {
        return client.Start([](const BaseSocket::Remote&, const ListenerPacket&) { return 0; },
                            KeepListenerMessage);
    };
    auto startServer = [&] {
        return server.Start(KeepListenerMessage, [](ListenerPacket&) { return 0; });
    };
    network_.failBinds_ = true;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The caller gets NotStarted on all three attempts; it is only the log line that appears
        // once. The counts after the loop would be 3 if each failure were logged.
        EXPECT_EQ(startClient(), Listener::NotStarted);
        EXPECT_EQ(startServer(), Listener::NotStarted);
        EXPECT_EQ(peer.Start(KeepListenerMessage), Listener::NotStarted);
    }
    for (const char* who : {"The client", "The server", "The peer"})
        EXPECT_EQ(recorder.Logged(std::string(who) + " could not open"), 1) << who;
    network_.failBinds_ = false;
    ASSERT_EQ(startClient(), Listener::Ok);
    ASSERT_EQ(startServer(), Listener::Ok);

    network_.failSends_ = true;
    // A hello that cannot be sent still returns Ok, so the log is the one place where the failure
    // shows.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(client.BroadcastHello(), Listener::Ok);
    // Three hellos from a client, each answered in vain.
    const std::vector<uint8_t> hello = Packet(kRoleClient, kKindHello);
    Session* slot = nullptr;
    for (int i = 0; i < 3; ++i) {
        // The hello is injected because ordinary sends are failing at this point. It carries the
        // client's address, so the server has somewhere to send its answer, and that answer is the
        // send that fails.
        network_.Inject(kDiscoveryPort, hello.data(), static_cast<int>(hello.size()),
                        client.GetSocket().GetLocal().address_);
        // The 0.2 s between hellos lets the server take up each one by itself, which gives three
        // failed answers and not one.
        Run(0.2, [&] { server.Update(slot); });
    }
    EXPECT_EQ(recorder.Logged("The client could not send"), 1);
    EXPECT_EQ(recorder.Logged("The server could not send"), 1);
    // A send that goes through ends the run: the next failure is news.
    network_.failSends_ = false;
    EXPECT_EQ(client.BroadcastHello(), Listener::Ok);
    network_.failSends_ = true;
    EXPECT_EQ(client.BroadcastHello(), Listener::Ok);
    EXPECT_EQ(recorder.Logged("The client could not send"), 2);

    // The peer's hello goes out once a second.
    EXPECT_EQ(server.Stop(), Listener::Ok);
    ASSERT_EQ(peer.Start(KeepListenerMessage), Listener::Ok);
    // Sends are still failing here, so 3.5 s covers several lost hellos from the peer, yet one
    // line is expected.
    Run(3.5, [&] { peer.Update(slot); });
    EXPECT_EQ(recorder.Logged("The peer could not send"), 1);
    // The same slot was passed to the server's updates above, so this also shows that the server
    // handed out nothing.
    EXPECT_EQ(slot, nullptr);
}

TEST_F(ListenerTest, AClientFindsAServerAndBothGetConnectedSessions) {
    Server server;
    server.Start();
    Client client;
    client.Start();
    // The time returned is not needed; the assertions that follow decide whether the handshake
    // succeeded.
    Handshake(client, server);
    ASSERT_NE(client.session, nullptr);
    ASSERT_EQ(server.sessions.size(), 1u);
    // Compares the whole list, so a decline or a failed attempt on the way to the session would be
    // noticed.
    EXPECT_EQ(client.results, std::vector<int>{SessionReady});
    // The two sides end differently: a client is finished after one session, while a server
    // returns to Idle and can take the next client.
    EXPECT_EQ(client.listener.GetState(), ClientListener::Stopped);
    EXPECT_EQ(server.listener.GetState(), ServerListener::Idle);
    EXPECT_GE(server.helloCalls, 1);
    // The client talks from its discovery port.
    EXPECT_FALSE(client.listener.GetSocket().IsOpen());
    ExpectConnected(Keep(client.session), Keep(server.sessions[0]), clock_);
}

TEST_F(ListenerTest, AnUnansweredRequestReturnsToSearchingAfterThreeSeconds) {
    ClientListener client;
    ASSERT_EQ(client.Start([](const BaseSocket::Remote&, const ListenerPacket&) { return 0; },
                           KeepListenerMessage),
              Listener::Ok);
    // An open socket whose datagrams the test does not read: the request has a real destination
    // but gets no reply.
    BroadcastSocket silent;
    ASSERT_TRUE(silent.Open(0).IsOk());
    BaseSocket::Remote server = AddressOf(silent);
    // Calling ConnectTo directly skips the search, so the 3 s limit is measured from a known
    // moment.
    client.ConnectTo(server, ListenerPacket(kRoleServer, kKindHello));
    EXPECT_EQ(client.GetState(), ClientListener::Connecting);
    Session* slot = nullptr;
    // 2.9 s lies just under the limit and the further 0.2 s brings the total to 3.1 s, just over
    // it. Together the two runs pin the limit from both sides.
    Run(2.9, [&] { client.Update(slot); });
    EXPECT_EQ(client.GetState(), ClientListener::Connecting);
    Run(0.2, [&] { client.Update(slot); });
    EXPECT_EQ(client.GetState(), ClientListener::Searching);
    EXPECT_EQ(slot, nullptr);
}

TEST_F(ListenerTest, ADeclinedClientIsToldOnceAndSearchesAgain) {
    Server server;
    int asked = 0;
    server.Start([&](const BaseSocket::Remote&, const ListenerPacket&) {
        ++asked;
        // Only the first request is turned down. The client's callback reconnects at the next
        // server hello, and that second request is let through.
        return asked == 1 ? Ignore : 0;
    });
    Client client;
    client.Start();
    // Two rounds of hello and request have to fit in, so this gets 4 s instead of the usual 3.
    Handshake(client, server, 1, nullptr, 4.0);
    ASSERT_GE(client.results.size(), 2u);
    EXPECT_EQ(client.results[0], Declined);
    EXPECT_EQ(client.results.back(), SessionReady);
    // The server may answer repeats of the first request as well, but the owner must hear of the
    // decline once.
    EXPECT_EQ(std::count(client.results.begin(), client.results.end(), Declined), 1);
    EXPECT_TRUE(client.listener.WasDeclined() || client.session != nullptr);
    ASSERT_EQ(server.sessions.size(), 1u);
    ExpectConnected(Keep(client.session), Keep(server.sessions[0]), clock_);
}

// Requests and replies as the server sees them from scripted clients, with
// hostile traffic at each stage; a good client still connects afterwards.
TEST_F(ListenerTest, AServerAnswersRepeatsAndIgnoresStrangersAndGarbage) {
    Server server;
    server.Start();
    // `first` and `second` play two clients by hand, and `stranger` sends what should be ignored.
    // Separate sockets let the test see who was answered.
    BroadcastSocket first, second, stranger;
    ASSERT_TRUE(first.Open(0).IsOk());
    ASSERT_TRUE(second.Open(0).IsOk());
    ASSERT_TRUE(stranger.Open(0).IsOk());
    auto step = [&] { server.Step(); };
    // Reads the next datagram of packet size, skipping those of another size. False means that
    // nothing more could be read, which the test uses to show that no answer was sent.
    auto readReply = [](BroadcastSocket& socket, ListenerPacket& packet) {
        BaseSocket::Remote from;
        while (true) {
            const SocketResult result =
                socket.ReceiveFrom(packet.buffer_, ListenerPacket::kSize, from);
            if (result.IsOk()) return true;
            if (result.code != SocketResult::SizeMismatch) return false;
        }
    };

    // Garbage of every kind while idle: nothing is answered or accepted.
    std::mt19937 random(3);
    // Nine chosen datagrams: four of the wrong size, one with an unknown kind, one with an unknown
    // role, and three whose words are known but not a client's hello or request. The generator's
    // seed is fixed, so the fifty random ones added below are the same in each run.
    std::vector<std::vector<uint8_t>> garbage = {
        {},
        std::vector<uint8_t>(139, 0x11),
        std::vector<uint8_t>(141, 0x11),
        std::vector<uint8_t>(520, 0x22),
        Packet(kRoleClient, 0x12345678),
        Packet(0x01020304, kKindConnect),
        Packet(kRoleServer, kKindHello),
        Packet(kRolePeer, kKindHello),
        Packet(kRoleClient, kKindAccepted),
    };
    for (int i = 0; i < 50; ++i) {
        std::vector<uint8_t> bytes(ListenerPacket::kSize);
        for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
        garbage.push_back(bytes);
    }
    for (const auto& bytes : garbage) SendRaw(bytes, kDiscoveryPort, stranger);
    Run(0.3, step);
    EXPECT_FALSE(server.listener.HasPendingClient());
    ListenerPacket reply;
    // The 59 datagrams came from one socket, so a single failed read shows that none of them was
    // answered.
    EXPECT_FALSE(readReply(stranger, reply));

    // A hello gets the server's hello with the callback's data.
    SendRaw(Packet(kRoleClient, kKindHello), kDiscoveryPort, first);
    Run(0.15, step);
    ASSERT_TRUE(readReply(first, reply));
    EXPECT_TRUE(reply.Is(kRoleServer, kKindHello));
    EXPECT_EQ(reply.buffer_[ListenerPacket::kDataOffset], 'Q');

    // A request: accepted with a port; the same client's repeats get the
    // same port; a second client is ignored while the first is pending.
    SendRaw(Packet(kRoleClient, kKindConnect), kDiscoveryPort, first);
    Run(0.15, step);
    ASSERT_TRUE(readReply(first, reply));
    ASSERT_TRUE(reply.Is(kRoleServer, kKindAccepted));
    // Kept for comparison with the repeats: a new port for the same client would mean that a
    // second session had been set up for it.
    const uint16_t port = reply.GetPort();
    EXPECT_NE(port, 0);
    EXPECT_TRUE(server.listener.HasPendingClient());
    // A client that misses a reply asks again. The three repeats should bring three replies, while
    // the one request from `second` brings none.
    for (int i = 0; i < 3; ++i) SendRaw(Packet(kRoleClient, kKindConnect), kDiscoveryPort, first);
    SendRaw(Packet(kRoleClient, kKindConnect), kDiscoveryPort, second);
    Run(0.15, step);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(readReply(first, reply)) << i;
        EXPECT_TRUE(reply.Is(kRoleServer, kKindAccepted));
        EXPECT_EQ(reply.GetPort(), port);
    }
    EXPECT_FALSE(readReply(second, reply));

    // The pending client never confirms: dropped after 3 s, the second
    // client's next request is accepted.
    Run(3.0, step);
    // The earlier 0.15 s and these 3 s put the request past the limit, so the server must have let
    // the client go by itself.
    EXPECT_FALSE(server.listener.HasPendingClient());
    SendRaw(Packet(kRoleClient, kKindConnect), kDiscoveryPort, second);
    Run(0.15, step);
    ASSERT_TRUE(readReply(second, reply));
    EXPECT_TRUE(reply.Is(kRoleServer, kKindAccepted));
    // The port shows that the pending client is `second` and not a leftover of `first`.
    EXPECT_EQ(server.listener.GetPendingClient().GetPort(), second.GetPort());
    Run(3.2, step);
    EXPECT_FALSE(server.listener.HasPendingClient());

    // After all that, a real client connects.
    Client client;
    client.Start();
    Handshake(client, server);
    ASSERT_EQ(server.sessions.size(), 1u);
    ExpectConnected(Keep(client.session), Keep(server.sessions[0]), clock_);
}

// A confirmed client's requests still on their way must not make it a
// pending client again (a ghost that blocks others for 3 s).
TEST_F(ListenerTest, StaleRequestsOfAConnectedClientAreIgnoredAndTheNextClientJoinsAtOnce) {
    Server server;
    // The owner ignores clients that already have a session.
    server.Start(nullptr, [&](const BaseSocket::Remote& remote) {
        // The list is captured by reference, so the filter also sees sessions handed out after
        // Start. It compares the address a request comes from with the remote address of each
        // session.
        for (Session* session : server.sessions)
            if (session->GetLink()->GetSocket()->GetRemote() == remote) return int{Ignore};
        // Both returns are written as int so that the lambda has one deduced return type.
        return int{Listener::Ok};
    });
    // Once handed out, a session is the owner's to update. This stands in for that owner and also
    // checks that the existing connections stay healthy while others join.
    auto updateSessions = [&] {
        for (Session* session : server.sessions) EXPECT_EQ(session->Update(), Session::Ok);
    };
    Client a;
    a.Start();
    Handshake(a, server, 1, updateSessions);
    ASSERT_NE(a.session, nullptr);
    ASSERT_EQ(server.sessions.size(), 1u);
    Keep(a.session);

    // a's requests still on their way arrive late, from a's discovery port.
    const BaseSocket::Remote aRemote = server.sessions[0]->GetLink()->GetSocket()->GetRemote();
    // Ten requests, each enough to make the client pending again if the filter did not turn it
    // away.
    for (int i = 0; i < 10; ++i) {
        const std::vector<uint8_t> request = Packet(kRoleClient, kKindConnect);
        network_.Inject(kDiscoveryPort, request.data(), static_cast<int>(request.size()),
                        aRemote.address_);
    }
    Run(0.3, [&] {
        server.Step();
        updateSessions();
        EXPECT_EQ(a.session->Update(), Session::Ok);
    });
    EXPECT_FALSE(server.listener.HasPendingClient());

    Client b;
    b.Start();
    // Waits for a total of two sessions, as the first client's is already in the list. The first
    // client's session is updated along the way so that its connection does not go quiet.
    const double waited = Handshake(b, server, 2, [&] {
        updateSessions();
        EXPECT_EQ(a.session->Update(), Session::Ok);
    });
    ASSERT_NE(b.session, nullptr);
    // Well under the 3 s for which a ghost would hold the server's one pending place.
    EXPECT_LT(waited, 1.5);
    ASSERT_EQ(server.sessions.size(), 2u);
    Keep(b.session);
    // The server's sessions are handed to the fixture together here, the first client's included,
    // so none of them may be kept earlier in this test.
    for (Session* session : server.sessions) Keep(session);
    ExpectConnected(b.session, server.sessions[1], clock_);
}

// The server accepts but its session never answers: the client's
// confirmation gives up after 3 s without touching the deleted session, and
// the owner restarts it.
TEST_F(ListenerTest, AClientConfirmationThatNeverCompletesFailsAndTheListenerRestarts) {
    BroadcastSocket fakeServer;
    ASSERT_TRUE(fakeServer.Open(0).IsOk());
    // Bound to a port that can be named in a reply, but not updated or read, so a session aimed at
    // it gets no answer.
    Socket deaf;
    BaseSocket::Remote any(BaseSocket::Remote::Localhost, 0);
    ASSERT_TRUE(deaf.BaseSocket::Open(any).IsOk());

    ClientListener client;
    ASSERT_EQ(client.Start([](const BaseSocket::Remote&, const ListenerPacket&) { return 0; },
                           KeepListenerMessage),
              Listener::Ok);
    BaseSocket::Remote server = AddressOf(fakeServer);
    client.ConnectTo(server, ListenerPacket(kRoleServer, kKindHello));
    // Replies from a stranger and an accepted reply naming port 0 change nothing.
    BroadcastSocket stranger;
    ASSERT_TRUE(stranger.Open(0).IsOk());
    BaseSocket::Remote clientRemote = client.GetSocket().GetLocal();
    // Each of these two replies has one thing wrong. The stranger's names a usable port but comes
    // from the wrong sender; the fake server's comes from the right sender but names port 0.
    EXPECT_TRUE(stranger
                    .SendTo(Packet(kRoleServer, kKindAccepted, deaf.GetPort()).data(),
                            ListenerPacket::kSize, clientRemote)
                    .IsOk());
    EXPECT_TRUE(fakeServer
                    .SendTo(Packet(kRoleServer, kKindAccepted, 0).data(), ListenerPacket::kSize,
                            clientRemote)
                    .IsOk());
    Session* slot = nullptr;
    Run(0.3, [&] { client.Update(slot); });
    EXPECT_EQ(client.GetState(), ClientListener::Connecting);

    // Now sender and port are both right, so the client moves on and builds a session, although
    // nothing will answer at the other end.
    EXPECT_TRUE(fakeServer
                    .SendTo(Packet(kRoleServer, kKindAccepted, deaf.GetPort()).data(),
                            ListenerPacket::kSize, clientRemote)
                    .IsOk());
    Run(0.3, [&] { client.Update(slot); });
    ASSERT_EQ(client.GetState(), ClientListener::Confirming);
    // Until the hand-over the half-built session belongs to the listener, so the test must neither
    // keep nor delete it.
    ASSERT_NE(client.GetSession(), nullptr);

    std::vector<int> results;
    Run(3.0, [&] {
        const int result = client.Update(slot);
        if (result != Listener::Ok) results.push_back(result);
    });
    ASSERT_FALSE(results.empty());
    // Only the first result is compared, because the loop goes on updating after the failure and
    // may collect more.
    EXPECT_EQ(results.front(), ClientListener::kHandshakeFailed);
    EXPECT_EQ(client.GetState(), ClientListener::Failed);
    EXPECT_EQ(client.GetSession(), nullptr);
    EXPECT_EQ(slot, nullptr);

    // A failed client stays in Failed until its owner acts: it needs this Stop before Start brings
    // it back to searching.
    EXPECT_EQ(client.Stop(), Listener::Ok);
    ASSERT_EQ(client.Start([](const BaseSocket::Remote&, const ListenerPacket&) { return 0; },
                           KeepListenerMessage),
              Listener::Ok);
    EXPECT_EQ(client.GetState(), ClientListener::Searching);
}

// The confirmation inside the new session: the wrong header drops the
// client, a double message counts once.
TEST_F(ListenerTest, AServerCompletesOnlyOnTheClientsConfirmation) {
    // One script: the headers sent inside the new session, and whether the server should hand the
    // session out.
    struct Case {
        const char* what;
        std::vector<ListenerPacketHeader> messages;
        bool completes;
    };
    const Case cases[] = {
        {"the client's confirmation", {{kRoleClient, kKindConnect}}, true},
        {"a peer's confirmation", {{kRolePeer, kKindConnect}}, false},
        {"a client's hello", {{kRoleClient, kKindHello}}, false},
        {"two confirmations", {{kRoleClient, kKindConnect}, {kRoleClient, kKindConnect}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Server server;
        server.Start();
        BroadcastSocket client;
        ASSERT_TRUE(client.Open(0).IsOk());
        SendRaw(Packet(kRoleClient, kKindConnect), kDiscoveryPort, client);
        Run(0.15, [&] { server.Step(); });
        ListenerPacket reply;
        BaseSocket::Remote from;
        ASSERT_TRUE(client.ReceiveFrom(reply.buffer_, ListenerPacket::kSize, from).IsOk());
        ASSERT_TRUE(reply.Is(kRoleServer, kKindAccepted));
        // The request went to the discovery port, but the session lives on the port named in the
        // reply. The address therefore combines the host that answered with that port.
        BaseSocket::Remote serverSession = from;
        serverSession.address_.SetPort(reply.GetPort());
        Session* session = nullptr;
        // Built on the socket that sent the request, so that the server hears the session from the
        // client it accepted.
        ASSERT_EQ(CreatePeerSession(session, DeleteListenerMessage, client, serverSession),
                  Listener::Ok);
        Keep(session);
        for (const ListenerPacketHeader& header : c.messages) {
            NetworkMessageBase* message = MessageSerializer::Instance()->CreateMessage(22);
            static_cast<ListenerMessage*>(message)->header_ = header;
            EXPECT_EQ(session->QueueMessage(message), Session::Ok);
        }
        // Ends when the server hands out a session or gives up the client. The 1 s limit is well
        // below the 3 s for a silent client, so a wrong header has to drop the client at once and
        // not by running out of time.
        Run(
            1.0,
            [&] {
                EXPECT_EQ(session->Update(), Session::Ok);
                server.Step();
            },
            [&] { return !server.sessions.empty() || !server.listener.HasPendingClient(); });
        // Exactly one session is expected even for two confirmations, and none after a wrong
        // header.
        EXPECT_EQ(server.sessions.size(), c.completes ? 1u : 0u);
        EXPECT_FALSE(server.listener.HasPendingClient());
        EXPECT_EQ(server.listener.GetState(), ServerListener::Idle);
        for (Session* s : server.sessions) Keep(s);
    }
}

TEST_F(ListenerTest, TwoPeersOnOnePortPairWithEachOther) {
    PeerListener a;
    PeerListener b;
    ASSERT_EQ(a.Start(KeepListenerMessage), Listener::Ok);
    ASSERT_EQ(b.Start(KeepListenerMessage), Listener::Ok);
    Session* sessionA = nullptr;
    Session* sessionB = nullptr;
    std::vector<PeerListener::State> statesA, statesB;
    Pair(a, b, sessionA, sessionB, statesA, statesB);
    ASSERT_NE(sessionA, nullptr);
    ASSERT_NE(sessionB, nullptr);
    Keep(sessionA);
    Keep(sessionB);
    // One offered, the other answered.
    const bool aOffered =
        std::find(statesA.begin(), statesA.end(), PeerListener::Offering) != statesA.end();
    // Which of the two peers offers is not fixed, so the test looks for Offering in a's path and
    // takes the other as the answerer. If a did not offer, a itself must have gone through
    // Answering.
    const std::vector<PeerListener::State>& answerer = aOffered ? statesB : statesA;
    EXPECT_NE(std::find(answerer.begin(), answerer.end(), PeerListener::Answering), answerer.end());
    // One session's remote port and the other's own port are both the discovery port: paired peers
    // go on talking there, which is why their sessions keep it occupied.
    EXPECT_EQ(sessionA->GetLink()->GetSocket()->GetRemote().GetPort(), kDiscoveryPort);
    EXPECT_EQ(sessionB->GetLink()->GetSocket()->GetPort(), kDiscoveryPort);
    ExpectConnected(sessionA, sessionB, clock_);
}

TEST_F(ListenerTest, APeerThatHearsNoOneKeepsListening) {
    PeerListener peer;
    ASSERT_EQ(peer.Start(KeepListenerMessage), Listener::Ok);
    Session* slot = nullptr;
    // Long enough for several of the peer's own hellos, none of which may lead it into pairing.
    Run(5.0, [&] { peer.Update(slot); });
    EXPECT_EQ(peer.GetState(), PeerListener::Listening);
    EXPECT_EQ(slot, nullptr);
}

// A peer stopped without closing (a caller's slip, reported) starts again:
// what it still held, its socket or its half-built session, is closed first.
// One whose session went to its owner starts again once that session, which
// holds the discovery port, is closed.
TEST_F(ListenerTest, AStoppedPeerStartsAgain) {
    // Taken before any peer exists, as the baseline for the leak check further down.
    const int live = memory_.GetLiveCount();
    AssertRecorder recorder;
    PeerListener peer;
    ASSERT_EQ(peer.Start(KeepListenerMessage), Listener::Ok);
    Session* slot = nullptr;
    Run(0.2, [&] { peer.Update(slot); });
    // With false the peer stops but keeps its socket open, so the next Start has to close it
    // before the port can be opened again.
    EXPECT_EQ(peer.Stop(false), Listener::Ok);
    ASSERT_EQ(peer.Start(KeepListenerMessage), Listener::Ok);
    EXPECT_EQ(peer.GetState(), PeerListener::Listening);

    // Offering to a stranger that never answers: the half-built session
    // holds the discovery port.
    BroadcastSocket stranger;
    ASSERT_TRUE(stranger.Open(0).IsOk());
    SendRaw(Packet(kRolePeer, kKindHello), kDiscoveryPort, stranger);
    // Stops as soon as the offer is made, so that the peer still holds its half-built session when
    // it is stopped.
    Run(
        0.5, [&] { peer.Update(slot); }, [&] { return peer.GetState() == PeerListener::Offering; });
    ASSERT_EQ(peer.GetState(), PeerListener::Offering);
    EXPECT_EQ(peer.Stop(false), Listener::Ok);
    ASSERT_EQ(peer.Start(KeepListenerMessage), Listener::Ok);
    EXPECT_EQ(peer.GetState(), PeerListener::Listening);
    EXPECT_EQ(peer.GetSession(), nullptr);
    // Back at the baseline although the peer is running again, so Start has freed the half-built
    // session.
    EXPECT_EQ(memory_.GetLiveCount(), live);
    // The slips are counted only in development builds. Elsewhere the recorder is not cleared, so
    // the final check for zero also shows that nothing was reported for them there.
    if (VANTORIN_DEVELOPMENT) {
        EXPECT_EQ(recorder.Count(), 2u);  // the two slips
        recorder.Clear();
    }

    PairWithAFreshPeer(peer, slot);
    // Needed because a fatal assertion in the helper returns only from the helper; without this
    // line the test would go on with a broken pairing.
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(peer.GetState(), PeerListener::Stopped);
    // No Stop is needed here: handing over the session already stopped the peer.
    ASSERT_EQ(peer.Start(KeepListenerMessage), Listener::Ok);
    EXPECT_EQ(peer.GetState(), PeerListener::Listening);
    EXPECT_EQ(recorder.Count(), 0u);
}

// Hostile traffic at each stage of a peer's pairing, from a stranger's own
// socket: nothing is handed out, the peer listens again within the stage's
// time limit without a report beyond undecodable data, and a real peer then
// pairs with it.
TEST_F(ListenerTest, APeerShrugsOffHostileTrafficAtEveryStageAndStillPairs) {
    // The stranger: raw datagrams from its socket, or a session from it (its
    // link datagrams are the sign a peer answers) carrying `messages`.
    struct Stranger {
        BroadcastSocket socket;
        Session* session = nullptr;
        // Runs before the socket member is destroyed, so the session goes first. Deleting null is
        // fine for cases that use raw datagrams alone.
        ~Stranger() { delete session; }
    };
    auto deleteMessage = [](const NetworkMessageBase* message) {
        Session::DeleteMessage(const_cast<NetworkMessageBase*>(message));
    };
    auto listenerMessage = [](uint32_t role, uint32_t kind) {
        NetworkMessageBase* message = MessageSerializer::Instance()->CreateMessage(22);
        static_cast<ListenerMessage*>(message)->header_ = ListenerPacketHeader{role, kind};
        return message;
    };
    // One generator serves all the cases in order, so adding or moving a case changes the bytes
    // that later ones send.
    std::mt19937 random(7);
    auto randomBytes = [&](size_t size) {
        std::vector<uint8_t> bytes(size);
        for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
        return bytes;
    };
    const BaseSocket::Remote discovery(BaseSocket::Remote::Localhost, kDiscoveryPort);

    struct Case {
        const char* what;
        std::function<void(Stranger&)> send;
        PeerListener::State reached;  // the stage the traffic leads the peer into
        double within;                // seconds until it listens again, at most
        bool silent;                  // the stranger's session falls silent there
    };
    const Case cases[] = {
        {"foreign and unknown words",
         [&](Stranger& stranger) {
             // Five packets of the right size whose words are not a peer's hello, then twenty
             // random ones. None may move the peer out of Listening, so the time limit of this
             // case is not used.
             std::vector<std::vector<uint8_t>> garbage = {
                 Packet(kRoleClient, kKindHello),          Packet(kRoleServer, kKindHello),
                 Packet(kRolePeer, kKindConnect),          Packet(kRolePeer, 0x12345678),
                 Packet(kRoleServer, kKindAccepted, 4000),
             };
             for (int i = 0; i < 20; ++i) garbage.push_back(randomBytes(ListenerPacket::kSize));
             for (const auto& bytes : garbage) SendRaw(bytes, kDiscoveryPort, stranger.socket);
         },
         PeerListener::Listening, 0.0, false},
        {"a stranger's hello that never takes the offer",
         [&](Stranger& stranger) {
             SendRaw(Packet(kRolePeer, kKindHello), kDiscoveryPort, stranger.socket);
         },
         PeerListener::Offering, 3.5, false},
        {"lone datagrams of the wrong size, nothing after them",
         [&](Stranger& stranger) {
             // A datagram that is not of packet size is taken as a sign of link traffic, so even
             // an empty one moves the peer to Answering. With nothing after it, the peer has to
             // give up.
             for (size_t size : {size_t{0}, size_t{1}, size_t{139}, size_t{141}})
                 SendRaw(randomBytes(size), kDiscoveryPort, stranger.socket);
         },
         PeerListener::Answering, 1.5, false},
        {"garbage link datagrams",
         [&](Stranger& stranger) {
             // These have the full size of a link datagram, which takes the peer one stage
             // further, to Confirming, though the content is random.
             for (int i = 0; i < 4; ++i)
                 SendRaw(randomBytes(Link::packetSize), kDiscoveryPort, stranger.socket);
         },
         PeerListener::Confirming, 3.5, false},
        {"a session that confirms as a client",
         [&](Stranger& stranger) {
             ASSERT_EQ(
                 CreatePeerSession(stranger.session, deleteMessage, stranger.socket, discovery),
                 Listener::Ok);
             // The right kind with the wrong role is rejected as soon as it is read, hence 1 s
             // here against 3.5 s for the cases that have to run out of time.
             EXPECT_EQ(stranger.session->QueueMessage(listenerMessage(kRoleClient, kKindConnect)),
                       Session::Ok);
         },
         PeerListener::Confirming, 1.0, false},
        {"a session that sends other kinds, never a confirmation",
         [&](Stranger& stranger) {
             ASSERT_EQ(
                 CreatePeerSession(stranger.session, deleteMessage, stranger.socket, discovery),
                 Listener::Ok);
             // The session itself works and delivers messages, which must not count as a
             // confirmation or keep the peer waiting beyond its limit.
             for (int i = 0; i < 2; ++i)
                 EXPECT_EQ(stranger.session->QueueMessage(
                               MessageSerializer::Instance()->CreateMessage(17)),
                           Session::Ok);
         },
         PeerListener::Confirming, 3.5, false},
        {"a session that falls silent before confirming",
         [&](Stranger& stranger) {
             ASSERT_EQ(
                 CreatePeerSession(stranger.session, deleteMessage, stranger.socket, discovery),
                 Listener::Ok);
         },
         PeerListener::Confirming, 3.5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AssertRecorder recorder;
        PeerListener peer;
        ASSERT_EQ(peer.Start(KeepListenerMessage), Listener::Ok);
        Session* slot = nullptr;
        // Lets the peer settle into Listening before the traffic starts.
        Run(0.2, [&] { peer.Update(slot); });
        {
            // This block ends the stranger's life before the pairing below, so its socket and
            // session cannot disturb the fresh peer.
            Stranger stranger;
            ASSERT_TRUE(stranger.socket.Open(0).IsOk());
            c.send(stranger);
            std::vector<PeerListener::State> states{peer.GetState()};
            // The case that should stay in Listening counts as reached from the start; the others
            // have to enter their stage first.
            bool reached = c.reached == PeerListener::Listening;
            bool silent = false;
            double waited = 0.0;
            Run(
                5.0,
                [&] {
                    waited += 1.0 / 240.0;
                    // Latches once the peer is seen confirming, after which the stranger's session
                    // is no longer updated. It is set before the peer's update, so the silence
                    // begins on the step after the peer enters that stage.
                    silent = silent || (c.silent && peer.GetState() == PeerListener::Confirming);
                    if (stranger.session != nullptr && !silent) {
                        EXPECT_EQ(stranger.session->Update(), Session::Ok);
                    }
                    peer.Update(slot);
                    if (states.back() != peer.GetState()) states.push_back(peer.GetState());
                    reached = reached || peer.GetState() == c.reached;
                },
                [&] {
                    // Ends when the peer is listening again after its stage. For the case that
                    // should not leave Listening this stays false, so the full 5 s are watched.
                    return reached && peer.GetState() == PeerListener::Listening &&
                           c.reached != PeerListener::Listening;
                });
            // Without this check a peer that ignored the traffic altogether would look the same as
            // one that recovered from it.
            EXPECT_TRUE(reached);
            EXPECT_EQ(peer.GetState(), PeerListener::Listening);
            if (c.reached == PeerListener::Listening)
                EXPECT_EQ(states, std::vector<PeerListener::State>{PeerListener::Listening});
            else
                EXPECT_LE(waited, c.within);
            EXPECT_EQ(slot, nullptr);
        }
        // Having no reports passes too. Any report that does come must be about data that could
        // not be decoded.
        for (const AssertInfo& info : recorder.Reports())
            EXPECT_NE(info.message.find("does not decode"), std::string::npos) << info.message;

        // The same peer, without a restart: recovering means being ready to pair and not merely
        // being back in Listening.
        PairWithAFreshPeer(peer, slot);
        ASSERT_FALSE(HasFatalFailure());
    }
}

}  // namespace
}  // namespace Vantorin
