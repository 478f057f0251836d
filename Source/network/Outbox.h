#pragma once

#include "network/NetworkQueues.h"
#include "network/Session.h"

namespace Vantorin {

// The main thread's messages for a network thread's sessions (queue 0), taken
// in order. A message that no session it goes to can take yet waits here,
// ahead of every later one, and is offered first again at the next pass;
// the later ones stay in the queue meanwhile, so the thread takes in no more
// than its sessions' bounds and this one message. It lasts as long as the
// thread, across its roles, as the queue does: a client's message waits for
// the next session when its session ends. A message still waiting when the
// thread ends goes back to its owner.
class Outbox {
public:
    Outbox(NetworkQueues& queues, Session::MessageSentCallback messageSent);
    ~Outbox();
    Outbox(const Outbox&) = delete;
    Outbox& operator=(const Outbox&) = delete;

    // Offers the waiting message, then the queued ones in order, to `place`:
    // true when it queued the message, false when the message must wait (it
    // does, and nothing behind it is offered). True when there was a message
    // to offer.
    template <class Place>
    bool Deliver(Place place) {
        bool offered = waiting_.message != nullptr;
        if (offered) {
            if (!place(waiting_)) return true;
            waiting_ = NetworkMessageBundleConst{};
        }
        NetworkMessageBundleConst bundle;
        while (queues_.send.try_pop(bundle)) {
            offered = true;
            if (bundle.message == nullptr) continue;
            if (!place(bundle)) {
                waiting_ = bundle;
                break;
            }
        }
        return offered;
    }
    bool IsHolding() const { return waiting_.message != nullptr; }
    // Hands the waiting message back to its owner, unsent.
    void ReturnWaiting();

private:
    NetworkQueues& queues_;
    Session::MessageSentCallback messageSent_;
    NetworkMessageBundleConst waiting_;
};

}  // namespace Vantorin
