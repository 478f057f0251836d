#pragma once

#include <functional>
#include <vector>

#include "core/IntrusiveList.h"
#include "core/Matrix.h"
#include "core/Replay.h"
#include "core/Singleton.h"
#include "core/System.h"
#include "core/Vector3.h"
#include "input/Controller.h"

namespace Vantorin {

class Gamepad;
class Message;

// Gathers what the player does with keyboard, mouse and gamepads: owns the
// records of the gamepad ports, lists every controller and hands them the
// window's key, button and wheel messages, keeps the mouse position and the
// point of the game plane (z = 0) under the mouse, and owns the debug
// controller of the developer hot keys and the input recorder. Updated first
// in every frame.
class Input : public Singleton<Input>, public System {
public:
    // Where the mouse points: a ray and the point where it meets z = 0.
    struct MouseRay {
        Vector3 origin;
        Vector3 direction;
        Vector3 point;
    };

    // What the mouse ray is seen through: the matrices and back-buffer size
    // of the last frame drawn.
    struct View {
        Matrix projection;
        Matrix view;
        float width = 0.0f;
        float height = 0.0f;
    };
    // Fills a View; false when there is nothing to see through.
    using ViewSource = std::function<bool(View&)>;

    // Registers the "Controller" component with the factory and picks up the
    // pads already plugged in.
    Input();
    ~Input() override;

    const char* GetName() const override { return "Input"; }
    // Key, button and wheel messages go to every controller; a mouse move
    // only updates the mouse position.
    void HandleMessage(Message* message) override;
    // See Input.cpp for the order of the steps.
    void Update() override;

    // Hands Input the view for the mouse ray (the program gives it the
    // renderer's); without one, or while it gives none, the ray keeps its value.
    void SetViewSource(ViewSource source) { viewSource_ = std::move(source); }

    // Sets the program's debug-input mode (Controller::debugInputMode_); every
    // listed controller the new mode shuts off lets go of what it holds.
    void SetDebugInputMode(int32_t mode);

    // Links a controller at the back of the list (a controller's Initialize).
    void AddController(Controller* controller);

    float GetMouseX() const { return mouseX_; }
    float GetMouseY() const { return mouseY_; }
    const Vector3& GetMouseRayOrigin() const { return mouseRay_.origin; }
    const Vector3& GetMouseRayDirection() const { return mouseRay_.direction; }
    // The point of the game plane z = 0 under the mouse.
    const Vector3& GetMousePoint() const { return mouseRay_.point; }
    // The value of the first key or button press of a frame in the frame
    // after it, -0.1 in further frames with presses, 0 in frames without.
    float GetAnyPress() const { return anyPress_; }
    const std::vector<Gamepad*>& GetGamepads() const { return gamepads_; }
    const IntrusiveList<Controller>& GetControllers() const { return controllers_; }
    Controller& GetDebugController() { return debugController_; }
    Replay& GetReplay() { return replay_; }

    // The ray under the mouse at (x, y) in a back buffer of width x height
    // pixels seen through the projection and view, with the correction by
    // the camera's distance from the plane. False (and `ray` untouched) for
    // an empty back buffer or a projection without a scale.
    static bool ComputeMouseRay(float x, float y, float width, float height,
                                const Matrix& projection, const Matrix& view, MouseRay* ray);

private:
    void Dispatch(Message* message);
    void PollNewGamepads();
#if VANTORIN_DEVELOPMENT
    void AddTweakEntries();
#endif

    float mouseX_ = 0.0f;
    float mouseY_ = 0.0f;
    MouseRay mouseRay_;
    ViewSource viewSource_;
    std::vector<Gamepad*> gamepads_;
    IntrusiveList<Controller> controllers_;
    // Set by key and button messages during a frame.
    float pressAccumulator_ = 0.0f;
    float anyPress_ = 0.0f;
    // Tweakable; nothing reads them.
    float mouseOffsetX_ = 0.0f;
    float mouseOffsetY_ = 0.0f;
    // Declared after the list: it leaves the list before the list goes.
    Controller debugController_;
    Replay replay_;
};

}  // namespace Vantorin
