#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AssertRecorder.h"
#include "DeveloperToolsFixture.h"
#include "combat/PlayerHud.h"
#include "core/KeyCodes.h"
#include "flow/DebugHotKeys.h"
#include "input/Controller.h"
#include "rendering/Camera.h"
#include "sound/Sound.h"
#include "world/ViewCircle.h"

namespace Vantorin {
namespace {

// The developer hot keys as a developer presses them: SDL key events through
// the window's pump to the debug controller, whose events act.
class DebugHotKeysTest : public DeveloperToolsFixture {
public:
    DebugHotKeysTest() {
        for (const char* spawn : {"TurretCart", "BoosterCart", "Industry", "Housing", "Bridge"})
            folder_.Write(std::string("Objects/") + spawn + ".kvd",
                          "Transform At.kvd BaseResource Stub.kvd Housing Stub.kvd");
        folder_.Write("Objects/Comet.kvd", "Transform At.kvd");
        // Stand-ins: the HUD keeps only resources waiting to be placed.
        folder_.Write("Components/BaseResources/Stub.kvd", "");
        folder_.Write("Components/Housings/Stub.kvd", "");
        folder_.Write("Objects/Sleeping.kvd", "Transform At.kvd");
        folder_.Write("Components/Players/Hero.kvd", "[MoveForce] 1500 \n[ZoomForce] 10000 \n");
        folder_.Write("Components/PlayerHuds/Hero.kvd", "");
        folder_.Write("Components/ViewCircles/TestViewCircle.kvd", "[ViewSize] 256 \n");
        folder_.Write("Objects/Hero.kvd", "Transform At.kvd Player Hero.kvd PlayerHud Hero.kvd");
        hero_ = factory_.CreateObject("Objects/Hero.kvd", true, true).Get();
        SetupDebugHotKeys();
    }

    // The files of the objects in the first player's queue, in order.
    std::vector<std::string> Queue() const {
        std::vector<std::string> files;
        for (const Handle<GameObject>& item : hero_->GetComponent<PlayerHud>()->GetItems())
            files.push_back(item.Get() ? item.Get()->GetArchetypeFile() : "gone");
        return files;
    }

    GameObject* hero_ = nullptr;
};

TEST_F(DebugHotKeysTest, EachKeyDoesItsOneThing) {
    Sound sound(0.5f, 1.0f, AudioOutput::None);
    Camera* camera = graphics_->GetActiveCamera();
    ASSERT_NE(camera, nullptr);
    const Vector3 eye = camera->GetTransform()->position_;
    const float step = camera->cameraSpeed_ * Core::GetDefaultFrameTime();

    // B mutes the music and gives it back the volume it had.
    Press(SDLK_b);
    EXPECT_EQ(sound.GetMusicVolume(), 0.0f);
    Press(SDLK_b);
    EXPECT_EQ(sound.GetMusicVolume(), 0.5f);

    // Numeric-pad + and - hand test objects to the first player, in turn.
    Press(SDLK_KP_PLUS);
    Press(SDLK_KP_PLUS);
    Press(SDLK_KP_PLUS);
    for (int i = 0; i < 4; ++i) Press(SDLK_KP_MINUS);
    EXPECT_EQ(Queue(), (std::vector<std::string>{
                           "Objects/TurretCart.kvd", "Objects/BoosterCart.kvd",
                           "Objects/TurretCart.kvd", "Objects/Industry.kvd", "Objects/Housing.kvd",
                           "Objects/Bridge.kvd", "Objects/Industry.kvd"}));

    // End makes a comet, which nobody is handed.
    const size_t objects = factory_.GetObjects().size();
    Press(SDLK_END);
    EXPECT_EQ(factory_.GetObjects().size(), objects + 1);
    EXPECT_EQ(factory_.Find(factory_.GetLastId())->GetArchetypeFile(), "Objects/Comet.kvd");
    EXPECT_EQ(Queue().size(), 7u);

    // Numeric-pad 1 flips the orthographic view.
    Press(SDLK_KP_1);
    EXPECT_TRUE(graphics_->orthographic_);
    Press(SDLK_KP_1);
    EXPECT_FALSE(graphics_->orthographic_);

    // The arrows move the camera by its speed a frame, every frame held.
    Press(SDLK_UP, 3);
    EXPECT_NEAR(camera->GetTransform()->position_.z, eye.z + 3 * step, 1e-3f);
    Press(SDLK_DOWN);
    const Vector3 moved = camera->GetTransform()->position_ - eye;
    EXPECT_NEAR(moved.y, 0.0f, 1e-3f);
    EXPECT_NEAR(moved.z, 2 * step, 1e-3f);
    // Right and Left along the camera's side.
    Press(SDLK_RIGHT, 2);
    EXPECT_NEAR((camera->GetTransform()->position_ - eye).x, 2 * step, 1e-3f);
    Press(SDLK_LEFT);
    EXPECT_NEAR((camera->GetTransform()->position_ - eye).x, step, 1e-3f);
    EXPECT_NEAR((camera->GetTransform()->position_ - eye).z, 2 * step, 1e-3f);

    // C holds free look on while held. Q (the same control) flips the
    // test view circle every frame held; the one taken out is unregistered.
    KeyEvent(true, SDLK_c);
    for (int frame = 0; frame < 3; ++frame) {
        KeyFrame();
        EXPECT_TRUE(camera->GetFreeLook());
        EXPECT_EQ(hero_->GetComponent<ViewCircle>() != nullptr, frame % 2 == 0) << frame;
        EXPECT_EQ(logic_->GetWorld().GetViewCircles().size(), frame % 2 == 0 ? 1u : 0u) << frame;
    }
    KeyEvent(false, SDLK_c);
    KeyFrame();
    EXPECT_FALSE(camera->GetFreeLook());
    EXPECT_EQ(logic_->GetWorld().GetViewCircles().size(), 1u)
        << "left as the last held frame made it";

    // T shows or hides the engine's bar (development build only).
    if (VANTORIN_DEVELOPMENT) {
        ASSERT_NE(TweakBar::GetMainBar(), nullptr);
        Press(SDLK_t);
        EXPECT_FALSE(TweakBar::GetMainBar()->GetBar()->visible_);
        Press(SDLK_t);
        EXPECT_TRUE(TweakBar::GetMainBar()->GetBar()->visible_);
    }
}

TEST_F(DebugHotKeysTest, GameOnlyStopsTheKeysAndASecondSetUpAddsNothing) {
    Sound sound(1.0f, 1.0f, AudioOutput::None);
    SetupDebugHotKeys();
    Press(SDLK_b);
    EXPECT_EQ(sound.GetMusicVolume(), 0.0f) << "one event a key, not two";

    const int32_t mode = Controller::debugInputMode_;
    Controller::debugInputMode_ = Controller::GameOnly;
    Press(SDLK_b);
    Press(SDLK_KP_1);
    Controller::debugInputMode_ = mode;
    EXPECT_EQ(sound.GetMusicVolume(), 0.0f);
    EXPECT_FALSE(graphics_->orthographic_);

    const uint8_t t = KeyCode::Letter('T');
    const Controller& debug = input_->GetDebugController();
    if (VANTORIN_DEVELOPMENT) {
        TwBar& bar = *TweakBar::GetMainBar()->GetBar();
        int general = 0;
        for (const auto& var : bar.GetVars())
            if (var->name == "Reload Data Files" || var->name.rfind("Step Mode", 0) == 0) ++general;
        EXPECT_EQ(general, 3);
        EXPECT_EQ(bar.FindVar("Step Mode : Turn On/Off (F1)")->key.key, int(KeyCode::F1));
        const bool stepMode = core_.GetStepMode();
        bar.FindVar("Step Mode : Turn On/Off (F1)")->Press();
        EXPECT_NE(core_.GetStepMode(), stepMode);
        EXPECT_EQ(debug.keyBindings_.count(t), 1u);
    } else {
        EXPECT_EQ(TweakBar::GetMainBar(), nullptr);
        EXPECT_EQ(debug.keyBindings_.count(t), 0u);
    }
}

TEST_F(DebugHotKeysTest, WithoutAPlayerHudNothingIsMade) {
    AssertRecorder recorder;
    delete hero_->RemoveComponent("PlayerHud");
    const size_t objects = factory_.GetObjects().size();
    Press(SDLK_KP_PLUS);
    Press(SDLK_KP_MINUS);
    EXPECT_EQ(factory_.GetObjects().size(), objects);
    if (VANTORIN_DEVELOPMENT) {
        EXPECT_TRUE(recorder.Saw("PlayerHud"));
    }
}

}  // namespace
}  // namespace Vantorin
