#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "core/Handle.h"
#include "core/Vector3.h"

namespace Vantorin {

// How a member travels as raw bytes. Numbers go in little-endian byte order
// whatever the host (a float as its four IEEE 754 bytes, least significant
// first), each byte most significant bit first; the byte counts are fixed
// here, not taken from the host's sizes. Each specialization gives kBytes,
// Encode, Decode and IsValid (what may travel; a received value that is not
// valid makes the whole message invalid).
template <class M>
struct RawMember;

namespace RawBytes {

inline void PutLittle(uint8_t* out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline uint32_t GetLittle(const uint8_t* in, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= uint32_t{in[i]} << (8 * i);
    return value;
}

inline uint32_t FloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

inline float BitsFloat(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

}  // namespace RawBytes

template <>
struct RawMember<float> {
    static constexpr int kBytes = 4;
    static bool IsValid(const float& value) { return std::isfinite(value); }
    static void Encode(const float& value, uint8_t* out) {
        RawBytes::PutLittle(out, RawBytes::FloatBits(value), 4);
    }
    static void Decode(const uint8_t* in, float& value) {
        value = RawBytes::BitsFloat(RawBytes::GetLittle(in, 4));
    }
};

template <>
struct RawMember<uint32_t> {
    static constexpr int kBytes = 4;
    static bool IsValid(const uint32_t&) { return true; }
    static void Encode(const uint32_t& value, uint8_t* out) { RawBytes::PutLittle(out, value, 4); }
    static void Decode(const uint8_t* in, uint32_t& value) { value = RawBytes::GetLittle(in, 4); }
};

template <>
struct RawMember<int16_t> {
    static constexpr int kBytes = 2;
    static bool IsValid(const int16_t&) { return true; }
    static void Encode(const int16_t& value, uint8_t* out) {
        RawBytes::PutLittle(out, static_cast<uint16_t>(value), 2);
    }
    static void Decode(const uint8_t* in, int16_t& value) {
        value = static_cast<int16_t>(RawBytes::GetLittle(in, 2));
    }
};

template <>
struct RawMember<uint8_t> {
    static constexpr int kBytes = 1;
    static bool IsValid(const uint8_t&) { return true; }
    static void Encode(const uint8_t& value, uint8_t* out) { out[0] = value; }
    static void Decode(const uint8_t* in, uint8_t& value) { value = in[0]; }
};

// Characters are copied whole, including whatever follows a terminating zero.
template <int N>
struct RawMember<char[N]> {
    static constexpr int kBytes = N;
    static bool IsValid(const char (&)[N]) { return true; }
    static void Encode(const char (&value)[N], uint8_t* out) { std::memcpy(out, value, N); }
    static void Decode(const uint8_t* in, char (&value)[N]) { std::memcpy(value, in, N); }
};

template <>
struct RawMember<Vector3> {
    static constexpr int kBytes = 12;
    static bool IsValid(const Vector3& value) {
        return std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z);
    }
    static void Encode(const Vector3& value, uint8_t* out) {
        RawMember<float>::Encode(value.x, out);
        RawMember<float>::Encode(value.y, out + 4);
        RawMember<float>::Encode(value.z, out + 8);
    }
    static void Decode(const uint8_t* in, Vector3& value) {
        RawMember<float>::Decode(in, value.x);
        RawMember<float>::Decode(in + 4, value.y);
        RawMember<float>::Decode(in + 8, value.z);
    }
};

// Handles keep their 64-bit slot per handle (the id, then four bytes where a
// 32-bit peer kept its cached pointer), but no pointer travels: the four
// bytes are written as zero and ignored when read, and a read handle has no
// cached pointer.
template <class U, int N>
struct RawMember<Handle<U>[N]> {
    static constexpr int kBytes = 8 * N;
    static bool IsValid(const Handle<U>(&)[N]) {
        return true;
    }
    static void Encode(const Handle<U>(&value)[N], uint8_t* out) {
        for (int i = 0; i < N; ++i, out += 8) {
            RawBytes::PutLittle(out, value[i].GetId(), 4);
            RawBytes::PutLittle(out + 4, 0, 4);
        }
    }
    static void Decode(const uint8_t* in, Handle<U>(&value)[N]) {
        // Built in place: assigning a handle would resolve its id.
        for (int i = 0; i < N; ++i, in += 8)
            new (&value[i]) Handle<U>(RawBytes::GetLittle(in, 4), nullptr);
    }
};

}  // namespace Vantorin
