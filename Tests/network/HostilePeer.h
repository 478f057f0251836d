#pragma once

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "network/BaseSocket.h"
#include "network/BitStream.h"
#include "network/BroadcastSocket.h"
#include "network/Link.h"
#include "network/Listener.h"
#include "network/ListenerMessage.h"
#include "network/MessageSerializer.h"
#include "network/Session.h"
#include "network/Socket.h"

namespace Vantorin {

// A peer that speaks the protocol by hand over real sockets, as a hostile
// program on the local network would: it asks the server at the discovery
// port for a session, then sends link datagrams of packets it builds itself
// (every message in the reliable section), as many and as fast as the test
// likes, confirming or not, reading the server's datagrams (so that they
// are acknowledged) or not. Used on one thread.
class HostilePeer {
public:
    explicit HostilePeer(const MessageSerializer& serializer) : serializer_(serializer) {
        (void)discovery_.Open(0);
    }

    // Sends one connect request to the server's discovery port.
    void SendRequest() {
        const Listener::ListenerPacket request(Listener::kRoleClient, Listener::kKindConnect);
        (void)Listener::SendPacket(discovery_, request, Server());
    }

    // Requests a session until the server accepts (true) or `seconds` pass;
    // then talks to the server's socket for it from the discovery port.
    bool Connect(double seconds) {
        const auto end = Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1e3));
        auto nextRequest = Clock::now();
        while (Clock::now() < end) {
            if (Clock::now() >= nextRequest) {
                SendRequest();
                nextRequest = Clock::now() + std::chrono::milliseconds(100);
            }
            Listener::ListenerPacket reply;
            BaseSocket::Remote from;
            if (discovery_.ReceiveFrom(reply.buffer_, Listener::ListenerPacket::kSize, from)
                    .IsOk() &&
                reply.Is(Listener::kRoleServer, Listener::kKindAccepted)) {
                Socket* socket = new Socket();
                if (!socket->TakeHandleFrom(discovery_).IsOk() ||
                    !socket
                         ->Connect(
                             BaseSocket::Remote(BaseSocket::Remote::Localhost, reply.GetPort()))
                         .IsOk()) {
                    delete socket;
                    return false;
                }
                link_.AdoptSocket(socket);
                (void)link_.Reset();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // One datagram whose packet carries the confirmation (when asked) and
    // the messages, all in its reliable section, as far as they fit.
    void Send(const std::vector<const NetworkMessageBase*>& messages, bool confirm = false) {
        Link::Packet packet;
        BitStreamWriter writer(packet.data_ + Session::kStreamOffset, 0, Session::kPayloadBits,
                               false);
        const BitStreamWriter start = writer;
        if (confirm) {
            const Listener::ListenerMessage confirmation(
                {Listener::kRoleClient, Listener::kKindConnect});
            (void)serializer_.WriteMessage(&confirmation, writer);
        }
        for (const NetworkMessageBase* message : messages)
            if (!serializer_.WriteMessage(message, writer)) break;
        const int bits = writer.BitsSince(start);
        packet.data_[Session::kReliableBitsOffset] = static_cast<uint8_t>(bits >> 8);
        packet.data_[Session::kReliableBitsOffset + 1] = static_cast<uint8_t>(bits);
        uint8_t sequence = 0;
        (void)link_.Send(packet, static_cast<uint16_t>(bits), sequence);
    }
    // The next datagram's number is used but the datagram never leaves.
    void SkipNext() { link_.AddDroppedSequence(static_cast<uint8_t>(link_.GetSequence() + 1)); }
    // Reads every datagram waiting from the server, so that the next one
    // sent acknowledges them.
    void ReadAll() {
        Link::Packet packet;
        uint16_t value = 0;
        for (;;) {
            const Link::Result result = link_.Receive(packet, value);
            if (result != Link::Ok && result != Link::Duplicate) return;
        }
    }
    bool IsConnected() const { return link_.IsOpen(); }

private:
    using Clock = std::chrono::steady_clock;

    static BaseSocket::Remote Server() {
        return BaseSocket::Remote(BaseSocket::Remote::Localhost, GetBroadcastPort());
    }

    const MessageSerializer& serializer_;
    BroadcastSocket discovery_;
    Link link_;
};

}  // namespace Vantorin
