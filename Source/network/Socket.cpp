/*
 * Opens, connects and uses a UDP socket bound to a single remote. Both ways of opening bind first
 * through the base class and then go through Connect, which alone sets the connected flag. Send
 * and Receive expect that flag, refuse a closed socket, and update the traffic counts only after
 * the system call succeeds.
 */
#include "network/Socket.h"

#include "core/Assert.h"

namespace Vantorin {

SocketResult Socket::Open(const Remote& remote, uint16_t localPort) {
    Remote local;
    SocketResult result = local.SetAddress(localPort, remote.kind_, "");
    if (!result.IsOk()) return result;
    result = BaseSocket::Open(local);
    if (!result.IsOk()) return result;
    // A failed connect returns its error without closing the socket bound above.
    return Connect(remote);
}

SocketResult Socket::OpenOnAnyAddress(const Remote& remote) {
    SocketAddress wildcard;
    wildcard.family = SocketAddress::kFamilyIPv4;
    SocketResult result = OpenAt(wildcard);
    if (!result.IsOk()) return result;
    return Connect(remote);
}

SocketResult Socket::Connect(const Remote& remote) {
    SocketResult result;
    if (!open_) {
        result.code = SocketResult::NotOpen;
        return result;
    }
    if (connected_) {
        result.code = SocketResult::AlreadyConnected;
        return result;
    }
    // Stored before the system call, so GetRemote gives this address even when connecting fails;
    // the flag stays false then, and Connect may be tried again.
    remote_ = remote;
    const SocketCallResult call = system_->Connect(socket_, remote_.address_);
    if (call.Failed()) {
        result.code = SocketResult::ConnectFailed;
        result.error = call.systemError;
        return result;
    }
    connected_ = true;
    return result;
}

SocketResult Socket::Send(const void* data, int size) {
    SocketResult result;
    if (DropForSimulatedLoss()) return result;
    // The macro takes the condition that is wrong: this reports an unconnected socket, the next a
    // datagram too large once its overhead is added.
    VANTORIN_ASSERT(AssertError, !connected_);
    VANTORIN_ASSERT(AssertError, size + kDatagramOverhead > kMaxDatagramWireSize);
    if (!open_) {
        result.code = SocketResult::NotOpen;
        return result;
    }
    const SocketCallResult call = system_->Send(socket_, data, size);
    if (call.Failed()) return SendFailure(call);
    VANTORIN_ASSERT(AssertError, call.value < size);
    CountSent(call.value);
    return result;
}

SocketResult Socket::Receive(void* buffer, int size) {
    VANTORIN_ASSERT(AssertError, !connected_);
    SocketResult result;
    if (!open_) {
        result.code = SocketResult::NotOpen;
        return result;
    }
    const SocketCallResult call = system_->Receive(socket_, buffer, size);
    if (call.Failed()) return ReceiveFailure(call);
    // Outside input: a datagram of another length, empty ones included, is
    // not ours to read.
    if (call.value != size) {
        result.code = SocketResult::SizeMismatch;
        return result;
    }
    CountReceived(call.value);
    return result;
}

}  // namespace Vantorin
