/*
 * Builds a DDS file in memory and saves it. Build writes the header first, then takes the faces in
 * order, encoding a face's levels from largest to smallest before the next face begins. Pixels
 * stay plain RGBA along the way; EncodeLevel turns a level into stored bytes, and Downsample makes
 * the next one. The pixel format in the header and the byte order in EncodeLevel must agree, so a
 * new format needs both. Save is separate and takes finished bytes.
 */
#pragma once

// Writer of DirectDraw Surface files, for the asset generator and the tests
// that need texture files. Pixels come in as four 8-bit channels (red,
// green, blue, alpha), rows from the top.

#include <stb_dxt.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace DdsWriter {

enum class Format { Argb32, Rgb24, Rgb565, Luminance8, Dxt1, Dxt3, Dxt5 };

using Pixels = std::vector<uint8_t>;

// Stores the low byte first whatever the host's byte order. The vector must already reach at + 4,
// since nothing grows here.
inline void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(value >> (8 * i));
}

// Stops at 1, so a 64 by 16 picture has 2 by 1 texels at level 5. The level must stay below 32,
// the width of the shifted type.
inline uint32_t LevelSize(uint32_t size, unsigned level) {
    uint32_t value = size >> level;
    return value == 0 ? 1 : value;
}

// The magic number and the 124-byte header.
inline std::vector<uint8_t> Header(Format format, uint32_t width, uint32_t height, uint32_t levels,
                                   bool cube) {
    std::vector<uint8_t> out(128, 0);
    // Low byte first this gives 44 44 53 20, the letters "DDS" and a space.
    Put32(out, 0, 0x20534444);
    Put32(out, 4, 124);
    Put32(out, 8, 0x1 | 0x2 | 0x4 | 0x1000 | (levels > 1 ? 0x20000 : 0));
    Put32(out, 12, height);
    Put32(out, 16, width);
    Put32(out, 28, levels);
    // Offsets count from the start of the file: 4 bytes of magic number, then the pixel format 72
    // bytes into the header.
    const size_t pf = 4 + 72;
    Put32(out, pf, 32);
    auto masks = [&](uint32_t flags, uint32_t bits, uint32_t r, uint32_t g, uint32_t b,
                     uint32_t a) {
        Put32(out, pf + 4, flags);
        Put32(out, pf + 12, bits);
        Put32(out, pf + 16, r);
        Put32(out, pf + 20, g);
        Put32(out, pf + 24, b);
        Put32(out, pf + 28, a);
    };
    auto fourCC = [&](const char* code) {
        Put32(out, pf + 4, 0x4);
        std::memcpy(&out[pf + 8], code, 4);
    };
    switch (format) {
        case Format::Argb32:
            // Masks apply to the little-endian texel value, so red at 0xFF0000 is the third byte;
            // EncodeLevel therefore writes blue, green, red, alpha.
            masks(0x41, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
            break;
        case Format::Rgb24:
            masks(0x40, 24, 0xFF0000, 0xFF00, 0xFF, 0);
            break;
        case Format::Rgb565:
            masks(0x40, 16, 0xF800, 0x7E0, 0x1F, 0);
            break;
        case Format::Luminance8:
            masks(0x20000, 8, 0xFF, 0, 0, 0);
            break;
        case Format::Dxt1:
            fourCC("DXT1");
            break;
        case Format::Dxt3:
            fourCC("DXT3");
            break;
        case Format::Dxt5:
            fourCC("DXT5");
            break;
    }
    Put32(out, 4 + 104, 0x1000 | (levels > 1 ? 0x400008 : 0) | (cube ? 0x8 : 0));
    // Marks a cube map and the presence of its six faces.
    if (cube) Put32(out, 4 + 108, 0x200 | 0xFC00);
    return out;
}

// Writes 8 bytes for Dxt1 and 16 otherwise, so out must have that room. The last branch packs two
// alphas a byte, the earlier texel in the low half: 0x80 and 0xFF give 0xF8.
inline void EncodeBlock(Format format, const uint8_t rgba[64], uint8_t* out) {
    if (format == Format::Dxt1) {
        stb_compress_dxt_block(out, rgba, 0, STB_DXT_HIGHQUAL);
    } else if (format == Format::Dxt5) {
        stb_compress_dxt_block(out, rgba, 1, STB_DXT_HIGHQUAL);
    } else {
        // Explicit alpha: four bits a texel, then a colour block.
        for (int t = 0; t < 16; t += 2)
            out[t / 2] = uint8_t((rgba[t * 4 + 3] >> 4) | (rgba[(t + 1) * 4 + 3] & 0xF0));
        stb_compress_dxt_block(out + 8, rgba, 0, STB_DXT_HIGHQUAL);
    }
}

inline std::vector<uint8_t> EncodeLevel(Format format, const uint8_t* rgba, uint32_t width,
                                        uint32_t height) {
    std::vector<uint8_t> out;
    if (format == Format::Dxt1 || format == Format::Dxt3 || format == Format::Dxt5) {
        size_t blockBytes = format == Format::Dxt1 ? 8 : 16;
        // Rounds up to whole blocks: a width of 5 takes two, and the second reads column 4 four
        // times.
        for (uint32_t by = 0; by < (height + 3) / 4; ++by) {
            for (uint32_t bx = 0; bx < (width + 3) / 4; ++bx) {
                uint8_t block[64];
                for (uint32_t t = 0; t < 16; ++t) {
                    // Edge blocks repeat the last row and column.
                    uint32_t x = std::min(bx * 4 + t % 4, width - 1),
                             y = std::min(by * 4 + t / 4, height - 1);
                    std::memcpy(&block[t * 4], &rgba[(size_t(y) * width + x) * 4], 4);
                }
                size_t at = out.size();
                out.resize(at + blockBytes);
                // The address is taken after the resize, which may move the buffer.
                EncodeBlock(format, block, &out[at]);
            }
        }
        return out;
    }
    // Rows follow one another without padding.
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        const uint8_t* p = &rgba[i * 4];
        switch (format) {
            case Format::Argb32:
                out.insert(out.end(), {p[2], p[1], p[0], p[3]});
                break;
            case Format::Rgb24:
                out.insert(out.end(), {p[2], p[1], p[0]});
                break;
            case Format::Rgb565: {
                // Keeps the top 5, 6 and 5 bits: 255, 128, 0 becomes 0xFC00, stored as 00 FC.
                uint16_t v = uint16_t((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3));
                out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)});
                break;
            }
            case Format::Luminance8:
                // Only red is kept, so the picture should already be grey.
                out.push_back(p[0]);
                break;
            default:
                break;
        }
    }
    return out;
}

// Halves a level with a box filter.
inline Pixels Downsample(const Pixels& rgba, uint32_t width, uint32_t height) {
    uint32_t w = LevelSize(width, 1), h = LevelSize(height, 1);
    Pixels out(size_t(w) * h * 4);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            for (int c = 0; c < 4; ++c) {
                unsigned sum = 0;
                for (uint32_t dy = 0; dy < 2; ++dy)
                    for (uint32_t dx = 0; dx < 2; ++dx) {
                        // The clamp matters only for a side of 1, whose single texel counts twice.
                        // An odd side drops its last column or row: 5 becomes 2, read from 0 to 3.
                        uint32_t sx = std::min(x * 2 + dx, width - 1),
                                 sy = std::min(y * 2 + dy, height - 1);
                        sum += rgba[(size_t(sy) * width + sx) * 4 + c];
                    }
                // Adding 2 rounds to nearest: a sum of 6 gives 2, and the largest, 1020, gives
                // 255.
                out[(size_t(y) * w + x) * 4 + c] = uint8_t((sum + 2) / 4);
            }
        }
    }
    return out;
}

// A whole file from the level-0 pictures of its faces (one face, or six for
// a cube: +x, -x, +y, -y, +z, -z), with a full chain of mip levels when asked.
inline std::vector<uint8_t> Build(Format format, uint32_t width, uint32_t height,
                                  const std::vector<Pixels>& faces, bool mipLevels) {
    // Counts until both sides shift to zero: 64 by 16 gives 7 levels, the height staying at 1 from
    // the fifth on.
    uint32_t levels = 1;
    if (mipLevels)
        while ((width >> levels) > 0 || (height >> levels) > 0) ++levels;
    std::vector<uint8_t> out = Header(format, width, height, levels, faces.size() == 6);
    for (const Pixels& face : faces) {
        Pixels level = face;
        for (uint32_t l = 0; l < levels; ++l) {
            uint32_t w = LevelSize(width, l), h = LevelSize(height, l);
            std::vector<uint8_t> encoded = EncodeLevel(format, level.data(), w, h);
            out.insert(out.end(), encoded.begin(), encoded.end());
            // Halves the unencoded pixels, so compression losses don't build up from level to
            // level.
            if (l + 1 < levels) level = Downsample(level, w, h);
        }
    }
    return out;
}

// Writes through a temporary file and a rename, so a reader never sees half a file.
inline bool Save(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string temporary = path + ".part";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing comes first in the expression so that it happens even after a short write; it also
    // flushes, which can reveal a full disk.
    ok = std::fclose(file) == 0 && ok;
    // A failed write stops before the rename, leaving the file at path as it was.
    return ok && std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace DdsWriter
