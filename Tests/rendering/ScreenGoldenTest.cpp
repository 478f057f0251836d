#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GoldenImage.h"
#include "GraphicsHarness.h"
#include "core/ComponentCreator.h"
#include "core/Factory.h"
#include "core/Random.h"
#include "core/TempFolder.h"
#include "core/Transform.h"
#include "core/TweakBar.h"
#include "core/TweakLibrary.h"
#include "flow/TestScreen.h"
#include "platform/RenderDevice.h"
#include "rendering/Graphics.h"
#include "rendering/SpaceDust.h"

namespace Vantorin {
namespace {

constexpr int kScreenWidth = 160, kScreenHeight = 120;

// The program's own screens at 160 x 120 from the game's data files,
// against reference pictures (see GoldenImage.h).
class ScreenGoldenTest : public ::testing::Test, protected GraphicsHarness {
protected:
    ScreenGoldenTest() : GraphicsHarness(kScreenWidth, kScreenHeight) {
        RandomSeed(1);
        factory_.AddCreator<SpaceDust>();
#if VANTORIN_DEVELOPMENT
        // The same picture in both configurations: no tweak bar.
        TwDefine((TweakBar::GetMainBar()->GetName() + " visible=false").c_str());
#endif
    }
    std::vector<uint8_t> BackBuffer() {
        RenderDevice& device = *graphics_->GetDevice();
        std::vector<uint8_t> pixels;
        EXPECT_TRUE(device.ReadSurface(device.GetBackBuffer(), pixels));
        return pixels;
    }
};

// The loading picture's trail after eight textures, each loading frame
// drawn over the last.
TEST_F(ScreenGoldenTest, TheLoadingFrames) {
    TempFolder textures;
    for (int i = 0; i < 8; ++i)
        std::filesystem::copy_file("Assets/Textures/loading.dds",
                                   textures.Path("loading" + std::to_string(i) + ".dds"));
    graphics_->LoadTextureFolder("Assets/Textures/");
    graphics_->SetTextureFolder(textures.Path("") + "/");
    graphics_->SetModelFolder(textures.Path("") + "/");
    graphics_->LoadAssets();
    ASSERT_NE(graphics_->loadingObject_.Get(), nullptr);
    ExpectMatchesGolden("loading", BackBuffer(), kScreenWidth, kScreenHeight);
}

// The test screen a moment after it opens: world and screen sprites (one
// mirrored, one a cell of the sheet), the sheet animation, space dust and
// coloured text in the world and on the screen.
TEST_F(ScreenGoldenTest, TheTestScreen) {
    TestScreen screen;
    screen.Initialize();
    factory_.Update();    // the loading picture's object goes
    graphics_->Update();  // the camera becomes the active one
    graphics_->Update();
    ExpectMatchesGolden("test_screen", BackBuffer(), kScreenWidth, kScreenHeight);
    screen.Free();
}

}  // namespace
}  // namespace Vantorin
