#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Quaternion.h"
#include "core/Vector3.h"

namespace Vantorin {

// Reads the little-endian values of a model file held in memory. Model files
// come from outside, so every read checks what is left: a short or lying
// file ends in a failure with its reason, never in a read past the end.
// Floats must be finite; a file with a NaN or an infinity is refused.
class ModelStream {
public:
    ModelStream(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // Names the part being read, for the reasons of failures ("mesh").
    void SetContext(const std::string& context) { context_ = context; }

    bool Read(void* out, size_t size);
    bool ReadU8(uint8_t& value);
    bool ReadU32(uint32_t& value);
    bool ReadI32(int32_t& value);
    bool ReadFloat(float& value);
    bool ReadVector3(Vector3& value);
    bool ReadQuaternion(Quaternion& value);

    size_t GetPosition() const { return position_; }
    size_t GetRemaining() const { return size_ - position_; }
    // False when `position` is past the end.
    bool Seek(size_t position);

    // Records the reason (the first one stays) and returns false.
    bool Fail(const std::string& reason);
    const std::string& GetError() const { return error_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
    std::string context_;
    std::string error_;
};

}  // namespace Vantorin
