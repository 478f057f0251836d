/*
 * Exercises sockets, broadcast sockets and remotes through real calls on the loopback network; a
 * single test swaps in a simulated network, to make name lookup fail. The socket library's started
 * state is shared by the whole process: the fixture starts it before each test, and the tests that
 * stop it start it again themselves. Sockets are opened on port 0 and the port they got is read
 * back, then used as the other side's destination. Receives do not wait, so arrival is polled in
 * bounded loops that turn a missing datagram into a failure, not a hang.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "AssertRecorder.h"
#include "FakeClock.h"
#include "SimulatedNetwork.h"
#include "network/BroadcastSocket.h"
#include "network/Socket.h"

namespace Vantorin {
namespace {

// Both the payload sent and the exact size the receiver asks for; a datagram of another length is
// a mismatch.
constexpr int kSize = 520;

// There is no TearDown, so the library stays started from one test to the next and SetUp then
// meets AlreadyStarted, which it ignores. It also restores the started state if a test that called
// CleanupWinsock ended early.
class SocketTest : public ::testing::Test {
protected:
    void SetUp() override { (void)StartWinsock(); }  // started already is as good

    // Two sockets on localhost at system-chosen ports, connected to each
    // other (fixed ports could collide with tests running in parallel).
    void OpenPair(Socket& a, Socket& b) {
        // Both sockets must be open before either connects, because each connect needs the port
        // the other was given. The ASSERT macros return from the enclosing function without a
        // value, so this helper has to be void and fills sockets the caller owns.
        BaseSocket::Remote localA(BaseSocket::Remote::Localhost, 0);
        BaseSocket::Remote localB(BaseSocket::Remote::Localhost, 0);
        ASSERT_EQ(a.BaseSocket::Open(localA).code, SocketResult::Ok);
        ASSERT_EQ(b.BaseSocket::Open(localB).code, SocketResult::Ok);
        ASSERT_EQ(a.Connect(BaseSocket::Remote(BaseSocket::Remote::Localhost, b.GetPort())).code,
                  SocketResult::Ok);
        ASSERT_EQ(b.Connect(BaseSocket::Remote(BaseSocket::Remote::Localhost, a.GetPort())).code,
                  SocketResult::Ok);
    }
};

TEST_F(SocketTest, StartingTwiceAndWorkingWithoutStartAreRefused) {
    EXPECT_EQ(StartWinsock().code, SocketResult::AlreadyStarted);
    CleanupWinsock();
    std::string dotted;
    // Even "localhost", which needs no system resolver, is refused while the library is stopped.
    EXPECT_EQ(BaseSocket::Remote::ResolveHost("localhost", dotted).code, SocketResult::NotStarted);
    BaseSocket socket;
    BaseSocket::Remote local;
    EXPECT_EQ(socket.Open(local).code, SocketResult::NotStarted);
    // Ok instead of AlreadyStarted shows that the cleanup really ended the first start.
    EXPECT_EQ(StartWinsock().code, SocketResult::Ok);
}

TEST_F(SocketTest, PortZeroBindsAChosenPortAndAHeldPortIsRefused) {
    Socket first;
    BaseSocket::Remote local(BaseSocket::Remote::Localhost, 0);
    ASSERT_EQ(first.BaseSocket::Open(local).code, SocketResult::Ok);
    const uint16_t port = first.GetPort();
    EXPECT_NE(port, 0);
    // Open writes the chosen port back into the remote it was given.
    EXPECT_EQ(local.GetPort(), port);
    EXPECT_TRUE(IsPortInUse(port));

    // Two passes, because the failed socket is destroyed at the end of each: the second pass shows
    // that neither the refused open nor the destructor released the port held by the first socket.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Socket second;
        BaseSocket::Remote same(BaseSocket::Remote::Localhost, port);
        EXPECT_EQ(second.BaseSocket::Open(same).code, SocketResult::PortInUse);
        EXPECT_FALSE(second.IsOpen());
        EXPECT_TRUE(IsPortInUse(port)) << "the entry belongs to the first socket";
    }
    // The remote now names the port this very socket holds, yet the answer is AlreadyOpen and not
    // PortInUse: the socket's own state is what gets reported.
    EXPECT_EQ(first.BaseSocket::Open(local).code, SocketResult::AlreadyOpen);
    EXPECT_EQ(first.Close().code, SocketResult::Ok);
    EXPECT_FALSE(IsPortInUse(port));
    EXPECT_EQ(first.Close().code, SocketResult::NotOpen);
}

TEST_F(SocketTest, ConnectedPairExchangesDatagramsAndCountsThem) {
    Socket a, b;
    OpenPair(a, b);
    EXPECT_EQ(a.Connect(b.GetRemote()).code, SocketResult::AlreadyConnected);

    // The totals span all sockets in the process, including those of earlier tests, so only the
    // differences are compared.
    const uint32_t wireSentBefore = GetTotalWireBytesSent();
    const uint32_t receivedBefore = GetTotalBytesReceived();
    std::vector<uint8_t> out(kSize), in(kSize, 0);
    // The pattern repeats only every 256 bytes (index 37 gives 259, stored as 3), so shifted or
    // missing bytes would show in the comparison.
    for (int i = 0; i < kSize; ++i) out[i] = static_cast<uint8_t>(i * 7);
    ASSERT_EQ(a.Send(out.data(), kSize).code, SocketResult::Ok);
    SocketResult received;
    for (int tries = 0; tries < 1000; ++tries) {
        received = b.Receive(in.data(), kSize);
        if (received.code != SocketResult::NothingReceived) break;
    }
    ASSERT_EQ(received.code, SocketResult::Ok);
    EXPECT_EQ(in, out);
    EXPECT_EQ(a.GetBytesSent(), 520u);
    // The wire count adds 42 bytes to each datagram: 520 + 42 = 562.
    EXPECT_EQ(a.GetWireBytesSent(), 562u);
    EXPECT_EQ(b.GetBytesReceived(), 520u);
    EXPECT_EQ(b.GetWireBytesReceived(), 562u);
    EXPECT_EQ(GetTotalWireBytesSent() - wireSentBefore, 562u);
    EXPECT_EQ(GetTotalBytesReceived() - receivedBefore, 520u);
    // One send must leave exactly one datagram, so the queue is empty again.
    EXPECT_EQ(b.Receive(in.data(), kSize).code, SocketResult::NothingReceived);
}

TEST_F(SocketTest, DatagramsOfAnotherSizeAreMismatchesAndUncounted) {
    Socket a, b;
    OpenPair(a, b);
    std::vector<uint8_t> buffer(600, 0xAB);
    std::vector<uint8_t> in(kSize);
    // One byte short, longer than the receive buffer, and far too short.
    for (int size : {519, 600, 1}) {
        ASSERT_EQ(a.Send(buffer.data(), size).code, SocketResult::Ok);
        SocketResult received;
        for (int tries = 0; tries < 1000; ++tries) {
            received = b.Receive(in.data(), kSize);
            if (received.code != SocketResult::NothingReceived) break;
        }
        EXPECT_EQ(received.code, SocketResult::SizeMismatch) << size;
    }
    EXPECT_EQ(b.GetBytesReceived(), 0u);
    EXPECT_EQ(b.GetWireBytesReceived(), 0u);
}

TEST_F(SocketTest, SimulatedLossSendsAboutOneInTwoAndCountsOnlyThose) {
    Socket a, b;
    OpenPair(a, b);
    a.SetSimulatedLossDivisor(2);
    a.SeedSimulatedLoss(7);
    std::vector<uint8_t> data(kSize, 1), in(kSize);
    int received = 0;
    // Draining after every send keeps the receiver's queue short, so the only losses are the
    // simulated ones. A dropped send still returns Ok.
    for (int i = 0; i < 400; ++i) {
        ASSERT_EQ(a.Send(data.data(), kSize).code, SocketResult::Ok);
        while (b.Receive(in.data(), kSize).code == SocketResult::Ok) ++received;
    }
    for (int tries = 0; tries < 100; ++tries)
        while (b.Receive(in.data(), kSize).code == SocketResult::Ok) ++received;
    // Dropped datagrams add no bytes, so the quotient is the number that really left. For 400 even
    // chances the mean is 200 and the standard deviation 10, which puts the limits five deviations
    // away.
    const uint32_t sent = a.GetBytesSent() / kSize;
    EXPECT_GT(sent, 150u);
    EXPECT_LT(sent, 250u);
    EXPECT_EQ(static_cast<uint32_t>(received), sent);
}

TEST_F(SocketTest, ClosedPeerPortIsReportedAsReset) {
    Socket a, b;
    OpenPair(a, b);
    b.ClearConnected();
    ASSERT_EQ(b.Close().code, SocketResult::Ok);
    std::vector<uint8_t> data(kSize, 1);
    // A send may itself meet the refusal of an earlier one; what counts is
    // what the receive reports.
    (void)a.Send(data.data(), kSize);
    SocketResult result;
    // The refusal comes back some time after the send that caused it, and a later send may use it
    // up. Sending again after each empty receive provokes a fresh one.
    for (int tries = 0; tries < 1000; ++tries) {
        result = a.Receive(data.data(), kSize);
        if (result.code != SocketResult::NothingReceived) break;
        (void)a.Send(data.data(), kSize);
    }
    EXPECT_EQ(result.code, SocketResult::ConnectionReset);
}

TEST_F(SocketTest, BroadcastSocketIgnoresItsOwnDatagramsAndHearsOthers) {
    SetBroadcastPort(8000);
    BroadcastSocket listener;
    ASSERT_EQ(listener.Open(0).code, SocketResult::Ok);
    EXPECT_EQ(listener.GetBroadcast().GetPort(), 8000);
    EXPECT_EQ(listener.GetLocal().GetPort(), listener.GetPort());

    constexpr int kListenerSize = 140;
    std::vector<uint8_t> packet(kListenerSize, 0x5A), in(kListenerSize);
    // The loopback network's broadcast address: delivered locally only.
    BaseSocket::Remote loopbackBroadcast("127.255.255.255");
    // A remote built from an address alone has a default port, so the listener's chosen port has
    // to be set by hand.
    loopbackBroadcast.address_.SetPort(listener.GetPort());
    ASSERT_EQ(listener.SendTo(packet.data(), kListenerSize, loopbackBroadcast).code,
              SocketResult::Ok);

    // This socket gets a port of its own, so both broadcasts go to the listener's port and the
    // sender's port tells them apart.
    BroadcastSocket other;
    ASSERT_EQ(other.Open(0).code, SocketResult::Ok);
    ASSERT_EQ(other.SendTo(packet.data(), kListenerSize, loopbackBroadcast).code, SocketResult::Ok);

    BaseSocket::Remote from;
    int own = 0, heard = 0;
    // Runs until both datagrams have been seen, in whichever order they arrive.
    for (int tries = 0; tries < 100000 && (heard == 0 || own == 0); ++tries) {
        const SocketResult result = listener.ReceiveFrom(in.data(), kListenerSize, from);
        if (result.code == SocketResult::Ok) {
            ++heard;
            EXPECT_EQ(from.GetPort(), other.GetPort());
            EXPECT_EQ(from.kind_, BaseSocket::Remote::Named);
            EXPECT_EQ(in, packet);
        } else {
            EXPECT_EQ(result.code, SocketResult::NothingReceived);
            // An ignored datagram gives the same result code as an empty queue; only the sender's
            // address, filled in all the same, reveals it.
            if (from.GetPort() == listener.GetPort()) ++own;
        }
    }
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(own, 1) << "its own datagram came back and was ignored";
    // Two datagrams of 140 bytes arrived, but the socket's own one is not counted.
    EXPECT_EQ(listener.GetBytesReceived(), static_cast<uint32_t>(kListenerSize));
}

TEST_F(SocketTest, ABroadcastSocketBuiltBeforeStartUpStillAddressesTheBroadcast) {
    CleanupWinsock();
    // The optional lets the socket be built inside the recorder's scope and outlive it.
    std::optional<BroadcastSocket> socket;
    {
        AssertRecorder recorder;  // its remote cannot resolve yet
        socket.emplace();
    }
    ASSERT_EQ(StartWinsock().code, SocketResult::Ok);
    SetBroadcastPort(8123);
    ASSERT_EQ(socket->Open(0).code, SocketResult::Ok);
    // Address and port were both unavailable when the socket was built, so Open must have worked
    // them out anew.
    EXPECT_EQ(socket->GetBroadcast().ToString(), "255.255.255.255");
    EXPECT_EQ(socket->GetBroadcast().GetPort(), 8123);
    EXPECT_EQ(socket->GetBroadcast().kind_, BaseSocket::Remote::Broadcast);
}

TEST_F(SocketTest, RemotesCompareByAddressAndPortAndPrint) {
    BaseSocket::Remote localhost(BaseSocket::Remote::Localhost, 8001);
    EXPECT_EQ(localhost.ToString(), "127.0.0.1");
    EXPECT_EQ(localhost.GetPort(), 8001);
    BaseSocket::Remote named("127.0.0.2");
    EXPECT_EQ(named.GetPort(), 8000);
    // Gives the named remote the same address and port as the other, leaving only the kind
    // different.
    named.address_.SetAddress(0x7F000001);
    named.address_.SetPort(8001);
    EXPECT_TRUE(named == localhost) << "the kind does not count";
    named.address_.SetPort(8002);
    EXPECT_TRUE(named != localhost);

    testing::internal::CaptureStdout();
    localhost.Print();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "------------Remote at--------------\n|| IP   || 127.0.0.1\n|| Port || 8001\n");

    std::string own;
    EXPECT_EQ(BaseSocket::Remote::ResolveHost("", own).code, SocketResult::Ok);
    EXPECT_FALSE(own.empty());
    EXPECT_NE(own, "0.0.0.0");
    BaseSocket::Remote broadcast(BaseSocket::Remote::Broadcast, 8000);
    EXPECT_EQ(broadcast.ToString(), "255.255.255.255");
}

TEST_F(SocketTest, TestRemotesAreSixAndEndWithLocalhost) {
    CreateTestRemotes();
    const std::vector<BaseSocket::Remote>& remotes = GetTestRemotes();
    ASSERT_EQ(remotes.size(), 6u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(remotes[i].GetPort(), 8000);
    // The last two differ only in port, so their order matters.
    EXPECT_EQ(remotes[4], BaseSocket::Remote(BaseSocket::Remote::Localhost, 8000));
    EXPECT_EQ(remotes[5], BaseSocket::Remote(BaseSocket::Remote::Localhost, 8001));
}

// A system without a hosts file answers nothing for "localhost".
TEST_F(SocketTest, LocalhostResolvesWithoutAskingTheSystemResolver) {
    // Constructing it installs it as the socket system and destroying it puts the previous one
    // back. With lookup always failing, a name that still resolves cannot have come from the
    // system.
    struct NoResolver : SimulatedNetwork {
        using SimulatedNetwork::SimulatedNetwork;
        SocketCallResult Resolve(const char*, uint32_t&) override {
            SocketCallResult result;
            result.value = -1;
            result.error = SocketError::Other;
            return result;
        }
    };
    FakeClock clock;
    NoResolver network(clock, 1);
    std::string dotted;
    ASSERT_EQ(BaseSocket::Remote::ResolveHost("localhost", dotted).code, SocketResult::Ok);
    EXPECT_EQ(dotted, "127.0.0.1");
    EXPECT_EQ(BaseSocket::Remote(BaseSocket::Remote::Localhost, 9).ToString(), "127.0.0.1");
    // The counterpart: another name does reach the failing resolver, which proves the replacement
    // is in use.
    EXPECT_EQ(BaseSocket::Remote::ResolveHost("some.host.invalid", dotted).code,
              SocketResult::ResolveFailed);
}

TEST_F(SocketTest, LocalhostByNameIsAProgrammingError) {
    REQUIRE_ASSERTIONS();
    // Must exist before the remote, since the assertion fires inside the remote's constructor.
    AssertRecorder recorder;
    BaseSocket::Remote remote("localhost");
    EXPECT_GE(recorder.Count(), 1u);
}

}  // namespace
}  // namespace Vantorin
