#pragma once

#include <cstdint>
#include <functional>

#include "network/BaseSocket.h"
#include "network/NetworkMemoryObject.h"

namespace Vantorin {

class BroadcastSocket;
class NetworkMessageBase;
class Session;

// Discovery on the local network and the handshake that turns a first contact
// into a Session. A listener packet (140 bytes, multi-byte fields big-endian):
// 0-3 the sender's role word, 4-7 the kind word, 8-9 a 16-bit value (0 in a
// peer's hello, copied along unread otherwise), 10-137 the data area (the
// server's hello text; in an accepted reply bytes 10-11 hold the port of the
// server's socket for this client), 138-139 padding. Every packet is outside
// input: unknown words, wrong sizes and strangers are ignored.
namespace Listener {

enum ListenerResult {
    Ok = 0,  // nothing final yet, or a set-up call succeeded
    AlreadyStarted = 1,
    NotStarted = 2,
    AlreadyInitialized = 3,
    NotInitialized = 4,
    SessionReady = 5,  // the handshake is complete: the owner has the session
    Ignore = 6,        // an owner's filter: ignore or decline this remote
    Declined = 7,      // the server declined this client
    PortTaken = 8,     // Start: another socket holds the discovery port
};

constexpr uint32_t kRolePeer = 0x50C1AB1E;
constexpr uint32_t kRoleClient = 0x0DDBA115;
constexpr uint32_t kRoleServer = 0xD1AB011C;
constexpr uint32_t kKindHello = 0xE110E110;
constexpr uint32_t kKindConnect = 0x90909090;  // a request, and the confirmation
constexpr uint32_t kKindAccepted = 0xACE51B1E;
constexpr uint32_t kKindDeclined = 0xDECEA5ED;

// Seconds a handshake stage may take.
constexpr double kHandshakeSeconds = 3.0;
// Seconds between receive polls.
constexpr double kPollSeconds = 0.1;
// Seconds a server's pending client may stay silent on its new session
// before another requester may take its place: a client that got the
// accepted reply sends its confirmation at once and 30 packets a second
// after it, so half a second of silence means it is not coming (a stream of
// requests that never confirm would otherwise hold every other client off).
constexpr double kPendingSilenceSeconds = 0.5;
// Datagrams one poll of a server reads at most: enough to drain a busy
// discovery port, bounded so one poll cannot be held up for ever.
constexpr int kMaxDatagramsPerPoll = 64;

extern int listenerPacketSize;  // 140

class ListenerPacket : public NetworkMemoryObject {
public:
    static constexpr int kSize = 140;
    static constexpr int kDataOffset = 10;
    static constexpr int kDataSize = 128;

    ListenerPacket() : buffer_{} {}
    ListenerPacket(uint32_t role, uint32_t kind) : buffer_{} { SetWords(role, kind); }

    uint32_t GetRole() const { return ReadWord(0); }
    uint32_t GetKind() const { return ReadWord(4); }
    void SetWords(uint32_t role, uint32_t kind);
    uint16_t GetPort() const { return static_cast<uint16_t>(buffer_[10] << 8 | buffer_[11]); }
    void SetPort(uint16_t port);
    void SetValue(uint16_t value);
    bool Is(uint32_t role, uint32_t kind) const { return GetRole() == role && GetKind() == kind; }

    uint8_t buffer_[kSize];

private:
    uint32_t ReadWord(int offset) const;
};

using MessageSentCallback = std::function<void(const NetworkMessageBase*)>;

bool IsInitialized();
// Sets the discovery port and the peer's recovery buffer. Needs the link
// layer's packet size.
int Initialize(uint16_t port);
int Shutdown();

// Hands the discovery socket's port to a new connected socket towards
// `partner` and opens a session on it; the broadcast socket is left closed.
// Returns Ok, or AlreadyStarted when the slot holds a session, or NotStarted
// when the socket, link or session could not be set up (the slot stays empty).
int CreatePeerSession(Session*& slot, const MessageSentCallback& messageSent,
                      BroadcastSocket& broadcastSocket, const BaseSocket::Remote& partner);

// The message-sent callback for handshake copies made from the network arena.
void DeleteListenerMessage(const NetworkMessageBase* message);
// The message-sent callback for a listener's own message.
void KeepListenerMessage(const NetworkMessageBase* message);

// Sends a listener packet, repeating while the socket would block.
SocketResult SendPacket(BroadcastSocket& socket, const ListenerPacket& packet,
                        const BaseSocket::Remote& to);

// A listener's reports of its discovery socket's failures, in every
// configuration. Only the first failure of a run is reported: the listeners
// repeat their packets and their owners their starts, so a network that is
// down would otherwise fill the log at that pace. A success ends the run.
class FailureReports {
public:
    // `who` names the listener in the reports ("client", "server", "peer").
    explicit FailureReports(const char* who) : who_(who) {}

    // The result of opening the discovery socket on `port` (0: any port).
    void Opened(const SocketResult& result, uint16_t port);
    // The result of a send: the repeats of the handshake are its retries.
    void Sent(const SocketResult& result);

private:
    const char* who_;
    bool openFailing_ = false;
    bool sendFailing_ = false;
};

// The recovery buffer of the peer's answering state (a link datagram).
uint8_t* GetListenerBuffer();

}  // namespace Listener
}  // namespace Vantorin
