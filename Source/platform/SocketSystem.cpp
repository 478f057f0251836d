/*
 * Carries out UDP socket calls with POSIX functions and reports each one as a SocketCallResult.
 * The wrappers convert addresses with ToSystem and FromSystem and pass the return value straight
 * to Outcome, which reads errno and lets Classify reduce it to the few errors callers act on. Name
 * lookup and interface listing sit in the base class, so another SocketSystem inherits them unless
 * it overrides them. One shared atomic pointer selects the system in use, and null there stands
 * for the real one.
 */
#include "platform/SocketSystem.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace Vantorin {

namespace {

// The guard around EWOULDBLOCK is needed because many systems give it the same number as EAGAIN,
// and two equal case labels do not compile.
SocketError Classify(int error) {
    switch (error) {
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        case EWOULDBLOCK:
#endif
            return SocketError::WouldBlock;
        case ECONNREFUSED:
            return SocketError::ConnectionRefused;
        case EMSGSIZE:
            return SocketError::MessageTooLong;
        case EADDRINUSE:
            return SocketError::AddressInUse;
        default:
            return SocketError::Other;
    }
}

// Must receive the return value before any other library call runs, since that call could
// overwrite errno. Zero counts as success, so an empty datagram gives value 0 with error None.
SocketCallResult Outcome(int value) {
    SocketCallResult result;
    if (value < 0) {
        const int error = errno;
        result.error = Classify(error);
        result.systemError = error;
        result.value = -1;
    } else {
        result.value = value;
    }
    return result;
}

// The port and address bytes are already in network order and are copied without swapping: port
// 8080 is stored as 0x1F, 0x90 on either side. The family of the argument is not looked at;
// AF_INET is always set.
sockaddr_in ToSystem(const SocketAddress& address) {
    sockaddr_in system;
    std::memset(&system, 0, sizeof(system));
    system.sin_family = AF_INET;
    std::memcpy(&system.sin_port, address.port, 2);
    std::memcpy(&system.sin_addr.s_addr, address.address, 4);
    return system;
}

SocketAddress FromSystem(const sockaddr_in& system) {
    SocketAddress address;
    address.family = SocketAddress::kFamilyIPv4;
    std::memcpy(address.port, &system.sin_port, 2);
    std::memcpy(address.address, &system.sin_addr.s_addr, 4);
    return address;
}

uint32_t FromInAddr(const in_addr& value) {
    SocketAddress address;
    std::memcpy(address.address, &value.s_addr, 4);
    return address.GetAddress();
}

class Posix final : public SocketSystem {
public:
    SocketCallResult Create() override { return Outcome(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)); }

    SocketCallResult SetReuseAddress(int handle) override {
        const int on = 1;
        return Outcome(setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)));
    }

    SocketCallResult SetBroadcast(int handle, bool enable) override {
        const int on = enable ? 1 : 0;
        return Outcome(setsockopt(handle, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on)));
    }

    SocketCallResult SetNonBlocking(int handle) override {
        const int flags = fcntl(handle, F_GETFL, 0);
        // A failed read returns at once, while errno still belongs to it; going on would also turn
        // -1 into a set of flags. The other flags are kept by adding O_NONBLOCK to them.
        if (flags < 0) return Outcome(flags);
        return Outcome(fcntl(handle, F_SETFL, flags | O_NONBLOCK));
    }

    SocketCallResult Bind(int handle, const SocketAddress& address) override {
        const sockaddr_in system = ToSystem(address);
        return Outcome(bind(handle, reinterpret_cast<const sockaddr*>(&system), sizeof(system)));
    }

    SocketCallResult GetLocalAddress(int handle, SocketAddress& address) override {
        sockaddr_in system;
        socklen_t length = sizeof(system);
        std::memset(&system, 0, sizeof(system));
        const SocketCallResult result =
            Outcome(getsockname(handle, reinterpret_cast<sockaddr*>(&system), &length));
        if (!result.Failed()) address = FromSystem(system);
        return result;
    }

    SocketCallResult Connect(int handle, const SocketAddress& address) override {
        const sockaddr_in system = ToSystem(address);
        return Outcome(connect(handle, reinterpret_cast<const sockaddr*>(&system), sizeof(system)));
    }

    SocketCallResult Send(int handle, const void* data, int size) override {
        // MSG_NOSIGNAL asks for an error return where the system might otherwise raise SIGPIPE,
        // which ends the process by default.
        return Outcome(
            static_cast<int>(send(handle, data, static_cast<size_t>(size), MSG_NOSIGNAL)));
    }

    SocketCallResult SendTo(int handle, const void* data, int size,
                            const SocketAddress& to) override {
        const sockaddr_in system = ToSystem(to);
        return Outcome(
            static_cast<int>(sendto(handle, data, static_cast<size_t>(size), MSG_NOSIGNAL,
                                    reinterpret_cast<const sockaddr*>(&system), sizeof(system))));
    }

    // MSG_TRUNC makes the call return the datagram's real length; without it
    // a longer datagram would look like one of exactly the buffer's size.
    SocketCallResult Receive(int handle, void* buffer, int size) override {
        // The value can exceed `size`: a 1500-byte datagram read into 512 bytes gives 1500 with
        // only 512 stored. Compare the two before using the value as a length of the buffer.
        return Outcome(
            static_cast<int>(recv(handle, buffer, static_cast<size_t>(size), MSG_TRUNC)));
    }

    SocketCallResult ReceiveFrom(int handle, void* buffer, int size, SocketAddress& from) override {
        sockaddr_in system;
        socklen_t length = sizeof(system);
        std::memset(&system, 0, sizeof(system));
        const SocketCallResult result =
            Outcome(static_cast<int>(recvfrom(handle, buffer, static_cast<size_t>(size), MSG_TRUNC,
                                              reinterpret_cast<sockaddr*>(&system), &length)));
        // The sender is written only on success, so after a WouldBlock the caller's `from` keeps
        // its earlier contents.
        if (!result.Failed()) from = FromSystem(system);
        return result;
    }

    SocketCallResult Shutdown(int handle) override { return Outcome(shutdown(handle, SHUT_RDWR)); }

    SocketCallResult Close(int handle) override { return Outcome(close(handle)); }
};

// Being local to the function, the pointer is initialized on first use and can be reached from the
// constructors of other static objects.
std::atomic<SocketSystem*>& Installed() {
    static std::atomic<SocketSystem*> installed{nullptr};
    return installed;
}

}  // namespace

// Takes the first IPv4 result and leaves `address` alone on failure. On success the result's value
// stays 0.
SocketCallResult SocketSystem::Resolve(const char* name, uint32_t& address) {
    SocketCallResult result;
    addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const int status = getaddrinfo(name, nullptr, &hints, &found);
    if (status != 0 || found == nullptr) {
        result.error = SocketError::Other;
        // This is a getaddrinfo status, a different set of numbers from errno, so it must not go
        // through Classify or strerror.
        result.systemError = status;
        result.value = -1;
        if (found != nullptr) freeaddrinfo(found);
        return result;
    }
    address = FromInAddr(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr);
    freeaddrinfo(found);
    return result;
}

std::vector<uint32_t> SocketSystem::GetInterfaceAddresses() {
    std::vector<uint32_t> addresses;
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) return addresses;
    for (const ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next) {
        // An interface can be listed without an address, so the null test has to come before the
        // family is read.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
        if ((entry->ifa_flags & IFF_UP) == 0) continue;
        addresses.push_back(
            FromInAddr(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr));
    }
    freeifaddrs(interfaces);
    return addresses;
}

SocketSystem& PosixSocketSystem() {
    static Posix posix;
    return posix;
}

// The acquire load pairs with the exchange in SetSocketSystem, so a thread that sees a new pointer
// also sees the object it points to fully built.
SocketSystem& CurrentSocketSystem() {
    SocketSystem* installed = Installed().load(std::memory_order_acquire);
    return installed != nullptr ? *installed : PosixSocketSystem();
}

// The pointer is not owned: `system` must outlive its use. The returned pointer is never null, and
// passing it back later restores the earlier choice.
SocketSystem* SetSocketSystem(SocketSystem* system) {
    SocketSystem* previous = Installed().exchange(system, std::memory_order_acq_rel);
    return previous != nullptr ? previous : &PosixSocketSystem();
}

}  // namespace Vantorin
