#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "../../Tools/DdsWriter.h"
#include "../../Tools/ModelWriter.h"
#include "AssertRecorder.h"
#include "GraphicsHarness.h"
#include "core/Settings.h"
#include "core/TempFolder.h"
#include "core/TwBar.h"
#include "core/TweakBar.h"
#include "platform/Display.h"
#include "platform/GpuBuffer.h"
#include "platform/RenderDevice.h"
#include "platform/Texture.h"
#include "platform/VertexLayout.h"
#include "platform/Window.h"
#include "rendering/Graphics.h"
#include "rendering/Mesh.h"
#include "rendering/ModelData.h"
#include "rendering/Skel.h"
#include "rendering/SkeletonAnimator.h"

namespace Vantorin {
namespace {

using Rgba = std::vector<uint8_t>;

// A driver that holds less than this one, for as long as it lives: its
// largest back-buffer side, and the bytes it holds for the render targets
// (0: this driver's own).
struct SmallerDriver {
    explicit SmallerDriver(uint32_t side, uint64_t targetBytes = 0) {
        RenderDevice::SetBackBufferLimit(side);
        RenderDevice::SetTargetMemoryLimit(targetBytes);
    }
    ~SmallerDriver() {
        RenderDevice::SetBackBufferLimit(0);
        RenderDevice::SetTargetMemoryLimit(0);
    }
};

// Settings in a folder of their own, the window and the graphics system;
// with `firstRun` clear, a settings file for a small windowed 64 x 32 is
// written first. The device must have been made unless `device` is clear.
class GraphicsTest : public ::testing::Test {
protected:
    void Start(bool firstRun, int windowWidth = 64, int windowHeight = 32, bool device = true) {
        UseHomeIn(folder_);
        if (!firstRun) SaveWindowedSettings(windowWidth, windowHeight);
        settings_ = std::make_unique<Settings>();
        window_ =
            std::make_unique<Window>(settings_->GetWindowWidth(), settings_->GetWindowHeight());
        graphics_ = std::make_unique<Graphics>();
        if (device) {
            ASSERT_TRUE(graphics_->GetDevice()->IsCreated());
        }
    }
    void TearDown() override {
        graphics_.reset();
        window_.reset();
        settings_.reset();
    }

    RenderDevice& Device() { return *graphics_->GetDevice(); }
    std::string SettingsText() {
        std::ifstream file(settings_->GetSettingsFile());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    TempFolder folder_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<Graphics> graphics_;
};

TEST_F(GraphicsTest, FirstRunTakesTheDesktopSizeAndSavesIt) {
    Start(true);
    DisplaySize desktop = Display::Desktop();
    ASSERT_GT(desktop.width, 0);
    EXPECT_EQ(graphics_->desktopWidth_, uint32_t(desktop.width));
    EXPECT_EQ(graphics_->desktopHeight_, uint32_t(desktop.height));
    EXPECT_EQ(window_->GetWidth(), desktop.width);
    EXPECT_EQ(settings_->GetWindowHeight(), desktop.height);
    EXPECT_NE(SettingsText().find("Window Width   = " + std::to_string(desktop.width)),
              std::string::npos);
    EXPECT_EQ(Device().GetBackBuffer()->GetWidth(), uint32_t(desktop.width));
    // The default settings ask for full screen.
    EXPECT_FALSE(graphics_->presentParams_.windowed);
}

TEST_F(GraphicsTest, SetUpMakesTheSharedQuadsTargetsAndEffects) {
    Start(false);
    EXPECT_TRUE(graphics_->presentParams_.windowed);
    EXPECT_EQ(Device().GetBackBuffer()->GetWidth(), 64u);
    EXPECT_EQ(graphics_->GetName(), std::string("Graphics"));

    // Four vertices of 48 bytes: position, an unwritten normal, four values,
    // then the screen's texture coordinates.
    ASSERT_EQ(graphics_->screenQuad_->GetSize(), 192u);
    const float* screen = reinterpret_cast<const float*>(graphics_->screenQuad_->GetContents());
    const float second[12] = {-1, -1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1};
    EXPECT_EQ(std::memcmp(screen + 12, second, sizeof(second)), 0);
    ASSERT_EQ(graphics_->unitQuad_->GetSize(), 80u);
    const Bounds& quad = graphics_->quadBounds_;
    EXPECT_EQ(quad.minimum.x, -0.5f);
    EXPECT_EQ(quad.maximum.y, 0.5f);
    EXPECT_EQ(quad.minimum.z, 0.0f);
    EXPECT_EQ(quad.maximum.z, 0.0f);
    EXPECT_EQ(graphics_->GetInstanceBuffer()->GetSize(), 40000u);
    EXPECT_EQ(graphics_->GetInstanceLayout()->GetStreamSize(1), 40u);
    EXPECT_EQ(graphics_->GetQuadLayout()->GetStreamSize(0), 48u);
    EXPECT_EQ(graphics_->GetMeshLayout()->GetStreamSize(0), 32u);

    const auto& targets = graphics_->shaderManager_.GetTargets();
    ASSERT_EQ(targets.size(), 5u);
    EXPECT_EQ(targets[4]->surface->GetWidth(), 64u);
    EXPECT_NE(graphics_->shaderManager_.GetEffect("edgeShader"), nullptr);
    EXPECT_NE(graphics_->shaderManager_.GetEffect("MPass"), nullptr);

    // No camera: the frame only waits for one.
    graphics_->Update();
    EXPECT_EQ(graphics_->GetActiveCamera(), nullptr);
}

TEST_F(GraphicsTest, TexturesLoadByNameAndBrokenFilesShowTheFallback) {
    Start(false);
    DdsWriter::Pixels red(4 * 4 * 4, 0);
    for (size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
    folder_.Write("textures/ship.normal.dds", "");
    std::string folder = folder_.Path("textures") + "/";
    DdsWriter::Save(folder + "ship.normal.dds",
                    DdsWriter::Build(DdsWriter::Format::Dxt1, 4, 4, {red}, true));
    DdsWriter::Save(folder + "sky.dds",
                    DdsWriter::Build(DdsWriter::Format::Argb32, 4, 4,
                                     std::vector<DdsWriter::Pixels>(6, red), false));
    folder_.Write("textures/broken.dds", "DDS and nothing else");

    AssertRecorder recorder;
    graphics_->LoadTextureFolder(folder);
    ASSERT_NE(graphics_->GetTexture("ship"), nullptr);
    EXPECT_EQ(graphics_->GetTexture("ship")->GetWidth(), 4u);
    ASSERT_NE(graphics_->GetTexture("sky"), nullptr);
    Texture* broken = graphics_->GetTexture("broken");
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->GetWidth(), 64u);
    EXPECT_TRUE(recorder.Saw("Texture broken could not be loaded")) << recorder.Count();
    EXPECT_EQ(graphics_->GetTexture("missing"), nullptr);

    graphics_->UnloadTextureFolder(folder);
    EXPECT_EQ(graphics_->textures_.count("ship"), 0u);
    EXPECT_EQ(graphics_->textures_.count("broken"), 0u);

    graphics_->SetTextureFolder(folder);
    testing::internal::CaptureStdout();
    graphics_->LoadAssets();
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(graphics_->GetTexture("ship"), nullptr);
    if (VANTORIN_DEVELOPMENT) {
        EXPECT_NE(log.find("DEBUG: Completed Loading Textures. Time Spent: "), std::string::npos)
            << log;
    }

    // A reload keeps the names and loads every file again.
    Texture* before = graphics_->GetTexture("ship");
    std::remove((folder + "sky.dds").c_str());
    graphics_->ReloadTextures();
    EXPECT_NE(graphics_->GetTexture("ship"), nullptr);
    EXPECT_NE(graphics_->GetTexture("ship"), before);
    ASSERT_EQ(graphics_->textures_.count("sky"), 1u);
    EXPECT_EQ(graphics_->GetTexture("sky"), nullptr);
}

TEST_F(GraphicsTest, LoadAssetsFillsTheModelTableFromTheGeneratedFiles) {
    Start(false);
    testing::internal::CaptureStdout();
    graphics_->LoadAssets();
    std::string log = testing::internal::GetCapturedStdout();
    if (VANTORIN_DEVELOPMENT) {
        EXPECT_NE(log.find("DEBUG: Completed Loading Models. Time Spent: "), std::string::npos)
            << log;
    }
    for (const char* name : {"Sphere", "Cone", "Worm"}) {
        ModelData* record = graphics_->GetModel(name);
        ASSERT_NE(record, nullptr) << name;
        EXPECT_EQ(record->name_, name);
        ASSERT_NE(record->mesh_, nullptr) << name;
        ASSERT_NE(record->mesh_->vertexBuffer_, nullptr) << name;
        EXPECT_EQ(record->mesh_->vertexBuffer_->GetSize(),
                  record->mesh_->vertexCount_ * record->mesh_->stride_);
        EXPECT_EQ(record->mesh_->indexBuffer_->GetSize(), record->mesh_->indexCount_ * 4);
    }
    const Bounds& sphere = graphics_->GetModel("Sphere")->mesh_->bounds_;
    EXPECT_NEAR(sphere.minimum.y, -1.0f, 1e-6f);
    EXPECT_NEAR(sphere.maximum.x, 1.0f, 1e-6f);
    EXPECT_EQ(graphics_->GetModel("Sphere")->animator_, nullptr);

    // The skinned worm sways: its top bone leans off the y axis mid-loop.
    ModelData& worm = *graphics_->GetModel("Worm");
    EXPECT_EQ(worm.skinned_, 1);
    ASSERT_NE(worm.animator_, nullptr);
    EXPECT_EQ(worm.animator_->skeleton_->bones_.size(), 3u);
    EXPECT_EQ(worm.mesh_->format_, Mesh::kSkinnedFormat);
    graphics_->AnimateModel(worm);
    EXPECT_NEAR(worm.animator_->boneMatrices_[2].GetTranslation().x, 0.0f, 1e-6f);
    worm.animator_->time_ = 0.5f;
    graphics_->AnimateModel(worm);
    EXPECT_LT(worm.animator_->boneMatrices_[2].GetTranslation().x, -0.4f);
}

TEST_F(GraphicsTest, ModelsLoadByFileNameAndBrokenFilesLeaveNone) {
    Start(false);
    const std::vector<ModelWriter::StaticVertex> triangle = {{{0, 0, 0}, {0, 0, -1}, {0, 0}},
                                                             {{0, 1, 0}, {0, 0, -1}, {0, 1}},
                                                             {{1, 0, 0}, {0, 0, -1}, {1, 0}}};
    const ModelWriter::Bytes good = ModelWriter::File(
        {ModelWriter::Chunk(ModelWriter::kMeshTag, ModelWriter::MeshData({0, 1, 2}, triangle))});
    ModelWriter::Bytes broken = good;
    broken.resize(30);
    const std::string folder = folder_.Path("models") + "/";
    folder_.Write("models/x", "");
    ASSERT_TRUE(ModelWriter::Save(folder + "ship.v2.bin", good));
    ASSERT_TRUE(ModelWriter::Save(folder + "broken.bin", broken));
    ASSERT_TRUE(ModelWriter::Save(folder + "ignored.fbx", good));

    AssertRecorder recorder;
    graphics_->SetModelFolder(folder);
    graphics_->LoadAssets();
    // Named by the file name without the extension; only .bin files load.
    ASSERT_NE(graphics_->GetModel("ship.v2"), nullptr);
    EXPECT_EQ(graphics_->GetModel("ship.v2")->mesh_->vertexCount_, 3u);
    EXPECT_EQ(graphics_->GetModel("ignored"), nullptr);
    EXPECT_EQ(graphics_->GetModel("broken"), nullptr);
    EXPECT_EQ(graphics_->modelTable_.size(), 1u);
    EXPECT_TRUE(recorder.Saw("Model " + folder +
                             "broken.bin could not be loaded: mesh: 3 indices do not fit"))
        << recorder.Count();

    // A ".fbx" path loads the ".bin" of the same folder and name, unregistered.
    std::unique_ptr<ModelData> copy = graphics_->LoadModel(folder + "ship.v2.fbx");
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->name_.empty());
    EXPECT_NE(copy.get(), graphics_->GetModel("ship.v2"));
    recorder.Clear();
    EXPECT_EQ(graphics_->LoadModel(folder + "missing.fbx"), nullptr);
    EXPECT_TRUE(recorder.Saw("Model " + folder +
                             "missing.bin could not be loaded: the file cannot be opened"));

    // A file broken since the last load takes its model out of the table.
    ASSERT_TRUE(ModelWriter::Save(folder + "ship.v2.bin", broken));
    graphics_->LoadAssets();
    EXPECT_EQ(graphics_->GetModel("ship.v2"), nullptr);
}

TEST_F(GraphicsTest, TheCurrentModeIsTheFirstOfferedOfTheWindowSizeAndSurvivesTheMerge) {
    Start(false);
    struct Case {
        std::vector<DisplaySize> offered;
        const char* list;
        bool current;  // whether the window's size is offered
    };
    const Case cases[] = {
        // The window's 64x32 at two refresh rates: the first stays.
        {{{800, 600}, {64, 32}, {640, 480}, {64, 32}}, "64x32 640x480 800x600", true},
        {{{64, 32}, {1280, 720}, {64, 32}, {1024, 768}}, "64x32 1280x720 1024x768", true},
        {{{800, 600}, {640, 480}}, "640x480 800x600", false},
        {{}, "", false},
    };
    for (const Case& c : cases) {
        graphics_->BuildDisplayModes(c.offered, 64, 32);
        std::string list;
        for (const DisplayMode& mode : graphics_->displayModes_)
            list += (list.empty() ? "" : " ") + mode.name;
        EXPECT_EQ(list, c.list);
        if (!c.current) {
            EXPECT_EQ(graphics_->currentMode_, nullptr) << c.list;
            continue;
        }
        ASSERT_NE(graphics_->currentMode_, nullptr) << c.list;
        EXPECT_EQ(graphics_->currentMode_->name, "64x32");
        // A record of the list, not a dropped one.
        bool kept = false;
        for (const DisplayMode& mode : graphics_->displayModes_)
            kept = kept || &mode == graphics_->currentMode_;
        EXPECT_TRUE(kept) << c.list;
    }
}

TEST_F(GraphicsTest, ViewTestAgainstTheSixPlanes) {
    Start(false);
    // The box -1..1 in x and y, 0..10 in z; normals inwards.
    const PlaneEquation planes[6] = {{0, 0, 1, 0},  {0, 0, -1, 10}, {1, 0, 0, 1},
                                     {-1, 0, 0, 1}, {0, -1, 0, 1},  {0, 1, 0, 1}};
    for (int i = 0; i < 6; ++i) graphics_->viewPlanes_[i] = planes[i];
    struct Case {
        Vector3 minimum, maximum;
        bool inView;
    };
    const Case cases[] = {
        {{-0.5f, -0.5f, 1}, {0.5f, 0.5f, 2}, true},     // inside
        {{0.5f, 0.5f, 5}, {3, 3, 20}, true},            // across three planes
        {{-5, -5, -5}, {5, 5, 50}, true},               // around the whole view
        {{2, -0.5f, 1}, {3, 0.5f, 2}, false},           // right of it
        {{-0.5f, -0.5f, -3}, {0.5f, 0.5f, -1}, false},  // behind the near plane
        {{-0.5f, -0.5f, 11}, {0.5f, 0.5f, 12}, false},  // beyond the far plane
        {{-0.5f, 1, 1}, {0.5f, 2, 2}, true},            // touching the top plane
    };
    graphics_->culledObjects_ = graphics_->drawnObjects_ = 0;
    for (const Case& c : cases) {
        Bounds box{c.minimum, c.maximum};
        EXPECT_EQ(graphics_->IsInView(box), c.inView) << c.minimum.x << " " << c.minimum.z;
        graphics_->IsInViewCounted(box);
    }
    EXPECT_EQ(graphics_->drawnObjects_, 4u);
    EXPECT_EQ(graphics_->culledObjects_, 3u);
}

TEST(GraphicsBoundsTest, ComputeBoundsReadsPositionsAtTheStrideAndKeepsZFromTheBox) {
    // Vertices of 20 bytes: position, then two more floats that must be skipped.
    const float vertices[15] = {1, 2, 3, 99, 99, -4, 5, -6, 99, 99, 0, -1, 7, 99, 99};
    Bounds box = Bounds::Empty();
    Graphics::ComputeBounds(box, 20, vertices, 3);
    EXPECT_EQ(box.minimum, Vector3(-4, -1, -6));
    EXPECT_EQ(box.maximum, Vector3(1, 5, 7));

    // A filled box: x and y start again from the first vertex, z grows what is there.
    Bounds filled{Vector3(-100, -100, -100), Vector3(100, 100, 100)};
    Graphics::ComputeBounds(filled, 20, vertices, 1);
    EXPECT_EQ(filled.minimum, Vector3(1, 2, -100));
    EXPECT_EQ(filled.maximum, Vector3(1, 2, 100));

    Bounds untouched = Bounds::Empty();
    Graphics::ComputeBounds(untouched, 20, vertices, 0);
    EXPECT_GT(untouched.minimum.x, untouched.maximum.x);
}

TEST_F(GraphicsTest, ChangeResolutionRemakesTargetsAndSurfacesOrReportsFailure) {
    Start(false);
    int index = -1;
    Texture* surface = graphics_->CreateSurface(16.7f, 8.2f, index);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(surface->GetWidth(), 16u);

    testing::internal::CaptureStdout();
    EXPECT_TRUE(graphics_->ChangeResolution(80.9f, 40.2f, true));
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Device().GetBackBuffer()->GetWidth(), 80u);
    EXPECT_EQ(Device().GetBackBuffer()->GetHeight(), 40u);
    EXPECT_EQ(window_->GetWidth(), 80);
    EXPECT_FALSE(graphics_->presentParams_.windowed);
    for (const auto& target : graphics_->shaderManager_.GetTargets()) {
        EXPECT_EQ(target->surface->GetWidth(), 80u);
        EXPECT_EQ(target->surface->GetHeight(), 40u);
    }
    // The settings take the full-screen choice, not the size.
    EXPECT_TRUE(settings_->GetFullScreen());
    EXPECT_EQ(settings_->GetWindowWidth(), 64);
    // Render-target models keep their sizes.
    ASSERT_NE(graphics_->surfaces_[0]->texture, nullptr);
    EXPECT_EQ(graphics_->surfaces_[0]->texture->GetWidth(), 16u);
    if (VANTORIN_DEVELOPMENT) {
        // The steps of the change, in order.
        size_t at = 0;
        for (const char* line : {"DEBUG: Attempting to change Resolutions.", "DEBUG: Device lost.",
                                 "DEBUG: Device resetting...", "DEBUG: Device reset successful.",
                                 "DEBUG: Resolution Change Successful."}) {
            at = log.find(line, at);
            ASSERT_NE(at, std::string::npos) << line << "\n" << log;
        }
    }

    // An impossible size fails, says so, and leaves everything as it was.
    AssertRecorder recorder;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(graphics_->ChangeResolution(0.0f, 40.0f, false));
    log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log.find("Resolution Change Successful."), std::string::npos) << log;
    if (VANTORIN_DEVELOPMENT) {
        ASSERT_TRUE(recorder.Saw("Could not change Resolutions.")) << recorder.Count();
        for (const AssertInfo& report : recorder.Reports()) {
            if (report.message.find("Could not change Resolutions.") == 0) {
                EXPECT_EQ(report.level, AssertError);
            }
        }
    }
    EXPECT_EQ(Device().GetBackBuffer()->GetWidth(), 80u);
    EXPECT_EQ(graphics_->presentParams_.backBufferWidth, 80u);
    EXPECT_EQ(window_->GetWidth(), 80);
    EXPECT_TRUE(settings_->GetFullScreen());
    EXPECT_EQ(graphics_->shaderManager_.GetTarget(TargetColor)->surface->GetWidth(), 80u);
}

// A size within the driver's limits whose render targets its memory cannot
// hold: the change fails, says so, and everything stays at the old size,
// with targets that can be drawn into.
TEST_F(GraphicsTest, ChangeResolutionToASizeTheDriversMemoryCannotHoldKeepsTheOldSize) {
    Start(false);
    const size_t targets = graphics_->shaderManager_.GetTargets().size();
    // Room for the back buffer, depth and every target at 64 x 32, not at 640 x 320.
    const SmallerDriver driver(0, 4ull * 64 * 32 * (targets + 2));
    AssertRecorder recorder;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(graphics_->ChangeResolution(640.0f, 320.0f, false));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log.find("Resolution Change Successful."), std::string::npos) << log;
    if (VANTORIN_DEVELOPMENT) {
        EXPECT_TRUE(recorder.Saw("Could not change Resolutions.")) << recorder.Count();
    }
    EXPECT_EQ(recorder.Logged("cannot be combined"), 0);
    EXPECT_EQ(Device().GetBackBuffer()->GetWidth(), 64u);
    EXPECT_EQ(Device().GetBackBuffer()->GetHeight(), 32u);
    EXPECT_EQ(graphics_->presentParams_.backBufferWidth, 64u);
    EXPECT_EQ(window_->GetWidth(), 64);
    EXPECT_EQ(window_->GetHeight(), 32);
    for (const auto& target : graphics_->shaderManager_.GetTargets())
        EXPECT_EQ(target->surface->GetWidth(), 64u);
    std::string error;
    EXPECT_TRUE(Device().CheckRenderTargets(&error)) << error;
    // A size that fits still changes.
    EXPECT_TRUE(graphics_->ChangeResolution(32.0f, 16.0f, false));
    EXPECT_EQ(Device().GetBackBuffer()->GetWidth(), 32u);
}

// A size in range that the driver cannot draw at (here one whose largest
// back buffer is 8192 a side) gives way to the default size once, with a
// report naming it: the window, the back buffer, the targets and the
// settings in memory take 1024 x 768, and the settings file keeps the
// player's size.
TEST_F(GraphicsTest, ASizeTheDriverRefusesGivesWayToTheDefaultSize) {
    const SmallerDriver driver(8192);
    for (const auto& [width, height] : {std::pair{9000, 20}, std::pair{20, 16384}}) {
        const std::string size = std::to_string(width) + " x " + std::to_string(height);
        AssertRecorder recorder;
        Start(false, width, height);
        if (HasFatalFailure()) return;
        EXPECT_EQ(recorder.Logged("A window of " + size + " could not be made: a back buffer of " +
                                  size + " is not possible"),
                  1)
            << size;
        EXPECT_EQ(recorder.Logged("; 1024 x 768 is used."), 1) << size;
        EXPECT_EQ(recorder.Logged("The graphics device could not be made"), 0) << size;
        EXPECT_TRUE(window_->HasFallenBack());
        EXPECT_EQ(window_->GetWidth(), 1024);
        EXPECT_EQ(window_->GetHeight(), 768);
        EXPECT_EQ(Device().GetBackBuffer()->GetWidth(), 1024u);
        EXPECT_EQ(Device().GetBackBuffer()->GetHeight(), 768u);
        EXPECT_EQ(graphics_->presentParams_.backBufferWidth, 1024u);
        for (const auto& target : graphics_->shaderManager_.GetTargets()) {
            EXPECT_EQ(target->surface->GetWidth(), 1024u);
            EXPECT_EQ(target->surface->GetHeight(), 768u);
        }
        EXPECT_EQ(settings_->GetWindowWidth(), 1024);
        EXPECT_EQ(settings_->GetWindowHeight(), 768);
        EXPECT_NE(SettingsText().find("Window Width   = " + std::to_string(width) +
                                      "\nWindow Height  = " + std::to_string(height) + "\n"),
                  std::string::npos)
            << SettingsText();
        TearDown();
    }
}

// A size inside the driver's limits that its memory does not hold is taken
// as one it refuses. Here the driver holds 64 MiB for the targets: at
// 2048 x 2048 the back buffer and depth-stencil buffer alone would fit
// (32 MiB), the render targets with them do not (112 MiB). The default size
// is tried once, with the same report, and everything is made there; with
// room for not even that (16 MiB), no device is made, nothing is left made
// on the one given up, and the tweak bars start without a renderer. The
// report alone tells of it, even when the back buffer's own depth-stencil
// buffer is left unmade (at 16 MiB).
TEST_F(GraphicsTest, ASizeTheDriversMemoryCannotHoldGivesWayToTheDefaultSize) {
    const std::string refused =
        "A window of 2048 x 2048 could not be made: the driver ran out of memory for the back "
        "buffer and render targets of 2048 x 2048; 1024 x 768 is used.";
    {
        const SmallerDriver driver(0, uint64_t(64) << 20);
        AssertRecorder recorder;
        Start(false, 2048, 2048);
        if (HasFatalFailure()) return;
        EXPECT_EQ(recorder.Logged(refused), 1);
        EXPECT_EQ(recorder.Logged("The graphics device could not be made"), 0);
        EXPECT_EQ(recorder.Logged("cannot be combined"), 0);
        EXPECT_TRUE(window_->HasFallenBack());
        EXPECT_EQ(window_->GetWidth(), 1024);
        EXPECT_EQ(Device().GetBackBuffer()->GetWidth(), 1024u);
        EXPECT_EQ(Device().GetBackBuffer()->GetHeight(), 768u);
        const auto& targets = graphics_->shaderManager_.GetTargets();
        ASSERT_EQ(targets.size(), 5u);
        for (const auto& target : targets) {
            ASSERT_NE(target->surface, nullptr);
            EXPECT_EQ(target->surface->GetWidth(), 1024u);
            EXPECT_EQ(target->surface->GetHeight(), 768u);
        }
        EXPECT_NE(graphics_->screenQuad_, nullptr);
        EXPECT_EQ(settings_->GetWindowWidth(), 1024);
        EXPECT_NE(SettingsText().find("Window Width   = 2048\nWindow Height  = 2048\n"),
                  std::string::npos)
            << SettingsText();
        EXPECT_TRUE(Device().CheckRenderTargets());
        TearDown();
    }
    const SmallerDriver driver(0, uint64_t(16) << 20);
    AssertRecorder recorder;
    Start(false, 2048, 2048, false);
    EXPECT_EQ(recorder.Logged(refused), 1);
    EXPECT_EQ(recorder.Logged("The graphics device could not be made: the driver ran out of "
                              "memory for the back buffer and render targets of 1024 x 768"),
              1);
    EXPECT_EQ(recorder.Logged("cannot be combined"), 0);
    EXPECT_TRUE(window_->HasFallenBack());
    EXPECT_FALSE(Device().IsCreated());
    EXPECT_EQ(graphics_->screenQuad_, nullptr);
    ASSERT_EQ(graphics_->shaderManager_.GetTargets().size(), 5u);
    for (const auto& target : graphics_->shaderManager_.GetTargets())
        EXPECT_EQ(target->surface, nullptr);
    graphics_->Update();
}

TEST_F(GraphicsTest, TheEngineBarHoldsTheGraphicsEntriesAndIsDrawnAtTheTop) {
    REQUIRE_ASSERTIONS();
    Start(false, 320, 240);
    TweakBar* bar = TweakBar::GetMainBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetName(), "Quorvel");
    TwBar& model = *bar->GetBar();
    EXPECT_EQ(model.color_[0], 26);
    EXPECT_EQ(model.color_[2], 193);
    EXPECT_EQ(model.width_, 240);
    EXPECT_EQ(model.height_, 640);
    EXPECT_FLOAT_EQ(model.refresh_, 0.25f);

    // Every entry in its order, with its type, access and default; buttons
    // have no type or target.
    struct Entry {
        const char* name;
        const char* group;
        TwType type;
        const void* target;
        bool readOnly;
        double defaultValue;
    };
    Graphics& g = *graphics_;
    ShaderManager& s = g.shaderManager_;
    const TwType button = TW_TYPE_UNDEF, boolean = TW_TYPE_BOOLCPP, uint = TW_TYPE_UINT32;
    const Entry entries[] = {
        {"Reload Shaders", "GRAPHICS", button, nullptr, false, 0},
        {"Reload Textures", "GRAPHICS", button, nullptr, false, 0},
        {"Debug Draw", "GRAPHICS", boolean, &g.debugDraw_, false, 0},
        {"Toon Shader", "GRAPHICS", boolean, &s.toonShader_, false, 0},
        {"Animate Models", "GRAPHICS", boolean, &g.animateModels_, false, 1},
        {"Draw Prims", "GRAPHICS", TW_TYPE_INT32, &g.drawCalls_, true, 0},
        {"Culled Objs", "GRAPHICS", TW_TYPE_INT32, &g.culledObjects_, true, 0},
        {"NonCulled Objs", "GRAPHICS", TW_TYPE_INT32, &g.drawnObjects_, true, 0},
        {"Num Models", "GRAPHICS", uint, &g.modelCount_, false, 0},
        {"Num Sprites", "GRAPHICS", uint, &g.spriteCount_, false, 0},
        {"Post Process", "GRAPHICS", uint, &s.postProcess_, false, 1},
        {"Lights", "LIGHTING", uint, &g.lightCount_, true, 0},
        {"Point Lights", "LIGHTING", uint, &g.pointLightCount_, true, 0},
        {"Dir Lights", "LIGHTING", uint, &g.dirLightCount_, true, 0},
        {"Point Light", "LIGHTING", boolean, &g.pointLightsOn_, false, 1},
        {"Dir Light", "LIGHTING", boolean, &g.dirLightsOn_, false, 1},
        {"Debug Draw Lights", "LIGHTING", boolean, &g.debugDrawLights_, false, 0},
        {"Max Num Point Lights", "LIGHTING", uint, &g.maxPointLights_, false, 150},
        {"Screen Quad Scale", "POSTPROCESS", TW_TYPE_FLOAT, &s.screenQuadScale_, false, 1},
        {"Edge Thinkness", "POSTPROCESS", TW_TYPE_FLOAT, &s.edgeThickness_, false, 1},
        {"Edge Color", "POSTPROCESS", TW_TYPE_DIR3F, s.edgeColour_, false, 0},
        {"Cross Hatch", "POSTPROCESS", boolean, &s.crossHatch_, false, 0},
    };
    uint64_t previousOrder = 0;
    for (const Entry& e : entries) {
        TwVar* var = model.FindVar(e.name);
        ASSERT_NE(var, nullptr) << e.name;
        ASSERT_NE(var->group, nullptr) << e.name;
        EXPECT_EQ(var->group->name, e.group) << e.name;
        EXPECT_GT(var->order, previousOrder) << e.name;
        previousOrder = var->order;
        EXPECT_EQ(var->readOnly, e.readOnly) << e.name;
        if (e.type == button) {
            EXPECT_EQ(var->kind, TwVar::Button) << e.name;
            EXPECT_EQ(var->label, e.name) << e.name;
            continue;
        }
        EXPECT_EQ(var->type, e.type) << e.name;
        EXPECT_EQ(var->pointer, e.target) << e.name;
        double value = 0;
        if (e.type == boolean)
            value = *static_cast<const bool*>(e.target);
        else if (e.type == TW_TYPE_FLOAT || e.type == TW_TYPE_DIR3F)
            value = *static_cast<const float*>(e.target);
        else
            value = *static_cast<const uint32_t*>(e.target);
        EXPECT_EQ(value, e.defaultValue) << e.name;
    }
    EXPECT_EQ(s.edgeColour_[1], 0.0f);
    EXPECT_EQ(s.edgeColour_[2], 0.0f);
    EXPECT_DOUBLE_EQ(model.FindVar("Edge Thinkness")->step, 0.01);
    for (const char* group : {"GRAPHICS", "LIGHTING", "POSTPROCESS"}) {
        ASSERT_NE(model.FindGroup(group), nullptr) << group;
        EXPECT_FALSE(model.FindGroup(group)->opened) << group;
    }
    ASSERT_NE(model.FindGroup("LIGHTING")->parent, nullptr);
    EXPECT_EQ(model.FindGroup("LIGHTING")->parent->name, "GRAPHICS");
    EXPECT_EQ(model.FindGroup("POSTPROCESS")->parent->name, "GRAPHICS");

    // The reload button reloads the effects.
    Effect* edge = g.shaderManager_.GetEffect("edgeShader");
    model.FindVar("Reload Shaders")->buttonCallback(model.FindVar("Reload Shaders")->clientData);
    EXPECT_NE(g.shaderManager_.GetEffect("edgeShader"), edge);

    // Drawn the right way up: the bar's title is in the top rows.
    Device().Clear(ClearTarget, PackColor(255, 0, 0, 0), 1.0f, 0);
    g.DrawTweakBars();
    g.DrawTweakBars();
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(Device().ReadSurface(Device().GetBackBuffer(), pixels));
    auto at = [&](uint32_t x, uint32_t y) {
        return Rgba(&pixels[(y * 320 + x) * 4], &pixels[(y * 320 + x) * 4] + 4);
    };
    // The bar's title row lies near the top; right of the bar the cleared
    // back buffer shows.
    Rgba title = at(100, 25), outside = at(300, 230);
    EXPECT_GT(title[2], 150) << int(title[0]) << " " << int(title[1]) << " " << int(title[2]);
    EXPECT_LT(title[0], 80);
    EXPECT_EQ(outside, (Rgba{0, 0, 0, 255}));
}

}  // namespace
}  // namespace Vantorin
