#pragma once

#include <cstdint>
#include <vector>

namespace Vantorin {

// An IPv4 endpoint in the layout of the system's socket address: family,
// port and address in network byte order, then eight zero bytes. Keeping the
// bytes in wire order lets the network code hold addresses without seeing a
// system header.
struct SocketAddress {
    static constexpr uint16_t kFamilyIPv4 = 2;

    uint16_t family = 0;
    uint8_t port[2] = {};     // big-endian
    uint8_t address[4] = {};  // a.b.c.d in this order
    uint8_t zero[8] = {};

    uint16_t GetPort() const { return static_cast<uint16_t>(port[0] << 8 | port[1]); }
    void SetPort(uint16_t value) {
        port[0] = static_cast<uint8_t>(value >> 8);
        port[1] = static_cast<uint8_t>(value);
    }
    // The address as one number, a.b.c.d read as a << 24 | b << 16 | c << 8 | d.
    uint32_t GetAddress() const {
        return static_cast<uint32_t>(address[0]) << 24 | static_cast<uint32_t>(address[1]) << 16 |
               static_cast<uint32_t>(address[2]) << 8 | address[3];
    }
    void SetAddress(uint32_t value) {
        address[0] = static_cast<uint8_t>(value >> 24);
        address[1] = static_cast<uint8_t>(value >> 16);
        address[2] = static_cast<uint8_t>(value >> 8);
        address[3] = static_cast<uint8_t>(value);
    }
};
static_assert(sizeof(SocketAddress) == 16, "SocketAddress must match the IPv4 socket address");

// Why a socket call failed, in the terms the network layer acts on.
enum class SocketError {
    None,
    WouldBlock,         // nothing to read, or no room to send right now
    ConnectionRefused,  // the connected peer's port is closed
    MessageTooLong,
    AddressInUse,  // another socket holds the address and port
    Other,
};

struct SocketCallResult {
    // The new handle (Create), a byte count (sends), or the full length of
    // the datagram read (receives, also when it did not fit the buffer).
    int value = 0;
    SocketError error = SocketError::None;
    int systemError = 0;  // the system's own error number, 0 on success

    bool Failed() const { return error != SocketError::None; }
};

// The UDP socket calls of the system. The sockets of the network layer make
// every system call through one of these, so tests can put an in-process
// network in place of the real one. Handles are small non-negative integers.
class SocketSystem {
public:
    virtual ~SocketSystem() = default;

    // A non-bound IPv4 UDP socket.
    virtual SocketCallResult Create() = 0;
    virtual SocketCallResult SetReuseAddress(int handle) = 0;
    virtual SocketCallResult SetBroadcast(int handle, bool enable) = 0;
    virtual SocketCallResult SetNonBlocking(int handle) = 0;
    virtual SocketCallResult Bind(int handle, const SocketAddress& address) = 0;
    virtual SocketCallResult GetLocalAddress(int handle, SocketAddress& address) = 0;
    virtual SocketCallResult Connect(int handle, const SocketAddress& address) = 0;
    // Sends one datagram to the connected peer.
    virtual SocketCallResult Send(int handle, const void* data, int size) = 0;
    virtual SocketCallResult SendTo(int handle, const void* data, int size,
                                    const SocketAddress& to) = 0;
    // Takes one datagram; at most `size` bytes are stored, the rest is lost,
    // and the result's value is the datagram's real length.
    virtual SocketCallResult Receive(int handle, void* buffer, int size) = 0;
    virtual SocketCallResult ReceiveFrom(int handle, void* buffer, int size,
                                         SocketAddress& from) = 0;
    virtual SocketCallResult Shutdown(int handle) = 0;
    virtual SocketCallResult Close(int handle) = 0;

    // The IPv4 address of a host name or of a dotted address, as
    // SocketAddress::GetAddress gives it. Safe to call from several threads.
    virtual SocketCallResult Resolve(const char* name, uint32_t& address);
    // The IPv4 addresses of this machine's interfaces that are up, loopback
    // included, in the system's order.
    virtual std::vector<uint32_t> GetInterfaceAddresses();
};

// The system's own sockets.
SocketSystem& PosixSocketSystem();

// The system that sockets created from now on use; the real one unless a
// test installed another.
SocketSystem& CurrentSocketSystem();
// Installs `system` for sockets created from now on (null restores the real
// one) and returns the previous one. Not for use while another thread
// creates sockets.
SocketSystem* SetSocketSystem(SocketSystem* system);

}  // namespace Vantorin
