#pragma once

#include "network/BaseSocket.h"

namespace Vantorin {

// A UDP socket connected to one remote: it sends only there and hears only
// from there. It carries the acknowledged link.
class Socket : public BaseSocket {
public:
    Socket() = default;

    // Binds to this machine (or localhost, following the remote's kind) at
    // `localPort` (0: the system chooses), then connects to `remote`.
    SocketResult Open(const Remote& remote, uint16_t localPort);
    // Binds every interface at a port the system chooses, then connects to
    // `remote`: the replies go out from whichever address the remote used.
    SocketResult OpenOnAnyAddress(const Remote& remote);
    // A socket is connected at most once in its life.
    SocketResult Connect(const Remote& remote);
    // Sends one datagram, unless simulated loss swallows it (then the result
    // is Ok and nothing is counted).
    SocketResult Send(const void* data, int size);
    // Reads one datagram of exactly `size` bytes. A datagram of any other
    // length is consumed and reported as SizeMismatch, uncounted.
    SocketResult Receive(void* buffer, int size);

    // Closing does not forget the connection; the socket's owner does it.
    void ClearConnected() { connected_ = false; }
    const Remote& GetRemote() const { return remote_; }

private:
    bool connected_ = false;
    Remote remote_;
};

}  // namespace Vantorin
