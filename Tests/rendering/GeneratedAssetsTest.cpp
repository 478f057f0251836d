#include <gtest/gtest.h>

#include "platform/DdsFile.h"

namespace Vantorin {
namespace {

// The build writes these into Assets/ (the tests run in the source folder).
TEST(GeneratedAssetsTest, TheTexturesTheRendererNeedsAreThereAndReadable) {
    struct Case {
        const char* path;
        bool cube;
        uint32_t width;
    };
    const Case cases[] = {{"Assets/Textures/loading.dds", false, 256},
                          {"Assets/Textures/damage.dds", false, 256},
                          {"Assets/Textures/toonshader.dds", false, 64},
                          {"Assets/Textures/grassenvmap1024.dds", true, 256}};
    for (const Case& c : cases) {
        DecodedImage image;
        std::string error;
        ASSERT_TRUE(DdsFile::Load(c.path, image, error)) << c.path << ": " << error;
        EXPECT_EQ(image.cube, c.cube) << c.path;
        EXPECT_EQ(image.width, c.width) << c.path;
    }
    // The sky is blue straight up and green straight down.
    DecodedImage sky;
    std::string error;
    ASSERT_TRUE(DdsFile::Load("Assets/Textures/grassenvmap1024.dds", sky, error));
    const std::vector<uint8_t>& up = sky.Level(2, 0);
    const std::vector<uint8_t>& down = sky.Level(3, 0);
    size_t middle = (128 * 256 + 128) * 4;
    EXPECT_GT(up[middle + 2], up[middle + 1]);
    EXPECT_GT(down[middle + 1], down[middle + 2]);
}

}  // namespace
}  // namespace Vantorin
