/*
 * Manages the program's UDP sockets and the addresses they use. StartWinsock has to come first,
 * since name resolution and opening return NotStarted without it. OpenAt creates and binds a
 * handle, enters the endpoint really bound in a table shared by the program's sockets, and makes
 * the handle non-blocking. Close takes the entry out again, while TakeHandleFrom moves an open
 * handle to another object and leaves the table alone. The protected helpers count datagrams for
 * the socket and the whole program, and turn system errors into SocketResult codes.
 */
#include "network/BaseSocket.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include "core/Assert.h"

namespace Vantorin {

const char* const loopbackAddress = "127.0.0.1";
const char* const localhostName = "localhost";
const char* const broadcastAddress = "255.255.255.255";

namespace {

constexpr uint32_t kLoopback = 0x7F000001u;

std::atomic<bool> winsockStarted{false};

// The totals are written by the thread that moves datagrams and read by the
// main thread's traffic statistics.
std::atomic<uint32_t> totalBytesSent{0};
std::atomic<uint32_t> totalBytesReceived{0};
std::atomic<uint32_t> totalWireBytesSent{0};
std::atomic<uint32_t> totalWireBytesReceived{0};

std::atomic<uint16_t> broadcastPort{8000};
std::atomic<uint32_t> broadcastTarget{0xFFFFFFFFu};

// Both threads may open and close sockets (the network thread, and the
// testing state on the main thread), so the table of bound ports is locked.
std::mutex& PortsMutex() {
    // Built at first use, so the lock exists even for a socket opened during static
    // initialization.
    static std::mutex mutex;
    return mutex;
}
// Bound endpoints as address << 16 | port: sockets bound to different
// addresses of one machine may share a port.
std::set<uint64_t>& PortsInUse() {
    static std::set<uint64_t> ports;
    return ports;
}
uint64_t EndpointKey(uint32_t address, uint16_t port) {
    return static_cast<uint64_t>(address) << 16 | port;
}

// Every socket gets a different loss sequence, the same in every run.
std::atomic<unsigned> nextLossSeed{1};

std::vector<BaseSocket::Remote>& TestRemotes() {
    static std::vector<BaseSocket::Remote> remotes;
    return remotes;
}

std::string FormatAddress(uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof(text), "%u.%u.%u.%u", (address >> 24) & 0xFF, (address >> 16) & 0xFF,
                  (address >> 8) & 0xFF, address & 0xFF);
    return text;
}

// Reads "a.b.c.d" with each part 0..255; false for anything else.
bool ParseAddress(const std::string& text, uint32_t& address) {
    uint32_t value = 0;
    int parts = 0;
    size_t i = 0;
    while (parts < 4) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
        uint32_t part = 0;
        int digits = 0;
        // The limit of four digits keeps `part` from overflowing: it reaches 9999 at most, which
        // the range check refuses. A fifth digit is left unread and then fails as a missing dot or
        // as trailing text.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 4) {
            part = part * 10 + static_cast<uint32_t>(text[i] - '0');
            ++i;
            ++digits;
        }
        if (part > 255) return false;
        value = value << 8 | part;
        ++parts;
        if (parts < 4) {
            if (i >= text.size() || text[i] != '.') return false;
            ++i;
        }
    }
    if (i != text.size()) return false;
    address = value;
    return true;
}

bool IsLoopback(uint32_t address) {
    return (address >> 24) == 127;
}

}  // namespace

SocketResult StartWinsock() {
    SocketResult result;
    // The exchange tests and sets in one step, so of two threads starting together just one gets
    // Ok. Starts are not counted: a single CleanupWinsock undoes any number of them.
    if (winsockStarted.exchange(true)) result.code = SocketResult::AlreadyStarted;
    return result;
}

void CleanupWinsock() {
    winsockStarted = false;
}

bool IsWinsockStarted() {
    return winsockStarted;
}

uint32_t GetTotalBytesSent() {
    return totalBytesSent.load(std::memory_order_relaxed);
}
uint32_t GetTotalBytesReceived() {
    return totalBytesReceived.load(std::memory_order_relaxed);
}
uint32_t GetTotalWireBytesSent() {
    return totalWireBytesSent.load(std::memory_order_relaxed);
}
uint32_t GetTotalWireBytesReceived() {
    return totalWireBytesReceived.load(std::memory_order_relaxed);
}

void SetBroadcastPort(uint16_t port) {
    broadcastPort = port;
}
uint16_t GetBroadcastPort() {
    return broadcastPort;
}

void SetBroadcastAddress(uint32_t address) {
    broadcastTarget = address;
}
uint32_t GetBroadcastAddress() {
    return broadcastTarget;
}

bool IsPortInUse(uint16_t port) {
    std::lock_guard<std::mutex> lock(PortsMutex());
    // The keys are sorted by address first, so a port may turn up anywhere and the whole set has
    // to be searched.
    for (uint64_t key : PortsInUse())
        if (static_cast<uint16_t>(key) == port) return true;
    return false;
}

// Remote

BaseSocket::Remote::Remote(int kind, uint16_t port) {
    Clear();
    (void)SetAddress(port, kind, "");
}

BaseSocket::Remote::Remote(const char* hostName) {
    Clear();
    const bool reserved = hostName != nullptr && (std::strcmp(hostName, loopbackAddress) == 0 ||
                                                  std::strcmp(hostName, localhostName) == 0 ||
                                                  std::strcmp(hostName, broadcastAddress) == 0);
    // The condition of an assertion here is the fault, not the requirement: this one reports a
    // name that belongs to the constructor with a kind. A null name is not reserved and later
    // becomes the empty name, this machine.
    VANTORIN_ASSERT(AssertError, reserved);
    (void)reserved;
    (void)SetAddress(8000, Named, hostName != nullptr ? hostName : "");
}

// `name` counts only for Named; the other two kinds bring their own. Unset or an unknown kind
// leaves nothing to resolve and gives ResolveFailed.
SocketResult BaseSocket::Remote::SetAddress(uint16_t port, int kind, const char* name) {
    const char* resolveName = nullptr;
    switch (kind) {
        case Named:
            resolveName = name != nullptr ? name : "";
            break;
        case Localhost:
            resolveName = localhostName;
            break;
        case Broadcast:
            resolveName = broadcastAddress;
            break;
        default:
            break;
    }
    VANTORIN_ASSERT(AssertError, resolveName == nullptr);
    SocketResult result;
    if (resolveName == nullptr) {
        result.code = SocketResult::ResolveFailed;
        return result;
    }
    std::string dotted;
    result = ResolveHost(resolveName, dotted);
    VANTORIN_FAIL_RETURN_VALUE(!result.IsOk(), result);

    // Cleared only once the name is resolved, so a failed call leaves the remote with the address,
    // port and kind it had.
    Clear();
    kind_ = kind;
    uint32_t address = 0;
    // The result can be ignored: `dotted` was written by FormatAddress, whose output this always
    // reads.
    ParseAddress(dotted, address);
    address_.family = SocketAddress::kFamilyIPv4;
    address_.SetPort(port);
    address_.SetAddress(address);
    VANTORIN_ASSERT(AssertError, address == 0);
    return result;
}

SocketResult BaseSocket::Remote::ResolveHost(const char* name, std::string& dotted) {
    SocketResult result;
    if (!IsWinsockStarted()) {
        result.code = SocketResult::NotStarted;
        return result;
    }
    SocketSystem& system = CurrentSocketSystem();
    uint32_t address = 0;
    if (name == nullptr || name[0] == '\0') {
        // The resolver has no name for this machine's own address: it is
        // taken from the interfaces, preferring one that is not loopback.
        address = kLoopback;
        // The first address outside 127.x.x.x wins. If there is none, the loopback address set
        // above stays.
        for (uint32_t candidate : system.GetInterfaceAddresses()) {
            if (!IsLoopback(candidate)) {
                address = candidate;
                break;
            }
        }
    } else if (std::strcmp(name, localhostName) == 0) {
        // Not asked of the resolver: a minimal system without a hosts file
        // has no answer for it.
        address = kLoopback;
    } else {
        // `dotted` is written only at the end, so a failed lookup leaves the caller's string as it
        // was.
        const SocketCallResult call = system.Resolve(name, address);
        if (call.Failed()) {
            result.code = SocketResult::ResolveFailed;
            result.error = call.systemError;
            return result;
        }
    }
    dotted = FormatAddress(address);
    return result;
}

void BaseSocket::Remote::Clear() {
    address_ = SocketAddress();
    kind_ = Unset;
}

void BaseSocket::Remote::Print() const {
    std::printf("------------Remote at--------------\n");
    std::printf("|| IP   || %s\n", ToString().c_str());
    std::printf("|| Port || %u\n", static_cast<unsigned>(GetPort()));
}

std::string BaseSocket::Remote::ToString() const {
    return FormatAddress(address_.GetAddress());
}

bool BaseSocket::Remote::operator==(const Remote& other) const {
    return address_.GetAddress() == other.address_.GetAddress() &&
           address_.GetPort() == other.address_.GetPort();
}

// BaseSocket

BaseSocket::BaseSocket() : system_(&CurrentSocketSystem()), lossRandom_(1103515245u, 12345u) {
    // fetch_add returns the value before the addition: the first socket gets seed 1, the second 2.
    // SeedSimulatedLoss can replace it.
    lossRandom_.Seed(nextLossSeed.fetch_add(1, std::memory_order_relaxed));
}

BaseSocket::~BaseSocket() {
    // A socket whose handle was taken by TakeHandleFrom is no longer open, so the handle is not
    // closed under its new owner.
    if (open_) {
        const SocketResult result = Close();
        VANTORIN_ASSERT(AssertError, !result.IsOk());
        (void)result;
    }
}

SocketResult BaseSocket::Open(Remote& local) {
    SocketResult result = OpenAt(local.address_);
    return result;
}

// `address` goes in as the endpoint wanted and comes back as the one bound. With port 0 the caller
// learns the system's choice from it.
SocketResult BaseSocket::OpenAt(SocketAddress& address) {
    SocketResult result;
    if (!IsWinsockStarted()) {
        result.code = SocketResult::NotStarted;
        return result;
    }
    if (open_) {
        result.code = SocketResult::AlreadyOpen;
        return result;
    }
    SocketCallResult call = system_->Create();
    if (call.Failed()) {
        result.code = SocketResult::CreateFailed;
        result.error = call.systemError;
        return result;
    }
    const int handle = call.value;
    // Address reuse has to be set before the bind to affect it. This is the one place that reads
    // exclusive_, so changing it on an open socket does nothing until the next Open.
    if (!exclusive_) {
        call = system_->SetReuseAddress(handle);
        VANTORIN_ASSERT(AssertError, call.Failed());
    }
    call = system_->Bind(handle, address);
    if (call.Failed()) {
        // The members do not know the handle yet, so neither Close nor the destructor would
        // release it.
        system_->Close(handle);
        result.code = call.error == SocketError::AddressInUse ? SocketResult::PortInUse
                                                              : SocketResult::BindFailed;
        result.error = call.systemError;
        return result;
    }
    socket_ = handle;
    // Set before the steps below because SetNonBlocking and Close both refuse a socket that is not
    // open.
    open_ = true;
    call = system_->GetLocalAddress(handle, address);
    VANTORIN_ASSERT(AssertError, call.Failed());
    port_ = address.GetPort();
    // Close builds its table key from port_ and boundAddress_, so both must hold the endpoint
    // really bound, not the one asked for.
    boundAddress_ = address.GetAddress();

    bool inserted;
    {
        std::lock_guard<std::mutex> lock(PortsMutex());
        // With address reuse the system may let two sockets bind the same endpoint. The failed
        // insert is what reveals the second one, and it is turned away with PortInUse.
        inserted = PortsInUse().insert(EndpointKey(address.GetAddress(), port_)).second;
    }
    if (!inserted) {
        // The entry belongs to the socket that already holds the port.
        system_->Shutdown(handle);
        system_->Close(handle);
        socket_ = -1;
        open_ = false;
        result.code = SocketResult::PortInUse;
        return result;
    }
    result = SetNonBlocking();
    if (!result.IsOk()) {
        // The failure to report is the one that made the socket useless.
        (void)Close();
        return result;
    }
    // The counters restart with each successful open and stay readable after a close. The
    // program-wide totals keep running.
    bytesSent_ = bytesReceived_ = wireBytesSent_ = wireBytesReceived_ = 0;
    return result;
}

SocketResult BaseSocket::SetNonBlocking() {
    if (!open_) return SocketResult{SocketResult::NotOpen};
    SocketResult result;
    const SocketCallResult call = system_->SetNonBlocking(socket_);
    if (call.Failed()) {
        result.code = SocketResult::NonBlockingFailed;
        result.error = call.systemError;
    }
    return result;
}

SocketResult BaseSocket::Close() {
    if (!open_) return SocketResult{SocketResult::NotOpen};
    SocketResult result;
    {
        std::lock_guard<std::mutex> lock(PortsMutex());
        // The entry goes before the handle does. The other way round, another thread could bind
        // the freed port while the entry still stood and be refused with PortInUse.
        PortsInUse().erase(EndpointKey(boundAddress_, port_));
    }
    // A socket that never connected has nothing to shut down; that failure
    // is expected and harmless.
    system_->Shutdown(socket_);
    const SocketCallResult call = system_->Close(socket_);
    socket_ = -1;
    open_ = false;
    // The code stays Ok even here, and only `error` tells of the failure: the socket counts as
    // closed either way.
    if (call.Failed()) result.error = call.systemError;
    return result;
}

SocketResult BaseSocket::TakeHandleFrom(BaseSocket& from) {
    if (!from.open_) return SocketResult{SocketResult::NotOpen};
    // Also refuses an open socket that is asked to take over from itself.
    if (open_) return SocketResult{SocketResult::AlreadyOpen};
    const SocketCallResult call = from.system_->SetBroadcast(from.socket_, false);
    VANTORIN_ASSERT(AssertError, call.Failed());
    (void)call;
    system_ = from.system_;
    socket_ = from.socket_;
    port_ = from.port_;
    // The table needs no change, since its keys name endpoints and not sockets. With port and
    // address copied, this socket's Close removes the entry that `from` made.
    boundAddress_ = from.boundAddress_;
    open_ = true;
    bytesSent_ = from.bytesSent_;
    bytesReceived_ = from.bytesReceived_;
    wireBytesSent_ = from.wireBytesSent_;
    wireBytesReceived_ = from.wireBytesReceived_;
    simulatedLossDivisor_ = from.simulatedLossDivisor_;
    from.socket_ = -1;
    // Keeps the destructor of `from` from closing the handle that now belongs here. Its loss
    // generator and exclusive setting are not carried over.
    from.open_ = false;
    return SocketResult{};
}

bool BaseSocket::DropForSimulatedLoss() {
    if (simulatedLossDivisor_ <= 1) return false;
    // The high bits: the low bits of a power-of-two LCG repeat with a short
    // period.
    const int draw = lossRandom_.Rand() >> 16;
    // With divisor 3, a draw of 9 is sent (remainder 0) and a draw of 7 is dropped (remainder 1),
    // so about two sends in three are lost.
    return draw % simulatedLossDivisor_ != 0;
}

namespace {

// Adds one datagram of `size` payload bytes to a socket's pair of counters
// and to the program-wide pair.
void CountDatagram(int size, uint32_t& payload, uint32_t& wire, std::atomic<uint32_t>& total,
                   std::atomic<uint32_t>& totalWire) {
    const uint32_t bytes = static_cast<uint32_t>(size);
    payload += bytes;
    // A payload of 100 bytes counts as 142 on the wire. The 32-bit counters wrap to 0 after 4 GiB.
    wire += bytes + kDatagramOverhead;
    // Relaxed order keeps each total exact but does not tie the two together: a reader may see the
    // payload added and the wire bytes not yet.
    total.fetch_add(bytes, std::memory_order_relaxed);
    totalWire.fetch_add(bytes + kDatagramOverhead, std::memory_order_relaxed);
}

}  // namespace

void BaseSocket::CountSent(int size) {
    CountDatagram(size, bytesSent_, wireBytesSent_, totalBytesSent, totalWireBytesSent);
}

void BaseSocket::CountReceived(int size) {
    CountDatagram(size, bytesReceived_, wireBytesReceived_, totalBytesReceived,
                  totalWireBytesReceived);
}

SocketResult BaseSocket::SendFailure(const SocketCallResult& call) {
    SocketResult result;
    // A full send buffer gets its own code, apart from real failures.
    result.code = call.error == SocketError::WouldBlock ? SocketResult::SendWouldBlock
                                                        : SocketResult::SendFailed;
    result.error = call.systemError;
    return result;
}

SocketResult BaseSocket::ReceiveFailure(const SocketCallResult& call) {
    SocketResult result;
    result.error = call.systemError;
    // An empty queue is the normal case for a non-blocking socket, yet NothingReceived is not Ok:
    // IsOk is true only when no error was mapped.
    switch (call.error) {
        case SocketError::WouldBlock:
            result.code = SocketResult::NothingReceived;
            break;
        case SocketError::MessageTooLong:
            result.code = SocketResult::SizeMismatch;
            break;
        case SocketError::ConnectionRefused:
            result.code = SocketResult::ConnectionReset;
            break;
        default:
            result.code = SocketResult::ReceiveFailed;
            break;
    }
    return result;
}

void CreateTestRemotes() {
    // Started already is as good as started now.
    (void)StartWinsock();
    std::vector<BaseSocket::Remote>& remotes = TestRemotes();
    // Makes a repeated call build the same six again instead of appending. References to the
    // earlier elements end here.
    remotes.clear();
    // Never addressed by anything in the program; they only give the
    // testing state well-formed remotes on a private network.
    for (const char* address : {"192.168.0.10", "192.168.0.11", "192.168.0.12", "192.168.0.13"})
        remotes.emplace_back(address);
    remotes.emplace_back(BaseSocket::Remote::Localhost, 8000);
    remotes.emplace_back(BaseSocket::Remote::Localhost, 8001);
}

const std::vector<BaseSocket::Remote>& GetTestRemotes() {
    return TestRemotes();
}

}  // namespace Vantorin
