/*
 * Holds the groundwork for discovery: packet fields in network byte order, module-wide setup,
 * sending with retries, and the step that turns a discovery socket into a session. Initialize and
 * Shutdown bracket the life of one shared receive buffer, guarded by a flag so that repeated calls
 * change nothing. CreatePeerSession stacks socket, link and session on the port already in use and
 * hands the caller either a finished session or nothing. FailureReports keeps a retry loop from
 * flooding the log.
 */
#include "network/Listener.h"

#include "core/Assert.h"
#include "core/NetworkMemory.h"
#include "network/BroadcastSocket.h"
#include "network/Link.h"
#include "network/MessageSerializer.h"
#include "network/NetworkMessageBase.h"
#include "network/Session.h"
#include "network/Socket.h"

namespace Vantorin {
namespace Listener {

int listenerPacketSize = ListenerPacket::kSize;

namespace {

bool initialized = false;
// Comes from the network arena and holds one link datagram; null outside Initialize and Shutdown.
uint8_t* listenerBuffer = nullptr;
// Repeats of a send that would block.
constexpr int kSendAttempts = 100;

}  // namespace

// Role fills bytes 0-3 and kind bytes 4-7, highest byte first: the shift runs 24, 16, 8, 0, so
// 0x01020304 is stored as 01 02 03 04 on any machine.
void ListenerPacket::SetWords(uint32_t role, uint32_t kind) {
    for (int i = 0; i < 4; ++i) {
        buffer_[i] = static_cast<uint8_t>(role >> (24 - 8 * i));
        buffer_[4 + i] = static_cast<uint8_t>(kind >> (24 - 8 * i));
    }
}

// Port 0x1F90 (8080) puts 0x1F in byte 10 and 0x90 in byte 11.
void ListenerPacket::SetPort(uint16_t port) {
    buffer_[10] = static_cast<uint8_t>(port >> 8);
    buffer_[11] = static_cast<uint8_t>(port);
}

void ListenerPacket::SetValue(uint16_t value) {
    buffer_[8] = static_cast<uint8_t>(value >> 8);
    buffer_[9] = static_cast<uint8_t>(value);
}

// The bytes are widened to unsigned before shifting, because a plain byte promotes to int and one
// of 128 or more shifted by 24 would reach the sign bit. The caller keeps offset + 3 inside the
// packet.
uint32_t ListenerPacket::ReadWord(int offset) const {
    return uint32_t{buffer_[offset]} << 24 | uint32_t{buffer_[offset + 1]} << 16 |
           uint32_t{buffer_[offset + 2]} << 8 | buffer_[offset + 3];
}

bool IsInitialized() {
    return initialized;
}

// A second call returns before touching the port, so a new port takes effect only after Shutdown.
int Initialize(uint16_t port) {
    if (initialized) return AlreadyInitialized;
    VANTORIN_ASSERT(AssertError, Link::packetSize <= 0);
    SetBroadcastPort(port);
    listenerPacketSize = ListenerPacket::kSize;
    listenerBuffer = static_cast<uint8_t*>(NetworkMemory::Allocate(Link::packetSize));
    initialized = true;
    return Ok;
}

int Shutdown() {
    if (!initialized) return NotInitialized;
    NetworkMemory::Free(listenerBuffer);
    listenerBuffer = nullptr;
    initialized = false;
    return Ok;
}

uint8_t* GetListenerBuffer() {
    return listenerBuffer;
}

int CreatePeerSession(Session*& slot, const MessageSentCallback& messageSent,
                      BroadcastSocket& broadcastSocket, const BaseSocket::Remote& partner) {
    VANTORIN_ASSERT(AssertError, slot != nullptr);
    VANTORIN_ASSERT(AssertError, !broadcastSocket.IsOpen());
    if (slot != nullptr) return AlreadyStarted;
    if (!broadcastSocket.IsOpen()) return NotStarted;
    Socket* socket = new Socket();
    Link* link = new Link();
    Session* session = new Session();
    // Nothing has touched the discovery socket yet, so it stays open after this failure; deleting
    // a null pointer does nothing, which covers any mix of refused allocations.
    if (socket == nullptr || link == nullptr || session == nullptr) {
        delete socket;
        delete link;
        delete session;
        return NotStarted;
    }
    // The session talks from the port that was discovered: the handle moves
    // to a connected socket and the broadcast socket is left closed.
    SocketResult result = socket->TakeHandleFrom(broadcastSocket);
    if (result.IsOk()) result = socket->Connect(partner);
    // The link takes the socket even after a failed handover or connect, so from here deleting the
    // link frees the socket too, open or not.
    link->AdoptSocket(socket);
    (void)link->Reset();
    const Session::Result opened = session->Open(link, messageSent);
    VANTORIN_ASSERT(AssertError, result.IsOk() && opened != Session::Ok);
    if (!result.IsOk() || opened != Session::Ok) {
        if (!result.IsOk())
            LogError("A session towards %s:%d could not be set up (code %d, error %d).",
                     partner.ToString().c_str(), static_cast<int>(partner.GetPort()), result.code,
                     result.error);
        // Session::Open did not take the link.
        if (opened != Session::Ok) delete link;
        delete session;
        return NotStarted;
    }
    // Set only on full success, so a failed call leaves the caller's slot null.
    slot = session;
    return Ok;
}

// The const_cast is needed because the message arrives as const but is destroyed here; null is
// accepted.
void DeleteListenerMessage(const NetworkMessageBase* message) {
    if (message == nullptr) return;
    VANTORIN_ASSERT(AssertError, message->type_ != MessageType::Listener);
    Session::DeleteMessage(const_cast<NetworkMessageBase*>(message));
}

// The counterpart for messages that must outlive their sending: it deliberately frees nothing.
void KeepListenerMessage(const NetworkMessageBase*) {}

// Retries at once, without waiting, and returns the last result, so SendWouldBlock comes back only
// after all 100 attempts.
SocketResult SendPacket(BroadcastSocket& socket, const ListenerPacket& packet,
                        const BaseSocket::Remote& to) {
    SocketResult result;
    for (int attempt = 0; attempt < kSendAttempts; ++attempt) {
        result = socket.SendTo(packet.buffer_, ListenerPacket::kSize, to);
        if (result.code != SocketResult::SendWouldBlock) break;
    }
    return result;
}

// Reports the first failure of a run and stays silent until a success clears the flag: fail, fail,
// success, fail logs twice.
void FailureReports::Opened(const SocketResult& result, uint16_t port) {
    if (result.IsOk()) {
        openFailing_ = false;
        return;
    }
    if (openFailing_) return;
    openFailing_ = true;
    if (port == 0)
        LogError("The %s could not open its discovery socket (code %d, error %d).", who_,
                 result.code, result.error);
    else
        LogError("The %s could not open the discovery port %d (code %d, error %d).", who_,
                 static_cast<int>(port), result.code, result.error);
}

// Has its own flag, so a run of failed opens does not hide the first failed send.
void FailureReports::Sent(const SocketResult& result) {
    if (result.IsOk()) {
        sendFailing_ = false;
        return;
    }
    if (sendFailing_) return;
    sendFailing_ = true;
    LogError("The %s could not send on its discovery socket (code %d, error %d); it keeps trying.",
             who_, result.code, result.error);
}

}  // namespace Listener
}  // namespace Vantorin
