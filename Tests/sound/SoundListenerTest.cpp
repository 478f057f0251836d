#include <gtest/gtest.h>

#include <memory>

#include "SoundFiles.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "rendering/Camera.h"
#include "rendering/GraphicsHarness.h"
#include "sound/Sound.h"

namespace Vantorin {
namespace {

// The sound system on the loopback device beside the graphics system, with
// one camera, the active one, and a looping effect that the test places.
class SoundListenerTest : public ::testing::Test, protected GraphicsHarness {
protected:
    SoundListenerTest() : GraphicsHarness(80, 40) {
        sound_ = std::make_unique<Sound>(1.0f, 1.0f, AudioOutput::Loopback);
        cameraObject_ = new GameObject;
        transform_ = new Transform;
        camera_ = new Camera;
        cameraObject_->AddComponent(transform_);
        cameraObject_->AddComponent(camera_);
        cameraObject_->Initialize();
    }
    ~SoundListenerTest() override {
        sound_.reset();
        delete cameraObject_;
    }

    std::unique_ptr<Sound> sound_;
    GameObject* cameraObject_ = nullptr;
    Transform* transform_ = nullptr;
    Camera* camera_ = nullptr;
};

// The sound is heard from the active camera: its position, its forward and
// its up, whatever the listener was before.
TEST_F(SoundListenerTest, ListenerFollowsTheActiveCamera) {
    ASSERT_EQ(graphics_->GetActiveCamera(), camera_);
    ASSERT_TRUE(sound_->LoadFile(folder_.Write("beep.ogg", SineOgg(440.0f, 0.5f, 1)), false));
    SoundEntry* entry = sound_->Play("beep", true, false);
    ASSERT_NE(entry, nullptr);
    AudioDevice& device = sound_->GetDevice();
    device.SetListener(Vector3(), Vector3(0, 0, 1), Vector3(0, 1, 0));

    enum Ear { Left, Right };
    struct Case {
        Vector3 forward, up, offset;
        Ear louder;
    };
    // The camera stands at (1000, 0, -600), as the game's looks at its
    // plane from about a thousand units: every sound below lies to the right
    // of the origin, so only a listener on the camera hears the left ones.
    const Case cases[] = {
        {Vector3(0, 0, 1), Vector3(0, 1, 0), Vector3(-10, 0, 0), Left},
        {Vector3(0, 0, 1), Vector3(0, 1, 0), Vector3(10, 0, 0), Right},
        {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, -10), Right},  // right ear to -z
        {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 10), Left},
        {Vector3(0, 0, 1), Vector3(0, -1, 0), Vector3(-10, 0, 0), Right},  // upside down
    };
    const Vector3 eye(1000, 0, -600);
    for (const Case& c : cases) {
        transform_->position_ = eye;
        camera_->forward_ = c.forward;
        camera_->up_ = c.up;
        device.SetPosition(entry->channel_, eye + c.offset);
        sound_->Update(1.0f / 60.0f);
        const EarLevels levels = Measure(device);
        const double louder = c.louder == Left ? levels.left : levels.right;
        const double quieter = c.louder == Left ? levels.right : levels.left;
        EXPECT_GT(louder, 1.5 * quieter) << "offset " << c.offset.x << ", " << c.offset.z;
    }
}

}  // namespace
}  // namespace Vantorin
