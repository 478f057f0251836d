#pragma once

#include <vector>

#include "core/Singleton.h"

namespace Vantorin {

class BitStreamReader;
class BitStreamWriter;
class NetworkMessageBase;

// The registry of the message kinds that cross the network. Each kind gets a
// dense index in registration order, and that index (4 bits for 13 kinds),
// not the type value, goes in front of a message's members; peers understand
// each other only when both register the same kinds in the same order.
class MessageSerializer : public Singleton<MessageSerializer> {
public:
    struct MessageNode {
        int serializedTypeValue_ = -1;       // the dense index; -1 when not registered
        NetworkMessageBase* nmb_ = nullptr;  // the kind's prototype
    };

    MessageSerializer();
    ~MessageSerializer() override;

    // Registers the kinds; once, before the network thread starts.
    void Initialize();
    bool IsInitialized() const { return initialized_; }

    // Writes the message's dense index; false (nothing written) when its type
    // is not registered or the index does not fit.
    bool WriteType(const NetworkMessageBase* message, BitStreamWriter& writer) const;
    // Reads a dense index and returns its type value; -1 (reader unchanged)
    // when the bits run out or no kind has that index.
    int ReadType(BitStreamReader& reader) const;
    // A new, empty message of a registered type from the network arena; null
    // when the type is not registered or the arena refuses.
    NetworkMessageBase* CreateMessage(int type) const;
    // Destroys a message that the network arena holds and frees its block.
    void Delete(NetworkMessageBase* message) const;

    // A message's dense index and members, all or nothing: false (stream
    // unchanged) when they do not fit or the message cannot be written.
    bool WriteMessage(const NetworkMessageBase* message, BitStreamWriter& writer) const;
    // The next message of a stream, all or nothing: null (reader unchanged)
    // when its index is unknown, its members run past the budget or hold
    // values that cannot have been sent, or when the arena has no room for
    // it (then `noRoom`, when given, is set). The caller frees it with Delete.
    NetworkMessageBase* ReadMessage(BitStreamReader& reader, bool* noRoom = nullptr) const;

    int GetTypeCount() const { return typeCount_; }
    int GetTypeBits() const { return typeBits_; }
    const std::vector<MessageNode>& GetMessageNodes() const { return allNetworkMessages_; }
    const std::vector<int>& GetTypeValues() const { return typeValues_; }

    // Type values 0 to 22 have a slot.
    static constexpr int kTypeSlots = 23;

private:
    bool initialized_ = false;
    int typeCount_ = 0;
    int typeBits_ = 0;
    int nextIndex_ = 0;
    std::vector<MessageNode> allNetworkMessages_;
    std::vector<int> typeValues_;
};

}  // namespace Vantorin
