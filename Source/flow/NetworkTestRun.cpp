/*
 * Runs one network session test as a machine of stages that the caller drives by calling Step
 * repeatedly. Begin opens a listener, which NegotiationPass polls until it yields a session; a
 * loopback test makes its own session and skips that wait. Negotiated then takes the session over
 * and starts the chosen test, whose pass function updates the session, sends, and finally compares
 * what arrived with results_.expected. The run owns session_ and the messages in toSend_ from
 * nextToSend_ on, and Release frees both.
 */
#include "flow/NetworkTestRun.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sstream>

#include "core/Message.h"
#include "core/Random.h"
#include "network/BaseSocket.h"
#include "network/Link.h"
#include "network/MessageSerializer.h"
#include "network/Socket.h"
#include "network/TestMessage.h"
#include "network/TestMessageNoAck.h"
#include "network/TestMessageNoAckSecond.h"

namespace Vantorin {

namespace {

constexpr int kBannerWidth = 53;
// The many-messages test waits up to this long between two sends at rate 1.
constexpr double kMostSendDelay = 0.0015;

void Say(const std::string& text) {
    // The text is flushed at once so that progress shows while a test is still running, even when
    // stdout is buffered.
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

template <class... Parts>
std::string Join(const Parts&... parts) {
    std::ostringstream out;
    (out << ... << parts);
    return out.str();
}

// What the tests queue comes back here once written: every one of them is
// the test's own, from the network arena.
void DeleteSent(const NetworkMessageBase* message) {
    // Listener messages are left alone because they belong to the handshake. The cast is needed
    // because the callback receives the message as const although it is the one to delete it.
    if (message != nullptr && message->type_ != MessageType::Listener)
        Session::DeleteMessage(const_cast<NetworkMessageBase*>(message));
}

const MessageSerializer* Serializer() {
    return MessageSerializer::Exists() ? MessageSerializer::Instance() : nullptr;
}

// Gives null when there is no serializer or it could not make the message, so callers check the
// result. The cast is unchecked: T must be the class that the serializer makes for `type`.
template <class T>
T* CreateTestMessage(int type) {
    const MessageSerializer* serializer = Serializer();
    NetworkMessageBase* message = serializer != nullptr ? serializer->CreateMessage(type) : nullptr;
    return static_cast<T*>(message);
}

// The values the many-messages test's TestMessage carries.
constexpr char kManyText[8] = "HerpDrp";
constexpr float kManyFloat = 652.0798f;
constexpr int16_t kManyShort = 1337;
const Vector3 kManyVector(123.4567f, 234.5678f, 345.6789f);

// The values the single-message test sends.
constexpr char kSingleText[8] = "YargYar";
constexpr float kSingleFloat = 3.14159f;
constexpr int16_t kSingleShort = 666;
const Vector3 kSingleVector(1.0f, 2.0f, 3.0f);

// Everything is compared exactly, floats included, so a value must arrive bit for bit as it was
// sent. The text comparison covers all 8 bytes, the terminating zero among them.
bool Carries(const TestMessage& message, int intValue, bool boolValue, int16_t shortValue,
             const char (&text)[8], float floatValue, const Vector3& vector) {
    return message.intValue_ == intValue && message.boolValue_ == boolValue &&
           message.shortValue_ == shortValue &&
           std::memcmp(message.stringValue_, text, sizeof(text)) == 0 &&
           message.floatValue_ == floatValue && message.vectorValue_.x == vector.x &&
           message.vectorValue_.y == vector.y && message.vectorValue_.z == vector.z;
}

// A peer's session carries the offering peer's listener message until it is
// acknowledged: it belongs to the handshake, not to the test.
bool IsHandshake(const NetworkMessageBase* message) {
    return message != nullptr && message->type_ == MessageType::Listener;
}

// Both ends of the range can come up: for min 3 and max 7 the remainder is taken by 5, giving 0 to
// 4, and the result is 3 to 7. The range must not be empty, since max = min - 1 would divide by
// zero.
int RandomIn(const IntegerRange& range) {
    return Random() % (range.max - range.min + 1) + range.min;
}

}  // namespace

NetworkTestRun::NetworkTestRun(Connection connection, Test test, unsigned seed,
                               const Timings& timings)
    : connection_(connection), test_(test), seed_(seed), timings_(timings) {}

// Covers a run dropped before it reached its end, with a session, a listener or unsent messages
// still held.
NetworkTestRun::~NetworkTestRun() {
    Release();
}

unsigned NetworkTestRun::ClockSeed() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    return static_cast<unsigned>(utc.tm_hour) * static_cast<unsigned>(utc.tm_min) *
           static_cast<unsigned>(utc.tm_sec) * static_cast<unsigned>(milliseconds);
}

void NetworkTestRun::PrintBanner(const std::string& text) {
    const std::string line = std::string(kBannerWidth, '!') + "\n";
    Say(line + line + text + "\n" + line + line);
}

void NetworkTestRun::PrintLinkStats(const Link& link) {
    Say(Join("Link Stats:\n", " -- RTT              || ", link.GetRoundTripTime(), "\n",
             " -- Packets Resent % || ", link.GetLossRatio() * 100.0f, "\n"));
}

void NetworkTestRun::PrintSessionStats(const Session& session) {
    const Session::Statistics& stats = session.GetStatistics();
    // Cuts the share to four decimals, so the percentage printed has at most two: 0.123456 becomes
    // 0.1234 and shows as 12.34.
    const float payload = std::floor(stats.payloadUsage.GetMean() * 10000.0f) / 10000.0f;
    // Both counts must be zero: a reliable message may still be waiting in the queue, or may have
    // left in a buffered packet that still counts as carrying reliable messages.
    const bool allAcknowledged = stats.reliableQueued == 0 && stats.packetsWithReliable == 0;
    Say(Join("Session Stats:\n",  //
             " -- Messages Enqueued           || Ack(", stats.reliableQueued, ") NonAck(",
             stats.unreliableQueued, ")\n",  //
             " -- # of Buffered Packets       || ", session.GetBufferedPacketCount(), "\n",
             " -- # of Buf. Packets with Acks || ", stats.packetsWithReliable, "\n",
             " -- Messages Sent / Second      || ", stats.messagesPerSentPacket.GetMean() * 30.0f,
             "\n",  //
             " -- Messages Received / Second  || ",
             stats.messagesPerReceivedPacket.GetMean() * stats.packetsPerTick.GetMean() * 60.0f,
             "\n",  //
             " -- Ack Messages Sent %         || ", stats.reliableShare.GetMean() * 100.0f, "\n",
             " -- Packet Payload Usage %      || ", std::max(payload, 0.0f) * 100.0f, "\n",
             " -- Messages Timedout %         || ",
             std::max(stats.expiredShare.GetMean(), 0.0f) * 100.0f, "\n",
             " -- Synchronization %           || ", stats.synchronization * 100.0f, "\n",
             " -- All Ack Messages Received   || ", allAcknowledged ? "TRUE" : "FALSE", "\n",
             " -- Packets Received / Second   || ", stats.packetsPerTick.GetMean() * 60.0f, "\n"));
}

std::string NetworkTestRun::TestTitle(Test test) {
    switch (test) {
        case SingleMessage:
            return "Running Test Single Message Across Session";
        case ManyMessages:
            return "Running Test Many Messages Across Session";
        case ManyMessagesWithDrops:
            return "Running Test Many Messages Across Session With 50% chance to drop sent packets";
        case ManyMessagesWithDroppedPacketId:
            return Join("Running Test Many Messages Across Session With a single packet ID (",
                        static_cast<int>(kDroppedPacketId), ") that always drops");
    }
    // Reached only by a value outside the four enumerators, for which the banner has an empty
    // title.
    return std::string();
}

// Does one stage's work and tells whether to call again. The call that reaches Done already
// returns false, and later calls do nothing and return false too.
bool NetworkTestRun::Step() {
    switch (stage_) {
        case Stage::Start:
            Begin();
            break;
        case Stage::Negotiating:
            NegotiationPass();
            break;
        case Stage::Running:
            if (test_ == SingleMessage)
                SingleMessagePass();
            else
                ManyMessagesPass();
            break;
        case Stage::Done:
            break;
    }
    return stage_ != Stage::Done;
}

void NetworkTestRun::Begin() {
    PrintBanner(TestTitle(test_));
    StartNegotiation();
}

// Negotiation -----------------------------------------------------------------

void NetworkTestRun::StartNegotiation() {
    // Seeded before the test makes its first draw, so that the same seed repeats the order and the
    // values of the messages. The seed is printed so that a run can be repeated.
    RandomSeed(seed_);
    Say(Join("Random seed: ", seed_, "\n"));
    stage_ = Stage::Negotiating;
    // Started before the listener is made, and not restarted afterwards, so the limit covers the
    // whole negotiation including a client's new attempts.
    negotiationTimer_.Start();
    switch (connection_) {
        case Peer:
            CreatePeerSession();
            break;
        case Client:
            CreateClientSession();
            break;
        case Server:
            CreateServerSession();
            break;
        case LoopbackStarter:
        case LoopbackListener:
            CreateLoopbackSession();
            break;
    }
}

// The test's ports are bound without address reuse: shared with a game
// server on this machine, the test would take the server's datagrams for its
// own and end in an ordinary time-out.
void NetworkTestRun::CreatePeerSession() {
    peer_.emplace();
    peer_->SetExclusivePort(true);
    if (const int started = peer_->Start(DeleteSent); started != Listener::Ok) {
        PortNotOpened("The discovery port ", GetBroadcastPort(), started == Listener::PortTaken);
        return;
    }
    Say("Creating Peer Session...\n");
}

void NetworkTestRun::CreateClientSession() {
    client_.emplace();
    if (StartClient() != Listener::Ok) {
        Say(Join("The discovery port ", GetBroadcastPort(), " could not be opened.\n"));
        stage_ = Stage::Done;
        return;
    }
    Say("Client starting up...\n");
    // The first hello goes out right away; NegotiationPass repeats it each time
    // timings_.clientHello has elapsed, for a server that starts later than the client.
    client_->BroadcastHello();
    helloTimer_.Start();
}

// Kept apart from CreateClientSession because NegotiationPass starts the same client again after a
// failed handshake. The callback uses client_, so it must not outlive that listener.
int NetworkTestRun::StartClient() {
    // The first server that answers is the one: its hello goes straight back
    // as the connection request.
    return client_->Start(
        [this](const BaseSocket::Remote& server, const Listener::ListenerPacket& hello) {
            client_->ConnectTo(server, hello);
            return 0;
        },
        DeleteSent);
}

void NetworkTestRun::CreateServerSession() {
    server_.emplace();
    server_->SetExclusivePort(true);
    if (const int started = server_->Start(DeleteSent, [](Listener::ListenerPacket&) { return 0; });
        started != Listener::Ok) {
        PortNotOpened("The discovery port ", GetBroadcastPort(), started == Listener::PortTaken);
        return;
    }
    Say("Server starting up...\n");
}

void NetworkTestRun::CreateLoopbackSession() {
    const uint16_t port = GetBroadcastPort();
    // The listener's end is the port above the discovery port, or the one
    // below when there is none above: both ends work it out alike.
    const uint16_t partner = static_cast<uint16_t>(port == 65535 ? port - 1 : port + 1);
    // The two ends mirror each other: with discovery port 5000 the starter binds 5000 and sends to
    // 5001, while the listener binds 5001 and sends to 5000. With port 65535 the partner is 65534.
    const bool starter = connection_ == LoopbackStarter;
    const uint16_t localPort = starter ? port : partner;
    const uint16_t remotePort = starter ? partner : port;
    Session* session = new Session(ClockSlot::Main);
    Link* link = new Link();
    // Either allocation may come back null when the arena is full. Deleting both is right in each
    // case, since deleting a null pointer does nothing.
    if (session == nullptr || link == nullptr) {
        delete session;
        delete link;
        Say("The network arena has no room for a session: the test ends.\n");
        results_.noRoom = true;
        stage_ = Stage::Done;
        return;
    }
    (void)link->CreateSocket();
    Socket* socket = link->GetSocket();
    SocketResult opened;
    // Preset to a failure so that a link without a socket takes the same way out as a port that
    // would not open.
    opened.code = SocketResult::CreateFailed;
    if (socket != nullptr) {
        socket->SetExclusive(true);
        opened =
            socket->Open(BaseSocket::Remote(BaseSocket::Remote::Localhost, remotePort), localPort);
    }
    (void)link->Reset();
    if (!opened.IsOk()) {
        // session_ is not set yet, so Release would not find these two: each failure path here has
        // to delete them itself.
        delete link;
        delete session;
        PortNotOpened("The loopback port ", localPort, opened.code == SocketResult::PortInUse);
        return;
    }
    if (session->Open(link, DeleteSent) != Session::Ok) {
        Say("The loopback session could not be opened: the test ends.\n");
        delete link;
        delete session;
        stage_ = Stage::Done;
        return;
    }
    Say(Join("Creating Loopback Session on port: ", localPort, " to port: ", remotePort, "\n"));
    // There is no other end to find, so the test starts within this same step; the null text keeps
    // Negotiated from announcing a partner.
    Negotiated(session, nullptr);
}

// At most one of the three listeners exists. A ready session ends the pass at once; any other
// result goes on to the time check below, so a failed handshake costs the client time but does not
// end the test.
void NetworkTestRun::NegotiationPass() {
    Session* slot = nullptr;
    int result = Listener::Ok;
    if (peer_) {
        result = peer_->Update(slot);
        if (result == Listener::SessionReady && slot != nullptr) {
            Negotiated(slot, "Peer Found!\n");
            return;
        }
    } else if (client_) {
        if (helloTimer_.HasElapsed(timings_.clientHello)) client_->BroadcastHello();
        result = client_->Update(slot);
        if (result == Listener::SessionReady && slot != nullptr) {
            Negotiated(slot, "Connected to server!\n");
            return;
        }
        if (result == Listener::ClientListener::kHandshakeFailed) {
            // The confirmation did not complete: look for a server again.
            (void)client_->Stop();
            (void)StartClient();
        }
    } else if (server_) {
        result = server_->Update(slot);
        if (result == Listener::SessionReady && slot != nullptr) {
            Negotiated(slot, "Client Connected!\n");
            return;
        }
    }
    // Taken on every pass to read the time since Start, not to end the timing. A wait of exactly
    // the limit still goes on.
    negotiationTimer_.Stop();
    if (negotiationTimer_.GetElapsedTime() <= timings_.negotiation) return;
    if (peer_)
        NegotiationFailed("Could not find Peer in ", " seconds. Timeout");
    else if (client_)
        NegotiationFailed("Could not connect to server in ", " seconds. Timeout");
    else
        NegotiationFailed("Client did not connect in ", " seconds. Timeout");
}

// Takes ownership of the session, which Release deletes later. It destroys the listener whose
// Update has just delivered that session, so callers return straight after it.
void NetworkTestRun::Negotiated(Session* session, const char* found) {
    session_ = session;
    results_.negotiated = true;
    if (found != nullptr) {
        Say(found);
        if (Link* link = session->GetLink(); link != nullptr && link->GetSocket() != nullptr)
            link->GetSocket()->GetRemote().Print();
        std::fflush(stdout);
    }
    // The listener goes now; the session stays with the test.
    peer_.reset();
    client_.reset();
    server_.reset();
    // The messages stay with the session until the test takes them.
    session_->SetBufferingReceivedMessages(true);
    stage_ = Stage::Running;
    switch (test_) {
        case SingleMessage:
            StartSingleMessage();
            break;
        case ManyMessages:
            StartManyMessages(1.0f);
            break;
        case ManyMessagesWithDrops:
            if (Socket* socket = session_->GetLink()->GetSocket()) {
                socket->SetSimulatedLossDivisor(2);
                // The simulated loss gets the test's seed as well, so the choice of dropped
                // packets repeats along with the messages.
                socket->SeedSimulatedLoss(seed_);
            }
            StartManyMessages(0.4f);
            break;
        case ManyMessagesWithDroppedPacketId:
            // Registered before any test message is queued, so that the chosen packet cannot slip
            // out first.
            session_->GetLink()->AddDroppedSequence(kDroppedPacketId);
            StartManyMessages(1.0f);
            break;
    }
}

// The time shown is cut to whole seconds: a limit of 7.5 is reported as 7.
void NetworkTestRun::NegotiationFailed(const char* before, const char* after) {
    PrintBanner(Join(before, static_cast<int>(timings_.negotiation), after));
    Release();
    stage_ = Stage::Done;
}

// Ends the test before there is a session. results_.portTaken lets the caller tell a port in use
// from other failures to open it.
void NetworkTestRun::PortNotOpened(const char* what, uint16_t port, bool taken) {
    results_.portTaken = taken;
    if (taken)
        Say(Join(what, port,
                 " is taken by another socket (a game server on this machine, say): the test "
                 "ends.\n"));
    else
        Say(Join(what, port, " could not be opened: the test ends.\n"));
    stage_ = Stage::Done;
}

// The single message ---------------------------------------------------------

void NetworkTestRun::StartSingleMessage() {
    results_.expected = 1;
    TestMessage* message = CreateTestMessage<TestMessage>(MessageType::Test);
    if (message == nullptr) {
        Say("The network arena has no room for the test message: the test ends.\n");
        results_.noRoom = true;
        Release();
        stage_ = Stage::Done;
        return;
    }
    // The 50 and the false are written out again in FinishSingleMessage's check: change them in
    // both places.
    message->intValue_ = 50;
    message->boolValue_ = false;
    message->shortValue_ = kSingleShort;
    std::memcpy(message->stringValue_, kSingleText, sizeof(kSingleText));
    message->floatValue_ = kSingleFloat;
    message->vectorValue_ = kSingleVector;
    (void)session_->QueueMessage(message);
    // From here the message is the session's, which passes it to DeleteSent once it is written;
    // the test must not touch or delete it.
    results_.sent = 1;
    totalTimer_.Start();
    reportTimer_.Start();
}

// What arrives stays buffered in the session until the end, so the test runs its full time unless
// the session ends early. IsOver has to be called on every pass, because it is also what updates
// the session.
void NetworkTestRun::SingleMessagePass() {
    if (IsOver(timings_.singleMessage)) {
        FinishSingleMessage();
        return;
    }
    if (reportTimer_.HasElapsed(timings_.singleReport)) PrintStatistics();
}

void NetworkTestRun::FinishSingleMessage() {
    Session::ReceivedList received;
    session_->SwapReceivedMessages(received);
    int testMessages = 0;
    for (Session::MessageReceived& record : received) {
        const NetworkMessageBase* message = record.message;
        if (IsHandshake(message)) continue;
        // The order of the conditions matters: the counter only goes up for a message of type
        // Test, so the first one passes and a second one counts as unexpected.
        if (message == nullptr || message->type_ != MessageType::Test || ++testMessages > 1) {
            ++results_.unexpectedMessages;
            continue;
        }
        ++results_.received[0];
        const TestMessage& test = static_cast<const TestMessage&>(*message);
        if (!Carries(test, 50, false, kSingleShort, kSingleText, kSingleFloat, kSingleVector)) {
            ++results_.wrongValues;
            Say("The TestMessage received does not carry the values sent:\n");
            test.Print();
        }
    }
    if (results_.unexpectedMessages > 0)
        Say(Join("Received ", results_.unexpectedMessages,
                 " message(s) besides the one TestMessage sent.\n"));
    if (received.Size() == 0)
        Say("No Test Message Received\n");
    else
        Say(Join("TestMessage received: ", results_.received[0], " || Should be: 1\n"));
    // The swap took these messages out of the session, so the test has to delete them, handshake
    // messages included. It waits until after the loop, which still reads them.
    Session::DeleteReceivedMessages(received);
    Release();
    stage_ = Stage::Done;
}

// Many messages --------------------------------------------------------------

void NetworkTestRun::StartManyMessages(float rate) {
    rate_ = rate;
    // The count is per kind and is cut to a whole number, so the test makes three times this many
    // messages in all.
    const int count = static_cast<int>(kManyMessages * rate);
    results_.expected = count;
    int left[kKinds] = {count, count, count};
    toSend_.reserve(static_cast<size_t>(count) * kKinds);
    // Mixes the kinds at random yet makes exactly `count` of each: a draw of a kind that is used
    // up is thrown away and drawn again. With count 2 and draws 0, 0, 0, 1, the third draw makes
    // nothing.
    while (left[0] + left[1] + left[2] > 0) {
        const int kind = Random() % kKinds;
        if (left[kind] == 0) continue;
        NetworkMessageBase* made = nullptr;
        if (kind == 0) {
            if (TestMessage* message = CreateTestMessage<TestMessage>(MessageType::Test)) {
                message->intValue_ = 100;
                message->boolValue_ = true;
                std::memcpy(message->stringValue_, kManyText, sizeof(kManyText));
                message->floatValue_ = kManyFloat;
                message->shortValue_ = kManyShort;
                message->vectorValue_ = kManyVector;
                made = message;
            }
        } else if (kind == 1) {
            if (auto* message = CreateTestMessage<TestMessageNoAck>(MessageType::TestNoAck)) {
                message->intValue_ = RandomIn(message->range_);
                message->boolValue_ = true;
                // Maps the draw onto -1 to 1, the bounds CheckValues tests: 0 gives -1 and
                // kRandomMax gives 1.
                message->floatValue_ = 2.0f * Random() / kRandomMax - 1.0f;
                made = message;
            }
        } else if (auto* message =
                       CreateTestMessage<TestMessageNoAckSecond>(MessageType::TestNoAckSecond)) {
            message->intValue_ = RandomIn(message->range_);
            message->boolValue_ = false;
            // One of two fixed bytes, picked by the draw's lowest bit; CheckValues accepts these
            // two and no other.
            message->byteValue_ = (Random() & 1) != 0 ? 0x55 : 0xAA;
            made = message;
        }
        if (made == nullptr) {
            Say(Join("The network arena has no room for the test's ", count * kKinds,
                     " messages: the test ends.\n"));
            results_.noRoom = true;
            // The messages made so far are all in toSend_ with nextToSend_ still 0, so this
            // deletes every one of them together with the session.
            Release();
            stage_ = Stage::Done;
            return;
        }
        toSend_.push_back(made);
        --left[kind];
    }
    // The session's own time-out rule (more than 10 s without a datagram)
    // is the one this test wants.
    sendDelay_ = 0.0;
    totalTimer_.Start();
    reportTimer_.Start();
    sendTimer_.Start();
}

// Queues at most one message a pass, so how often Step is called also limits the sending. The
// session is updated first, inside IsOver, and a message queued here waits for a later update.
void NetworkTestRun::ManyMessagesPass() {
    if (IsOver(timings_.manyMessages)) {
        FinishManyMessages();
        return;
    }
    if (nextToSend_ < toSend_.size() && sendTimer_.HasElapsed(sendDelay_)) {
        // A new random wait follows each send, longer at a lower rate: up to 0.0015 at rate 1 and
        // up to 0.0015 / 0.4 = 0.00375 at rate 0.4.
        sendDelay_ = static_cast<double>(Random()) / kRandomMax * kMostSendDelay / rate_;
        NetworkMessageBase* message = toSend_[nextToSend_];
        // The slot is emptied and passed over as the session takes the message. Release deletes
        // from nextToSend_ on, so a message still counted as unsent would be deleted twice.
        toSend_[nextToSend_++] = nullptr;
        // The message was made during the setup, perhaps long before, so its time stamp starts
        // anew at the moment it is queued.
        message->timestamp_.Start();
        (void)session_->QueueMessage(message);
        ++results_.sent;
    }
    if (reportTimer_.HasElapsed(timings_.manyReport)) {
        Say(Join("Messages left to send: ", toSend_.size() - nextToSend_, "\n"));
        PrintStatistics();
    }
    TakeReceived();
}

void NetworkTestRun::TakeReceived() {
    Session::ReceivedList received;
    session_->SwapReceivedMessages(received);
    for (Session::MessageReceived& record : received) {
        const NetworkMessageBase* message = record.message;
        if (IsHandshake(message)) continue;
        // Turns the type into an index for results_.received, which needs the three test types to
        // have consecutive values in the order of the kinds 0, 1 and 2. A null message gives -1
        // and is turned away below, before anything reads it.
        const int kind = message != nullptr ? message->type_ - MessageType::Test : -1;
        // A message beyond the expected number of its kind counts as unexpected: with 40 expected,
        // the 41st was delivered twice or never sent.
        if (kind < 0 || kind >= kKinds || results_.received[kind] >= results_.expected) {
            ++results_.unexpectedMessages;
            Say(Join("Received a message the test did not send (type ",
                     message != nullptr ? message->type_ : -1, ").\n"));
            continue;
        }
        ++results_.received[kind];
        if (!CheckValues(*message)) {
            ++results_.wrongValues;
            Say(Join("Received a message of type ", message->type_,
                     " that does not carry the values sent.\n"));
        }
    }
    Session::DeleteReceivedMessages(received);
}

// Only TestMessage carries fixed values that can be compared one by one. The other two were filled
// at random and the values drawn are not kept, so they are held to their ranges and to their fixed
// boolean.
bool NetworkTestRun::CheckValues(const NetworkMessageBase& message) const {
    switch (message.type_) {
        case MessageType::Test:
            return Carries(static_cast<const TestMessage&>(message), 100, true, kManyShort,
                           kManyText, kManyFloat, kManyVector);
        case MessageType::TestNoAck: {
            const auto& test = static_cast<const TestMessageNoAck&>(message);
            return test.range_.Contains(test.intValue_) && test.boolValue_ &&
                   test.floatValue_ >= -1.0f && test.floatValue_ <= 1.0f;
        }
        case MessageType::TestNoAckSecond: {
            const auto& test = static_cast<const TestMessageNoAckSecond&>(message);
            return test.range_.Contains(test.intValue_) && !test.boolValue_ &&
                   (test.byteValue_ == 0x55 || test.byteValue_ == 0xAA);
        }
        default:
            return false;
    }
}

void NetworkTestRun::FinishManyMessages() {
    // Collects what the last session update brought in. It must come before Release, which deletes
    // the session and anything still buffered there.
    TakeReceived();
    const int count = results_.expected;
    // Only TestMessage is expected in full. The other two kinds go without acknowledgement, so a
    // lost one is no error and their count is just an upper bound.
    Say(Join("TestMessage received: ", results_.received[0], " || Should be: ", count, "\n",
             "TestMessageNoAck received: ", results_.received[1],
             " || Should be less than or equal to: ", count, "\n",
             "TestMessageNoAckSecond received: ", results_.received[2],
             " || Should be less than or equal to: ", count, "\n"));
    if (results_.wrongValues > 0 || results_.unexpectedMessages > 0)
        Say(Join("Wrong values: ", results_.wrongValues,
                 " || Messages not sent: ", results_.unexpectedMessages, "\n"));
    Release();
    stage_ = Stage::Done;
    if (test_ == ManyMessagesWithDroppedPacketId)
        Say(Join("Packet ", static_cast<int>(kDroppedPacketId),
                 " never left: every TestMessage sent after it waits for it on the other end.\n",
                 "You shouldn't receive every TestMessage sent.\n"));
}

// Shared ---------------------------------------------------------------------

bool NetworkTestRun::IsOver(double seconds) {
    totalTimer_.Stop();
    // Past the time limit the session is not updated any more, because the right-hand side is then
    // skipped. Until then this call is what keeps the session running, so each pass makes it
    // exactly once.
    return totalTimer_.GetElapsedTime() > seconds || SessionEnded(session_->Update());
}

// Ends the test for two results only, and notes it in results_.sessionEnded; with any other result
// the test carries on.
bool NetworkTestRun::SessionEnded(Session::Result result) {
    if (result == Session::TimedOut) {
        PrintBanner("Session Timedout!");
        results_.sessionEnded = true;
        return true;
    }
    if (result == Session::FellBehind) {
        PrintBanner("Session fell too far behind and was ended!");
        results_.sessionEnded = true;
        return true;
    }
    return false;
}

void NetworkTestRun::PrintStatistics() const {
    if (session_ == nullptr || session_->GetLink() == nullptr) return;
    PrintLinkStats(*session_->GetLink());
    PrintSessionStats(*session_);
}

// Can run more than once: whatever it frees is also reset, so the destructor finds nothing left to
// free after a finished test.
void NetworkTestRun::Release() {
    if (session_ != nullptr) {
        (void)session_->Close();
        delete session_;
        session_ = nullptr;
    }
    // Starts at nextToSend_ because the messages before it were handed to the session and are no
    // longer the test's to delete.
    for (size_t i = nextToSend_; i < toSend_.size(); ++i) Session::DeleteMessage(toSend_[i]);
    toSend_.clear();
    nextToSend_ = 0;
    peer_.reset();
    client_.reset();
    server_.reset();
}

}  // namespace Vantorin
