#pragma once

#include <cstdint>

#include "core/IntrusiveList.h"
#include "network/BitStream.h"
#include "network/RawMember.h"

namespace Vantorin {

// A range of ints with the bits that hold every value of it:
// bits = ceil(log2(max - min + 1)).
struct IntegerRange {
    IntegerRange() : IntegerRange(0, 0) {}
    IntegerRange(int minimum, int maximum)
        : min(minimum),
          max(maximum),
          bits(BitWidth(static_cast<uint64_t>(int64_t{maximum} - minimum) + 1)) {}

    bool Contains(int64_t value) const { return value >= min && value <= max; }

    int min;
    int max;
    int bits;
};

// The serializer of one member of message type T, a node of T's list of
// members in wire order. Members are named by pointers to members, so no
// layout of T is assumed.
template <class T>
class MemberTypeSerializerBase : public IntrusiveList<MemberTypeSerializerBase<T>>::Node {
public:
    virtual ~MemberTypeSerializerBase() = default;

    // Bits of the member on the wire; `message` may be null for fixed sizes.
    virtual int GetBitSize(const T* message) const = 0;
    // Whether the member's value may travel (in range, finite).
    virtual bool IsValid(const T& message) const = 0;
    // Writes the member; false (nothing written) when it is not valid or does
    // not fit.
    virtual bool Serialize(BitStreamWriter& writer, const T& message) const = 0;
    // Reads the member; false when the bits run out or the value read is not
    // valid (the reader may then have moved: the message restores it).
    virtual bool Deserialize(BitStreamReader& reader, T& message) const = 0;
    // An unlinked heap copy.
    virtual MemberTypeSerializerBase* Clone() const = 0;

    // The bit size depends on the message; false for every member in use.
    bool variableSize_ = false;
};

template <class T, class M>
class MemberTypeSerializer;

// A ranged int: value - min as an unsigned number of the range's bits, most
// significant bit first.
template <class T>
class MemberTypeSerializer<T, int> final : public MemberTypeSerializerBase<T> {
public:
    MemberTypeSerializer(int T::*member, IntegerRange range) : member_(member), range_(range) {}

    int GetBitSize(const T*) const override { return range_.bits; }
    bool IsValid(const T& message) const override { return range_.Contains(message.*member_); }
    bool Serialize(BitStreamWriter& writer, const T& message) const override {
        if (!IsValid(message)) return false;
        const int64_t offset = int64_t{message.*member_} - range_.min;
        return writer.WriteUnsigned(static_cast<uint32_t>(offset), range_.bits);
    }
    bool Deserialize(BitStreamReader& reader, T& message) const override {
        uint32_t offset = 0;
        if (!reader.ReadUnsigned(offset, range_.bits)) return false;
        // A range whose value count is no power of two leaves codes above max.
        const int64_t value = int64_t{range_.min} + offset;
        if (!range_.Contains(value)) return false;
        message.*member_ = static_cast<int>(value);
        return true;
    }
    MemberTypeSerializerBase<T>* Clone() const override { return new MemberTypeSerializer(*this); }

    const IntegerRange& GetRange() const { return range_; }

private:
    int T::*member_;
    IntegerRange range_;
};

// A bool: one bit, 1 for true.
template <class T>
class MemberTypeSerializer<T, bool> final : public MemberTypeSerializerBase<T> {
public:
    explicit MemberTypeSerializer(bool T::*member) : member_(member) {}

    int GetBitSize(const T*) const override { return 1; }
    bool IsValid(const T&) const override { return true; }
    bool Serialize(BitStreamWriter& writer, const T& message) const override {
        return writer.WriteUnsigned(message.*member_ ? 1u : 0u, 1);
    }
    bool Deserialize(BitStreamReader& reader, T& message) const override {
        uint32_t bit = 0;
        if (!reader.ReadUnsigned(bit, 1)) return false;
        message.*member_ = bit != 0;
        return true;
    }
    MemberTypeSerializerBase<T>* Clone() const override { return new MemberTypeSerializer(*this); }

private:
    bool T::*member_;
};

// A member copied as raw bytes (see RawMember for each type's bytes).
template <class T, class M>
class MemberTypeSerializerDefault final : public MemberTypeSerializerBase<T> {
    using Raw = RawMember<M>;

public:
    explicit MemberTypeSerializerDefault(M T::*member) : member_(member) {}

    int GetBitSize(const T*) const override { return 8 * Raw::kBytes; }
    bool IsValid(const T& message) const override { return Raw::IsValid(message.*member_); }
    bool Serialize(BitStreamWriter& writer, const T& message) const override {
        if (!IsValid(message)) return false;
        uint8_t bytes[Raw::kBytes];
        Raw::Encode(message.*member_, bytes);
        return writer.WriteBits(bytes, 0, 8 * Raw::kBytes);
    }
    bool Deserialize(BitStreamReader& reader, T& message) const override {
        uint8_t bytes[Raw::kBytes] = {};
        if (!reader.ReadBits(bytes, 0, 8 * Raw::kBytes)) return false;
        Raw::Decode(bytes, message.*member_);
        return IsValid(message);
    }
    MemberTypeSerializerBase<T>* Clone() const override {
        return new MemberTypeSerializerDefault(*this);
    }

private:
    M T::*member_;
};

}  // namespace Vantorin
