/*
 * Drives the network testing state's test buttons and the runs behind them, and checks the
 * counters they gather and the text they print. The harness tests use a simulated network and a
 * fake clock: the state's pass hook steps the far end and moves time, so both ends take turns on
 * one thread. Further fixtures run single ends or a pair over the machine's own UDP sockets, and
 * check the tweak bars, the state stack and the thread button. Where the arena's live count is
 * compared before and after, a test must give back everything it took.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../network/LoopbackDiscovery.h"
#include "../network/LoopbackMatch.h"
#include "../network/SimulatedNetwork.h"
#include "AssertRecorder.h"
#include "FakeClock.h"
#include "ShippedLevelFixture.h"
#include "TestPaths.h"
#include "core/NetworkMemory.h"
#include "core/TwBar.h"
#include "core/TweakBar.h"
#include "flow/NetworkTestingState.h"
#include "network/BaseSocket.h"
#include "network/Link.h"
#include "network/Listener.h"
#include "network/MessageSerializer.h"
#include "network/Network.h"
#include "network/PlayerIDMessage.h"
#include "network/Session.h"
#include "network/Socket.h"
#include "network/TestMessage.h"
#include "network/TestMessageNoAck.h"
#include "rendering/Sprite.h"
#include "rendering/Text.h"

namespace Vantorin {
namespace {

// The loopback pair takes this port and the one above it, 47311, which the expected console texts
// below spell out as numbers.
constexpr uint16_t kTestingPort = 47310;
using TestRun = NetworkTestRun;

// The tests' seconds: the Part's own, except the single message's wait.
TestRun::Timings ShortSingle() {
    TestRun::Timings timings;
    timings.singleMessage = 1.0;
    return timings;
}

// What one paired run leaves behind. The near results come from the state, the far ones from the
// opposite end and stay as default-made when there is none; the console text is shared, because
// both ends print to the same standard output.
struct EndResults {
    TestRun::Results near;
    TestRun::Results far;
    std::string console;
};

// The network testing state on the in-process network and the fake clock
// (with an arena for two ends, each of which holds 18,000 messages):
// its test buttons are called directly, and every pass of a test steps the
// far end (another run of the same test) and moves time on by a quarter of a
// millisecond, so the 30-second tests take a moment.
class NetworkTestingHarness : public ::testing::Test {
protected:
    explicit NetworkTestingHarness(int arenaSize = 2 * NetworkMemory::kSize) : memory_(arenaSize) {
        clock_.autoAdvance_ = 2;
        (void)discovery_.Listen();
        state_.SetSeed(7);
    }

    // Runs `test` from the state as `near`, with a far end of type `far`
    // (none: the near end alone).
    EndResults RunPair(void (NetworkTestingState::*test)(), TestRun::Test kind,
                       TestRun::Connection near, int far,
                       const TestRun::Timings& timings = TestRun::Timings(),
                       int quitAfterPasses = -1) {
        // The state makes its near end itself when the button's method is called, so the far end
        // is built beforehand and the hook can step it from the first pass.
        EndResults results;
        std::unique_ptr<TestRun> farEnd;
        if (far >= 0)
            farEnd =
                std::make_unique<TestRun>(static_cast<TestRun::Connection>(far), kind, 99, timings);
        int passes = 0;
        state_.SetTimings(timings);
        state_.SetConnectionType(near);
        // The hook captures this call's locals by reference, so it must not run after the call
        // returns. Whoever starts another test on the same state has to set a new hook first, as
        // each RunPair does.
        state_.SetPassHook([&] {
            clock_.Advance(0.00025);
            if (farEnd) farEnd->Step();
            // The short circuit leaves the counter alone when no quit is wanted. With a limit of
            // 20,000 the hook returns true 19,999 times and false on the 20,000th pass, which
            // tells the near end to stop.
            return quitAfterPasses < 0 || ++passes < quitAfterPasses;
        });
        testing::internal::CaptureStdout();
        (state_.*test)();
        // The near end can finish before the far one, so the far end is stepped to its own end,
        // with time still moving; otherwise its results could be read half done. After a quit it
        // is left as it stands and destroyed when this call returns.
        if (farEnd && quitAfterPasses < 0)
            while (farEnd->Step()) clock_.Advance(0.00025);
        results.console = testing::internal::GetCapturedStdout();
        results.near = state_.GetLastResults();
        if (farEnd) results.far = farEnd->GetResults();
        return results;
    }

    // The order of these members matters: the clock comes before the network that refers to it,
    // and the state comes last, so it is destroyed first, while the network, the discovery and the
    // arena still exist.
    FakeClock clock_;
    NetworkMemory memory_;
    LoopbackDiscovery discovery_{kTestingPort};
    SimulatedNetwork network_{clock_, 5};
    NetworkTestingState state_;
};

TEST_F(NetworkTestingHarness, EveryConnectionTypeNegotiatesAndBothEndsGetTheMessageSent) {
    struct Case {
        TestRun::Connection near;
        TestRun::Connection far;
        const char* found;
    };
    // Each connection type is the near end once, facing its counterpart. The near end's role
    // decides which text is looked for, so the loopback pair appears twice with its two ports
    // swapped.
    const Case cases[] = {
        {TestRun::Peer, TestRun::Peer, "Peer Found!"},
        {TestRun::Client, TestRun::Server, "Connected to server!"},
        {TestRun::Server, TestRun::Client, "Client Connected!"},
        {TestRun::LoopbackStarter, TestRun::LoopbackListener,
         "Creating Loopback Session on port: 47310 to port: 47311"},
        {TestRun::LoopbackListener, TestRun::LoopbackStarter,
         "Creating Loopback Session on port: 47311 to port: 47310"},
    };
    for (const Case& c : cases) {
        // Taken anew for each pair, so a message or session left in the arena is charged to the
        // case that left it.
        const int live = memory_.GetLiveCount();
        const EndResults ends = RunPair(&NetworkTestingState::TestSingleMessage,
                                        TestRun::SingleMessage, c.near, c.far, ShortSingle());
        for (const TestRun::Results* end : {&ends.near, &ends.far}) {
            EXPECT_TRUE(end->negotiated) << c.found;
            EXPECT_EQ(end->received[0], 1) << c.found;
            EXPECT_EQ(end->wrongValues, 0) << c.found;
            EXPECT_EQ(end->unexpectedMessages, 0) << c.found;
        }
        EXPECT_NE(ends.console.find(c.found), std::string::npos) << ends.console;
        EXPECT_NE(ends.console.find("TestMessage received: 1 || Should be: 1"), std::string::npos);
        EXPECT_EQ(memory_.GetLiveCount(), live) << c.found;
    }
}

// The loopback pair's second end is the port above the discovery port; at
// the top port there is none above, so the pair meets one below instead.
TEST_F(NetworkTestingHarness, TheLoopbackPairMeetsOnTheTopPort) {
    // 65535 is the largest value a uint16_t holds, so one more would wrap round to 0. The pair has
    // to settle on 65535 and 65534.
    SetBroadcastPort(65535);
    const EndResults ends =
        RunPair(&NetworkTestingState::TestSingleMessage, TestRun::SingleMessage,
                TestRun::LoopbackStarter, TestRun::LoopbackListener, ShortSingle());
    // Put back before the checks, so the harness is torn down with the port it was set up for,
    // whatever the checks find.
    SetBroadcastPort(kTestingPort);
    EXPECT_NE(ends.console.find("Creating Loopback Session on port: 65535 to port: 65534"),
              std::string::npos)
        << ends.console;
    for (const TestRun::Results* end : {&ends.near, &ends.far}) {
        EXPECT_TRUE(end->negotiated);
        EXPECT_EQ(end->received[0], 1);
    }
}

TEST_F(NetworkTestingHarness, AloneEachListenerGivesUpAfterEightSecondsWithItsBanner) {
    const std::string line(53, '!');
    struct Case {
        TestRun::Connection type;
        const char* banner;
    };
    // Only the types that wait to be found or to find somebody are listed; each has its own
    // banner, framed by two lines of 53 exclamation marks above and two below.
    const Case cases[] = {
        {TestRun::Peer, "Could not find Peer in 8 seconds. Timeout"},
        {TestRun::Client, "Could not connect to server in 8 seconds. Timeout"},
        {TestRun::Server, "Client did not connect in 8 seconds. Timeout"},
    };
    for (const Case& c : cases) {
        const int64_t start = clock_.now_;
        // A far end of -1 means that nobody answers: the hook then only moves the clock, and the
        // near end has to leave by its own timeout.
        const EndResults ends =
            RunPair(&NetworkTestingState::TestManyMessages, TestRun::ManyMessages, c.type, -1);
        EXPECT_FALSE(ends.near.negotiated);
        EXPECT_EQ(ends.near.sent, 0);
        EXPECT_NE(ends.console.find(line + "\n" + line + "\n" + c.banner + "\n" + line + "\n" +
                                    line + "\n"),
                  std::string::npos)
            << ends.console;
        // The difference is in clock ticks and is turned into seconds. At a quarter of a
        // millisecond a pass, eight seconds are at most 32,000 passes; the tenth of a second above
        // that leaves room for the steps around the timeout.
        const double waited = double(clock_.now_ - start) / Clock::kTicksPerSecond;
        EXPECT_GT(waited, 8.0);
        EXPECT_LT(waited, 8.1);
    }
}

TEST_F(NetworkTestingHarness, ManyMessagesArriveAsThePartsResultLinesExpect) {
    const EndResults ends = RunPair(&NetworkTestingState::TestManyMessages, TestRun::ManyMessages,
                                    TestRun::LoopbackStarter, TestRun::LoopbackListener);
    // Each end sends three kinds of message, 6000 of each, hence 18,000 sent. Index 0 counts the
    // TestMessages, which must arrive in full; the other two kinds may fall short, but at least
    // one message of them has to get through.
    for (const TestRun::Results* end : {&ends.near, &ends.far}) {
        EXPECT_EQ(end->expected, 6000);
        EXPECT_EQ(end->sent, 18000);
        EXPECT_EQ(end->received[0], 6000);
        EXPECT_LE(end->received[1], 6000);
        EXPECT_LE(end->received[2], 6000);
        EXPECT_GT(end->received[1] + end->received[2], 0);
        EXPECT_EQ(end->wrongValues + end->unexpectedMessages, 0);
        EXPECT_FALSE(end->sessionEnded);
    }
    EXPECT_NE(ends.console.find("TestMessage received: 6000 || Should be: 6000\n"),
              std::string::npos);
}

TEST_F(NetworkTestingHarness, HalfTheDatagramsDroppedStillDeliversEveryTestMessage) {
    const EndResults ends =
        RunPair(&NetworkTestingState::TestManyMessagesWithDrops, TestRun::ManyMessagesWithDrops,
                TestRun::Client, TestRun::Server);
    // With drops only the TestMessages are held to the full 2400. The other two kinds have an
    // upper bound alone, so none of them arriving would pass, while a duplicate beyond 2400 would
    // not.
    for (const TestRun::Results* end : {&ends.near, &ends.far}) {
        EXPECT_EQ(end->expected, 2400);
        EXPECT_EQ(end->received[0], 2400);
        EXPECT_LE(end->received[1], 2400);
        EXPECT_LE(end->received[2], 2400);
        EXPECT_EQ(end->wrongValues + end->unexpectedMessages, 0);
    }
    EXPECT_NE(ends.console.find("TestMessage received: 2400 || Should be: 2400\n"),
              std::string::npos);
}

// Every reliable section after packet 255 waits for it; once the waiting
// ones fill the receiver's bound it stops acknowledging them, so each end
// keeps resending those and neither falls silent: the test runs its time.
TEST_F(NetworkTestingHarness, APacketIdThatNeverLeavesHoldsBackTheTestMessagesAfterIt) {
    const EndResults ends = RunPair(&NetworkTestingState::TestManyMessagesWithDroppedPacketId,
                                    TestRun::ManyMessagesWithDroppedPacketId,
                                    TestRun::LoopbackStarter, TestRun::LoopbackListener);
    EXPECT_LT(ends.near.received[0], 6000);
    EXPECT_LT(ends.far.received[0], 6000);
    EXPECT_EQ(ends.near.wrongValues + ends.far.wrongValues, 0);
    // What went out ahead of the missing packet id is still delivered, so the count must lie
    // strictly between 0 and 6000: zero would mean that the session never worked.
    EXPECT_GT(ends.near.received[0], 0);
    EXPECT_NE(ends.console.find("You shouldn't receive every TestMessage sent.\n"),
              std::string::npos);
}

// Numbers vary with the machine's speed and the seed's draws; the text
// around them must not.
std::string MaskNumbers(const std::string& text) {
    // Takes a sign, decimals and an exponent along with the digits, so "-1.5e-3" becomes one "#",
    // and "port: 47310 to port: 47311" becomes "port: # to port: #". Being static, the expression
    // is built only on the first call.
    static const std::regex number(R"([-+]?[0-9]+(\.[0-9]+)?(e[-+]?[0-9]+)?)");
    return std::regex_replace(text, number, "#");
}

TEST_F(NetworkTestingHarness, ASeededRunPrintsTheConsoleTextOfTheGoldenFile) {
    // The two runs need only print their lines, not move many messages, so both waits are cut to
    // about half a second. The golden text holds the two runs one after the other, in this order.
    TestRun::Timings timings = ShortSingle();
    timings.singleMessage = 0.6;
    timings.manyMessages = 0.5;
    std::string console = RunPair(&NetworkTestingState::TestSingleMessage, TestRun::SingleMessage,
                                  TestRun::LoopbackStarter, TestRun::LoopbackListener, timings)
                              .console;
    console += RunPair(&NetworkTestingState::TestManyMessagesWithDrops,
                       TestRun::ManyMessagesWithDrops, TestRun::Server, TestRun::Client, timings)
                   .console;
    const std::string path =
        std::string(TestPaths::kSourceFolder) + "/Tests/flow/Golden/NetworkTestingConsole.txt";
    const std::string masked = MaskNumbers(console);
    std::ifstream file(path);
    std::stringstream golden;
    golden << file.rdbuf();
    // The golden file is written only when it is absent or empty and the environment variable is
    // set, so existing text is never overwritten; to renew it, remove it first. The text read
    // earlier stays empty, so the run that writes the file still fails the comparison and the next
    // one can pass.
    if (golden.str().empty() && std::getenv("VANTORIN_WRITE_GOLDEN") != nullptr)
        std::ofstream(path) << masked;
    EXPECT_EQ(masked, golden.str());
}

// A far end that sends what the test does not: a TestMessage with another
// value and a message of a kind no test sends.
TEST_F(NetworkTestingHarness, WrongValuesAndStrayMessagesAreCountedNotTrusted) {
    AssertRecorder recorder;
    // Both tests get the same two stray messages, because each must count them without counting
    // them as its own and still run to its end.
    for (auto test :
         {&NetworkTestingState::TestSingleMessage, &NetworkTestingState::TestManyMessages}) {
        const int live = memory_.GetLiveCount();
        Link* link = new Link();
        (void)link->CreateSocket();
        // This hand-made far end opens port 47311 and talks to 47310, the mirror of the starter,
        // which opens 47310 and talks to 47311.
        ASSERT_TRUE(link->GetSocket()
                        ->Open(BaseSocket::Remote(BaseSocket::Remote::Localhost, kTestingPort),
                               kTestingPort + 1)
                        .IsOk());
        (void)link->Reset();
        Session* far = new Session(ClockSlot::Main);
        ASSERT_EQ(far->Open(link,
                            [](const NetworkMessageBase* message) {
                                Session::DeleteMessage(const_cast<NetworkMessageBase*>(message));
                            }),
                  Session::Ok);
        auto* wrong =
            static_cast<TestMessage*>(discovery_.GetSerializer().CreateMessage(MessageType::Test));
        wrong->intValue_ = 42;
        (void)far->QueueMessage(wrong);
        (void)far->QueueMessage(discovery_.GetSerializer().CreateMessage(MessageType::PlayerId));

        TestRun::Timings timings = ShortSingle();
        timings.manyMessages = 1.0;
        state_.SetTimings(timings);
        state_.SetConnectionType(TestRun::LoopbackStarter);
        // No test run stands behind this far end, so the hook does the upkeep a run would do: it
        // updates the session and deletes what has arrived, which would otherwise gather in the
        // session's list. It always returns true, so the near end leaves by its own timing.
        state_.SetPassHook([&] {
            clock_.Advance(0.00025);
            (void)far->Update();
            Session::ReceivedList received;
            far->SwapReceivedMessages(received);
            Session::DeleteReceivedMessages(received);
            return true;
        });
        testing::internal::CaptureStdout();
        (state_.*test)();
        const std::string console = testing::internal::GetCapturedStdout();
        const TestRun::Results& results = state_.GetLastResults();
        // Exactly one of each: the wrong value and the unknown kind are told apart, and neither is
        // counted twice.
        EXPECT_EQ(results.wrongValues, 1) << console;
        EXPECT_EQ(results.unexpectedMessages, 1) << console;
        (void)far->Close();
        delete far;
        EXPECT_EQ(memory_.GetLiveCount(), live);
    }
}

TEST_F(NetworkTestingHarness, AQuitDuringATestEndsItAndLeavesNothingBehind) {
    const int live = memory_.GetLiveCount();
    // 20,000 passes move the clock by five seconds, enough for the pair to negotiate and start
    // sending but far short of the 30-second test, so the quit falls in the middle of the traffic.
    const EndResults ends =
        RunPair(&NetworkTestingState::TestManyMessages, TestRun::ManyMessages,
                TestRun::LoopbackStarter, TestRun::LoopbackListener, TestRun::Timings(), 20000);
    EXPECT_GT(ends.far.sent, 0);
    EXPECT_LT(ends.near.sent, 18000);
    EXPECT_NE(ends.console.find("The test stops: the program is closing."), std::string::npos);
    // The far end went with RunPair; the near end with the state's test.
    EXPECT_EQ(memory_.GetLiveCount(), live);
}

// The same harness with an arena of 1536 * 1024, large enough for a pair to negotiate but not for
// the 18,000 messages that one end prepares.
class SmallArenaHarness : public NetworkTestingHarness {
protected:
    SmallArenaHarness() : NetworkTestingHarness(1536 * 1024) {}
};

TEST_F(SmallArenaHarness, AnArenaWithoutRoomForTheMessagesEndsTheTestWithAReport) {
    const int live = memory_.GetLiveCount();
    const EndResults ends = RunPair(&NetworkTestingState::TestManyMessages, TestRun::ManyMessages,
                                    TestRun::LoopbackStarter, TestRun::LoopbackListener);
    EXPECT_TRUE(ends.near.negotiated);
    // The shortage shows before anything is sent: negotiation succeeds, the messages cannot all be
    // made, and the run ends with a sent count of zero. The live count below checks that whatever
    // had been made by then is given back.
    EXPECT_TRUE(ends.near.noRoom);
    EXPECT_EQ(ends.near.sent, 0);
    EXPECT_NE(ends.console.find("The network arena has no room for the test's 18000 messages: "
                                "the test ends."),
              std::string::npos);
    EXPECT_EQ(memory_.GetLiveCount(), live);
}

// Both checks are static and run without a harness. The captured text is compared whole, so a line
// printed about a failed seed or number would break the comparison as well.
TEST(NetworkTestingStateTest, TheIdGeneratorChecksRunClean) {
    testing::internal::CaptureStdout();
    EXPECT_TRUE(NetworkTestingState::Test_LCG_Seed());
    EXPECT_TRUE(NetworkTestingState::Test_LCG_Rand());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Completed Vantorin::NetworkTestingState::Test_LCG_Seed with 100 iteration!\n"
              "Completed Vantorin::NetworkTestingState::Test_LCG_Rand with 65535 iteration!\n");
}

// The machine's own sockets, on a free port that stands for the broadcast
// port while the test runs.
class RealSocketsTest : public ::testing::Test {
protected:
    // With no socket system set, the sockets are the machine's own. The free port then becomes the
    // broadcast port, since the ends derive their ports from that setting and not from an
    // argument.
    RealSocketsTest() {
        SetSocketSystem(nullptr);
        serializer_.Initialize();
        port_ = FreePort();
        SetBroadcastPort(port_);
    }
    // Sets a fixed 8000, not the value found at the start, so a test that needs another port has
    // to set it for itself.
    ~RealSocketsTest() override { SetBroadcastPort(8000); }

    NetworkMemory memory_;
    MessageSerializer serializer_;
    uint16_t port_ = 0;
};

// One single-message test over the system's loopback: the state is the
// starter, and its pass hook steps the listener end.
TEST_F(RealSocketsTest, TheLoopbackPairCarriesTheMessageOverRealSockets) {
    // There is no fake clock here, so the waits pass in real time; the shortened single-message
    // wait keeps the test brief. Both ends still share one thread, and the listener moves only
    // when the hook steps it.
    NetworkTestingState state;
    TestRun::Timings timings = ShortSingle();
    TestRun far(TestRun::LoopbackListener, TestRun::SingleMessage, 3, timings);
    state.SetTimings(timings);
    state.SetSeed(5);
    state.SetConnectionType(TestRun::LoopbackStarter);
    state.SetPassHook([&] {
        far.Step();
        return true;
    });
    testing::internal::CaptureStdout();
    state.TestSingleMessage();
    // The body is empty because Step does the work and real time moves on by itself, unlike in the
    // harness, where the clock has to be advanced between steps.
    while (far.Step()) {
    }
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(state.GetLastResults().received[0], 1) << console;
    EXPECT_EQ(far.GetResults().received[0], 1) << console;
    EXPECT_EQ(state.GetLastResults().wrongValues + far.GetResults().wrongValues, 0);
}

// A socket of another program on this machine: bound with address reuse, as
// a game server binds the discovery port, and unknown to this program.
class ForeignSocket {
public:
    // If socket() fails, the handle is -1 and bind() fails too, so IsBound() answers for both
    // calls.
    explicit ForeignSocket(uint16_t port) : handle_(socket(AF_INET, SOCK_DGRAM, 0)) {
        const int on = 1;
        // Address reuse has to be set before bind(), which is the call that looks at it.
        setsockopt(handle_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        // Port and address go into the structure in network byte order; INADDR_ANY claims the port
        // on every local interface.
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        bound_ = bind(handle_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~ForeignSocket() { close(handle_); }
    bool IsBound() const { return bound_; }

private:
    int handle_;
    bool bound_ = false;
};

// Each end whose port another program holds says so at once and runs no
// test, instead of sharing the port and timing out (or talking to the
// other program).
TEST_F(RealSocketsTest, APortAnotherProgramHoldsIsReportedAtOnce) {
    (void)Listener::Initialize(port_);
    // The held port is the one that the end under test has to open itself: the discovery port for
    // a peer and a server, the same number for the loopback starter, and one above it for the
    // listener.
    struct Case {
        TestRun::Connection type;
        uint16_t held;
        const char* said;
    };
    const Case cases[] = {
        {TestRun::Peer, port_, "The discovery port "},
        {TestRun::Server, port_, "The discovery port "},
        {TestRun::LoopbackStarter, port_, "The loopback port "},
        {TestRun::LoopbackListener, uint16_t(port_ + 1), "The loopback port "},
    };
    // An end that missed the conflict would give up after half a second instead of the usual
    // eight, so a failing case stays short too.
    TestRun::Timings timings;
    timings.negotiation = 0.5;
    timings.singleMessage = 0.2;
    for (const Case& c : cases) {
        // Lives for one turn of the loop, so its port is free again before the next case; three of
        // the four cases hold the same port.
        ForeignSocket server(c.held);
        ASSERT_TRUE(server.IsBound()) << c.held;
        testing::internal::CaptureStdout();
        TestRun run(c.type, TestRun::SingleMessage, 1, timings);
        int passes = 0;
        while (run.Step()) ++passes;
        const std::string console = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(run.GetResults().portTaken) << console;
        EXPECT_FALSE(run.GetResults().negotiated) << console;
        EXPECT_NE(console.find(std::string(c.said) + std::to_string(c.held) + " is taken"),
                  std::string::npos)
            << console;
        // A run that sees the conflict at once may ask for one further step at the most; one that
        // waited for a partner would go through many.
        EXPECT_LE(passes, 1) << console;
    }
    Listener::Shutdown();
}

class NetworkTestingBars : public ShippedLevelFixture {
protected:
    // The main bar is set before a test makes its state, so the bar is already there when the
    // state looks for a place for its items.
    NetworkTestingBars() {
        TweakBar::SetMainBar(&mainBar_);
        factory_.AddCreator<Sprite>();
        factory_.AddCreator<Text>();
    }
    ~NetworkTestingBars() override {
        // The objects go first, while the listener and the bar still exist. The pointer to the
        // main bar is cleared last, because mainBar_ itself is destroyed right after this body.
        factory_.DestroyAll();
        Listener::Shutdown();
        TweakBar::SetMainBar(nullptr);
    }

    TweakBar mainBar_{"Quorvel"};
};

TEST_F(NetworkTestingBars, TheEngineBarsGroupAndTheTestBarHoldTheirItems) {
    // The bar's items are looked up right after this line and before the state is entered, so they
    // have to be there without a visit to the state.
    NetworkTestingState state;
    if (VANTORIN_DEVELOPMENT) {
        TwBar* main = mainBar_.GetBar();
        for (const char* name : {"Enter Testing", "Start Thread", "Send KB/s", "Recv KB/s"}) {
            TwVar* var = main->FindVar(name);
            ASSERT_NE(var, nullptr) << name;
            EXPECT_EQ(var->group, main->FindGroup("NETWORK")) << name;
        }
        EXPECT_TRUE(main->FindVar("Send KB/s")->readOnly);
        EXPECT_EQ(main->FindVar("Enter Testing")->label, "Enter Testing");
        EXPECT_FALSE(main->FindGroup("NETWORK")->opened);
    }

    // In: "Enter Testing" where there is the group, else straight.
    testing::internal::CaptureStdout();
    // The button only asks for the change, which takes place in the next logic update; ChangeState
    // puts the state on top without one.
    if (VANTORIN_DEVELOPMENT) {
        mainBar_.GetBar()->FindVar("Enter Testing")->Press();
        logic_.Update();
    } else {
        logic_.ChangeState(&state);
    }
    EXPECT_EQ(logic_.GetTopState(), &state);
    const std::string console = testing::internal::GetCapturedStdout();
    // This line in the console shows that entering the state has run the id generator checks.
    EXPECT_NE(console.find("Completed Vantorin::NetworkTestingState::Test_LCG_Rand"),
              std::string::npos);
    EXPECT_NE(state.GetCursor().Get(), nullptr);
    TwBar* bar = TwFindBar("NetworkTesting");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->color_[0], 60);
    EXPECT_EQ(bar->color_[1], 240);
    EXPECT_EQ(bar->color_[2], 30);
    EXPECT_EQ(bar->alpha_, 240);
    EXPECT_EQ(bar->width_, 900);
    EXPECT_EQ(bar->height_, 640);
    EXPECT_FLOAT_EQ(bar->refresh_, 0.5f);
    EXPECT_EQ(bar->valuesWidth_, 170);
    TwVar* connection = bar->FindVar("Connection_Negotiation");
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->Format(), "Peer");
    // One label for each of the five connection types. They are checked by index, so reordering
    // them breaks the test even when the names stay the same.
    const TwEnumValues& labels = connection->GetEnumValues();
    ASSERT_EQ(labels.size(), 5u);
    EXPECT_EQ(labels[3].second, "Loopback_Starter");
    EXPECT_EQ(labels[4].second, "Loopback_Listener");
    for (const char* name :
         {"Test Single Message Across Session", "Test Many Messages Across Session",
          "Test Many Messages Across Session with 50% of packets sent being dropped",
          "Test Many Messages Across Session with single packet id always dropping"})
        EXPECT_NE(bar->FindVar(name), nullptr) << name;
    // A second visit builds the same items.
    state.Initialize();
    // The bar is looked up by name again, because the pointer from the first visit need not belong
    // to the bar that the second one built.
    EXPECT_NE(TwFindBar("NetworkTesting")->FindVar("Connection_Negotiation"), nullptr);

    // Leaving has to remove both the bar and the cursor. It also takes the state off the stack
    // before the local object goes out of scope.
    logic_.PopState();
    EXPECT_EQ(TwFindBar("NetworkTesting"), nullptr);
    EXPECT_EQ(state.GetCursor().Get(), nullptr);
}

// A state that counts how often it was taken off the stack.
class LeftState : public GameState {
public:
    explicit LeftState(const char* name) : GameState(name) {}
    void Load() override {}
    void Initialize() override {}
    void Update() override {}
    // Free and Unload are counted apart, so a state that was freed but not unloaded, or left
    // twice, is noticed.
    void Free() override { ++frees_; }
    void Unload() override { ++unloads_; }
    int frees_ = 0, unloads_ = 0;
};

// "Enter Testing" pressed while another state is over the level (the pause
// menu, the level editor) takes the level off with it: the testing state is
// the one state left, and the level is not left running under it.
TEST_F(NetworkTestingBars, EnteringTestingOverAnotherStateLeavesNoStateUnderIt) {
    NetworkTestingState state;
    LeftState level("Level"), over("Over");
    logic_.PushState(&level);
    logic_.PushState(&over);
    testing::internal::CaptureStdout();
    // Called directly and not through the button, so the test also works in a build without the
    // bars. The two states stay on the stack until the update that follows.
    state.EnterTesting();
    logic_.Update();
    testing::internal::GetCapturedStdout();
    // Comparing the whole list checks the number of states and their identity at once.
    EXPECT_EQ(logic_.GetStates(), std::vector<GameState*>{&state});
    for (const LeftState* left : {&level, &over}) {
        EXPECT_EQ(left->frees_, 1) << left->GetName();
        EXPECT_EQ(left->unloads_, 1) << left->GetName();
    }
    // The stack holds plain pointers to these local states, so the last one has to come off before
    // they are destroyed.
    logic_.PopState();
}

TEST_F(NetworkTestingBars, StartThreadStartsOnlyAThreadThatIsNotRunning) {
    NetworkTestingState state;
    NetworkOptions options;
    // The network starts without its thread, so the first call has something to start and the
    // second finds it running. Both outcomes are told apart by the printed line, as the thread
    // runs after either call.
    options.withoutThread = true;
    Network network(options);
    testing::internal::CaptureStdout();
    state.StartThread();
    EXPECT_TRUE(network.IsThreadRunning());
    state.StartThread();
    EXPECT_TRUE(network.IsThreadRunning());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Thread started!\nThread already started!\n");
}

}  // namespace
}  // namespace Vantorin
