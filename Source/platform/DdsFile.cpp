/*
 * Turns a DDS file into 8-bit RGBA images, one per face and mip level. Load reads the whole file
 * and passes it to Decode, which checks the header, has ReadFormat work out the pixel encoding,
 * and compares the size of all levels with the bytes present. Only then does DecodeLevel walk the
 * pixel data, through DecodeBlock for compressed formats or through channel masks for plain ones.
 * The decoding helpers check no bounds themselves and rely on that order.
 */
#include "platform/DdsFile.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/BaseTexture.h"

namespace Vantorin {

namespace {

constexpr uint32_t kMagic = 0x20534444;  // "DDS "
// The four magic bytes plus the 124-byte header; pixel data starts right after.
constexpr size_t kHeaderSize = 4 + 124;

constexpr uint32_t kFlagAlphaPixels = 0x1;
constexpr uint32_t kFlagAlpha = 0x2;
constexpr uint32_t kFlagFourCC = 0x4;
constexpr uint32_t kFlagRgb = 0x40;
constexpr uint32_t kFlagLuminance = 0x20000;

constexpr uint32_t kCapsCubeMap = 0x200;
constexpr uint32_t kCapsAllFaces = 0xFC00;
constexpr uint32_t kCapsVolume = 0x200000;

// Packs the characters as Read32 would read them from the file, first one lowest: DXT1 gives
// 0x31545844. The casts to uint8_t keep a negative char from spreading its sign bits.
constexpr uint32_t FourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

uint32_t Read32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Read16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

enum class Encoding { Masks, Dxt1, Dxt3, Dxt5 };

// One colour channel of an uncompressed texel, described by its bit mask. For the mask 0xF800,
// shift is 11 and max is 31.
struct Channel {
    uint32_t mask = 0;
    unsigned shift = 0;
    uint32_t max = 0;

    explicit Channel(uint32_t m = 0) : mask(m) {
        // A zero mask has no lowest set bit, so the loop below would not find an end; max stays 0
        // and marks the channel as absent.
        if (mask == 0) return;
        while (((mask >> shift) & 1u) == 0) ++shift;
        max = mask >> shift;
    }
    uint8_t Extract(uint32_t value, uint8_t absent) const {
        if (max == 0) return absent;
        uint64_t v = (value & mask) >> shift;
        // Scales to 0..255 with rounding: 16 of 31 gives (4080 + 15) / 31 = 132. The product needs
        // 64 bits, since a wide mask times 255 overflows 32.
        return static_cast<uint8_t>((v * 255 + max / 2) / max);
    }
};

struct PixelFormat {
    Encoding encoding = Encoding::Masks;
    unsigned bitCount = 0;
    Channel red, green, blue, alpha;
    bool luminance = false;
};

// Bytes one level takes in the file. Plain rows are rounded up to whole bytes; compressed levels
// to whole 4 x 4 blocks, so 5 x 5 takes four blocks, 32 bytes in DXT1, and 1 x 1 still takes one.
// DecodeLevel steps through the data by the same rounding, so the two must change together.
uint64_t LevelBytes(const PixelFormat& format, uint32_t width, uint32_t height) {
    if (format.encoding == Encoding::Masks)
        return uint64_t((uint64_t(width) * format.bitCount + 7) / 8) * height;
    uint64_t blocks = uint64_t((width + 3) / 4) * ((height + 3) / 4);
    return blocks * (format.encoding == Encoding::Dxt1 ? 8 : 16);
}

// Repeats the top bits in the freed low ones so that full scale reaches 255: a red of 31 becomes
// 248 | 7 = 255, and 16 becomes 128 | 4 = 132.
void Expand565(uint16_t c, uint8_t out[3]) {
    uint8_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    out[0] = uint8_t(r << 3 | r >> 2);
    out[1] = uint8_t(g << 2 | g >> 4);
    out[2] = uint8_t(b << 3 | b >> 2);
}

// Writes the 4 x 4 texels of one colour block; `alwaysFour` is set for the
// colour half of DXT3 and DXT5 blocks, which has no transparent entry.
void DecodeColorBlock(const uint8_t* block, bool alwaysFour, uint8_t texels[16][4]) {
    uint16_t c0 = Read16(block), c1 = Read16(block + 2);
    uint8_t palette[4][4];
    Expand565(c0, palette[0]);
    Expand565(c1, palette[1]);
    palette[0][3] = palette[1][3] = 255;
    for (int i = 0; i < 3; ++i) {
        // The order of the two stored 16-bit colours selects the mode: c0 above c1 gives two
        // blends at thirds, otherwise one midpoint and a transparent black entry. The raw values
        // are compared, not the expanded ones.
        if (alwaysFour || c0 > c1) {
            palette[2][i] = uint8_t((2 * palette[0][i] + palette[1][i]) / 3);
            palette[3][i] = uint8_t((palette[0][i] + 2 * palette[1][i]) / 3);
        } else {
            palette[2][i] = uint8_t((palette[0][i] + palette[1][i]) / 2);
            palette[3][i] = 0;
        }
    }
    palette[2][3] = 255;
    palette[3][3] = (alwaysFour || c0 > c1) ? 255 : 0;
    uint32_t indices = Read32(block + 4);
    // Two bits per texel, the lowest pair for the top left one, then row by row.
    for (int t = 0; t < 16; ++t) std::memcpy(texels[t], palette[(indices >> (2 * t)) & 3], 4);
}

void DecodeBlock(Encoding encoding, const uint8_t* block, uint8_t texels[16][4]) {
    if (encoding == Encoding::Dxt1) {
        DecodeColorBlock(block, false, texels);
        return;
    }
    // These blocks hold 8 bytes of alpha first and the colour half after. Colour is decoded first
    // because it writes alpha 255 to the texels, which the code below then replaces.
    DecodeColorBlock(block + 8, true, texels);
    if (encoding == Encoding::Dxt3) {
        for (int t = 0; t < 16; ++t) {
            // Two texels share a byte, the low nibble first: texel 5 is the high nibble of byte 2.
            // Multiplying by 17 maps 0..15 exactly onto 0..255.
            uint8_t nibble = (block[t / 2] >> ((t & 1) * 4)) & 15;
            texels[t][3] = uint8_t(nibble * 17);
        }
        return;
    }
    uint8_t a[8];
    a[0] = block[0];
    a[1] = block[1];
    // The order of the end points selects the mode. With 200 and 60, six steps lie between them,
    // from (6 x 200 + 60) / 7 = 180 down to 80. Otherwise four steps do, and the last two entries
    // are fixed at 0 and 255.
    if (a[0] > a[1]) {
        for (int i = 1; i < 7; ++i) a[i + 1] = uint8_t(((7 - i) * a[0] + i * a[1]) / 7);
    } else {
        for (int i = 1; i < 5; ++i) a[i + 1] = uint8_t(((5 - i) * a[0] + i * a[1]) / 5);
        a[6] = 0;
        a[7] = 255;
    }
    // The sixteen 3-bit indices cross byte borders (texel 2 uses bits 6 to 8), so all 48 bits are
    // gathered first.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) bits |= uint64_t(block[2 + i]) << (8 * i);
    for (int t = 0; t < 16; ++t) texels[t][3] = a[(bits >> (3 * t)) & 7];
}

// Writes one level as tightly packed RGBA rows. `source` must hold LevelBytes for this size, which
// Decode has checked beforehand.
void DecodeLevel(const PixelFormat& format, const uint8_t* source, uint32_t width, uint32_t height,
                 std::vector<uint8_t>& out) {
    out.assign(size_t(width) * height * 4, 0);
    if (format.encoding != Encoding::Masks) {
        size_t blockBytes = format.encoding == Encoding::Dxt1 ? 8 : 16;
        uint32_t blocksWide = (width + 3) / 4, blocksHigh = (height + 3) / 4;
        uint8_t texels[16][4];
        for (uint32_t by = 0; by < blocksHigh; ++by) {
            for (uint32_t bx = 0; bx < blocksWide; ++bx) {
                DecodeBlock(format.encoding, source + (size_t(by) * blocksWide + bx) * blockBytes,
                            texels);
                for (uint32_t ty = 0; ty < 4; ++ty) {
                    for (uint32_t tx = 0; tx < 4; ++tx) {
                        uint32_t x = bx * 4 + tx, y = by * 4 + ty;
                        // Blocks at the right and bottom edges may reach past the image: at width
                        // 5 the second block supplies only its first column.
                        if (x < width && y < height)
                            std::memcpy(&out[(size_t(y) * width + x) * 4], texels[ty * 4 + tx], 4);
                    }
                }
            }
        }
        return;
    }
    size_t bytes = format.bitCount / 8;
    size_t pitch = (size_t(width) * format.bitCount + 7) / 8;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = source + y * pitch;
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t value = 0;
            // Texels are little-endian and 1 to 4 bytes long, so they are put together byte by
            // byte without any need for alignment.
            for (size_t b = 0; b < bytes; ++b) value |= uint32_t(row[x * bytes + b]) << (8 * b);
            uint8_t* texel = &out[(size_t(y) * width + x) * 4];
            if (format.luminance) {
                // The red mask carries the luminance, which is copied to all three colours.
                texel[0] = texel[1] = texel[2] = format.red.Extract(value, 0);
            } else {
                texel[0] = format.red.Extract(value, 0);
                texel[1] = format.green.Extract(value, 0);
                texel[2] = format.blue.Extract(value, 0);
            }
            // A format without alpha reads as opaque, while a missing colour reads as 0.
            texel[3] = format.alpha.Extract(value, 255);
        }
    }
}

// Fills `format` from the pixel format block, 72 bytes into the header. A four-character code
// takes precedence over bit count and masks, which are then not read.
bool ReadFormat(const uint8_t* header, PixelFormat& format, std::string& error) {
    const uint8_t* pf = header + 4 + 72;
    uint32_t pfFlags = Read32(pf + 4);
    if (pfFlags & kFlagFourCC) {
        uint32_t code = Read32(pf + 8);
        // DXT2 and DXT4 share the block layout of DXT3 and DXT5, so they take the same decoders.
        if (code == FourCC('D', 'X', 'T', '1'))
            format.encoding = Encoding::Dxt1;
        else if (code == FourCC('D', 'X', 'T', '3') || code == FourCC('D', 'X', 'T', '2'))
            format.encoding = Encoding::Dxt3;
        else if (code == FourCC('D', 'X', 'T', '5') || code == FourCC('D', 'X', 'T', '4'))
            format.encoding = Encoding::Dxt5;
        else {
            char name[5] = {char(code), char(code >> 8), char(code >> 16), char(code >> 24), 0};
            // Unprintable characters become '?' so the message stays readable for a damaged code.
            for (int i = 0; i < 4; ++i)
                if (name[i] < 32 || name[i] > 126) name[i] = '?';
            error = "unsupported compression '" + std::string(name) + "'";
            return false;
        }
        return true;
    }
    if ((pfFlags & (kFlagRgb | kFlagLuminance | kFlagAlpha)) == 0) {
        error = "unsupported pixel format";
        return false;
    }
    format.bitCount = Read32(pf + 12);
    if (format.bitCount != 8 && format.bitCount != 16 && format.bitCount != 24 &&
        format.bitCount != 32) {
        error = "unsupported bit count " + std::to_string(format.bitCount);
        return false;
    }
    format.luminance = (pfFlags & kFlagLuminance) != 0;
    // For an alpha-only format the colour masks stay zero, so its texels come out black with the
    // stored alpha.
    if (pfFlags & (kFlagRgb | kFlagLuminance)) {
        format.red = Channel(Read32(pf + 16));
        format.green = Channel(Read32(pf + 20));
        format.blue = Channel(Read32(pf + 24));
    }
    if (pfFlags & (kFlagAlphaPixels | kFlagAlpha)) format.alpha = Channel(Read32(pf + 28));
    return true;
}

}  // namespace

bool DdsFile::Decode(const uint8_t* data, size_t size, DecodedImage& image, std::string& error) {
    // Emptied first, so a failed decode leaves none of an earlier image's data behind.
    image = DecodedImage();
    if (data == nullptr || size < kHeaderSize || Read32(data) != kMagic) {
        error = "not a DDS file";
        return false;
    }
    const uint8_t* header = data;
    if (Read32(header + 4) != 124) {
        error = "bad header size";
        return false;
    }
    // In these offsets the 4 skips the magic and the second number counts from the start of the
    // header.
    uint32_t height = Read32(header + 4 + 8), width = Read32(header + 4 + 12);
    uint32_t mipCount = Read32(header + 4 + 24);
    uint32_t caps2 = Read32(header + 4 + 108);
    if (width == 0 || height == 0 || width > kMaxSize || height > kMaxSize) {
        error = "bad size " + std::to_string(width) + " x " + std::to_string(height);
        return false;
    }
    if (caps2 & kCapsVolume) {
        error = "volume textures are not supported";
        return false;
    }
    bool cube = (caps2 & kCapsCubeMap) != 0;
    // All six face bits must be set, because the loop below expects the data of every face.
    if (cube && ((caps2 & kCapsAllFaces) != kCapsAllFaces || width != height)) {
        error = "a cube map needs six square faces";
        return false;
    }
    PixelFormat format;
    if (!ReadFormat(header, format, error)) return false;

    unsigned full = BaseTexture::FullChainLength(width, height);
    // A count of zero means the file has just the main image.
    unsigned levels = mipCount == 0 ? 1 : mipCount;
    if (levels > full) {
        error = "more mip levels (" + std::to_string(mipCount) + ") than the size allows";
        return false;
    }
    unsigned faces = cube ? 6 : 1;
    uint64_t needed = 0;
    for (unsigned level = 0; level < levels; ++level)
        needed += LevelBytes(format, BaseTexture::LevelSize(width, level),
                             BaseTexture::LevelSize(height, level));
    needed *= faces;
    // `size` is at least kHeaderSize by the first check, so the subtraction cannot wrap. Extra
    // bytes after the pixel data are accepted.
    if (needed > size - kHeaderSize) {
        error = "file is truncated (" + std::to_string(size - kHeaderSize) +
                " bytes of pixel data, " + std::to_string(needed) + " needed)";
        return false;
    }

    image.cube = cube;
    image.width = width;
    image.height = height;
    image.levels = levels;
    image.pixels.resize(size_t(faces) * levels);
    const uint8_t* source = data + kHeaderSize;
    // The file stores a face with all its levels before the next face, and image.pixels keeps that
    // order: with 3 levels, face 2 level 1 is entry 7.
    for (unsigned face = 0; face < faces; ++face) {
        for (unsigned level = 0; level < levels; ++level) {
            uint32_t w = BaseTexture::LevelSize(width, level),
                     h = BaseTexture::LevelSize(height, level);
            DecodeLevel(format, source, w, h, image.pixels[face * levels + level]);
            source += LevelBytes(format, w, h);
        }
    }
    return true;
}

// Reads in chunks until fread returns nothing, so the size need not be known beforehand. The file
// is closed on every return path. If it cannot be opened or read, `image` is left as it was.
bool DdsFile::Load(const std::string& path, DecodedImage& image, std::string& error) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        error = "cannot open the file";
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file.get())) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    // fread returns 0 both at the end and on an error; without this test a failed read would pass
    // for a shorter file.
    if (std::ferror(file.get())) {
        error = "cannot read the file";
        return false;
    }
    return Decode(bytes.data(), bytes.size(), image, error);
}

}  // namespace Vantorin
