/*
 * Holds a drawn picture against a stored PNG, or stores it as the new one. After the size check an
 * environment variable picks the branch; comparing then scans pixel by pixel and writes files only
 * on failure. The fatal checks return from this function alone, so the calling test carries on
 * after them.
 */
#include "GoldenImage.h"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "TestPaths.h"

namespace Vantorin {

void ExpectMatchesGolden(const std::string& name, const std::vector<uint8_t>& pixels, int width,
                         int height) {
    // Both branches read width x height x 4 bytes from the buffer.
    ASSERT_EQ(pixels.size(), size_t(width) * size_t(height) * 4) << name;
    const std::string reference =
        std::string(TestPaths::kSourceFolder) + "/Tests/rendering/Golden/" + name + ".png";
    const char* update = std::getenv("VANTORIN_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        std::filesystem::create_directories(std::filesystem::path(reference).parent_path());
        ASSERT_NE(stbi_write_png(reference.c_str(), width, height, 4, pixels.data(), width * 4), 0);
        return;
    }
    int referenceWidth = 0, referenceHeight = 0, channels = 0;
    // Asking for 4 channels gives the reference the same layout as the pixels, whatever the file
    // holds.
    stbi_uc* expected =
        stbi_load(reference.c_str(), &referenceWidth, &referenceHeight, &channels, 4);
    ASSERT_NE(expected, nullptr) << "no reference " << reference
                                 << " (VANTORIN_UPDATE_GOLDEN=1 writes it)";
    if (referenceWidth != width || referenceHeight != height) {
        // Freed first because FAIL returns.
        stbi_image_free(expected);
        FAIL() << name << ": the reference is " << referenceWidth << " x " << referenceHeight;
    }
    // Filled with 255 so the difference picture is opaque; the loop overwrites only the three
    // colours.
    std::vector<uint8_t> difference(pixels.size(), 255);
    int worst = 0, differing = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        // The largest difference of the three colours; alpha is not compared.
        int pixel = 0;
        for (int c = 0; c < 3; ++c)
            pixel = std::max(pixel, std::abs(pixels[i + c] - expected[i + c]));
        worst = std::max(worst, pixel);
        // A difference of 12 still passes, 13 counts.
        if (pixel > 12) ++differing;
        for (int c = 0; c < 3; ++c) difference[i + c] = uint8_t(std::min(255, pixel * 4));
    }
    stbi_image_free(expected);
    // One pixel in a hundred, rounded down: 256 x 256 allows 655.
    if (differing <= width * height / 100) return;
    const std::string actualPath = name + ".actual.png", differencePath = name + ".diff.png";
    stbi_write_png(actualPath.c_str(), width, height, 4, pixels.data(), width * 4);
    stbi_write_png(differencePath.c_str(), width, height, 4, difference.data(), width * 4);
    ADD_FAILURE() << name << ": " << differing << " pixels differ (worst by " << worst
                  << "); wrote " << std::filesystem::absolute(actualPath) << " and "
                  << std::filesystem::absolute(differencePath);
}

}  // namespace Vantorin
