#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Stopwatch.h"
#include "network/ClientListener.h"
#include "network/PeerListener.h"
#include "network/ServerListener.h"
#include "network/Session.h"

namespace Vantorin {

class NetworkMessageBase;

// Seconds each stage of a network test may take; tests shorten them.
struct NetworkTestTimings {
    double negotiation = 8.0;
    double singleMessage = 10.0;
    double manyMessages = 30.0;
    double clientHello = 1.0;
    double singleReport = 0.25;
    double manyReport = 0.2;
};

// One end of one network test, run a pass at a time: it negotiates a
// session of the chosen connection type (directly on its caller's thread,
// without the network thread), sends the test's messages through it, checks
// what arrives and prints statistics and the result lines to the console.
// The network testing state runs it to its end inside a button's callback;
// tests step two of them, one for each end, from one loop.
//
// What arrives is outside input: a wrong value and a message the test did not
// send are reported and counted, then deleted, never trusted further. A test
// that finds no room in the network arena for its messages ends with a
// report, freeing what it made. Destroying a run at any pass (a quit
// request) closes and frees everything, as its normal end does.
class NetworkTestRun {
public:
    enum Connection { Peer = 0, Client = 1, Server = 2, LoopbackStarter = 3, LoopbackListener = 4 };
    enum Test {
        SingleMessage,
        ManyMessages,
        ManyMessagesWithDrops,
        ManyMessagesWithDroppedPacketId,
    };

    using Timings = NetworkTestTimings;

    // The three test kinds, in the order of the counts below.
    static constexpr int kKinds = 3;
    // Messages of each kind at rate 1.
    static constexpr int kManyMessages = 6000;
    // The packet number that never leaves in the dropped-id test.
    static constexpr uint8_t kDroppedPacketId = 255;

    struct Results {
        bool negotiated = false;
        // Another socket (a game server on this machine, say) held a port
        // the test binds: it ended before negotiating.
        bool portTaken = false;
        // The session ended (timed out or fell behind) during the test.
        bool sessionEnded = false;
        // The network arena had no room for the test's messages.
        bool noRoom = false;
        // Messages of each kind to send (N).
        int expected = 0;
        int sent = 0;
        // Received TestMessage, TestMessageNoAck and TestMessageNoAckSecond.
        int received[kKinds] = {};
        // Received messages whose values were not the ones sent.
        int wrongValues = 0;
        // Received messages the test did not send (another kind, or more
        // than were sent).
        int unexpectedMessages = 0;
    };

    NetworkTestRun(Connection connection, Test test, unsigned seed,
                   const Timings& timings = Timings());
    ~NetworkTestRun();
    NetworkTestRun(const NetworkTestRun&) = delete;
    NetworkTestRun& operator=(const NetworkTestRun&) = delete;

    // One pass of the current stage; false once the test has ended.
    bool Step();
    const Results& GetResults() const { return results_; }

    // The seed the C library's generator would have taken: hour x minute x
    // second x millisecond of the current UTC time.
    static unsigned ClockSeed();
    // Two lines of 53 "!", the text, two more lines.
    static void PrintBanner(const std::string& text);
    static void PrintLinkStats(const Link& link);
    static void PrintSessionStats(const Session& session);
    // The test's banner text.
    static std::string TestTitle(Test test);

private:
    enum class Stage { Start, Negotiating, Running, Done };

    void Begin();
    // NegotiateConnection: the start of each kind, then its passes.
    void StartNegotiation();
    void CreatePeerSession();
    void CreateClientSession();
    int StartClient();
    void CreateServerSession();
    void CreateLoopbackSession();
    void NegotiationPass();
    void Negotiated(Session* session, const char* found);
    void NegotiationFailed(const char* before, const char* after);
    // The port could not be opened (taken, when `taken`): said, and the test ends.
    void PortNotOpened(const char* what, uint16_t port, bool taken);

    void StartSingleMessage();
    void SingleMessagePass();
    void FinishSingleMessage();
    void StartManyMessages(float rate);
    void ManyMessagesPass();
    void FinishManyMessages();
    // Checks and counts the received messages, then deletes them.
    void TakeReceived();
    // True when the message carries exactly what a many-messages test sends.
    bool CheckValues(const NetworkMessageBase& message) const;
    // The test's time is up, or its session ended (updated here).
    bool IsOver(double seconds);
    // The session ended: true after its banner.
    bool SessionEnded(Session::Result result);
    void PrintStatistics() const;
    // Closes and frees the session, the unsent messages and the listeners.
    void Release();

    Connection connection_;
    Test test_;
    unsigned seed_;
    Timings timings_;
    Stage stage_ = Stage::Start;
    Results results_;

    std::optional<Listener::PeerListener> peer_;
    std::optional<Listener::ClientListener> client_;
    std::optional<Listener::ServerListener> server_;
    Stopwatch negotiationTimer_;
    Stopwatch helloTimer_;

    Session* session_ = nullptr;
    float rate_ = 1.0f;
    std::vector<NetworkMessageBase*> toSend_;
    size_t nextToSend_ = 0;
    double sendDelay_ = 0.0;
    Stopwatch totalTimer_;
    Stopwatch reportTimer_;
    Stopwatch sendTimer_;
};

}  // namespace Vantorin
