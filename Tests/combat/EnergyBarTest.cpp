/*
 * Checks how a bar shows a bound float as a share of its range, both in numbers and in drawn
 * pixels. The first fixture builds bars from small data files, and its tests bind a value, call
 * Update, then read the tint and extra transform left on the sprite beside the bar. The width
 * found at initialization is the full width that later cuts are measured against. The second
 * fixture puts a bar together in code, draws it and reads the back buffer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "CombatFixture.h"
#include "WriteAndReadBack.h"
#include "combat/EnergyBar.h"
#include "core/Matrix.h"
#include "core/TextStream.h"
#include "core/Transform.h"
#include "platform/RenderDevice.h"
#include "rendering/Graphics.h"
#include "rendering/GraphicsHarness.h"
#include "rendering/Sprite.h"

namespace Vantorin {
namespace {

class EnergyBarTest : public CombatFixture {
protected:
    // The sprite is 40 wide and the bounds are 20 and 120, so a value of 70 fills half the bar.
    // The tests below count on these numbers.
    EnergyBarTest() {
        folder_.Write("Objects/Bar.kvd",
                      "Transform Bar.kvd\n"
                      "Sprite Bar.kvd\n"
                      "EnergyBar Bar.kvd\n");
        folder_.Write("Components/Transforms/Bar.kvd",
                      "[Position] 0 , 0 , 0\n[Rotation] 0 , 0 , 0\n");
        folder_.Write("Components/Sprites/Bar.kvd", "energybar\n40 , 6\n1 , 1 , 1 , 1\n0\n");
        // The first key has to stay spelled this way: the bar reads its lower bound from it, and
        // the first test expects the same spelling when the bar is written out.
        folder_.Write("Components/EnergyBars/Bar.kvd", "[Minumum] 20\n[Maximum] 120\n");
    }
    // Where the quad's left and right edges (x -0.5 and 0.5 in its own
    // units) go under the sprite's extra transform.
    static std::pair<float, float> Edges(const Sprite& sprite) {
        // The sprite's size plays no part here, so results are shares of the quad: an uncut bar
        // gives -0.5 and 0.5, a half-full one -0.5 and 0.
        const Matrix& extra = sprite.GetExtraTransform();
        return {Vector3TransformCoord(Vector3(-0.5f, 0.0f, 0.0f), extra).x,
                Vector3TransformCoord(Vector3(0.5f, 0.0f, 0.0f), extra).x};
    }
};

TEST_F(EnergyBarTest, ReadsItsBoundsAndTakesTheFullWidthAtInitialization) {
    GameObject* bar = Make("Objects/Bar.kvd");
    EnergyBar* energy = bar->GetComponent<EnergyBar>();
    ASSERT_NE(energy, nullptr);
    EXPECT_FLOAT_EQ(energy->minimum_, 20.0f);
    EXPECT_FLOAT_EQ(energy->maximum_, 120.0f);
    EXPECT_FLOAT_EQ(energy->GetFullWidth(), 40.0f);
    EXPECT_EQ(energy->GetValueSource(), nullptr);
    EnergyBar copy;
    WriteAndReadBack<TextStream>(*energy, copy, "Written.kvd");
    EXPECT_FLOAT_EQ(copy.minimum_, 20.0f);
    EXPECT_FLOAT_EQ(copy.maximum_, 120.0f);
    const std::string written = folder_.Read("Written.kvd");
    EXPECT_NE(written.find("[Minumum] 20"), std::string::npos) << written;
    EXPECT_NE(written.find("[Maximum] 120"), std::string::npos) << written;
}

// The bar cut to its share, from the left edge, tinted from green to red.
TEST_F(EnergyBarTest, FillTable) {
    struct Row {
        const char* what;
        float minimum, maximum, value;
        float fill;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Within a proper range the share is (value - minimum) / (maximum - minimum), held to 0..1: 70
    // in 20..120 gives 50 / 100 = 0.5, while 250 in 0..100 gives 2.5 and is cut to 1. Without a
    // proper range only being above the minimum counts: 60 in 50..10 would divide to -0.25, yet
    // the bar is full.
    const Row rows[] = {
        {"full", 0, 100, 100, 1.0f},
        {"half", 0, 100, 50, 0.5f},
        {"half above a minimum", 20, 120, 70, 0.5f},
        {"at the minimum: empty", 20, 120, 20, 0.0f},
        {"below the minimum: empty", 20, 120, -5, 0.0f},
        {"above the maximum: full", 0, 100, 250, 1.0f},
        {"no range, above: full", 50, 50, 60, 1.0f},
        {"no range, at: empty", 50, 50, 50, 0.0f},
        {"maximum below the minimum", 50, 10, 60, 1.0f},
        {"not a number: empty", 0, 100, nan, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        GameObject* bar = Make("Objects/Bar.kvd");
        EnergyBar* energy = bar->GetComponent<EnergyBar>();
        Sprite* sprite = bar->GetComponent<Sprite>();
        energy->minimum_ = row.minimum;
        energy->maximum_ = row.maximum;
        float value = row.value;
        // The bar is given the address of a local, so its Update has to run within this iteration.
        energy->BindValue(&value);
        energy->Update();
        EXPECT_FLOAT_EQ(EnergyBar::Fill(row.value, row.minimum, row.maximum), row.fill);
        EXPECT_FLOAT_EQ(sprite->color_.x, row.fill);
        EXPECT_FLOAT_EQ(sprite->color_.y, 1.0f - row.fill);
        EXPECT_FLOAT_EQ(sprite->color_.z, 1.0f);
        EXPECT_FLOAT_EQ(sprite->color_.w, 1.0f);
        const auto [left, right] = Edges(*sprite);
        EXPECT_FLOAT_EQ(left, -0.5f);
        EXPECT_NEAR(right, -0.5f + row.fill, 1e-6f);
        EXPECT_FLOAT_EQ(sprite->size_.x, 40.0f) << "the sprite's own size is left alone";
    }
}

TEST_F(EnergyBarTest, UnboundOrWidthlessBarsAreLeftAsAuthored) {
    GameObject* bar = Make("Objects/Bar.kvd");
    EnergyBar* energy = bar->GetComponent<EnergyBar>();
    Sprite* sprite = bar->GetComponent<Sprite>();
    energy->Update();
    EXPECT_EQ(sprite->GetExtraTransform(), Matrix());
    EXPECT_FLOAT_EQ(sprite->color_.x, 1.0f);
    EXPECT_FLOAT_EQ(sprite->color_.y, 1.0f);

    // A sprite of no width has nothing to cut, and nothing divides by zero.
    float value = 70.0f;
    energy->BindValue(&value);
    sprite->size_.x = 0.0f;
    energy->Update();
    EXPECT_EQ(sprite->GetExtraTransform(), Matrix());
    // The tint still follows the value, (70 - 20) / 100 = 0.5; only the cut is skipped at zero
    // width.
    EXPECT_FLOAT_EQ(sprite->color_.x, 0.5f);

    // Rebound to a wider sprite: the cut is measured against the full width.
    sprite->size_.x = 80.0f;
    energy->Update();
    const auto [left, right] = Edges(*sprite);
    EXPECT_FLOAT_EQ(left, -0.5f);
    EXPECT_NEAR(right, -0.5f + 0.25f, 1e-6f) << "half of 40 out of 80";
}

// A drawn frame: a screen-wide bar at half value keeps its left edge and
// ends at the middle of the window.
class EnergyBarFrameTest : public ::testing::Test, protected GraphicsHarness {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 32;
    EnergyBarFrameTest() : GraphicsHarness(kWidth, kHeight) {
        graphics_->LoadTextureFolder("Assets/Textures/");
    }
};

TEST_F(EnergyBarFrameTest, AtHalfValueTheBarEndsAtTheMiddle) {
    GameObject* object = MakeObject(Vector3());
    Sprite* sprite = new Sprite;
    sprite->textureName_ = "energybar";
    sprite->size_ = Vector2(2.0f, 1.0f);
    sprite->screenSpace_ = true;
    object->AddComponent("Sprite", sprite);
    EnergyBar* bar = new EnergyBar;
    object->AddComponent("EnergyBar", bar);
    // Initialization comes after the size is set and both components are added, because the bar
    // takes its full width from the sprite then.
    object->Initialize();
    // No bounds are set here, so 50 being half rests on the component's default range.
    float value = 50.0f;
    bar->BindValue(&value);
    bar->Update();

    RenderDevice& device = *graphics_->GetDevice();
    device.BeginScene();
    device.Clear(ClearTarget | ClearDepth, PackColor(255, 0, 0, 0), 1.0f, 0);
    device.SetRenderState(RenderState::DepthEnable, 0);
    graphics_->DrawSprites();
    device.EndScene();
    std::vector<uint8_t> pixels;
    device.ReadSurface(device.GetBackBuffer(), pixels);
    // Stops the test before the lambda below can index past a short buffer.
    ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight * 4));
    auto lit = [&](int x) {
        const uint8_t* p = &pixels[(size_t(kHeight / 2) * kWidth + size_t(x)) * 4];
        // Adding the three colour bytes makes their order irrelevant, and the black background
        // adds up to 0.
        return int(p[0]) + int(p[1]) + int(p[2]) > 150;
    };
    // The cut falls at column 32 of 64; the nearest samples, 28 and 35, keep a few pixels clear of
    // the edge.
    for (int x : {6, 16, 28}) EXPECT_TRUE(lit(x)) << "column " << x;
    for (int x : {35, 48, 60}) EXPECT_FALSE(lit(x)) << "column " << x;
}

}  // namespace
}  // namespace Vantorin
