#pragma once

#include <vector>

#include "network/BaseSocket.h"

namespace Vantorin {

// A UDP socket that sends to the broadcast address (or to anybody) and hears
// from anybody. It carries discovery.
class BroadcastSocket : public BaseSocket {
public:
    BroadcastSocket();

    // Binds `localPort` on every interface (a socket bound to one address
    // does not hear broadcasts) and allows broadcasting. The broadcast
    // remote takes the discovery port.
    SocketResult Open(uint16_t localPort);
    SocketResult SendTo(const void* data, int size, const Remote& remote);
    // Reads one datagram of exactly `size` bytes and its sender. The socket's
    // own broadcasts, which come back to it, count as nothing received.
    SocketResult ReceiveFrom(void* buffer, int size, Remote& from);

    // This machine's address at the bound port.
    const Remote& GetLocal() const { return local_; }
    const Remote& GetBroadcast() const { return broadcast_; }

private:
    bool IsOwnAddress(const SocketAddress& address) const;

    Remote local_;
    Remote broadcast_;
    // Every interface address of this machine: own datagrams come back from
    // whichever interface carried them.
    std::vector<uint32_t> ownAddresses_;
};

}  // namespace Vantorin
