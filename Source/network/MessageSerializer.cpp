/*
 * Turns message objects into bits and back, using a registry that Initialize builds once.
 * allNetworkMessages_ is indexed by type value and gives the wire index and the prototype;
 * typeValues_ leads from the wire index back to the type value. WriteMessage puts the index before
 * the members, and ReadMessage reads the index, has the matching prototype create an empty message
 * and fills it from the stream. Messages created here live in the network arena and go back to it
 * through Delete.
 */
#include "network/MessageSerializer.h"

#include "core/Assert.h"
#include "core/NetworkMemory.h"
#include "network/AddCartMessage.h"
#include "network/AssignNetworkId.h"
#include "network/BitStream.h"
#include "network/ListenerMessage.h"
#include "network/PlaceResourceMessage.h"
#include "network/PlayerIDMessage.h"
#include "network/ReleaseResourceMessage.h"
#include "network/SelectCartMessage.h"
#include "network/SelectCometMessage.h"
#include "network/SelectResourceMessage.h"
#include "network/TestMessage.h"
#include "network/TestMessageNoAck.h"
#include "network/TestMessageNoAckSecond.h"
#include "network/UpdateTrainMessage.h"

namespace Vantorin {

namespace {

const char* const kUnregistered =
    "Message of with type that has value '%d' has not been registered with MessageSerializer, "
    "modify MessageSerializer::Initialize so that it can be serialized.";

}  // namespace

MessageSerializer::MessageSerializer() = default;

MessageSerializer::~MessageSerializer() {
    // The prototypes belong to this registry; the kinds' member lists stay.
    for (MessageNode& node : allNetworkMessages_) delete node.nmb_;
}

void MessageSerializer::Initialize() {
    VANTORIN_FAIL_RETURN(initialized_, "MessageSerializer is already initialized.");
    // Slots of unregistered types keep index -1 and a null prototype, which is what the later
    // checks look for.
    allNetworkMessages_.resize(kTypeSlots);
    nextIndex_ = 0;

    // The order below is the dense index of each kind on the wire.
    std::vector<NetworkMessageBase*> prototypes = {
        new Listener::ListenerMessage(), new PlayerIDMessage(),
        new AssignNetworkId(),           new TestMessage(),
        new TestMessageNoAck(),          new TestMessageNoAckSecond(),
        new SelectResourceMessage(),     new ReleaseResourceMessage(),
        new PlaceResourceMessage(),      new SelectCometMessage(),
        new SelectCartMessage(),         new AddCartMessage(),
        new UpdateTrainMessage(),
    };
    typeCount_ = static_cast<int>(prototypes.size());
    VANTORIN_ASSERT(AssertError, typeCount_ <= 1, "At least two kinds must be registered.");
    // The count goes in, not the highest index: 13 kinds give 4 bits, and up to 16 kinds would fit
    // the same width.
    typeBits_ = BitWidth(static_cast<uint64_t>(typeCount_));
    typeValues_.assign(typeCount_, -1);

    for (NetworkMessageBase* prototype : prototypes) {
        // The member lists are the process's, shared by every registry built.
        if (!prototype->IsSerializationInitialized()) prototype->InitializeSerialization();
        // The type is used as an index without a range test, so each kind needs a value from 0 to
        // 22; a larger one needs kTypeSlots raised.
        const int type = prototype->type_;
        MessageNode& newNode = allNetworkMessages_[type];
        VANTORIN_ASSERT(AssertError, newNode.serializedTypeValue_ != -1,
                        "A message with type that has value '%d' already is registered to be "
                        "serialized, please make sure each Message has a unique type.",
                        type);
        // Frees nothing on a first registration, when the slot is still null. For a duplicate type
        // the later prototype and index take over the slot.
        delete newNode.nmb_;
        newNode.serializedTypeValue_ = nextIndex_;
        newNode.nmb_ = prototype;
        typeValues_[nextIndex_] = type;
        ++nextIndex_;
    }
    initialized_ = true;
}

bool MessageSerializer::WriteType(const NetworkMessageBase* message,
                                  BitStreamWriter& writer) const {
    VANTORIN_FAIL_RETURN_VALUE(!initialized_ || message == nullptr, false,
                               "MessageSerializer is not initialized or the message is missing.");
    const int type = message->type_;
    const bool registered =
        type >= 0 && type < kTypeSlots && allNetworkMessages_[type].serializedTypeValue_ != -1;
#if VANTORIN_DEVELOPMENT
    if (!registered &&
        AssertReport(__LINE__, AssertError,
                     "allNetworkMessages_[nmb->gettype()].serializedTypeValue_ == -1", __FILE__,
                     kUnregistered, type))
        BreakIntoDebugger();
#endif
    if (!registered) return false;
    // AssignNetworkId is third in the list, so its index 2 goes out as 0010.
    return writer.WriteUnsigned(
        static_cast<uint32_t>(allNetworkMessages_[type].serializedTypeValue_), typeBits_);
}

int MessageSerializer::ReadType(BitStreamReader& reader) const {
    VANTORIN_FAIL_RETURN_VALUE(!initialized_, -1, "MessageSerializer is not initialized.");
    const BitStreamReader start = reader;
    uint32_t index = 0;
    if (!reader.ReadUnsigned(index, typeBits_)) return -1;
    // Four bits hold sixteen indices for thirteen kinds: the rest come only
    // from corrupt or foreign packets.
    if (index >= static_cast<uint32_t>(typeCount_)) {
        reader = start;
        return -1;
    }
    return typeValues_[index];
}

NetworkMessageBase* MessageSerializer::CreateMessage(int type) const {
    VANTORIN_ASSERT(AssertError, !initialized_, "MessageSerializer is not initialized.");
    // Before Initialize the table is empty, so testing against its size, not kTypeSlots, makes
    // every type fail here instead of indexing nothing.
    const bool registered = type >= 0 && type < static_cast<int>(allNetworkMessages_.size()) &&
                            allNetworkMessages_[type].nmb_ != nullptr;
#if VANTORIN_DEVELOPMENT
    if (!registered &&
        AssertReport(__LINE__, AssertError, "allNetworkMessages_[type].nmb_ == nullptr", __FILE__,
                     kUnregistered, type))
        BreakIntoDebugger();
#endif
    if (!registered) return nullptr;
    return allNetworkMessages_[type].nmb_->Create();
}

void MessageSerializer::Delete(NetworkMessageBase* message) const {
    // A null message is nothing to free. Freeing needs none of the tables, so
    // a registry that was never initialized is reported and the message is
    // still returned to its arena rather than leaked.
    if (message == nullptr) return;
    VANTORIN_ASSERT(AssertError, !initialized_, "MessageSerializer is not initialized.");
    // The block starts at the most derived object.
    void* block = dynamic_cast<void*>(message);
    // The memory came from the arena, so the destructor is called by hand and the block is freed
    // separately. The block address is taken first because dynamic_cast needs a living object.
    message->~NetworkMessageBase();
    NetworkMemory::Free(block);
}

bool MessageSerializer::WriteMessage(const NetworkMessageBase* message,
                                     BitStreamWriter& writer) const {
    if (!initialized_ || message == nullptr) return false;
    // Index and members are measured together, so a message that is too long is turned down before
    // a bit is written.
    const bool fits = writer.CanMove(typeBits_ + message->GetBitSize());
    VANTORIN_FAIL_RETURN_VALUE(!fits, false, "Message of type value '%d' does not fit the stream.",
                               message->type_);
    const BitStreamWriter start = writer;
    if (!WriteType(message, writer)) return false;
    if (!message->Serialize(writer)) {
        // A member can fail after the index and earlier members are written. Those bits are
        // cleared before the rewind, because their number is measured from the writer's advanced
        // position.
        ClearBits(start.current_, start.bitOffset_, writer.BitsSince(start));
        writer = start;
        return false;
    }
    return true;
}

NetworkMessageBase* MessageSerializer::ReadMessage(BitStreamReader& reader, bool* noRoom) const {
    const BitStreamReader start = reader;
    const int type = ReadType(reader);
    if (type < 0) return nullptr;
    NetworkMessageBase* message = allNetworkMessages_[type].nmb_->Create();
    // Set but never cleared here, so the caller must start it as false. It tells a full arena from
    // bad data, since both return null.
    if (message == nullptr && noRoom != nullptr) *noRoom = true;
    if (message == nullptr || !message->Deserialize(reader)) {
        // Delete accepts null, so a failed creation and a failed read can share this path.
        Delete(message);
        reader = start;
        return nullptr;
    }
    return message;
}

}  // namespace Vantorin
