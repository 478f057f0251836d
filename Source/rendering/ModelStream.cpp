/*
 * Walks a byte buffer with one bounds-checked position. The typed reads all go through Read, so
 * they share its check and its advance. Fail returns false, which lets callers pass a failure
 * straight up.
 */
#include "rendering/ModelStream.h"

#include <cmath>
#include <cstring>

namespace Vantorin {

bool ModelStream::Read(void* out, size_t size) {
    // Compared with what is left rather than added to the position, so a huge size cannot wrap
    // around.
    if (size > GetRemaining())
        return Fail("the file ends at byte " + std::to_string(size_) + ", " + std::to_string(size) +
                    " bytes after byte " + std::to_string(position_) + " were expected");
    if (size > 0) std::memcpy(out, data_ + position_, size);
    position_ += size;
    return true;
}

bool ModelStream::ReadU8(uint8_t& value) {
    return Read(&value, 1);
}

bool ModelStream::ReadU32(uint32_t& value) {
    uint8_t bytes[4];
    if (!Read(bytes, 4)) return false;
    value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
            uint32_t(bytes[3]) << 24;
    return true;
}

bool ModelStream::ReadI32(int32_t& value) {
    uint32_t bits;
    if (!ReadU32(bits)) return false;
    std::memcpy(&value, &bits, sizeof(value));
    return true;
}

bool ModelStream::ReadFloat(float& value) {
    uint32_t bits;
    if (!ReadU32(bits)) return false;
    std::memcpy(&value, &bits, sizeof(value));
    // ReadU32 has already moved on, hence the minus 4 to name the number's first byte.
    if (!std::isfinite(value))
        return Fail("the number at byte " + std::to_string(position_ - 4) + " is not finite");
    return true;
}

bool ModelStream::ReadVector3(Vector3& value) {
    return ReadFloat(value.x) && ReadFloat(value.y) && ReadFloat(value.z);
}

bool ModelStream::ReadQuaternion(Quaternion& value) {
    return ReadFloat(value.x) && ReadFloat(value.y) && ReadFloat(value.z) && ReadFloat(value.w);
}

// The end itself is a valid position: with 100 bytes, 100 is accepted and 101 refused.
bool ModelStream::Seek(size_t position) {
    if (position > size_) return false;
    position_ = position;
    return true;
}

bool ModelStream::Fail(const std::string& reason) {
    if (error_.empty()) error_ = context_.empty() ? reason : context_ + ": " + reason;
    return false;
}

}  // namespace Vantorin
