#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AssertRecorder.h"
#include "GraphicsHarness.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/PlaneEquation.h"
#include "core/TempFolder.h"
#include "core/Transform.h"
#include "platform/DeviceRecording.h"
#include "platform/Effect.h"
#include "platform/RenderDevice.h"
#include "platform/Texture.h"
#include "rendering/Animation2D.h"
#include "rendering/Graphics.h"
#include "rendering/ModelData.h"
#include "rendering/RtModel.h"
#include "rendering/Sprite.h"
#include "rendering/Text.h"
#include "rendering/TextManager.h"

namespace Vantorin {
namespace {

constexpr int kDrawWidth = 64;
constexpr int kDrawHeight = 32;

// A 64 x 32 back buffer, the factory with transforms and the drawables'
// creators, the generated textures. Objects are made by hand, initialized
// as the factory would.
class SpriteTextDrawTest : public ::testing::Test, protected GraphicsHarness {
protected:
    SpriteTextDrawTest() : GraphicsHarness(kDrawWidth, kDrawHeight) {
        graphics_->LoadTextureFolder("Assets/Textures/");
    }
    GameObject* MakeObject(const Vector3& position, bool withTransform = true) {
        if (withTransform) return GraphicsHarness::MakeObject(position);
        objects_.push_back(new GameObject);
        return objects_.back();
    }
    Sprite* MakeSprite(const Vector3& position, const std::string& texture, Vector2 size,
                       bool screen, bool withTransform = true) {
        GameObject* object = MakeObject(position, withTransform);
        Sprite* sprite = new Sprite;
        sprite->textureName_ = texture;
        sprite->size_ = size;
        sprite->screenSpace_ = screen;
        object->AddComponent("Sprite", sprite);
        object->Initialize();
        return sprite;
    }
    Text* MakeText(const Vector3& position, const std::string& string, float size) {
        GameObject* object = MakeObject(position);
        Text* text = new Text;
        text->fontName_ = "font";
        text->size_ = size;
        text->color_ = Vector4(1, 1, 1, 1);
        object->AddComponent("Text", text);
        object->Initialize();
        text->SetText(string);
        return text;
    }
    std::vector<uint8_t> Frame() {
        RenderDevice& device = *graphics_->GetDevice();
        std::vector<uint8_t> pixels;
        device.ReadSurface(device.GetBackBuffer(), pixels);
        return pixels;
    }
    static const uint8_t* Pixel(const std::vector<uint8_t>& pixels, int x, int y) {
        return &pixels[(size_t(y) * kDrawWidth + size_t(x)) * 4];
    }
    void BeginFrame() {
        RenderDevice& device = *graphics_->GetDevice();
        device.BeginScene();
        device.Clear(ClearTarget | ClearDepth, PackColor(255, 0, 0, 0), 1.0f, 0);
        device.SetRenderState(RenderState::DepthEnable, 0);
    }
    void EndFrame() { graphics_->GetDevice()->EndScene(); }
    // What the device was asked while `draw` ran, inside a frame.
    template <class Draw>
    const DeviceRecording& Record(Draw draw) {
        recording_.Clear();
        BeginFrame();
        graphics_->GetDevice()->SetRecording(&recording_);
        draw();
        graphics_->GetDevice()->SetRecording(nullptr);
        EndFrame();
        return recording_;
    }

    DeviceRecording recording_;
};

TEST_F(SpriteTextDrawTest, SpritesSortByDepthKeepingEqualDepthsInOrder) {
    Sprite* a = MakeSprite({0, 0, 5}, "sheet", {1, 1}, false);
    Sprite* b = MakeSprite({0, 0, -3}, "sheet", {1, 1}, true);
    Sprite* c = MakeSprite({0, 0, 5}, "sheet", {1, 1}, false);
    Sprite* d = MakeSprite({0, 0, -3}, "sheet", {1, 1}, false);
    graphics_->SortSprites();
    std::vector<Sprite*> order;
    for (Sprite& sprite : graphics_->GetSprites()) order.push_back(&sprite);
    EXPECT_EQ(order, (std::vector<Sprite*>{b, d, a, c}));
    BeginFrame();
    graphics_->DrawSprites();
    EndFrame();
    EXPECT_EQ(graphics_->spriteCount_, 4u);
}

// The draws as the device sees them: two effects tell the sprites apart.
TEST_F(SpriteTextDrawTest, WorldSpritesDrawByDepthThenScreenSprites) {
    Sprite* screen = MakeSprite({0, 0, -10}, "sheet", {1, 1}, true);
    Sprite* far = MakeSprite({0, 0, 5}, "sheet", {1, 1}, false);
    Sprite* near = MakeSprite({0, 0, -3}, "sheet", {1, 1}, false);
    Sprite* alsoFar = MakeSprite({0, 0, 5}, "sheet", {1, 1}, false);
    near->effectName_ = alsoFar->effectName_ = "SpriteWrap";
    const Effect* plain = graphics_->shaderManager_.GetEffect("Sprite");
    const Effect* wrap = graphics_->shaderManager_.GetEffect("SpriteWrap");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(wrap, nullptr);
    const DeviceRecording& recording = Record([&] { graphics_->DrawSprites(); });
    // near (z -3), far (z 5), alsoFar (z 5, after far), then the screen sprite.
    std::vector<const void*> effects;
    const void* current = nullptr;
    for (const DeviceEvent& event : recording.Events()) {
        if (event.kind == DeviceEvent::Kind::Pass) current = event.object;
        if (event.kind == DeviceEvent::Kind::Draw) effects.push_back(current);
    }
    EXPECT_EQ(effects, (std::vector<const void*>{wrap, plain, wrap, plain}));
    for (const DeviceEvent& draw : recording.OfKind(DeviceEvent::Kind::Draw)) {
        EXPECT_EQ(draw.primitive, PrimitiveKind::TriangleStrip);
        EXPECT_EQ(draw.primitives, 2u);
    }
    EXPECT_TRUE(screen->inView_ && far->inView_ && near->inView_ && alsoFar->inView_);
}

// Layer by layer: its world sprites, its screen sprites, its texts; each
// layer over everything of the layers below, whatever the depths.
TEST_F(SpriteTextDrawTest, AHigherLayerDrawsOverEveryPictureOfTheLowerOnes) {
    Sprite* menuFrame = MakeSprite({0, 0, -9}, "sheet", {1, 1}, false);
    Sprite* cover = MakeSprite({0, 0, 9}, "sheet", {1, 1}, true);
    Text* menuItem = MakeText({0, 0, 0}, "Resume", 10.0f);
    Sprite* planet = MakeSprite({0, 0, 5}, "sheet", {1, 1}, false);
    Text* announcement = MakeText({0, 0, 0}, "Welcome", 10.0f);
    Sprite* page = MakeSprite({0, 0, 0}, "sheet", {1, 1}, true);
    Sprite* tooltip = MakeSprite({0, 0, 0}, "sheet", {1, 1}, true);
    menuFrame->layer_ = page->layer_ = menuItem->layer_ = 1;
    tooltip->layer_ = 2;
    BeginFrame();
    graphics_->DrawPictures();
    EndFrame();
    std::vector<const Renderable*> order;
    for (const Graphics::DrawnPicture& drawn : graphics_->GetPictureOrder())
        order.push_back(drawn.picture);
    EXPECT_EQ(order, (std::vector<const Renderable*>{planet, cover, announcement, menuFrame, page,
                                                     menuItem, tooltip}));
    EXPECT_EQ(graphics_->spriteCount_, 5u);
}

TEST_F(SpriteTextDrawTest, ScreenSpritesDrawOverWorldSpritesAndMirror) {
    // A world sprite covering everything (no camera: identity view), then a
    // screen sprite over the left half; the screen one is drawn last.
    Sprite* world = MakeSprite({0, 0, 0}, "sheet", {2, 2}, false);
    world->color_ = Vector4(0, 0, 1, 1);
    world->textureRect_ = Vector4(0.1f, 0.15f, 0.1f, 0.15f);  // a filled part of a red cell
    Sprite* screen = MakeSprite({-0.5f, 0, -10}, "sheet", {1, 2}, true);
    // The first row's first two cells, mirrored: the right cell shows left.
    screen->textureRect_ = Vector4(0.5f, 0.0f, 0.0f, 0.25f);
    BeginFrame();
    graphics_->DrawSprites();
    EndFrame();
    const std::vector<uint8_t> pixels = Frame();
    ASSERT_EQ(pixels.size(), size_t(kDrawWidth * kDrawHeight * 4));
    // Right half: the world sprite, a red cell tinted blue: black.
    EXPECT_LT(Pixel(pixels, 48, 16)[0], 10);
    // Left half: the screen sprite on top. Cell 1 (brighter, bigger square)
    // now on the left quarter, cell 0 on the right quarter.
    const uint8_t* leftQuarter = Pixel(pixels, 8, 16);
    const uint8_t* rightQuarter = Pixel(pixels, 24, 16);
    EXPECT_GT(leftQuarter[0], rightQuarter[0]);
    EXPECT_GT(leftQuarter[0], 100);
    EXPECT_TRUE(world->inView_);
    EXPECT_TRUE(screen->inView_);
}

TEST_F(SpriteTextDrawTest, ASpriteWhoseTextureIsMissingIsReportedOnceAndShowsTheCheckerboard) {
    AssertRecorder recorder;
    MakeSprite({0, 0, -10}, "nosuchpicture", {2, 2}, true);
    for (int frame = 0; frame < 2; ++frame) {
        BeginFrame();
        graphics_->DrawSprites();
        EndFrame();
    }
    EXPECT_EQ(recorder.Logged("Texture \"nosuchpicture\" is drawn but none"), 1);
    // Magenta squares of the checkerboard cover the screen.
    const std::vector<uint8_t> pixels = Frame();
    int magenta = 0;
    for (int y = 0; y < kDrawHeight; ++y)
        for (int x = 0; x < kDrawWidth; ++x) {
            const uint8_t* pixel = Pixel(pixels, x, y);
            if (pixel[0] > 200 && pixel[1] < 60 && pixel[2] > 200) ++magenta;
        }
    EXPECT_GT(magenta, kDrawWidth * kDrawHeight / 4);
}

TEST_F(SpriteTextDrawTest, CullingAlphaZeroAndAMissingTransform) {
    AssertRecorder recorder;
    // Only x >= 0 is in view.
    for (PlaneEquation& plane : graphics_->viewPlanes_) plane = PlaneEquation{0, 0, 0, 1};
    graphics_->viewPlanes_[2] = PlaneEquation{1, 0, 0, 0};
    Sprite* culled = MakeSprite({-10, 0, 0}, "sheet", {1, 1}, false);
    Sprite* seen = MakeSprite({10, 0, 0}, "sheet", {1, 1}, false);
    Sprite* screen = MakeSprite({-10, 0, 0}, "sheet", {1, 1}, true);
    Sprite* invisible = MakeSprite({-10, 0, 0}, "sheet", {1, 1}, false);
    invisible->color_.w = 0.0f;
    invisible->inView_ = true;
    Sprite* loose = MakeSprite({0, 0, 0}, "sheet", {1, 1}, false, false);
    culled->ApplyExtraTransform(MatrixScaling(2, 2, 2));
    BeginFrame();
    graphics_->DrawSprites();
    EndFrame();
    // Only the sprite in view and the screen sprite reach the device.
    EXPECT_EQ(Record([&] { graphics_->DrawSprites(); }).Count(DeviceEvent::Kind::Draw), 2u);
    EXPECT_FALSE(culled->inView_);
    EXPECT_TRUE(seen->inView_);
    EXPECT_TRUE(screen->inView_);     // never culled
    EXPECT_TRUE(invisible->inView_);  // skipped entirely: keeps its flag
    EXPECT_FALSE(loose->inView_);
    EXPECT_EQ(graphics_->culledObjects_, 2u);
    EXPECT_EQ(graphics_->drawnObjects_, 2u);
    // A culled sprite keeps its extra transform; a drawn one resets it.
    EXPECT_EQ(culled->GetExtraTransform()(0, 0), 2.0f);
    // The sprite without a Transform is reported once.
    int reports = 0;
    for (const AssertInfo& info : recorder.Reports())
        if (info.message.find("has no Transform") != std::string::npos) ++reports;
    EXPECT_EQ(reports, 1);
}

TEST_F(SpriteTextDrawTest, AnAnimationCellReplacesTheTextureRectangle) {
    Sprite* sprite = MakeSprite({0, 0, 0}, "sheet", {2, 2}, true);
    Animation2D* animation = new Animation2D;
    animation->rows_ = 4;
    animation->columns_ = 4;
    animation->framesPerRow_ = {4, 4, 4, 4};
    sprite->GetOwner()->AddComponent("Animation2D", animation);
    animation->Initialize();
    ASSERT_TRUE(animation->SelectRow(1));  // the green row
    BeginFrame();
    graphics_->DrawSprites();
    EndFrame();
    const std::vector<uint8_t> pixels = Frame();
    const uint8_t* centre = Pixel(pixels, 32, 16);
    EXPECT_GT(centre[1], 100);
    EXPECT_LT(centre[0], centre[1]);
}

TEST_F(SpriteTextDrawTest, TextsShareOneLockAndDrawOncePerVisibleText) {
    std::vector<Text*> texts;
    for (int i = 0; i < 70; ++i) texts.push_back(MakeText({0, 0, 0}, "twelve chars", 10.0f));
    texts[3]->visible_ = false;
    MakeText({0, 0, 0}, "", 10.0f);  // no letters: no batch entry
    TextManager& manager = TextManager::Instance();
    const uint32_t locks = manager.GetLockCount();
    graphics_->drawCalls_ = 0;
    const DeviceRecording& recording = Record([&] { manager.DrawAll(); });
    EXPECT_EQ(manager.GetLockCount(), locks + 1);
    ASSERT_EQ(manager.GetBatches().size(), 70u);
    EXPECT_EQ(graphics_->drawCalls_, 69u);
    // One lock of the letter buffer, then a draw of 12 letters (two
    // triangles each) for every visible text.
    EXPECT_EQ(recording.Count(DeviceEvent::Kind::Lock), 1u);
    const std::vector<DeviceEvent> draws = recording.OfKind(DeviceEvent::Kind::Draw);
    ASSERT_EQ(draws.size(), 69u);
    for (const DeviceEvent& draw : draws) EXPECT_EQ(draw.primitives, 24u);
    EXPECT_EQ(manager.GetBatches().back().firstVertex, 69u * 72u);
    // 70 x 12 letters do not fit the first 682: the buffer grew.
    EXPECT_GE(manager.GetBufferVertices(), 70u * 72u);

    // A lost device takes the buffer; the reset makes it again.
    graphics_->OnLostDevice();
    EXPECT_EQ(manager.GetBufferVertices(), 0u);
    graphics_->OnResetDevice();
    EXPECT_EQ(manager.GetBufferVertices(), TextManager::kInitialVertices);
    BeginFrame();
    manager.DrawAll();
    EndFrame();
    EXPECT_EQ(manager.GetBatches().size(), 70u);
}

TEST_F(SpriteTextDrawTest, ColouredTextShowsItsLettersAndFontFaultsAreReportedOnce) {
    // Screen space: size 128 makes a letter 0.64 of clip space (about 20 x
    // 10 pixels); a red "W" left of centre, a blue one right of it.
    Text* text = MakeText({0, 0, 0}, "|1,0,0,1|W|0,0,1,1|W", 128.0f);
    BeginFrame();
    TextManager::Instance().DrawAll();
    EndFrame();
    const std::vector<uint8_t> pixels = Frame();
    int red = 0, blue = 0;
    for (int y = 0; y < kDrawHeight; ++y)
        for (int x = 0; x < kDrawWidth; ++x) {
            const uint8_t* p = Pixel(pixels, x, y);
            if (p[0] > 128 && p[2] < 64) red += x < kDrawWidth / 2 ? 1 : -1000;
            if (p[2] > 128 && p[0] < 64) blue += x >= kDrawWidth / 2 ? 1 : -1000;
        }
    EXPECT_GT(red, 3);
    EXPECT_GT(blue, 3);

    REQUIRE_ASSERTIONS();
    AssertRecorder recorder;
    text->fontName_ = "nofont";
    for (int frame = 0; frame < 3; ++frame) {
        BeginFrame();
        TextManager::Instance().DrawAll();
        EndFrame();
    }
    int reports = 0;
    for (const AssertInfo& info : recorder.Reports())
        if (info.message == "Font not found.") ++reports;
    EXPECT_EQ(reports, 1);
}

TEST_F(SpriteTextDrawTest, TheLoadingScreenMovesAcrossAsTexturesLoad) {
    TempFolder data(true);
    data.Write("Objects/TestSprite.kvd", "Transform TestSprite.kvd\nSprite TestSprite.kvd\n");
    data.Write("Components/Transforms/TestSprite.kvd",
               "[Position] 0 , 0 , 0 [Rotation] 0 , 0 , 0\n");
    data.Write("Components/Sprites/TestSprite.kvd", "loading 1 , 1 1 , 1 , 1 , 1 1\n");
    data.Write("Assets/Textures/a.dds", "");
    data.Write("Assets/Textures/b.dds", "");
    data.Write("Assets/Textures/c.dds", "");
    graphics_->SetTextureFolder("Assets/Textures/");
    graphics_->SetModelFolder("Assets/Models/");
    AssertRecorder recorder;
    graphics_->LoadAssets();
    GameObject* loading = graphics_->loadingObject_.Get();
    ASSERT_NE(loading, nullptr);
    Sprite* sprite = loading->GetComponent<Sprite>();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->textureName_, "loading");
    EXPECT_TRUE(sprite->screenSpace_);
    EXPECT_EQ(sprite->size_, Vector2(0.6f, 0.6f));
    EXPECT_FLOAT_EQ(loading->GetComponent<Transform>()->position_.x, -1.0f + 3 * 0.0125f);
    EXPECT_FLOAT_EQ(loading->GetComponent<Transform>()->position_.y, -0.9f);
    EXPECT_TRUE(sprite->inView_);
}

TEST_F(SpriteTextDrawTest, RenderTargetModelsGetASurfaceOnlyForARealSize) {
    AssertRecorder recorder;
    RtModel::GetTable().clear();
    GameObject* object = MakeObject({0, 0, 0});
    RtModel* model = new RtModel;
    model->renderTargetName_ = "Screen";
    model->texSize_ = Vector2(16, 8);
    model->clearColor_ = Vector3(2.0f, 0.5f, -1.0f);
    object->AddComponent("RtModel", model);
    object->Initialize();
    ASSERT_EQ(model->surfaceId_, int32_t(graphics_->surfaces_.size()) - 1);
    ASSERT_NE(model->GetSurfaceTexture(), nullptr);
    EXPECT_EQ(model->GetSurfaceTexture()->GetWidth(), 16u);

    // Without a loaded model nothing is drawn and the surface is untouched;
    // it is reported once.
    model->modelName_ = "NoSuchModel";
    model->Draw();
    model->Draw();
    EXPECT_TRUE(recorder.Saw("its model is not loaded"));

    // With the sphere, the draw ends by filling the surface with the clear
    // colour, each channel clamped to its byte.
    graphics_->LoadTextureFolder("Assets/Textures/");
    graphics_->modelTable_["Sphere"] = graphics_->LoadModel("Assets/Models/Sphere.bin");
    model->modelName_ = "Sphere";
    model->size_ = 1.0f;
    // The sphere is drawn once with the static technique, even after a
    // skinned draw left "TechniqueSkin" set, then the surface is filled.
    graphics_->shaderManager_.GetEffect("GPass")->SetTechnique("TechniqueSkin");
    const DeviceRecording& recording = Record([&] { model->Draw(); });
    const std::vector<DeviceEvent> techniques = recording.OfKind(DeviceEvent::Kind::Technique);
    ASSERT_EQ(techniques.size(), 1u);
    EXPECT_EQ(techniques[0].name, "Technique");
    ASSERT_EQ(recording.Count(DeviceEvent::Kind::Draw), 1u);
    EXPECT_TRUE(recording.OfKind(DeviceEvent::Kind::Draw)[0].indexed);
    ASSERT_FALSE(recording.Events().empty());
    EXPECT_EQ(recording.Events().back().kind, DeviceEvent::Kind::Fill);
    std::vector<uint8_t> pixels;
    RenderDevice& device = *graphics_->GetDevice();
    ASSERT_TRUE(
        device.ReadSurface(graphics_->surfaces_[size_t(model->surfaceId_)]->surface, pixels));
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[1], 127);
    EXPECT_EQ(pixels[2], 0);
    EXPECT_EQ(pixels[3], 255);

    // A size of 0 makes no surface; Draw does nothing.
    GameObject* other = MakeObject({0, 0, 0});
    RtModel* empty = new RtModel;
    other->AddComponent("RtModel", empty);
    const size_t surfaces = graphics_->surfaces_.size();
    other->Initialize();
    EXPECT_EQ(empty->surfaceId_, -1);
    EXPECT_EQ(graphics_->surfaces_.size(), surfaces);
    EXPECT_TRUE(recorder.Saw("makes no surface"));
    empty->Draw();

    // Destroying a model frees its texture and keeps the slot.
    const int32_t id = model->surfaceId_;
    delete object->RemoveComponent("RtModel");
    EXPECT_EQ(graphics_->surfaces_.size(), surfaces);
    EXPECT_EQ(graphics_->surfaces_[size_t(id)]->texture, nullptr);
    graphics_->OnLostDevice();
    graphics_->OnResetDevice();
    EXPECT_EQ(graphics_->surfaces_[size_t(id)]->texture, nullptr);

    // A size past the largest side is made that side, reported; the value
    // read stays.
    const float huge[][2] = {{INFINITY, 8.0f}, {4.0f, 1e10f}};
    for (const auto& size : huge) {
        AssertRecorder sized;
        GameObject* big = MakeObject({0, 0, 0});
        RtModel* large = new RtModel;
        large->texSize_ = Vector2(size[0], size[1]);
        big->AddComponent("RtModel", large);
        big->Initialize();
        ASSERT_NE(large->GetSurfaceTexture(), nullptr) << size[0];
        EXPECT_EQ(large->GetSurfaceTexture()->GetWidth(), uint32_t(std::min(size[0], 4096.0f)));
        EXPECT_EQ(large->GetSurfaceTexture()->GetHeight(), uint32_t(std::min(size[1], 4096.0f)));
        EXPECT_TRUE(sized.Saw("is above 4096")) << size[0];
        EXPECT_EQ(large->texSize_.x, size[0]);
    }
    EXPECT_EQ(RtModel::kMostTexSize, 4096.0f);
}

}  // namespace
}  // namespace Vantorin
