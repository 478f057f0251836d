#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/PRNG.h"
#include "network/NetworkMemoryObject.h"
#include "platform/SocketSystem.h"

namespace Vantorin {

// What every socket operation returns: a code, and the system's error number
// when the code comes from a failed system call.
struct [[nodiscard]] SocketResult {
    enum Code {
        Ok = 0,
        StartupFailed = 1,
        AlreadyStarted = 2,
        NotStarted = 4,
        CreateFailed = 5,
        NonBlockingFailed = 6,
        PortInUse = 8,  // a socket of this program holds it, or (see SetExclusive) any socket
        BindFailed = 9,
        ResolveFailed = 10,
        AlreadyOpen = 11,
        NotOpen = 12,
        AlreadyConnected = 13,
        ConnectFailed = 15,
        SendFailed = 16,
        ReceiveFailed = 17,
        SendWouldBlock = 18,
        NothingReceived = 19,  // also a broadcast socket's own datagram coming back
        ConnectionReset = 20,  // the connected peer's port is closed
        SizeMismatch = 21,     // a datagram of another length than asked for
    };

    int code = Ok;
    int error = 0;

    bool IsOk() const { return code == Ok; }
};

// Bytes a datagram costs on the wire besides its payload (Ethernet 14, IPv4
// 20 and UDP 8), counted in the wire totals.
constexpr int kDatagramOverhead = 42;
// Datagrams stay under a typical path MTU with room to spare.
constexpr int kMaxDatagramWireSize = 1400;

extern const char* const loopbackAddress;   // "127.0.0.1"
extern const char* const localhostName;     // "localhost"
extern const char* const broadcastAddress;  // "255.255.255.255"

// Starts the socket layer: AlreadyStarted when it runs already. Every socket
// operation needs it.
SocketResult StartWinsock();
// Stops the socket layer (the network system's shutdown).
void CleanupWinsock();
bool IsWinsockStarted();

// Program-wide sums of every socket's counters. Read from any thread.
uint32_t GetTotalBytesReceived();
uint32_t GetTotalWireBytesSent();
uint32_t GetTotalWireBytesReceived();

// The discovery port that broadcast sockets address.
void SetBroadcastPort(uint16_t port);
uint16_t GetBroadcastPort();
// The address broadcast sockets send discovery to, a.b.c.d as one number
// (255.255.255.255 unless set; 127.255.255.255 keeps it on this machine).
// Takes effect for broadcast sockets opened later.
void SetBroadcastAddress(uint32_t address);
uint32_t GetBroadcastAddress();

// Whether an open socket of this program is bound to the port.
bool IsPortInUse(uint16_t port);

// Base of the UDP sockets: opens, binds and closes, counts the bytes through
// it and can drop a share of its sends to simulate a lossy network. Every
// operation returns a SocketResult; nothing throws. A socket is used by one
// thread.
class BaseSocket : public NetworkMemoryObject {
public:
    // An IPv4 address and port, and how it was obtained. Two remotes are
    // equal when address and port are (the kind does not count).
    class Remote : public NetworkMemoryObject {
    public:
        enum Kind {
            Named = 0,      // a host name or dotted address; empty: this machine
            Localhost = 1,  // "localhost"
            Broadcast = 2,  // "255.255.255.255"
            Unset = 4,
        };

        Remote() { Clear(); }
        // This machine (Named), localhost or the broadcast address at the port.
        Remote(int kind, uint16_t port);
        // A host name or dotted address at port 8000. Localhost and the
        // broadcast address go through the constructor with a kind.
        explicit Remote(const char* hostName);

        SocketResult SetAddress(uint16_t port, int kind, const char* name);
        // The dotted address of a host name; the empty name gives this
        // machine's address on its first interface that is not loopback (the
        // loopback address when it has none).
        static SocketResult ResolveHost(const char* name, std::string& dotted);
        void Clear();
        // Writes the address and port to standard output.
        void Print() const;
        // "a.b.c.d".
        std::string ToString() const;

        uint16_t GetPort() const { return address_.GetPort(); }
        bool operator==(const Remote& other) const;
        bool operator!=(const Remote& other) const { return !(*this == other); }

        SocketAddress address_;
        int kind_ = Unset;
    };

    BaseSocket();
    ~BaseSocket() override;
    BaseSocket(const BaseSocket&) = delete;
    BaseSocket& operator=(const BaseSocket&) = delete;

    // Binds to `local` (port 0: the system chooses) and records the port
    // actually bound in `local` and in this socket.
    SocketResult Open(Remote& local);
    SocketResult SetNonBlocking();
    SocketResult Close();
    // Takes over `from`'s open handle with its port, counters and loss
    // setting, switching broadcasting off; `from` is left closed without
    // closing the handle. Refused (NotOpen) when `from` is not open,
    // AlreadyOpen when this socket is.
    SocketResult TakeHandleFrom(BaseSocket& from);

    bool IsOpen() const { return open_; }
    uint16_t GetPort() const { return port_; }
    uint32_t GetBytesSent() const { return bytesSent_; }
    uint32_t GetBytesReceived() const { return bytesReceived_; }
    uint32_t GetWireBytesSent() const { return wireBytesSent_; }
    uint32_t GetWireBytesReceived() const { return wireBytesReceived_; }

    // With divisor n, a send goes out only when a draw modulo n is 0: n = 2
    // drops about every second datagram. 1 sends everything.
    void SetSimulatedLossDivisor(int divisor) { simulatedLossDivisor_ = divisor < 1 ? 1 : divisor; }
    // The loss draws come from the socket's own generator, never from the
    // game's, so simulated loss does not disturb gameplay randomness.
    void SeedSimulatedLoss(unsigned seed) { lossRandom_.Seed(seed); }

    // From the next Open, the port is bound without address reuse: one that
    // another socket holds (another program's, such as a game server on this
    // machine) is refused with PortInUse instead of shared with it.
    void SetExclusive(bool exclusive) { exclusive_ = exclusive; }

protected:
    SocketResult OpenAt(SocketAddress& address);
    // True when simulated loss swallows this send.
    bool DropForSimulatedLoss();
    void CountSent(int size);
    void CountReceived(int size);
    // Maps a failed send to its code.
    static SocketResult SendFailure(const SocketCallResult& call);
    // Maps a failed receive to its code.
    static SocketResult ReceiveFailure(const SocketCallResult& call);

    SocketSystem* system_;
    int socket_ = -1;
    uint16_t port_ = 0;
    uint32_t boundAddress_ = 0;
    bool open_ = false;
    uint32_t bytesSent_ = 0;
    uint32_t bytesReceived_ = 0;
    uint32_t wireBytesSent_ = 0;
    uint32_t wireBytesReceived_ = 0;
    int simulatedLossDivisor_ = 1;
    PRNG::LCG lossRandom_;
    bool exclusive_ = false;
};

// Starts the socket layer and builds the six remotes of the network tests:
// four fixed addresses on the local network at port 8000, then localhost at
// port 8000 and at port 8001.
void CreateTestRemotes();
const std::vector<BaseSocket::Remote>& GetTestRemotes();

}  // namespace Vantorin
