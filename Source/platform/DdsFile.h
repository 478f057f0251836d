#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Vantorin {

// A texture decoded to four 8-bit channels (red, green, blue, alpha), rows
// from the top.
struct DecodedImage {
    bool cube = false;
    uint32_t width = 0;
    uint32_t height = 0;
    unsigned levels = 0;
    // pixels[face * levels + level]; a flat image has one face.
    std::vector<std::vector<uint8_t>> pixels;

    const std::vector<uint8_t>& Level(unsigned face, unsigned level) const {
        return pixels[face * levels + level];
    }
};

// Reader of DirectDraw Surface files: uncompressed layouts described by bit
// masks (8 to 32 bits, colour, luminance, alpha), and the block-compressed
// DXT1, DXT3 and DXT5, with their mip levels, as flat textures or full cube
// maps. Everything is checked against the file's size first: a file from
// outside must never make it read past its end.
class DdsFile {
public:
    static bool Decode(const uint8_t* data, size_t size, DecodedImage& image, std::string& error);
    static bool Load(const std::string& path, DecodedImage& image, std::string& error);

    // Largest width or height accepted.
    static constexpr uint32_t kMaxSize = 16384;
};

}  // namespace Vantorin
