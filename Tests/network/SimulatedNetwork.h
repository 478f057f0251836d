#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "FakeClock.h"
#include "platform/SocketSystem.h"

namespace Vantorin {

// An in-process UDP network for tests: sockets installed through
// SetSocketSystem talk through it instead of the system. Datagrams can be
// lost, duplicated and delayed by a seeded generator; different delays
// reorder them. Time is the fake clock's, so runs are fast and repeatable.
//
// A socket bound to every address (0.0.0.0) gets an address of its own,
// 127.0.0.2 and up, as if each stood on its own machine: sockets can share a
// port, and a datagram goes to the socket bound to its address and port, or
// else to the first bound to its port. A datagram to an address ending in
// .255 (or 255.255.255.255) reaches every other socket on that port that
// allows broadcasts; the sender does not hear it (its own machine's socket
// layer would drop it as its own).
class SimulatedNetwork : public SocketSystem {
public:
    struct Impairments {
        double loss = 0.0;       // share of datagrams that vanish
        double duplicate = 0.0;  // share delivered twice (each copy delayed on its own)
        double minDelay = 0.0;   // seconds
        double maxDelay = 0.0;
    };

    struct Datagram {
        std::vector<uint8_t> bytes;
        SocketAddress from;
        int64_t due = 0;
    };
    struct Endpoint {
        SocketAddress local;
        SocketAddress peer;
        bool bound = false;
        bool connected = false;
        bool refused = false;
        bool broadcast = false;
        std::deque<Datagram> inbox;
    };

    SimulatedNetwork(FakeClock& clock, unsigned seed) : clock_(clock), random_(seed) {
        previous_ = SetSocketSystem(this);
    }
    ~SimulatedNetwork() override { SetSocketSystem(previous_); }
    SimulatedNetwork(const SimulatedNetwork&) = delete;
    SimulatedNetwork& operator=(const SimulatedNetwork&) = delete;

    Impairments impairments_;
    int delivered_ = 0;
    int lost_ = 0;
    int duplicated_ = 0;
    // The next receive on any socket fails with an error of no known kind.
    bool failNextReceive_ = false;
    // Every bind, or every send, fails so while set (a port the system will
    // not give, a network that is down).
    bool failBinds_ = false;
    bool failSends_ = false;
    // Called with each datagram as it leaves its socket (a broken or hostile
    // sender); it may change the bytes.
    std::function<void(uint16_t fromPort, std::vector<uint8_t>& bytes)> tamper_;

    // Puts a datagram into a socket's queue as if it came from `from`
    // (forged or replayed traffic).
    void Inject(uint16_t toPort, const void* data, int size, const SocketAddress& from) {
        Endpoint* target = FindBound(toPort);
        if (target == nullptr) return;
        Datagram datagram;
        datagram.bytes.assign(static_cast<const uint8_t*>(data),
                              static_cast<const uint8_t*>(data) + size);
        datagram.from = from;
        datagram.due = clock_.now_;
        target->inbox.push_back(datagram);
    }
    // The last datagram a socket sent (whether or not it arrived).
    const std::vector<uint8_t>& LastSent(uint16_t fromPort) { return lastSent_[fromPort]; }
    int Pending(uint16_t port) {
        Endpoint* endpoint = FindBound(port);
        return endpoint != nullptr ? static_cast<int>(endpoint->inbox.size()) : 0;
    }

    SocketCallResult Create() override {
        const int handle = nextHandle_++;
        endpoints_[handle] = Endpoint();
        return Result(handle);
    }
    SocketCallResult SetReuseAddress(int handle) override { return Check(handle); }
    SocketCallResult SetBroadcast(int handle, bool enable) override {
        Endpoint* endpoint = Find(handle);
        if (endpoint == nullptr) return Failure(SocketError::Other);
        endpoint->broadcast = enable;
        return Result(0);
    }
    SocketCallResult SetNonBlocking(int handle) override { return Check(handle); }

    SocketCallResult Bind(int handle, const SocketAddress& address) override {
        Endpoint* endpoint = Find(handle);
        if (endpoint == nullptr || failBinds_) return Failure(SocketError::Other);
        endpoint->local = address;
        if (address.GetPort() == 0) endpoint->local.SetPort(nextPort_++);
        if (address.GetAddress() == 0) endpoint->local.SetAddress(nextAddress_++);
        endpoint->bound = true;
        return Result(0);
    }
    SocketCallResult GetLocalAddress(int handle, SocketAddress& address) override {
        Endpoint* endpoint = Find(handle);
        if (endpoint == nullptr) return Failure(SocketError::Other);
        address = endpoint->local;
        return Result(0);
    }
    SocketCallResult Connect(int handle, const SocketAddress& address) override {
        Endpoint* endpoint = Find(handle);
        if (endpoint == nullptr) return Failure(SocketError::Other);
        endpoint->peer = address;
        endpoint->connected = true;
        return Result(0);
    }
    SocketCallResult Send(int handle, const void* data, int size) override {
        Endpoint* endpoint = Find(handle);
        if (endpoint == nullptr || !endpoint->connected) return Failure(SocketError::Other);
        return SendTo(handle, data, size, endpoint->peer);
    }
    SocketCallResult SendTo(int handle, const void* data, int size,
                            const SocketAddress& to) override {
        Endpoint* endpoint = Find(handle);
        if (endpoint == nullptr || failSends_) return Failure(SocketError::Other);
        std::vector<uint8_t> sent(static_cast<const uint8_t*>(data),
                                  static_cast<const uint8_t*>(data) + size);
        if (tamper_) tamper_(endpoint->local.GetPort(), sent);
        const uint8_t* bytes = sent.data();
        lastSent_[endpoint->local.GetPort()] = sent;
        if (IsBroadcast(to.GetAddress())) {
            for (auto& entry : endpoints_) {
                Endpoint& other = entry.second;
                if (&other == endpoint || !other.bound || !other.broadcast ||
                    other.local.GetPort() != to.GetPort())
                    continue;
                Deliver(other, endpoint->local, bytes, size);
            }
            return Result(size);
        }
        Endpoint* target = FindBound(to.GetPort(), to.GetAddress());
        if (target == nullptr) {
            endpoint->refused = true;
            return Result(size);
        }
        Deliver(*target, endpoint->local, bytes, size);
        return Result(size);
    }
    void Deliver(Endpoint& target, const SocketAddress& from, const uint8_t* bytes, int size) {
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        if (unit(random_) < impairments_.loss) {
            ++lost_;
            return;
        }
        int copies = 1;
        if (unit(random_) < impairments_.duplicate) {
            copies = 2;
            ++duplicated_;
        }
        for (int i = 0; i < copies; ++i) {
            Datagram datagram;
            datagram.bytes.assign(bytes, bytes + size);
            datagram.from = from;
            const double delay = impairments_.minDelay +
                                 unit(random_) * (impairments_.maxDelay - impairments_.minDelay);
            datagram.due = clock_.now_ + static_cast<int64_t>(delay * 1e7);
            target.inbox.push_back(datagram);
        }
    }
    SocketCallResult Receive(int handle, void* buffer, int size) override {
        SocketAddress from;
        return ReceiveFrom(handle, buffer, size, from);
    }
    SocketCallResult ReceiveFrom(int handle, void* buffer, int size, SocketAddress& from) override {
        Endpoint* endpoint = Find(handle);
        if (endpoint == nullptr) return Failure(SocketError::Other);
        if (failNextReceive_) {
            failNextReceive_ = false;
            return Failure(SocketError::Other);
        }
        if (endpoint->refused) {
            endpoint->refused = false;
            return Failure(SocketError::ConnectionRefused);
        }
        // The earliest datagram that is due.
        auto ready = endpoint->inbox.end();
        for (auto it = endpoint->inbox.begin(); it != endpoint->inbox.end(); ++it)
            if (it->due <= clock_.now_ && (ready == endpoint->inbox.end() || it->due < ready->due))
                ready = it;
        if (ready == endpoint->inbox.end()) return Failure(SocketError::WouldBlock);
        const int length = static_cast<int>(ready->bytes.size());
        const int copied = std::min(length, size);
        if (copied > 0) std::memcpy(buffer, ready->bytes.data(), static_cast<size_t>(copied));
        from = ready->from;
        endpoint->inbox.erase(ready);
        ++delivered_;
        return Result(length);
    }
    SocketCallResult Shutdown(int handle) override { return Check(handle); }
    SocketCallResult Close(int handle) override {
        if (endpoints_.erase(handle) == 0) return Failure(SocketError::Other);
        return Result(0);
    }
    std::vector<uint32_t> GetInterfaceAddresses() override { return {0x7F000001u}; }

private:
    static SocketCallResult Result(int value) {
        SocketCallResult result;
        result.value = value;
        return result;
    }
    static SocketCallResult Failure(SocketError error) {
        SocketCallResult result;
        result.value = -1;
        result.error = error;
        result.systemError = 1;
        return result;
    }
    SocketCallResult Check(int handle) {
        return Find(handle) != nullptr ? Result(0) : Failure(SocketError::Other);
    }
    Endpoint* Find(int handle) {
        auto it = endpoints_.find(handle);
        return it != endpoints_.end() ? &it->second : nullptr;
    }
    Endpoint* FindBound(uint16_t port, uint32_t address = 0) {
        Endpoint* first = nullptr;
        for (auto& entry : endpoints_) {
            if (!entry.second.bound || entry.second.local.GetPort() != port) continue;
            if (entry.second.local.GetAddress() == address) return &entry.second;
            if (first == nullptr) first = &entry.second;
        }
        return first;
    }
    static bool IsBroadcast(uint32_t address) { return (address & 0xFF) == 0xFF; }

    FakeClock& clock_;
    std::mt19937 random_;
    SocketSystem* previous_ = nullptr;
    std::map<int, Endpoint> endpoints_;
    std::map<uint16_t, std::vector<uint8_t>> lastSent_;
    int nextHandle_ = 100;
    uint16_t nextPort_ = 40000;
    uint32_t nextAddress_ = 0x7F000002u;
};

}  // namespace Vantorin
