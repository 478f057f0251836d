#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

#include "core/Assert.h"
#include "core/Clock.h"
#include "core/NetworkMemory.h"
#include "network/BaseSocket.h"
#include "platform/SocketSystem.h"

namespace Vantorin {

// Sockets whose receives return the datagrams the fuzzer chose; sends go
// nowhere.
class ScriptedSockets : public SocketSystem {
public:
    std::deque<std::vector<uint8_t>> incoming;
    // Where each incoming datagram comes from (127.0.0.1:5001 when empty).
    std::deque<SocketAddress> senders;

    SocketCallResult Create() override { return Done(nextHandle_++); }
    SocketCallResult SetReuseAddress(int) override { return Done(0); }
    SocketCallResult SetBroadcast(int, bool) override { return Done(0); }
    SocketCallResult SetNonBlocking(int) override { return Done(0); }
    // Each socket keeps the port it asked for, or gets one of its own.
    SocketCallResult Bind(int handle, const SocketAddress& address) override {
        ports_[handle] = address.GetPort() != 0 ? address.GetPort() : nextPort_++;
        if (nextPort_ < 6000) nextPort_ = 6000;
        return Done(0);
    }
    SocketCallResult GetLocalAddress(int handle, SocketAddress& address) override {
        address.family = SocketAddress::kFamilyIPv4;
        address.SetAddress(0x7F000001u);
        auto it = ports_.find(handle);
        address.SetPort(it != ports_.end() ? it->second : 5000);
        return Done(0);
    }
    SocketCallResult Connect(int, const SocketAddress&) override { return Done(0); }
    SocketCallResult Send(int, const void*, int size) override { return Done(size); }
    SocketCallResult SendTo(int, const void*, int size, const SocketAddress&) override {
        return Done(size);
    }
    SocketCallResult Receive(int, void* buffer, int size) override {
        if (incoming.empty()) {
            SocketCallResult result;
            result.error = SocketError::WouldBlock;
            result.value = -1;
            return result;
        }
        const std::vector<uint8_t>& datagram = incoming.front();
        const int length = static_cast<int>(datagram.size());
        const int copied = length < size ? length : size;
        if (copied > 0) std::memcpy(buffer, datagram.data(), static_cast<size_t>(copied));
        incoming.pop_front();
        return Done(length);
    }
    SocketCallResult ReceiveFrom(int handle, void* buffer, int size, SocketAddress& from) override {
        const bool any = !incoming.empty();
        from.family = SocketAddress::kFamilyIPv4;
        from.SetAddress(0x7F000001u);
        from.SetPort(5001);
        if (any && !senders.empty()) {
            from = senders.front();
            senders.pop_front();
        }
        return Receive(handle, buffer, size);
    }
    SocketCallResult Shutdown(int) override { return Done(0); }
    SocketCallResult Close(int handle) override {
        ports_.erase(handle);
        return Done(0);
    }
    SocketCallResult Resolve(const char*, uint32_t& address) override {
        address = 0x7F000001u;
        return Done(0);
    }
    std::vector<uint32_t> GetInterfaceAddresses() override { return {0x7F000001u}; }

private:
    int nextHandle_ = 3;
    uint16_t nextPort_ = 6000;
    std::map<int, uint16_t> ports_;

    static SocketCallResult Done(int value) {
        SocketCallResult result;
        result.value = value;
        return result;
    }
};

// What the network fuzz targets share: the arena, scripted sockets in place
// of the system's, the socket layer started, the clock read from `now`, and
// every assertion report a finding.
struct ScriptedNetwork {
    // `arenaSize`: the network arena's size (smaller ones reach its limit).
    explicit ScriptedNetwork(int64_t& now, int arenaSize = NetworkMemory::kSize)
        : memory(arenaSize) {
        SetAssertPolicy(AssertPolicy::Abort);
        SetSocketSystem(&sockets);
        (void)StartWinsock();
        Clock::SetSource([&now] { return now; });
    }
    NetworkMemory memory;
    ScriptedSockets sockets;
};

}  // namespace Vantorin
