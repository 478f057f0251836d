// Texture files come from outside: no input may make the DDS reader crash or
// read past the end of the data.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/DdsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Vantorin::DecodedImage image;
    std::string error;
    Vantorin::DdsFile::Decode(data, size, image, error);
    return 0;
}
