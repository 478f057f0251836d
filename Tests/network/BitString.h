#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Vantorin {

// Bits first .. first + count - 1 of a byte string as '0' and '1', each
// byte's most significant bit first, as the bit streams write them.
inline std::string BitString(const std::vector<uint8_t>& bytes, int first, int count) {
    std::string text;
    for (int i = first; i < first + count; ++i)
        text += ((bytes[i / 8] >> (7 - i % 8)) & 1) ? '1' : '0';
    return text;
}

}  // namespace Vantorin
