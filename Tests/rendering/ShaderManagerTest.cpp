/*
 * Checks ShaderManager on the device of the DeviceTest fixture: loading effects from a folder, the
 * five render targets and their clear values, the edge outline pass, and a device reset. SetUp
 * gives each test a new manager attached to a layout and a screen quad. A test then loads shaders
 * or creates targets, whichever its check needs, before it clears or draws. Outcomes are read back
 * as surface pixels, or caught as messages by an AssertRecorder that has to be constructed before
 * the call that reports.
 */
#include <sys/stat.h>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "AssertRecorder.h"
#include "platform/DeviceFixture.h"
#include "platform/FileSearch.h"
#include "rendering/ShaderManager.h"

namespace Vantorin {
namespace {

using Rgba = std::vector<uint8_t>;

// One technique with one pass. The broken-file test edits the fragment stage in this text, so
// kWhiteShaders has to contain "colour = vec4(1.0);" exactly; otherwise find returns npos and
// replace throws.
const std::string kSolidEffect = kWhiteShaders + "@technique T\n@pass vertex=V fragment=F\n";

// The manager receives bare pointers to the layout and the quad, so the fixture owns both and must
// keep them alive as long as the manager.
class ShaderManagerTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // The screen quad in the layout the frame's full-screen passes use.
        layout_ = std::make_unique<VertexLayout>(std::vector<VertexElement>{
            {0, 0, VertexElementType::Float3, VertexUsage::Position, 0},
            {0, 12, VertexElementType::Float3, VertexUsage::Normal, 0},
            {0, 24, VertexElementType::Float4, VertexUsage::TexCoord, 0},
            {0, 40, VertexElementType::Float2, VertexUsage::TexCoord, 1}});
        // Twelve floats a corner, 48 bytes: position at 0, normal at 12, the four-float coordinate
        // at 24 and the two-float one at 40, matching the layout above. The corners run top left,
        // bottom left, bottom right, top right, and the last pair has its origin at the top left,
        // so corner (1, -1) carries (1, 1).
        const float quad[48] = {-1, 1,  0, 0, 0, 0, 1, 0, 0, 1, 0, 0,  //
                                -1, -1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1,  //
                                1,  -1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1,  //
                                1,  1,  0, 0, 0, 0, 0, 0, 0, 1, 1, 0};
        quad_ = Device().CreateVertexBuffer(sizeof(quad));
        std::memcpy(quad_->Lock(0, 0, LockNone), quad, sizeof(quad));
        quad_->Unlock();
        manager_ = std::make_unique<ShaderManager>();
        manager_->Attach(&Device(), layout_.get(), quad_.get());
    }
    // Drops the manager while the quad and layout it points to still exist.
    void TearDown() override { manager_.reset(); }

    // The folder may survive from an earlier run, so a failing mkdir is ignored and the old files
    // are deleted. A leftover effect would otherwise be loaded too and upset the effect counts.
    std::string Folder(const std::string& name) {
        std::string folder = ::testing::TempDir() + name + "/";
        mkdir(folder.c_str(), 0755);
        for (const std::string& file : FileSearch::FilesWithExtension(folder, ""))
            std::remove((folder + file).c_str());
        return folder;
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // manager reads the folder.
    static void WriteFile(const std::string& path, const std::string& text) {
        std::ofstream(path) << text;
    }

    std::unique_ptr<VertexLayout> layout_;
    std::unique_ptr<VertexBuffer> quad_;
    std::unique_ptr<ShaderManager> manager_;
};

TEST_F(ShaderManagerTest, EffectsLoadByNameAndABrokenFileStopsOnlyItself) {
    std::string folder = Folder("effects");
    // An effect's name ends at the first dot of its file name: this one is found as "lava". The
    // extension matches in either case, as c_last.FX shows.
    WriteFile(folder + "lava.glow.fx", kSolidEffect);
    std::string broken = kSolidEffect;
    // 19 is the length of the replaced statement. The undeclared name makes the compile fail, and
    // the compiler's message has to quote it for the check on "oops" below.
    broken.replace(broken.find("colour = vec4(1.0);"), 19, "colour = oops;");
    WriteFile(folder + "b_broken.fx", broken);
    WriteFile(folder + "c_last.FX", kSolidEffect);
    // Compiles, with a message: a warning that keeps the effect.
    WriteFile(folder + "d_warned.fx", kPassThroughVertex + R"(@fragment F
uniform mat2x3 odd;
out vec4 colour;
void main() { colour = vec4(odd[0], 1.0); }
@technique T
@pass vertex=V fragment=F
)");
    WriteFile(folder + "notes.txt", "not an effect");
    manager_->SetShaderFolder(folder);

    AssertRecorder recorder;
    // One failed file makes the result false, yet the other three effects are still registered.
    EXPECT_FALSE(manager_->LoadShaders());
    EXPECT_NE(manager_->GetEffect("lava"), nullptr);
    EXPECT_NE(manager_->GetEffect("c_last"), nullptr);
    EXPECT_NE(manager_->GetEffect("d_warned"), nullptr);
    EXPECT_EQ(manager_->GetEffect("b_broken"), nullptr);
    EXPECT_EQ(manager_->GetEffect("notes"), nullptr);
    EXPECT_EQ(manager_->GetEffects().size(), 3u);
    EXPECT_TRUE(recorder.Saw(folder + "b_broken.fx: fragment shader 'F' does not compile"))
        << recorder.Count();
    EXPECT_TRUE(recorder.Saw("oops")) << recorder.Reports()[0].message;
    if (VANTORIN_DEVELOPMENT) {
        // Without this flag the loop would pass even if no report mentioned the parameter.
        bool warned = false;
        for (const AssertInfo& report : recorder.Reports()) {
            if (report.message.find("d_warned.fx: parameter 'odd'") == std::string::npos) continue;
            warned = true;
            EXPECT_EQ(report.level, AssertWarning);
            EXPECT_EQ(report.file, "ShaderManager.cpp");
            EXPECT_EQ(report.message.back(), '\a');
        }
        EXPECT_TRUE(warned) << recorder.Count();
    }

    // A reload puts the new effect in place; the old one stays usable.
    Effect* old = manager_->GetEffect("lava");
    // With the broken file gone the reload can return true.
    std::remove((folder + "b_broken.fx").c_str());
    EXPECT_TRUE(manager_->ReloadShaders());
    EXPECT_NE(manager_->GetEffect("lava"), old);
    // The replaced effect must outlive the reload, as callers may still hold its pointer. The 1
    // matches the single pass of kSolidEffect.
    EXPECT_EQ(old->Begin(), 1u);
    old->End();

    // No folder: nothing to load, and that is success.
    ShaderManager empty;
    empty.Attach(&Device(), layout_.get(), quad_.get());
    empty.SetShaderFolder(::testing::TempDir() + "no such folder/");
    EXPECT_TRUE(empty.LoadShaders());
    EXPECT_TRUE(empty.GetEffects().empty());
}

// No folder is set here, so the manager's own default is used. The count of 0 means that even a
// warning from a shipped effect fails the test.
TEST_F(ShaderManagerTest, TheShippedEffectsCompileWithTheirTechniques) {
    AssertRecorder recorder;
    ASSERT_TRUE(manager_->LoadShaders());
    EXPECT_EQ(recorder.Count(), 0u);
    Effect* edge = manager_->GetEffect("edgeShader");
    ASSERT_NE(edge, nullptr);
    EXPECT_TRUE(edge->HasTechnique("ColorEdgeDetect"));
    for (const char* parameter :
         {"ColorMap", "DepthMap", "edgeColor", "width", "height", "blurWeight", "cameraZ"})
        EXPECT_TRUE(edge->HasParameter(parameter)) << parameter;
    Effect* combine = manager_->GetEffect("MPass");
    ASSERT_NE(combine, nullptr);
    EXPECT_TRUE(combine->HasTechnique("SceneCombineLights"));
    EXPECT_TRUE(combine->HasParameter("ColorTex"));
    EXPECT_TRUE(combine->HasParameter("LightMapTex"));
}

TEST_F(ShaderManagerTest, FiveTargetsInTheirOrderWithTheirClearValues) {
    manager_->CreateRenderTargets();
    const auto& targets = manager_->GetTargets();
    ASSERT_EQ(targets.size(), 5u);
    // The order of the list, which is separate from the id: GetTarget searches by id and gives
    // null for one that no target has.
    const int ids[5] = {TargetColor, TargetNormal, TargetCombine, TargetLight, TargetDepth};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(targets[i]->id, ids[i]);
        EXPECT_EQ(targets[i]->surface->GetWidth(), kWidth);
        EXPECT_EQ(targets[i]->surface->GetHeight(), kHeight);
        EXPECT_EQ(manager_->GetTarget(ids[i]), targets[i].get());
    }
    EXPECT_EQ(targets[4]->format, TextureFormat::R32Float);
    EXPECT_EQ(targets[4]->clearValue, 65536u);
    EXPECT_EQ(manager_->GetTarget(7), nullptr);

    // Fills every target with something other than its clear value, so that a clear that did
    // nothing would show.
    for (const auto& target : targets) {
        if (target->format == TextureFormat::Rgba8)
            Device().ColorFill(target->surface, 0xFFFFFFFF);
        else
            Device().ColorFill(target->surface, 0xFFFF0000);
    }
    // Only the light target may change; the colour target must still be white afterwards.
    manager_->ClearLightMap();
    std::vector<uint8_t> pixels;
    Device().ReadSurface(manager_->GetTarget(TargetLight)->surface, pixels);
    EXPECT_EQ(Pixel(pixels, kWidth, 0, 0), (Rgba{0, 0, 0, 0}));
    Device().ReadSurface(manager_->GetTarget(TargetColor)->surface, pixels);
    EXPECT_EQ(Pixel(pixels, kWidth, 0, 0), (Rgba{255, 255, 255, 255}));

    manager_->ClearTargets();
    Device().ReadSurface(manager_->GetTarget(TargetColor)->surface, pixels);
    EXPECT_EQ(Pixel(pixels, kWidth, 3, 3), (Rgba{0, 0, 0, 0}));
    std::vector<float> depth;
    Device().ReadSurfaceFloats(manager_->GetTarget(TargetDepth)->surface, depth);
    // The clear value 65536 is 0x00010000, a red byte of 1, and the single float channel takes red
    // as 1 / 255.
    EXPECT_FLOAT_EQ(depth[5], 1.0f / 255.0f);
}

TEST_F(ShaderManagerTest, PostEffectsOutlineDepthJumpsUnlessSwitchedOff) {
    ASSERT_TRUE(manager_->LoadShaders());
    manager_->CreateRenderTargets();
    manager_->ClearTargets();
    RenderTarget* colour = manager_->GetTarget(TargetColor);
    RenderTarget* depth = manager_->GetTarget(TargetDepth);
    Device().ColorFill(colour->surface, PackColor(255, 200, 100, 50));
    // The right half of the depth target is far: a vertical jump at the middle.
    auto farHalf = MakeEffect(kPassThroughVertex + R"(@fragment F
out float depth;
void main() { depth = 0.5; }
@technique T
@pass vertex=V fragment=F depth=off
)");
    ASSERT_NE(farHalf, nullptr);
    Device().SetRenderTarget(0, depth->surface);
    // A fan of four corners with three floats each, covering x from 0 to 1. Depth there becomes
    // 0.5, while the left half keeps the cleared 1 / 255.
    const float right[12] = {0, 1, 0, 1, 1, 0, 1, -1, 0, 0, -1, 0};
    Device().SetFixedLayout(FixedPosition);
    farHalf->Begin();
    farHalf->BeginPass(0);
    Device().DrawPrimitiveFromMemory(PrimitiveKind::TriangleFan, 2, right, 12);
    farHalf->EndPass();
    farHalf->End();

    // The source id names the target that holds the finished picture. It stays on the colour
    // target when the effects are off, and also when SetView gets true as its first argument.
    manager_->postProcess_ = 0;
    manager_->RunPostEffects();
    EXPECT_EQ(manager_->GetSourceId(), TargetColor);

    manager_->postProcess_ = 1;
    manager_->SetView(true, 600.0f);
    manager_->RunPostEffects();
    EXPECT_EQ(manager_->GetSourceId(), TargetColor);

    manager_->SetView(false, 600.0f);
    manager_->RunPostEffects();
    EXPECT_EQ(manager_->GetSourceId(), TargetCombine);
    // The pass drew into the combine target, so it has to put the colour target back in slot 0.
    EXPECT_EQ(Device().GetRenderTarget(0), colour->surface);
    std::vector<uint8_t> pixels;
    Device().ReadSurface(manager_->GetTarget(TargetCombine)->surface, pixels);
    // Away from the jump both halves keep the scene colour, whatever their depth.
    EXPECT_EQ(Pixel(pixels, kWidth, 2, 5), (Rgba{200, 100, 50, 255}));
    EXPECT_EQ(Pixel(pixels, kWidth, kWidth - 3, 5), (Rgba{200, 100, 50, 255}));
    // The last near column before the jump takes the edge colour (black).
    EXPECT_EQ(Pixel(pixels, kWidth, kWidth / 2 - 1, 5), (Rgba{0, 0, 0, 255}));
}

TEST_F(ShaderManagerTest, WithoutTheEdgeEffectTheChainLeavesTheColourTarget) {
    // A shader folder without the edge effect (its file missing or broken).
    std::string folder = Folder("no edge");
    WriteFile(folder + "other.fx", kSolidEffect);
    manager_->SetShaderFolder(folder);
    // A missing effect is no load failure: each file present compiled, so this is true.
    ASSERT_TRUE(manager_->LoadShaders());
    manager_->CreateRenderTargets();
    manager_->ClearTargets();
    manager_->RunPostEffects();
    // The combine pass reads the scene itself, not a target nobody drew.
    EXPECT_EQ(manager_->GetSourceId(), TargetColor);
    EXPECT_EQ(manager_->GetTargetId(), TargetCombine);
}

TEST_F(ShaderManagerTest, AResetMakesTheTargetsAgainAtTheNewSize) {
    manager_->CreateRenderTargets();
    // Textures of render targets must be released before the device is reset. The RenderTarget
    // entries themselves stay, with a null texture.
    manager_->OnLostDevice();
    EXPECT_EQ(manager_->GetTarget(TargetColor)->texture, nullptr);
    ASSERT_TRUE(Device().Reset(Parameters(24, 12)));
    // The new size comes from the device, and the ids keep their places in the list.
    manager_->OnResetDevice();
    const auto& targets = manager_->GetTargets();
    ASSERT_EQ(targets.size(), 5u);
    EXPECT_EQ(targets[1]->id, TargetNormal);
    EXPECT_EQ(targets[4]->surface->GetWidth(), 24u);
    EXPECT_EQ(targets[4]->surface->GetHeight(), 12u);
}

}  // namespace
}  // namespace Vantorin
