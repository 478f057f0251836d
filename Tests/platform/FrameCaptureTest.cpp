/*
 * Saves the device's back buffer as a PNG and decodes it again with stb_image to check size,
 * channel order and row order. Two saves that cannot succeed must return false.
 */
#include "DeviceFixture.h"

#include <stb_image.h>

#include <unistd.h>

#include <cstdio>

#include "platform/FrameCapture.h"

namespace Vantorin {
namespace {

class FrameCaptureTest : public DeviceTest {};

TEST_F(FrameCaptureTest, TheBackBufferBecomesAPngWithItsTopRowFirst) {
    Device().Clear(ClearTarget, PackColor(255, 0, 0, 255), 1.0f, 0);
    // A clear stops at the viewport, so this one paints only row 0 red and the rest stays blue; a
    // picture saved upside down would swap the two.
    Device().SetViewport(Viewport{0, 0, kWidth, 1, 0.0f, 1.0f});
    Device().Clear(ClearTarget, PackColor(255, 255, 0, 0), 1.0f, 0);
    std::string path = ::testing::TempDir() + "frame.png";
    // A file left by an earlier run must not pass for a new save.
    std::remove(path.c_str());
    ASSERT_TRUE(FrameCapture::SaveBackBuffer(Device(), path));

    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, int(kWidth));
    EXPECT_EQ(h, int(kHeight));
    EXPECT_EQ(pixels[0], 255);  // top row red
    EXPECT_EQ(pixels[2], 0);
    EXPECT_EQ(pixels[(w * (h - 1)) * 4 + 2], 255);  // bottom row blue
    stbi_image_free(pixels);

    EXPECT_FALSE(FrameCapture::SaveBackBuffer(Device(), "/nonexistent folder/frame.png"));
}

// A picture that cannot be written whole is a failure, not a broken file.
TEST_F(FrameCaptureTest, AFullDeviceIsAFailedSave) {
    // Unlike the missing folder, this path opens for writing; it is the writes that fail, for want
    // of space.
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full on this machine";
    EXPECT_FALSE(FrameCapture::SaveBackBuffer(Device(), "/dev/full"));
}

}  // namespace
}  // namespace Vantorin
