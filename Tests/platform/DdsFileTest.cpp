/*
 * Checks that DDS bytes decode to the right pixels, and that loading them through the render
 * device gives textures that draw the same colours. DdsWriter builds the input in memory; the
 * DdsFileTest cases hand it straight to DdsFile::Decode and need no window, while DdsTextureTest
 * saves it to a temporary file and loads it through the fixture's shared device. The picture from
 * Stripes() serves both halves, because its bands line up with 4 x 4 compressed blocks.
 */
#include "DeviceFixture.h"

#include <cstdio>
#include <cstdlib>

#include "../../Tools/DdsWriter.h"
#include "platform/CubeTexture.h"
#include "platform/DdsFile.h"

namespace Vantorin {
namespace {

using Rgba = std::vector<uint8_t>;

// A 4 x 16 picture of four bands (one compressed block each): red, green,
// blue, and white with half alpha.
DdsWriter::Pixels Stripes() {
    const uint8_t bands[4][4] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128}};
    DdsWriter::Pixels pixels;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 4; ++x) pixels.insert(pixels.end(), bands[y / 4], bands[y / 4] + 4);
    return pixels;
}

// Reads one texel as RGBA bytes. The row length is the level's own width, not the image's: level 1
// of a 4-wide image is 2 texels wide, so (1, 3) starts at byte (3 * 2 + 1) * 4 = 28. Nothing here
// checks x and y, so callers must keep them inside the level.
Rgba At(const DecodedImage& image, unsigned level, uint32_t x, uint32_t y, unsigned face = 0) {
    const std::vector<uint8_t>& pixels = image.Level(face, level);
    uint32_t w = BaseTexture::LevelSize(image.width, level);
    const uint8_t* p = &pixels[(size_t(y) * w + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void ExpectNear(const Rgba& actual, const Rgba& expected, int tolerance, const std::string& what) {
    // EXPECT rather than ASSERT, so one wrong colour reports all its bad channels and the calling
    // test goes on.
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(actual[c], expected[c], tolerance) << what << " channel " << c;
}

TEST(DdsFileTest, EveryLayoutDecodesToItsColours) {
    struct Case {
        DdsWriter::Format format;
        const char* name;
        int tolerance;
        bool alpha;  // the layout keeps alpha
        bool grey;   // luminance only
    };
    const Case cases[] = {
        {DdsWriter::Format::Argb32, "ARGB32", 0, true, false},
        {DdsWriter::Format::Rgb24, "RGB24", 0, false, false},
        {DdsWriter::Format::Rgb565, "RGB565", 0, false, false},
        {DdsWriter::Format::Luminance8, "L8", 0, false, true},
        {DdsWriter::Format::Dxt1, "DXT1", 2, false, false},
        {DdsWriter::Format::Dxt3, "DXT3", 2, true, false},
        {DdsWriter::Format::Dxt5, "DXT5", 2, true, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file = DdsWriter::Build(c.format, 4, 16, {Stripes()}, true);
        DecodedImage image;
        std::string error;
        ASSERT_TRUE(DdsFile::Decode(file.data(), file.size(), image, error))
            << c.name << ": " << error;
        EXPECT_FALSE(image.cube);
        // The longer side sets the count: 16, 8, 4, 2, 1 makes five levels, the last a single
        // texel of 4 bytes. The ASSERT stops the test before level 4 is read from a shorter chain.
        ASSERT_EQ(image.levels, 5u) << c.name;
        EXPECT_EQ(image.Level(0, 4).size(), 4u);
        // A layout without alpha has to decode as opaque.
        Rgba white = {255, 255, 255, uint8_t(c.alpha ? 128 : 255)};
        if (c.grey) {
            // The grey values follow the red channel of the source: the red band gives 255 and the
            // green band 0.
            ExpectNear(At(image, 0, 1, 0), {255, 255, 255, 255}, 0, c.name);
            ExpectNear(At(image, 0, 1, 5), {0, 0, 0, 255}, 0, c.name);
        } else {
            ExpectNear(At(image, 0, 1, 0), {255, 0, 0, 255}, c.tolerance, c.name);
            ExpectNear(At(image, 0, 2, 5), {0, 255, 0, 255}, c.tolerance, c.name);
            ExpectNear(At(image, 0, 3, 10), {0, 0, 255, 255}, c.tolerance, c.name);
            // DXT3 keeps alpha in 4 bits, in steps of 17. The source value 128 lies between 119
            // and 136, which are 9 and 8 away, so a tolerance of 9 accepts either rounding.
            ExpectNear(At(image, 0, 0, 15), white, c.alpha ? 9 : c.tolerance, c.name);
        }
    }
}

TEST(DdsFileTest, HandMadeBlocksFollowTheirPaletteRules) {
    // DXT1 with colour 0 not above colour 1: index 2 is the mean, 3 transparent black.
    std::vector<uint8_t> file = DdsWriter::Header(DdsWriter::Format::Dxt1, 4, 4, 1, false);
    // The colours are little-endian 5-6-5 words, 0x0000 and 0x001F. Index bytes are read from the
    // lowest bits up: 0xE4 is 11 10 01 00, which gives 0, 1, 2, 3 from left to right.
    const uint8_t block[8] = {0x00, 0x00, 0x1F, 0x00,
                              0xE4, 0xE4, 0xE4, 0xE4};  // black, blue; indices 0,1,2,3
    file.insert(file.end(), block, block + 8);
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(DdsFile::Decode(file.data(), file.size(), image, error)) << error;
    EXPECT_EQ(At(image, 0, 0, 0), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(At(image, 0, 1, 0), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(At(image, 0, 2, 0), (Rgba{0, 0, 127, 255}));
    EXPECT_EQ(At(image, 0, 3, 0), (Rgba{0, 0, 0, 0}));

    // DXT5 with alpha 0 not above alpha 1: six steps plus 0 and 255.
    file = DdsWriter::Header(DdsWriter::Format::Dxt5, 4, 4, 1, false);
    uint8_t dxt5[16] = {10, 60};
    uint64_t indices = 0;
    // Texel t gets index t, three bits each, in a 48-bit little-endian field after the two alpha
    // end points. Texels 8 to 15 keep index 0 and are not checked.
    for (int t = 0; t < 8; ++t) indices |= uint64_t(t) << (3 * t);
    for (int i = 0; i < 6; ++i) dxt5[2 + i] = uint8_t(indices >> (8 * i));
    file.insert(file.end(), dxt5, dxt5 + 16);
    ASSERT_TRUE(DdsFile::Decode(file.data(), file.size(), image, error)) << error;
    // Indices 2 to 5 blend in fifths: index 2 is (4 * 10 + 60) / 5 = 20 and index 5 is (10 + 4 *
    // 60) / 5 = 50.
    const uint8_t expected[8] = {10, 60, 20, 30, 40, 50, 0, 255};
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(At(image, 0, uint32_t(t % 4), uint32_t(t / 4))[3], expected[t]) << t;
}

TEST(DdsFileTest, CubeMapsNeedSixSquareFaces) {
    std::vector<DdsWriter::Pixels> faces;
    for (uint8_t face = 0; face < 6; ++face)
        faces.push_back(DdsWriter::Pixels(4 * 4 * 4, uint8_t(face * 40)));
    std::vector<uint8_t> file = DdsWriter::Build(DdsWriter::Format::Argb32, 4, 4, faces, false);
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(DdsFile::Decode(file.data(), file.size(), image, error)) << error;
    EXPECT_TRUE(image.cube);
    // This is the last texel of the last face, 5 * 40 = 200, so a wrong face size or face order
    // shows up here.
    EXPECT_EQ(At(image, 0, 3, 3, 5), (Rgba{200, 200, 200, 200}));

    // Five faces only.
    file[4 + 108 + 1] &= uint8_t(~0x80);
    EXPECT_FALSE(DdsFile::Decode(file.data(), file.size(), image, error));
    EXPECT_EQ(error, "a cube map needs six square faces");
}

TEST(DdsFileTest, BrokenFilesAreRefusedWithAReason) {
    std::vector<uint8_t> good =
        DdsWriter::Build(DdsWriter::Format::Dxt1, 8, 8, {DdsWriter::Pixels(8 * 8 * 4, 9)}, true);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* error;
    };
    // Patches a copy, so a case carries just its own fault. Offsets count from the start of the
    // file, magic included: height is at 12, width at 16, level count at 28 and the compression
    // code at 84.
    auto patched = [&good](size_t at, uint32_t value) {
        std::vector<uint8_t> bytes = good;
        DdsWriter::Put32(bytes, at, value);
        return bytes;
    };
    // The text case is longer than a 128-byte header, so its content and not its length has to be
    // the reason. An 8 x 8 picture has four levels (8, 4, 2, 1), which makes nine too many.
    const Case cases[] = {
        {"empty", {}, "not a DDS file"},
        {"text", std::vector<uint8_t>(200, 'x'), "not a DDS file"},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 128),
         "file is truncated"},
        {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1), "file is truncated"},
        {"zero width", patched(16, 0), "bad size"},
        {"huge height", patched(12, 0x7FFFFFFF), "bad size"},
        {"too many levels", patched(28, 9), "more mip levels"},
        {"unknown compression", patched(84, 0x31495441), "unsupported compression 'ATI1'"},
        {"odd bit count",
         [&] {
             // The bit count matters for uncompressed layouts, so this case starts from an ARGB
             // header instead of the DXT1 file.
             auto b = DdsWriter::Header(DdsWriter::Format::Argb32, 2, 2, 1, false);
             DdsWriter::Put32(b, 88, 12);
             b.resize(200);
             return b;
         }(),
         "unsupported bit count 12"},
        {"bad header size", patched(4, 100), "bad header size"},
    };
    for (const Case& c : cases) {
        DecodedImage image;
        std::string error;
        EXPECT_FALSE(DdsFile::Decode(c.bytes.data(), c.bytes.size(), image, error)) << c.what;
        // Searching backwards from position 0 can match only at the start, so the expected text is
        // a prefix and the message may go on with details.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.what << ": " << error;
        EXPECT_TRUE(image.pixels.empty()) << c.what;
    }
}

class DdsTextureTest : public DeviceTest {
protected:
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = ::testing::TempDir() + name;
        // An ASSERT cannot be used here, because it returns without a value and this method
        // returns the path.
        EXPECT_TRUE(DdsWriter::Save(path, bytes));
        return path;
    }
};

TEST_F(DdsTextureTest, LoadedTexturesSampleToTheirColours) {
    auto effect = MakeEffect(kBasicEffect);
    ASSERT_NE(effect, nullptr);
    effect->SetTechnique("Textured");
    const DdsWriter::Format formats[] = {DdsWriter::Format::Argb32, DdsWriter::Format::Dxt1,
                                         DdsWriter::Format::Dxt5};
    for (DdsWriter::Format format : formats) {
        for (bool mips : {false, true}) {
            std::string path =
                Write("stripes.dds", DdsWriter::Build(format, 4, 16, {Stripes()}, mips));
            std::string error;
            std::unique_ptr<Texture> texture = Device().CreateTextureFromFile(path, &error);
            ASSERT_NE(texture, nullptr) << error;
            // Every file gets a full chain, made when the file has none.
            EXPECT_EQ(texture->GetLevelCount(), 5u);
            effect->SetTexture("picture", texture.get());
            Device().SetVertexLayout(&TestLayout());
            std::vector<TestVertex> quad = FullQuad(0);
            // The texture and vertex layout are set before the pass begins, and the draw sits
            // between BeginPass and EndPass. The effect asks for point filtering without mips, so
            // the colours read back are unblended texels.
            effect->Begin();
            effect->BeginPass(0);
            Device().DrawPrimitiveFromMemory(PrimitiveKind::TriangleFan, 2, quad.data(),
                                             sizeof(TestVertex));
            effect->EndPass();
            effect->End();
            // The back buffer is 32 x 16: one texel row a pixel row.
            ExpectNear(BackBufferPixel(10, 1), {255, 0, 0, 255}, 2, "first row");
            ExpectNear(BackBufferPixel(10, 6), {0, 255, 0, 255}, 2, "second row");
            ExpectNear(BackBufferPixel(10, 10), {0, 0, 255, 255}, 2, "third row");
        }
    }
}

TEST_F(DdsTextureTest, CubeFilesLoadAsCubesAndBrokenFilesGiveAReason) {
    std::vector<DdsWriter::Pixels> faces(6, DdsWriter::Pixels(4 * 4 * 4, 100));
    std::string cubePath =
        Write("cube.dds", DdsWriter::Build(DdsWriter::Format::Dxt1, 4, 4, faces, true));
    std::string flatPath =
        Write("flat.dds", DdsWriter::Build(DdsWriter::Format::Dxt1, 4, 16, {Stripes()}, false));
    std::string error;
    std::unique_ptr<CubeTexture> cube = Device().CreateCubeTextureFromFile(cubePath, &error);
    ASSERT_NE(cube, nullptr) << error;
    EXPECT_EQ(cube->GetLevelCount(), 3u);
    // The flat loader accepts a cube file too and gives a 4-wide texture, while the cube loader
    // below refuses a flat file.
    std::unique_ptr<Texture> firstFace = Device().CreateTextureFromFile(cubePath, &error);
    ASSERT_NE(firstFace, nullptr) << error;
    EXPECT_EQ(firstFace->GetWidth(), 4u);
    EXPECT_EQ(Device().CreateCubeTextureFromFile(flatPath, &error), nullptr);
    EXPECT_EQ(error, flatPath + ": not a cube map");

    std::string missing = ::testing::TempDir() + "missing.dds";
    // A file left by an earlier run would make the load get past opening.
    std::remove(missing.c_str());
    EXPECT_EQ(Device().CreateTextureFromFile(missing, &error), nullptr);
    EXPECT_EQ(error, missing + ": cannot open the file");
    std::string garbage = Write("garbage.dds", std::vector<uint8_t>(300, 7));
    EXPECT_EQ(Device().CreateTextureFromFile(garbage, &error), nullptr);
    EXPECT_EQ(error, garbage + ": not a DDS file");

    std::unique_ptr<Texture> fallback = Device().CreateFallbackTexture();
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->GetWidth(), 64u);
    EXPECT_NE(Device().CreateFallbackCubeTexture(), nullptr);
}

}  // namespace
}  // namespace Vantorin
