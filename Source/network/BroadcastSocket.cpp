/*
 * Exchanges datagrams through a UDP socket bound to every interface and drops those that this
 * socket sent itself. Open has to succeed first: it fills in the local and broadcast remotes and
 * the list of interface addresses that ReceiveFrom checks senders against. Sending and receiving
 * report through SocketResult codes, and only completed transfers are counted.
 */
#include "network/BroadcastSocket.h"

#include <algorithm>

#include "core/Assert.h"

namespace Vantorin {

BroadcastSocket::BroadcastSocket() : broadcast_(Remote::Broadcast, 0) {}

SocketResult BroadcastSocket::Open(uint16_t localPort) {
    SocketResult result = local_.SetAddress(localPort, Remote::Named, "");
    if (!result.IsOk()) return result;
    // The wildcard is a copy, so local_ keeps its own address while the socket binds to address 0.
    SocketAddress wildcard = local_.address_;
    wildcard.SetAddress(0);
    result = OpenAt(wildcard);
    if (!result.IsOk()) return result;
    // The caller may ask for port 0, as ClientListener does, so the port comes from port_ and not
    // from the argument.
    local_.address_.SetPort(port_);
    // Built before the socket layer started, the broadcast remote could not
    // resolve its address then.
    if (broadcast_.kind_ != Remote::Broadcast) broadcast_.SetAddress(0, Remote::Broadcast, "");
    const SocketCallResult call = system_->SetBroadcast(socket_, true);
    VANTORIN_ASSERT(AssertError, call.Failed());
    (void)call;
    ownAddresses_ = system_->GetInterfaceAddresses();
    broadcast_.address_.SetAddress(GetBroadcastAddress());
    broadcast_.address_.SetPort(GetBroadcastPort());
    return result;
}

SocketResult BroadcastSocket::SendTo(const void* data, int size, const Remote& remote) {
    VANTORIN_ASSERT(AssertError, !open_);
    VANTORIN_ASSERT(AssertError, size + kDatagramOverhead > kMaxDatagramWireSize);
    SocketResult result;
    if (!open_) {
        result.code = SocketResult::NotOpen;
        return result;
    }
    const SocketCallResult call = system_->SendTo(socket_, data, size, remote.address_);
    if (call.Failed()) return SendFailure(call);
    CountSent(call.value);
    return result;
}

SocketResult BroadcastSocket::ReceiveFrom(void* buffer, int size, Remote& from) {
    VANTORIN_ASSERT(AssertError, !open_);
    SocketResult result;
    if (!open_) {
        result.code = SocketResult::NotOpen;
        return result;
    }
    SocketAddress sender;
    const SocketCallResult call = system_->ReceiveFrom(socket_, buffer, size, sender);
    if (call.Failed()) return ReceiveFailure(call);
    // The sender is filled in even when the datagram is then rejected: ClientListener reads its
    // port to tell an own datagram from an empty queue.
    from.address_ = sender;
    if (IsOwnAddress(sender)) {
        result.code = SocketResult::NothingReceived;
        return result;
    }
    if (call.value != size) {
        result.code = SocketResult::SizeMismatch;
        return result;
    }
    from.kind_ = Remote::Named;
    CountReceived(call.value);
    return result;
}

bool BroadcastSocket::IsOwnAddress(const SocketAddress& address) const {
    // Address and port must both match, so another socket on this machine with a different port is
    // still heard.
    if (address.GetPort() != port_) return false;
    return std::find(ownAddresses_.begin(), ownAddresses_.end(), address.GetAddress()) !=
           ownAddresses_.end();
}

}  // namespace Vantorin
