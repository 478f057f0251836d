#pragma once

#include <cstdint>

#include "network/BaseSocket.h"
#include "network/Listener.h"
#include "network/MessageSerializer.h"

namespace Vantorin {

// Discovery kept on this machine for a test: the message serializer, the
// socket layer started (started already is as good), broadcasts sent to
// 127.255.255.255 and the discovery port set to `port`. The sockets are
// those of the socket system installed when the test opens them: the
// in-process network where the test made one, else the machine's own.
// Make it after the network arena; going, it shuts discovery down (where
// Listen started it) and puts the program's broadcast address and port
// back.
class LoopbackDiscovery {
public:
    explicit LoopbackDiscovery(uint16_t port) : port_(port) {
        serializer_.Initialize();
        (void)StartWinsock();
        SetBroadcastAddress(0x7FFFFFFFu);  // 127.255.255.255
        SetBroadcastPort(port);
    }
    ~LoopbackDiscovery() {
        if (listening_) Listener::Shutdown();
        SetBroadcastAddress(0xFFFFFFFFu);
        SetBroadcastPort(8000);
    }
    LoopbackDiscovery(const LoopbackDiscovery&) = delete;
    LoopbackDiscovery& operator=(const LoopbackDiscovery&) = delete;

    // Initializes discovery on the port; its result (Listener::Ok, or why
    // not).
    int Listen() {
        listening_ = true;
        return Listener::Initialize(port_);
    }

    MessageSerializer& GetSerializer() { return serializer_; }

private:
    uint16_t port_;
    bool listening_ = false;
    MessageSerializer serializer_;
};

}  // namespace Vantorin
