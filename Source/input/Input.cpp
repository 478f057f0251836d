#include "input/Input.h"

#include <string>

#include "core/ComponentCreator.h"
#include "core/Factory.h"
#include "core/Settings.h"
#include "core/TweakBar.h"
#include "core/Vector2.h"
#include "core/WindowMessages.h"
#include "input/Gamepad.h"
#include "platform/GamepadPorts.h"

namespace Vantorin {

namespace {

// What the mouse ray's direction loses in x and y, by the camera's distance
// from the game plane (c is the camera's z, negative in front of the plane).
// Measured by hand so that the point found matches what is seen.
Vector2 DistanceCorrection(float c) {
    const float distance = -c;
    if (distance < 1200.0f) return Vector2(0.000013f * c + 0.0214f, -0.00002f * c - 0.018f);
    if (distance <= 3500.0f) return Vector2(0.0000016f * c + 0.008f, 0.002f - 0.0000033f * c);
    return Vector2(0.0000016f * c + 0.009f, 0.0125f - 0.0000003f * c);
}

#if VANTORIN_DEVELOPMENT
void SetDebugInputEntry(const void* value, void* input) {
    static_cast<Input*>(input)->SetDebugInputMode(*static_cast<const int32_t*>(value));
}

void GetDebugInputEntry(void* value, void*) {
    *static_cast<int32_t*>(value) = Controller::debugInputMode_;
}
#endif

}  // namespace

Input::Input() {
    Factory::Instance()->AddCreator<Controller>();
    // A pad without a mapping is the usual gamepad trouble on this platform:
    // players add theirs to a file next to their settings.
    std::string mappings;
    if (Settings::Exists())
        mappings =
            Settings::Instance()->GetDocumentsFolder() + "/" + GamepadPorts::kMappingFileName;
    GamepadPorts::Open(mappings);
    GamepadPorts::Update();
    PollNewGamepads();
    controllers_.PushBack(&debugController_);
#if VANTORIN_DEVELOPMENT
    AddTweakEntries();
#endif
}

Input::~Input() {
    for (Gamepad* pad : gamepads_) delete pad;
    gamepads_.clear();
    GamepadPorts::Close();
    controllers_.Remove(&debugController_);
    VANTORIN_ASSERT(AssertError, controllers_.Size() > 0, "List still has %d live objects.",
                    controllers_.Size());
    // A controller left behind would otherwise reach into this list after it
    // is gone, when its own object is deleted.
    controllers_.Clear();
}

#if VANTORIN_DEVELOPMENT
void Input::AddTweakEntries() {
    TweakBar* bar = TweakBar::GetMainBar();
    if (bar == nullptr) return;
    bar->SetGroup("INPUT");
    bar->AddButton(
        "Pause_Replay", [this] { replay_.TogglePlayback(); }, "label='Play'");
    bar->AddButton(
        "Restart_Replay", [this] { replay_.Restart(); }, "label='Restart Replay'");
    bar->AddButton(
        "Record_Input", [this] { replay_.ToggleRecording(); }, "label='Start New Input Recording'");
    static const TwEnumVal modes[] = {{Controller::GameOnly, "Game Only"},
                                      {Controller::DebugOnly, "Debug Only"},
                                      {Controller::GameAndDebug, "Game And Debug"}};
    const TwType modeType = TwDefineEnum("DebugInput", modes, 3);
    bar->AddVarCB("Debug Input", modeType, SetDebugInputEntry, GetDebugInputEntry, this, "");
    bar->AddVar(TweakBar::ReadWrite, "Mouse OffsetX", TW_TYPE_FLOAT, &mouseOffsetX_, "precision=5");
    bar->AddVar(TweakBar::ReadWrite, "Mouse OffsetY", TW_TYPE_FLOAT, &mouseOffsetY_, "precision=5");
    bar->CloseGroup();
}
#endif

// A key held while the mode changes (on the tweak bar) comes up in a mode in
// which a controller shut off does not hear it: without letting go here, that
// controller would hold the key until the mode let it listen again.
void Input::SetDebugInputMode(int32_t mode) {
    Controller::debugInputMode_ = mode;
    for (Controller& controller : controllers_)
        if (!controller.AcceptsChanges()) controller.ReleaseAll();
}

void Input::AddController(Controller* controller) {
    if (controller->GetList() != nullptr) return;
    controllers_.PushBack(controller);
}

void Input::HandleMessage(Message* message) {
    switch (message->type_) {
        case MessageType::VirtualKey:
            pressAccumulator_ = static_cast<VirtualKey*>(message)->down_ ? 1.0f : 0.0f;
            Dispatch(message);
            break;
        case MessageType::MouseButton:
            // A press and a double click (257) both have 1 in the low byte.
            pressAccumulator_ =
                static_cast<float>(static_cast<MouseButton*>(message)->state_ & 0xFF);
            Dispatch(message);
            break;
        case MessageType::MouseWheel:
            Dispatch(message);
            break;
        case MessageType::MouseMove: {
            const MouseMove* move = static_cast<MouseMove*>(message);
            mouseX_ = move->x_;
            mouseY_ = move->y_;
            break;
        }
        default:
            break;
    }
}

// Every controller hears each message once; the debug controller is one of
// them. (Handing it every message a second time would make a key release
// look like "no change" and so wipe its released flag.)
void Input::Dispatch(Message* message) {
    for (auto it = controllers_.Begin(); it != controllers_.End();) {
        Controller& controller = *it;
        ++it;
        controller.HandleMessage(message);
    }
}

// Looks at every port without a record, not only those above the number of
// records: with pads on ports 0 and 2 and none on 1, counting would give
// port 2 a second record and never look at port 1 again.
void Input::PollNewGamepads() {
    bool known[GamepadPorts::kPortCount] = {};
    for (const Gamepad* pad : gamepads_) known[pad->port_] = true;
    for (int port = 0; port < GamepadPorts::kPortCount; ++port) {
        GamepadState state;
        if (known[port] || !GamepadPorts::GetState(port, &state)) continue;
        // The poll that found the pad counts: a controller bound to it
        // before the next update sees it connected, with its reading.
        Gamepad* pad = new Gamepad(port);
        pad->connected_ = true;
        pad->state_ = state;
        gamepads_.push_back(pad);
    }
}

// In order: the press summary of the last frame, the debug controller's own
// update, new pads, every pad's reading, the mouse ray, and last the frame
// step of every controller. Keys and buttons arrive after this, in the
// window's pump; the controllers of objects read their pads during the game
// logic's update.
void Input::Update() {
    if (pressAccumulator_ != 0.0f)
        anyPress_ = anyPress_ == 0.0f ? pressAccumulator_ : -0.1f;
    else
        anyPress_ = 0.0f;
    pressAccumulator_ = 0.0f;

    debugController_.Update();

    GamepadPorts::Update();
    PollNewGamepads();
    for (Gamepad* pad : gamepads_) pad->Poll();

    // Through the matrices of the last frame drawn: the camera has not moved
    // for this frame yet. Without a view the ray keeps its value.
    View view;
    if (viewSource_ && viewSource_(view))
        ComputeMouseRay(mouseX_, mouseY_, view.width, view.height, view.projection, view.view,
                        &mouseRay_);

    for (Controller& controller : controllers_) controller.StepFrame();
}

bool Input::ComputeMouseRay(float x, float y, float width, float height, const Matrix& projection,
                            const Matrix& view, MouseRay* ray) {
    if (width <= 0.0f || height <= 0.0f || projection(0, 0) == 0.0f || projection(1, 1) == 0.0f)
        return false;
    const float nx = 2.0f * x / width - 1.0f;
    const float ny = 1.0f - 2.0f * y / height;
    const Vector2 viewDirection(nx / projection(0, 0), ny / projection(1, 1));
    const Matrix inverseView = MatrixInverse(view);
    const Vector3 origin = Vector3TransformCoord(Vector3(nx, ny, 0.0f), inverseView);
    const Vector2 turned = Vector2TransformNormal(viewDirection, inverseView);
    const float c = origin.z;
    const Vector2 correction = DistanceCorrection(c);
    const Vector3 direction(turned.x - correction.x, turned.y - correction.y, 1.0f);
    ray->origin = origin;
    ray->direction = direction;
    ray->point = origin + direction * -c;
    return true;
}

}  // namespace Vantorin
