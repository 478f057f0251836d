/*
 * Gives a message still held back through the message-sent callback, on request or at destruction.
 */
#include "network/Outbox.h"

#include <utility>

#include "network/NetworkMessageBase.h"

namespace Vantorin {

Outbox::Outbox(NetworkQueues& queues, Session::MessageSentCallback messageSent)
    : queues_(queues), messageSent_(std::move(messageSent)) {}

Outbox::~Outbox() {
    ReturnWaiting();
}

void Outbox::ReturnWaiting() {
    NetworkMessageBase* message = const_cast<NetworkMessageBase*>(waiting_.message);
    if (message == nullptr) return;
    // Cleared before the callback, so a later call, the destructor's included, cannot return it
    // twice.
    waiting_ = NetworkMessageBundleConst{};
    message->SetRecipients(1);
    if (messageSent_) messageSent_(message);
}

}  // namespace Vantorin
