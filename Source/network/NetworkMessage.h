#pragma once

#include <new>

#include "core/Assert.h"
#include "core/IntrusiveList.h"
#include "core/NetworkMemory.h"
#include "network/BitStream.h"
#include "network/MemberTypeSerializer.h"
#include "network/NetworkMessageBase.h"

namespace Vantorin {

// The registration machinery between NetworkMessageBase and each message
// class T (class T : public NetworkMessage<T>). T's InitializeSerialization
// lists its travelling members once per type:
//
//     void InitializeSerialization() override {
//         if (!BaseInitializeSerialization()) return;
//         AddSerialization(new MemberTypeSerializer<T, int>(&T::id_, IntegerRange(0, 65535)));
//         ...
//     }
//
// The order of the AddSerialization calls is the wire order. The lists are
// written once, on the main thread before the network thread starts, and only
// read afterwards; they live for the rest of the process.
template <class T>
class NetworkMessage : public NetworkMessageBase {
public:
    using Serializer = MemberTypeSerializerBase<T>;
    using SerializerList = IntrusiveList<Serializer>;

    using NetworkMessageBase::NetworkMessageBase;

    bool IsSerializationInitialized() const override { return serializationInitialized_; }

    int GetBitSize() const override {
        int bits = fixedBitSize_;
        if (variableSerializers_ != nullptr)
            for (const Serializer& serializer : *variableSerializers_)
                bits += serializer.GetBitSize(&Self());
        return bits;
    }

    bool Serialize(BitStreamWriter& writer) const override {
        if (!Ready()) return false;
        const int bits = NetworkMessage::GetBitSize();
        const bool fits = writer.CanMove(bits);
        VANTORIN_FAIL_RETURN_VALUE(!fits, false, "Message of %d bits does not fit in %d bits.",
                                   bits, writer.bitsLeft_);
        // With the whole message fitting, a member fails only when its value
        // cannot travel; the bits written before it are taken back.
        const BitStreamWriter start = writer;
        int member = 0;
        for (const Serializer& serializer : *serializers_) {
            if (!serializer.Serialize(writer, Self())) {
                ClearBits(start.current_, start.bitOffset_, writer.BitsSince(start));
                writer = start;
                VANTORIN_FAIL_RETURN_VALUE(true, false,
                                           "Member %d of a message with type value '%d' cannot "
                                           "travel: out of range or not finite.",
                                           member, type_);
            }
            ++member;
        }
        return true;
    }

    bool Deserialize(BitStreamReader& reader) override {
        if (!Ready()) return false;
        const BitStreamReader start = reader;
        for (const Serializer& serializer : *serializers_) {
            if (!serializer.Deserialize(reader, static_cast<T&>(*this))) {
                reader = start;
                return false;
            }
        }
        return true;
    }

    NetworkMessageBase* Create() const override {
        void* block = NetworkMemory::Allocate(static_cast<int>(sizeof(T)));
        if (block == nullptr) return nullptr;
        // Messages made here are mostly received ones, on the network thread.
        NetworkClockScope networkClock;
        return new (block) T();
    }

    // The serializers of T in wire order (null before initialization).
    static const SerializerList* GetSerializers() { return serializers_; }

protected:
    // Starts T's registration. Reports and returns false when T is already
    // initialized: its lists stay as they are.
    static bool BaseInitializeSerialization() {
        VANTORIN_FAIL_RETURN_VALUE(serializationInitialized_, false,
                                   "Base Serialization already initialized.");
        serializers_ = new SerializerList();
        variableSerializers_ = new SerializerList();
        fixedBitSize_ = 0;
        serializationInitialized_ = true;
        return true;
    }

    // Appends a member serializer (taking it over) at the end of the wire order.
    void AddSerialization(Serializer* serializer) {
        if (VANTORIN_FAILED(
                !serializationInitialized_,
                "Base Serialization for message type of value '%d' not intialized. Call "
                "NetworkMessage<MsgType_>::BaseInitializeSerialization before adding "
                "serialization steps.",
                type_) ||
            serializer == nullptr) {
            delete serializer;
            return;
        }
        serializers_->PushBack(serializer);
        if (serializer->variableSize_)
            variableSerializers_->PushBack(serializer->Clone());
        else
            fixedBitSize_ += serializer->GetBitSize(nullptr);
    }

private:
    const T& Self() const { return static_cast<const T&>(*this); }

    bool Ready() const {
        const bool ready = serializationInitialized_ && !serializers_->Empty();
        VANTORIN_ASSERT(AssertError, !ready,
                        "Message with type value '%d' has no serialization initialized.", type_);
        return ready;
    }

    static inline bool serializationInitialized_ = false;
    static inline SerializerList* serializers_ = nullptr;
    static inline SerializerList* variableSerializers_ = nullptr;
    static inline int fixedBitSize_ = 0;
};

}  // namespace Vantorin
