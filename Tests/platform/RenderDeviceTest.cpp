/*
 * Draws small scenes through the render device and reads pixels back, which pins down the
 * conventions the renderer relies on: colour packing, row order, winding, depth range, matrix
 * layout and what survives a change of state. Most tests build an effect from shader text, clear,
 * draw inside a Begin, BeginPass, EndPass, End sequence and then compare single pixels. Render
 * states, targets, streams and the layout live in the device and stay set between draws, so the
 * order of the calls within a test matters. The last test makes its own device, because it has to
 * destroy it halfway.
 */
#include "DeviceFixture.h"

#include <epoxy/gl.h>

#include <cmath>
#include <cstring>

#include "platform/CubeTexture.h"

namespace Vantorin {
namespace {

// PackColor takes alpha first, then red, green and blue, while pixels are read back as red, green,
// blue, alpha.
constexpr uint32_t kRed = PackColor(255, 255, 0, 0);
constexpr uint32_t kGreen = PackColor(255, 0, 255, 0);
constexpr uint32_t kBlue = PackColor(255, 0, 0, 255);

using Rgba = std::vector<uint8_t>;

class RenderDeviceTest : public DeviceTest {
protected:
    // One complete draw from memory: the layout is set first and the primitives are sent inside
    // the first pass of the current technique. It neither clears nor picks a target, so it adds to
    // whatever the test has bound. The count is of primitives, not vertices: a fan of four
    // vertices is two triangles.
    void Draw(Effect& effect, const std::vector<TestVertex>& vertices, PrimitiveKind kind,
              uint32_t primitives) {
        Device().SetVertexLayout(&TestLayout());
        effect.Begin();
        effect.BeginPass(0);
        Device().DrawPrimitiveFromMemory(kind, primitives, vertices.data(), sizeof(TestVertex));
        effect.EndPass();
        effect.End();
    }
    void DrawQuad(Effect& effect, uint32_t color) {
        Draw(effect, FullQuad(color), PrimitiveKind::TriangleFan, 2);
    }
};

TEST_F(RenderDeviceTest, ClearFillsTheViewportOfEveryBoundTarget) {
    Device().Clear(ClearTarget | ClearDepth, kRed, 1.0f, 0);
    EXPECT_EQ(BackBufferPixel(0, 0), (Rgba{255, 0, 0, 255}));

    Device().SetViewport(Viewport{0, 0, 8, 4, 0.0f, 1.0f});
    Device().Clear(ClearTarget, kBlue, 1.0f, 0);
    // The viewport covers x 0 to 7 and y 0 to 3, so (7, 3) is its last pixel, and the pixels one
    // step right and one step down must keep the old red.
    EXPECT_EQ(BackBufferPixel(7, 3), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(BackBufferPixel(8, 3), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(BackBufferPixel(7, 4), (Rgba{255, 0, 0, 255}));

    // Write masks do not limit a clear.
    Device().SetRenderState(RenderState::ColorWriteMask, 0);
    Device().Clear(ClearTarget, kGreen, 1.0f, 0);
    EXPECT_EQ(BackBufferPixel(0, 0), (Rgba{0, 255, 0, 255}));
}

TEST_F(RenderDeviceTest, ColorFillConvertsEachChannelAndFillsFloatSurfacesWithRed) {
    auto colour = Device().CreateTexture(4, 4, 1, TextureUsage::RenderTarget, TextureFormat::Rgba8);
    auto depth =
        Device().CreateTexture(4, 4, 1, TextureUsage::RenderTarget, TextureFormat::R32Float);
    // Four different channel values, so that any swap on the way to the red, green, blue, alpha
    // bytes would show.
    Device().ColorFill(colour->GetSurfaceLevel(0), PackColor(0x80, 0x10, 0x20, 0x30));
    // 65536 is 0x00010000, a packed colour with red 1 and all else 0. A float surface stores that
    // red channel scaled to 0..1, hence 1/255, and not the number itself.
    Device().ColorFill(depth->GetSurfaceLevel(0), 65536);

    std::vector<uint8_t> pixels;
    ASSERT_TRUE(Device().ReadSurface(colour->GetSurfaceLevel(0), pixels));
    EXPECT_EQ(Pixel(pixels, 4, 3, 3), (Rgba{0x10, 0x20, 0x30, 0x80}));
    std::vector<float> values;
    // Index 15 is the last texel of the 4 x 4 surface, so the fill has to reach the far corner.
    ASSERT_TRUE(Device().ReadSurfaceFloats(depth->GetSurfaceLevel(0), values));
    EXPECT_FLOAT_EQ(values[15], 1.0f / 255.0f);
    // A read of the wrong kind is refused.
    EXPECT_FALSE(Device().ReadSurface(depth->GetSurfaceLevel(0), pixels));
}

TEST_F(RenderDeviceTest, QuadDrawsIntoEachTargetFormatAndThreeAtOnce) {
    auto effect = MakeEffect(kPassThroughVertex + R"(@fragment Single
layout(location = TARGET0) out vec4 colour;
void main() { colour = vec4(0.0, 1.0, 0.0, 0.5); }
@fragment Three
layout(location = TARGET0) out vec4 colour;
layout(location = TARGET1) out vec4 normal;
layout(location = TARGET2) out float depth;
void main() { colour = vec4(1.0, 0.0, 0.0, 1.0); normal = vec4(0.0, 0.0, 1.0, 1.0); depth = 0.25; }
@technique Single
@pass vertex=V fragment=Single
@technique Three
@pass vertex=V fragment=Three
)");
    ASSERT_NE(effect, nullptr);
    auto colour = Device().CreateTexture(kWidth, kHeight, 1, TextureUsage::RenderTarget,
                                         TextureFormat::Rgba8);
    auto normal = Device().CreateTexture(kWidth, kHeight, 1, TextureUsage::RenderTarget,
                                         TextureFormat::Rgba8);
    auto depth = Device().CreateTexture(kWidth, kHeight, 1, TextureUsage::RenderTarget,
                                        TextureFormat::R32Float);

    ASSERT_TRUE(Device().SetRenderTarget(0, colour->GetSurfaceLevel(0)));
    // The vertex colour does not matter here, as these fragment shaders write constants.
    DrawQuad(*effect, 0);
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(Device().ReadSurface(colour->GetSurfaceLevel(0), pixels));
    // Alpha 0.5 is stored as 128 and the colour is not scaled by it, since blending is off by
    // default.
    EXPECT_EQ(Pixel(pixels, kWidth, 5, 5), (Rgba{0, 255, 0, 128}));

    effect->SetTechnique("Three");
    // Target 0 stays bound from the first draw; these two are added beside it, all of the same
    // size.
    Device().SetRenderTarget(1, normal->GetSurfaceLevel(0));
    Device().SetRenderTarget(2, depth->GetSurfaceLevel(0));
    // Clears all three targets to zero, so the values read below can only come from the draw that
    // follows.
    Device().Clear(ClearTarget | ClearDepth, 0, 1.0f, 0);
    DrawQuad(*effect, 0);
    ASSERT_TRUE(Device().ReadSurface(colour->GetSurfaceLevel(0), pixels));
    EXPECT_EQ(Pixel(pixels, kWidth, kWidth - 1, kHeight - 1), (Rgba{255, 0, 0, 255}));
    ASSERT_TRUE(Device().ReadSurface(normal->GetSurfaceLevel(0), pixels));
    EXPECT_EQ(Pixel(pixels, kWidth, 0, 0), (Rgba{0, 0, 255, 255}));
    std::vector<float> values;
    ASSERT_TRUE(Device().ReadSurfaceFloats(depth->GetSurfaceLevel(0), values));
    EXPECT_FLOAT_EQ(values[3], 0.25f);
}

TEST_F(RenderDeviceTest, TopOfClipSpaceIsTheFirstRowAndTextureRowsComeFromTheTop) {
    auto effect = MakeEffect(kBasicEffect);
    ASSERT_NE(effect, nullptr);
    // Colour 0 is transparent black; a pixel that reads as four zeros was not drawn on.
    Device().Clear(ClearTarget, 0, 1.0f, 0);
    // The upper half of clip space (y > 0).
    std::vector<TestVertex> upper = {{-1, 1, 0, kRed, 0, 0},
                                     {1, 1, 0, kRed, 0, 0},
                                     {1, 0, 0, kRed, 0, 0},
                                     {-1, 0, 0, kRed, 0, 0}};
    Draw(*effect, upper, PrimitiveKind::TriangleFan, 2);
    EXPECT_EQ(BackBufferPixel(3, 0), (Rgba{255, 0, 0, 255}));
    // The last row above the middle is red and the next one untouched, so the edge at y = 0 falls
    // exactly between the two rows.
    EXPECT_EQ(BackBufferPixel(3, kHeight / 2 - 1), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(BackBufferPixel(3, kHeight / 2), (Rgba{0, 0, 0, 0}));

    // A 2 x 2 texture whose first row is red and green: v = 0 samples it.
    auto texture = Device().CreateTexture(2, 2, 1, TextureUsage::Static, TextureFormat::Rgba8);
    // Rows run from the top: red and green, then blue and white. Each corner of the full quad
    // should show the matching texel.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    ASSERT_TRUE(texture->SetLevelData(0, texels));
    effect->SetTechnique("Textured");
    effect->SetTexture("picture", texture.get());
    // Colour need not be cleared, as the full quad covers it, but the depth left by the first draw
    // would otherwise take part in the depth test.
    Device().Clear(ClearDepth, 0, 1.0f, 0);
    DrawQuad(*effect, 0);
    EXPECT_EQ(BackBufferPixel(0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(BackBufferPixel(kWidth - 1, 0), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(BackBufferPixel(0, kHeight - 1), (Rgba{0, 0, 255, 255}));
}

TEST_F(RenderDeviceTest, CullModesDropTheWindingSeenOnScreen) {
    auto effect = MakeEffect(kBasicEffect);
    ASSERT_NE(effect, nullptr);
    // Top-left, top-right, bottom-left: clockwise on the screen.
    std::vector<TestVertex> clockwise = {
        {-1, 1, 0, kRed, 0, 0}, {1, 1, 0, kRed, 0, 0}, {-1, -1, 0, kRed, 0, 0}};
    // Swapping the last two corners keeps the same triangle and reverses its winding.
    std::vector<TestVertex> counter = {clockwise[0], clockwise[2], clockwise[1]};
    struct Case {
        uint32_t mode;
        bool clockwiseShown;
        bool counterShown;
    };
    // The mode names the winding that is dropped, so CullCounterClockwise keeps the clockwise
    // triangle.
    const Case cases[] = {
        {CullCounterClockwise, true, false}, {CullClockwise, false, true}, {CullNone, true, true}};
    for (const Case& c : cases) {
        Device().SetRenderState(RenderState::CullMode, c.mode);
        // Depth is left alone: all these triangles lie at z = 0, and equal depth passes the
        // default test.
        Device().Clear(ClearTarget, 0, 1.0f, 0);
        Draw(*effect, clockwise, PrimitiveKind::TriangleList, 1);
        // Pixel (1, 1) is near the top-left corner, which both triangles cover, so red there means
        // the triangle was not culled.
        EXPECT_EQ(BackBufferPixel(1, 1)[0] == 255, c.clockwiseShown) << c.mode;
        Device().Clear(ClearTarget, 0, 1.0f, 0);
        Draw(*effect, counter, PrimitiveKind::TriangleList, 1);
        EXPECT_EQ(BackBufferPixel(1, 1)[0] == 255, c.counterShown) << c.mode;
    }
}

TEST_F(RenderDeviceTest, DepthRunsFromZeroToOneAndTestsLessOrEqualByDefault) {
    auto effect = MakeEffect(kBasicEffect);
    ASSERT_NE(effect, nullptr);
    // A quad over the whole target at one depth, so that any pixel can tell which draw won.
    auto quadAt = [](float z, uint32_t color) {
        std::vector<TestVertex> quad = FullQuad(color);
        for (TestVertex& v : quad) v.z = z;
        return quad;
    };
    Device().Clear(ClearTarget | ClearDepth, 0, 1.0f, 0);
    // Depth 1 is the far plane itself and still drawn; then nearer wins and equal passes.
    Draw(*effect, quadAt(1.0f, kGreen), PrimitiveKind::TriangleFan, 2);
    EXPECT_EQ(BackBufferPixel(4, 4), (Rgba{0, 255, 0, 255}));
    Draw(*effect, quadAt(0.5f, kRed), PrimitiveKind::TriangleFan, 2);
    // The buffer holds 0.5 by now, so this farther quad at 0.7 must leave the red in place.
    Draw(*effect, quadAt(0.7f, kGreen), PrimitiveKind::TriangleFan, 2);
    EXPECT_EQ(BackBufferPixel(4, 4), (Rgba{255, 0, 0, 255}));
    // Exactly the stored depth: a strict less-than test would keep the red.
    Draw(*effect, quadAt(0.5f, kBlue), PrimitiveKind::TriangleFan, 2);
    EXPECT_EQ(BackBufferPixel(4, 4), (Rgba{0, 0, 255, 255}));
    // Depth 0 is the near plane: drawn; below it is clipped.
    Draw(*effect, quadAt(0.0f, kGreen), PrimitiveKind::TriangleFan, 2);
    EXPECT_EQ(BackBufferPixel(4, 4), (Rgba{0, 255, 0, 255}));
    // Depth -0.1 would win the comparison with the stored 0, so only clipping can keep this red
    // quad out.
    Draw(*effect, quadAt(-0.1f, kRed), PrimitiveKind::TriangleFan, 2);
    EXPECT_EQ(BackBufferPixel(4, 4), (Rgba{0, 255, 0, 255}));

    // With the test off everything is drawn.
    Device().SetRenderState(RenderState::DepthEnable, 0);
    // At 0.9 this quad lies behind the stored 0 and would fail if the test still ran.
    Draw(*effect, quadAt(0.9f, kRed), PrimitiveKind::TriangleFan, 2);
    EXPECT_EQ(BackBufferPixel(4, 4), (Rgba{255, 0, 0, 255}));
}

TEST_F(RenderDeviceTest, RowVectorMatricesMoveVerticesAsTheEngineComputes) {
    auto effect = MakeEffect(kBasicEffect);
    ASSERT_NE(effect, nullptr);
    // Scale by a half, then move right by a half: translation in the fourth row.
    const float matrix[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1};
    EXPECT_TRUE(effect->SetMatrix("transform", matrix));
    Device().Clear(ClearTarget, 0, 1.0f, 0);
    DrawQuad(*effect, kRed);
    // Clip x from 0 to 1 and y from -0.5 to 0.5: the right half, middle rows.
    EXPECT_EQ(BackBufferPixel(kWidth / 2 + 1, kHeight / 2), (Rgba{255, 0, 0, 255}));
    // Just left of the middle: red here would mean that the move to the right was lost.
    EXPECT_EQ(BackBufferPixel(kWidth / 2 - 1, kHeight / 2), (Rgba{0, 0, 0, 0}));
    // In the right half but in the top row, above y = 0.5, so the scale must leave it blank.
    EXPECT_EQ(BackBufferPixel(kWidth - 1, 0), (Rgba{0, 0, 0, 0}));
}

TEST_F(RenderDeviceTest, PackedVertexColoursKeepTheirChannels) {
    auto effect = MakeEffect(kBasicEffect);
    ASSERT_NE(effect, nullptr);
    // No two channels are alike, so a swapped pair in the vertex format would show in the pixel.
    DrawQuad(*effect, PackColor(0x40, 0x11, 0x22, 0x33));
    EXPECT_EQ(BackBufferPixel(2, 2), (Rgba{0x11, 0x22, 0x33, 0x40}));
}

TEST_F(RenderDeviceTest, BlendingWithAndWithoutSeparateAlpha) {
    auto effect = MakeEffect(kBasicEffect);
    ASSERT_NE(effect, nullptr);
    Device().SetRenderState(RenderState::AlphaBlendEnable, 1);
    // One and One add source and target. The alpha factors of Zero are set now but must have no
    // effect until separate alpha is switched on.
    Device().SetRenderState(RenderState::SrcBlend, BlendOne);
    Device().SetRenderState(RenderState::DestBlend, BlendOne);
    Device().SetRenderState(RenderState::SrcBlendAlpha, BlendZero);
    Device().SetRenderState(RenderState::DestBlendAlpha, BlendZero);

    Device().Clear(ClearTarget, PackColor(100, 10, 0, 0), 1.0f, 0);
    DrawQuad(*effect, PackColor(50, 20, 0, 0));
    // Without separate alpha the colour factors apply to alpha too: red 10 + 20 = 30 and alpha 100
    // + 50 = 150.
    EXPECT_EQ(BackBufferPixel(1, 1), (Rgba{30, 0, 0, 150}));

    Device().SetRenderState(RenderState::SeparateAlphaBlendEnable, 1);
    Device().Clear(ClearTarget, PackColor(100, 10, 0, 0), 1.0f, 0);
    DrawQuad(*effect, PackColor(50, 20, 0, 0));
    // Now alpha uses its own factors, 0 times each side, so it drops to 0 while red still adds up
    // to 30.
    EXPECT_EQ(BackBufferPixel(1, 1), (Rgba{30, 0, 0, 0}));
}

TEST_F(RenderDeviceTest, PassStatesApplyInThePassAndAreRestoredByEnd) {
    auto effect = MakeEffect(kWhiteShaders + R"(@technique T
@pass vertex=V fragment=F cull=none depth=off blend=on srcblend=srcalpha destblend=invsrcalpha colorwrite=rg
)");
    ASSERT_NE(effect, nullptr);
    // Begin without flags remembers the states that the pass will change, so that End can put them
    // back.
    effect->Begin();
    effect->BeginPass(0);
    EXPECT_EQ(Device().GetRenderState(RenderState::CullMode), CullNone);
    EXPECT_EQ(Device().GetRenderState(RenderState::DepthEnable), 0u);
    EXPECT_EQ(Device().GetRenderState(RenderState::SrcBlend), BlendSrcAlpha);
    EXPECT_EQ(Device().GetRenderState(RenderState::ColorWriteMask),
              ColorWriteRed | ColorWriteGreen);
    // A state the caller changes inside the pass and one the pass never sets.
    Device().SetRenderState(RenderState::DepthFunc, CompareAlways);
    effect->EndPass();
    effect->End();
    // The states the pass did set are back at the device defaults they had before Begin.
    EXPECT_EQ(Device().GetRenderState(RenderState::CullMode), CullCounterClockwise);
    EXPECT_EQ(Device().GetRenderState(RenderState::DepthEnable), 1u);
    EXPECT_EQ(Device().GetRenderState(RenderState::AlphaBlendEnable), 0u);
    EXPECT_EQ(Device().GetRenderState(RenderState::ColorWriteMask), 0xFu);
    EXPECT_EQ(Device().GetRenderState(RenderState::DepthFunc), CompareAlways);

    // With this flag nothing is saved, so the states of the pass stay in force after End and the
    // caller has to reset them.
    effect->Begin(EffectDoNotSaveState);
    effect->BeginPass(0);
    effect->EndPass();
    effect->End();
    EXPECT_EQ(Device().GetRenderState(RenderState::CullMode), CullNone);
}

TEST_F(RenderDeviceTest, RenderTargetZeroResetsTheViewportAndTheOthersDoNot) {
    auto small = Device().CreateTexture(8, 4, 1, TextureUsage::RenderTarget, TextureFormat::Rgba8);
    auto other = Device().CreateTexture(8, 4, 1, TextureUsage::RenderTarget, TextureFormat::Rgba8);
    auto plain = Device().CreateTexture(8, 4, 1, TextureUsage::Static, TextureFormat::Rgba8);
    // A viewport unlike any target's size, so a reset cannot be missed.
    Device().SetViewport(Viewport{1, 1, 2, 2, 0.0f, 1.0f});
    Device().SetRenderTarget(1, other->GetSurfaceLevel(0));
    EXPECT_EQ(Device().GetViewport().width, 2u);
    Device().SetRenderTarget(0, small->GetSurfaceLevel(0));
    // Binding target 0 replaces the 2 x 2 viewport at (1, 1) with the whole 8 x 4 surface. Code
    // that wants a smaller viewport must therefore set it after the target.
    EXPECT_EQ(Device().GetViewport().width, 8u);
    EXPECT_EQ(Device().GetViewport().height, 4u);
    EXPECT_EQ(Device().GetViewport().x, 0u);

    // Target 0 cannot be unbound, a texture not made as a render target is refused, and so is
    // index 4. Other targets can be unbound with null.
    EXPECT_FALSE(Device().SetRenderTarget(0, nullptr));
    EXPECT_FALSE(Device().SetRenderTarget(1, plain->GetSurfaceLevel(0)));
    EXPECT_FALSE(Device().SetRenderTarget(4, small->GetSurfaceLevel(0)));
    EXPECT_TRUE(Device().SetRenderTarget(1, nullptr));
}

TEST_F(RenderDeviceTest, DepthBufferIsSharedByBackBufferSizedTargets) {
    auto effect = MakeEffect(kBasicEffect);
    ASSERT_NE(effect, nullptr);
    auto first = Device().CreateTexture(kWidth, kHeight, 1, TextureUsage::RenderTarget,
                                        TextureFormat::Rgba8);
    auto second = Device().CreateTexture(kWidth, kHeight, 1, TextureUsage::RenderTarget,
                                         TextureFormat::Rgba8);
    std::vector<TestVertex> near = FullQuad(kRed);
    // Close to the viewer, so that the later full quad at its own depth lies behind it.
    for (TestVertex& v : near) v.z = 0.2f;

    Device().SetRenderTarget(0, first->GetSurfaceLevel(0));
    Device().Clear(ClearTarget | ClearDepth, 0, 1.0f, 0);
    Draw(*effect, near, PrimitiveKind::TriangleFan, 2);
    Device().SetRenderTarget(0, second->GetSurfaceLevel(0));
    // Colour only: clearing depth here would wipe out the values that this test depends on.
    Device().Clear(ClearTarget, 0, 1.0f, 0);
    // Farther than what the first target's draw left in the shared buffer.
    DrawQuad(*effect, kGreen);
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(Device().ReadSurface(second->GetSurfaceLevel(0), pixels));
    // Still blank, because the green quad failed the depth test against a draw made into another
    // target.
    EXPECT_EQ(Pixel(pixels, kWidth, 3, 3), (Rgba{0, 0, 0, 0}));
}

TEST_F(RenderDeviceTest, BuffersStreamsAndIndexedDraws) {
    auto effect = MakeEffect(kBasicEffect);
    ASSERT_NE(effect, nullptr);
    std::vector<TestVertex> quad = FullQuad(kBlue);
    // Room for eight vertices, two quads' worth, although only the second half is filled.
    auto vertices = Device().CreateVertexBuffer(uint32_t(sizeof(TestVertex) * 8));
    // The lock starts at the fifth vertex; the pointer it returns is already moved there, so the
    // copy starts at its beginning.
    void* target = vertices->Lock(sizeof(TestVertex) * 4, 0, LockNone);
    ASSERT_NE(target, nullptr);
    std::memcpy(target, quad.data(), sizeof(TestVertex) * 4);
    vertices->Unlock();
    // A range outside the buffer is refused.
    EXPECT_EQ(vertices->Lock(0, uint32_t(sizeof(TestVertex) * 9), LockNone), nullptr);

    // Twelve bytes hold six 16-bit indices: two triangles that share the diagonal from corner 0 to
    // corner 2.
    auto indices = Device().CreateIndexBuffer(12, IndexFormat::Index16);
    const uint16_t order[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(indices->Lock(0, 0, LockDiscard), order, sizeof(order));
    indices->Unlock();

    Device().Clear(ClearTarget, 0, 1.0f, 0);
    Device().SetVertexLayout(&TestLayout());
    // Buffer draws take their data from what is bound to the device, so layout, stream and indices
    // must all be in place before the draw.
    Device().SetStreamSource(0, vertices.get(), 0, sizeof(TestVertex));
    Device().SetIndices(indices.get());
    effect->Begin();
    effect->BeginPass(0);
    // Base vertex 4: the quad written in the second half of the buffer.
    Device().DrawIndexedPrimitive(PrimitiveKind::TriangleList, 4, 0, 4, 0, 2);
    effect->EndPass();
    effect->End();
    EXPECT_EQ(BackBufferPixel(kWidth - 1, kHeight - 1), (Rgba{0, 0, 255, 255}));

    // The copy in memory can be read back through a lock.
    const uint8_t* contents = static_cast<const uint8_t*>(vertices->Lock(0, 0, LockNone));
    EXPECT_EQ(std::memcmp(contents + sizeof(TestVertex) * 4, quad.data(), sizeof(TestVertex)), 0);
    vertices->Unlock();

    // A draw with no effect pass is skipped and counted, not sent.
    uint32_t skipped = Device().GetSkippedDrawCount();
    // The pass has ended, so no shaders are active for this draw.
    Device().DrawPrimitive(PrimitiveKind::TriangleFan, 4, 2);
    EXPECT_EQ(Device().GetSkippedDrawCount(), skipped + 1);
}

TEST_F(RenderDeviceTest, InstancedDrawsTakeOneRecordPerInstance) {
    // The corner position comes from one stream; the offset and the shade come from a second one
    // that advances once per instance.
    auto effect = MakeEffect(R"(
@vertex V
layout(location = POSITION0) in vec3 position;
layout(location = POSITION1) in vec3 offset;
layout(location = TEXCOORD1) in float shade;
out float vertexShade;
void main() { gl_Position = vec4(position + offset, 1.0); vertexShade = shade; }
@fragment F
in float vertexShade;
out vec4 colour;
void main() { colour = vec4(vertexShade, 0.0, 0.0, 1.0); }
@technique T
@pass vertex=V fragment=F
)");
    ASSERT_NE(effect, nullptr);
    // A quad over one eighth of the width at the left edge, repeated with offsets.
    const float corners[12] = {-1, 1, 0, -0.75f, 1, 0, -0.75f, -1, 0, -1, -1, 0};
    auto mesh = Device().CreateVertexBuffer(sizeof(corners));
    std::memcpy(mesh->Lock(0, 0, LockNone), corners, sizeof(corners));
    mesh->Unlock();
    // 24 bytes for six indices of 32 bits, the wider of the two index formats used here.
    auto indices = Device().CreateIndexBuffer(24, IndexFormat::Index32);
    const uint32_t order[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(indices->Lock(0, 0, LockNone), order, sizeof(order));
    indices->Unlock();
    // Records of 16 bytes: offset, shade; instances at the 1st, 3rd and 5th eighth.
    const float records[12] = {0, 0, 0, 0.25f, 0.5f, 0, 0, 0.5f, 1.0f, 0, 0, 1.0f};
    auto instances = Device().CreateVertexBuffer(sizeof(records));
    std::memcpy(instances->Lock(0, 0, LockNone), records, sizeof(records));
    instances->Unlock();
    // Each element gives its stream, its byte offset, its type, and the usage and index that the
    // shader names. The shade sits at byte 12, behind the three floats of the offset.
    VertexLayout layout({{0, 0, VertexElementType::Float3, VertexUsage::Position, 0},
                         {1, 0, VertexElementType::Float3, VertexUsage::Position, 1},
                         {1, 12, VertexElementType::Float1, VertexUsage::TexCoord, 1}});

    Device().Clear(ClearTarget, 0, 1.0f, 0);
    Device().SetVertexLayout(&layout);
    Device().SetStreamSource(0, mesh.get(), 0, 12);
    // Stream 0 carries the instance count, three, and repeats the whole mesh for each; stream 1
    // below moves on by one record per instance.
    Device().SetStreamFrequency(0, kStreamIndexedData | 3);
    Device().SetStreamSource(1, instances.get(), 0, 16);
    Device().SetStreamFrequency(1, kStreamInstanceData | 1);
    Device().SetIndices(indices.get());
    effect->Begin();
    effect->BeginPass(0);
    Device().DrawIndexedPrimitive(PrimitiveKind::TriangleList, 0, 0, 4, 0, 2);
    effect->EndPass();
    effect->End();
    // The frequencies stay set in the device, so they go back to 1, or later draws would be
    // instanced as well.
    Device().SetStreamFrequency(0, 1);
    Device().SetStreamFrequency(1, 1);

    uint32_t eighth = kWidth / 8;
    // Each sample is one pixel inside its eighth. Shades 0.25 and 0.5 give 63.75 and 127.5 out of
    // 255, which may round either way; the gaps between the quads must stay 0.
    EXPECT_NEAR(BackBufferPixel(0 * eighth + 1, 5)[0], 64, 1);
    EXPECT_EQ(BackBufferPixel(1 * eighth + 1, 5)[0], 0);
    EXPECT_NEAR(BackBufferPixel(2 * eighth + 1, 5)[0], 128, 1);
    EXPECT_EQ(BackBufferPixel(4 * eighth + 1, 5)[0], 255);
    EXPECT_EQ(BackBufferPixel(6 * eighth + 1, 5)[0], 0);
}

TEST_F(RenderDeviceTest, PointsAndLinesFromMemory) {
    // The point shader makes 4-pixel points and adds red in the upper half of each sprite, which
    // tells up from down.
    auto effect = MakeEffect(R"(
@vertex V
layout(location = POSITION0) in vec3 position;
void main() { gl_Position = vec4(position, 1.0); gl_PointSize = 4.0; }
@fragment F
out vec4 colour;
void main() { colour = vec4(gl_PointCoord.y < 0.5 ? 1.0 : 0.0, 1.0, 0.0, 1.0); }
@fragment Line
out vec4 colour;
void main() { colour = vec4(0.0, 0.0, 1.0, 1.0); }
@technique Points
@pass vertex=V fragment=F
@technique Lines
@pass vertex=V fragment=Line
)");
    ASSERT_NE(effect, nullptr);
    Device().Clear(ClearTarget, 0, 1.0f, 0);
    Device().SetFixedLayout(FixedPosition);
    // A point in the middle of the target; sprite coordinates grow downwards.
    const float point[3] = {0, 0, 0};
    effect->Begin();
    effect->BeginPass(0);
    // The stride of 12 bytes is three floats, matching the layout with a position alone.
    Device().DrawPrimitiveFromMemory(PrimitiveKind::PointList, 1, point, 12);
    effect->EndPass();
    effect->End();
    // The 4-pixel point is centred between rows, so it covers two rows above the middle and two
    // below. The first of them is yellow, the last one pure green.
    EXPECT_EQ(BackBufferPixel(kWidth / 2, kHeight / 2 - 2), (Rgba{255, 255, 0, 255}));
    EXPECT_EQ(BackBufferPixel(kWidth / 2, kHeight / 2 + 1), (Rgba{0, 255, 0, 255}));

    // A horizontal line through the row below the middle.
    const float line[6] = {-1, -1.0f / kHeight, 0, 1, -1.0f / kHeight, 0};
    effect->SetTechnique("Lines");
    effect->Begin();
    effect->BeginPass(0);
    Device().DrawPrimitiveFromMemory(PrimitiveKind::LineList, 1, line, 12);
    effect->EndPass();
    effect->End();
    EXPECT_EQ(BackBufferPixel(1, kHeight / 2), (Rgba{0, 0, 255, 255}));
}

TEST_F(RenderDeviceTest, CubeFacesAreSampledByDirection) {
    auto effect = MakeEffect(kPassThroughVertex + R"(@common
uniform samplerCube sky;
uniform vec3 direction;
@fragment F
out vec4 colour;
void main() { colour = texture(sky, direction); }
@technique T
@pass vertex=V fragment=F
)");
    ASSERT_NE(effect, nullptr);
    auto cube = Device().CreateCubeTexture(2, 1, TextureUsage::Static, TextureFormat::Rgba8);
    const uint8_t colours[6][4] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                                   {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}};
    // Each face is one flat colour, so the result depends on which face is chosen and not on where
    // in it the sample falls.
    for (unsigned face = 0; face < 6; ++face) {
        std::vector<uint8_t> pixels;
        // Four copies of the colour fill the 2 x 2 texels of the face.
        for (int i = 0; i < 4; ++i) pixels.insert(pixels.end(), colours[face], colours[face] + 4);
        ASSERT_TRUE(cube->SetFaceData(static_cast<CubeFace>(face), 0, pixels.data()));
    }
    effect->SetTexture("sky", cube.get());
    // In the order of the faces above: +X, -X, +Y, -Y, +Z, -Z. Entry n must hit face n. The fourth
    // float is unused by the shader's vec3.
    const float directions[6][4] = {{1, 0, 0, 0},  {-1, 0, 0, 0}, {0, 1, 0, 0},
                                    {0, -1, 0, 0}, {0, 0, 1, 0},  {0, 0, -1, 0}};
    Device().SetFixedLayout(FixedPosition);
    const float quad[12] = {-1, 1, 0, 1, 1, 0, 1, -1, 0, -1, -1, 0};
    for (unsigned face = 0; face < 6; ++face) {
        // The direction is the same for the whole quad, so one pixel is enough to judge each face.
        effect->SetVector("direction", directions[face]);
        effect->Begin();
        effect->BeginPass(0);
        Device().DrawPrimitiveFromMemory(PrimitiveKind::TriangleFan, 2, quad, 12);
        effect->EndPass();
        effect->End();
        EXPECT_EQ(BackBufferPixel(3, 3), (Rgba(colours[face], colours[face] + 4))) << face;
    }
}

TEST_F(RenderDeviceTest, ResetMakesTheBackBufferAgainOrRefusesAnImpossibleSize) {
    // A state away from its default, to show below that Reset puts states back as well.
    Device().SetRenderState(RenderState::CullMode, CullNone);
    std::string error;
    ASSERT_TRUE(Device().Reset(Parameters(20, 10), &error)) << error;
    EXPECT_EQ(Device().GetBackBuffer()->GetWidth(), 20u);
    // Reset binds the new back buffer as target 0 and sizes the viewport to it, so the caller need
    // not do either.
    EXPECT_EQ(Device().GetRenderTarget(0), Device().GetBackBuffer());
    EXPECT_EQ(Device().GetViewport().width, 20u);
    EXPECT_EQ(Device().GetRenderState(RenderState::CullMode), CullCounterClockwise);
    Device().Clear(ClearTarget, kRed, 1.0f, 0);
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(Device().ReadSurface(Device().GetBackBuffer(), pixels));
    ASSERT_EQ(pixels.size(), 20u * 10u * 4u);
    // The last pixel of the 20 x 10 picture: the clear must cover the new size, not the old one.
    EXPECT_EQ(Pixel(pixels, 20, 19, 9), (Rgba{255, 0, 0, 255}));

    // A width of zero is refused, and the message names the size asked for.
    EXPECT_FALSE(Device().Reset(Parameters(0, 10), &error));
    EXPECT_NE(error.find("0 x 10"), std::string::npos) << error;
    EXPECT_FALSE(Device().Reset(Parameters(1u << 20, 10), &error));
    // After a refused Reset the parameters and back buffer of the last good one are still in use,
    // and the device can still present.
    EXPECT_EQ(Device().GetPresentParameters().backBufferWidth, 20u);
    EXPECT_EQ(Device().GetBackBuffer()->GetWidth(), 20u);
    EXPECT_TRUE(Device().Present());
}

TEST_F(RenderDeviceTest, DrawUprightHandsTheDriverItsOwnConventions) {
    Device().Clear(ClearTarget, kBlue, 1.0f, 0);
    // The callback draws with plain GL calls and leaves the scissor test on, so the device has to
    // set its own state again afterwards.
    Device().DrawUpright([] {
        // The driver's row 0 is the bottom row of the picture.
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 4, 1);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    });
    // The scissor box is 4 x 1 at GL's origin, which is the bottom left of the picture: x 0 to 3
    // turn red, while x = 4 and the top row stay blue.
    EXPECT_EQ(BackBufferPixel(0, kHeight - 1), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(BackBufferPixel(4, kHeight - 1), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(BackBufferPixel(0, 0), (Rgba{0, 0, 255, 255}));
    // The device's own drawing goes on as before.
    auto effect = MakeEffect(kBasicEffect);
    ASSERT_NE(effect, nullptr);
    // With the callback's scissor box still in force, this quad could not cover the whole target.
    DrawQuad(*effect, kGreen);
    EXPECT_EQ(BackBufferPixel(0, kHeight - 1), (Rgba{0, 255, 0, 255}));
}

TEST(RenderDeviceLifetime, ResourcesMayOutliveTheirDevice) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window =
        SDL_CreateWindow("test", 0, 0, 8, 8, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr);
    // Declared outside the block below, so these three are still alive when the device is
    // destroyed at its end.
    std::unique_ptr<Texture> texture;
    std::unique_ptr<VertexBuffer> buffer;
    std::unique_ptr<Effect> effect;
    {
        RenderDevice device;
        PresentParameters parameters;
        parameters.backBufferWidth = parameters.backBufferHeight = 8;
        ASSERT_TRUE(device.Create(window, parameters));
        // A device that has been created refuses to be created again.
        EXPECT_FALSE(device.Create(window, parameters));
        texture = device.CreateTexture(4, 4, 0, TextureUsage::RenderTarget, TextureFormat::Rgba8);
        // A level count of 0 asks for the full chain: 4 x 4, 2 x 2 and 1 x 1 make three.
        EXPECT_EQ(texture->GetLevelCount(), 3u);
        buffer = device.CreateVertexBuffer(64);
        effect = device.CreateEffectFromText(kBasicEffect, "basic.fx");
        ASSERT_NE(effect, nullptr);
        // The texture is both the bound target and in use by the effect when the device goes, the
        // hardest case for its teardown.
        device.SetRenderTarget(0, texture->GetSurfaceLevel(0));
        effect->SetTexture("picture", texture.get());
    }
    // The device's end cuts the texture loose: it has no device and its GL name is 0, so releasing
    // it below has nothing left to free in a context that is gone.
    EXPECT_EQ(texture->GetDevice(), nullptr);
    EXPECT_EQ(texture->GetName(), 0u);
    texture.reset();
    buffer.reset();
    effect.reset();
    // The window outlives the device that was created on it and goes before the video subsystem is
    // shut down.
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace Vantorin
