/*
 * Sets up a human player's input and states and ties the player to the combat registry. Initialize
 * takes the player's index from the number already registered, derives the gamepad port from it,
 * binds either a pad or keyboard and mouse, adds the states and then registers. StateParts and
 * ControlsAct are static helpers, the first fetching the components a state works on, the second
 * telling whether play is unpaused. After setup, Update has one task, toggling the pause.
 */
#include "combat/Player.h"

#include <vector>

#include "combat/CombatRegistry.h"
#include "combat/Competitor.h"
#include "combat/PlayerState/Dead.h"
#include "combat/PlayerState/Normal.h"
#include "combat/PlayerState/RocketRiding.h"
#include "core/Assert.h"
#include "core/Events.h"
#include "core/GameObject.h"
#include "core/KeyCodes.h"
#include "core/StateMachine.h"
#include "core/Stream.h"
#include "input/Controller.h"
#include "input/GameControl.h"
#include "input/Gamepad.h"
#include "input/Input.h"
#include "physics/Body.h"
#include "platform/GamepadPorts.h"

namespace Vantorin {

namespace {

// The input system's record of the pad on the port when one answers there
// now, else -1. Records come in the order pads were found, not by port:
// pads on ports 0 and 2 are records 0 and 1.
int32_t ConnectedPadRecord(int32_t port) {
    // The first player's port is -1, which ends here and leads Initialize to the keyboard.
    if (port < 0 || !Input::Exists()) return -1;
    const std::vector<Gamepad*>& pads = Input::Instance()->GetGamepads();
    // Searches by port but returns the position in the list, which is what the controller's
    // gamepadIndex_ takes. A matching pad that fails its poll ends the search with -1, just like
    // no pad at all.
    for (size_t record = 0; record < pads.size(); ++record)
        if (pads[record] != nullptr && pads[record]->port_ == port)
            return pads[record]->Poll() ? static_cast<int32_t>(record) : -1;
    return -1;
}

}  // namespace

Player::~Player() {
    // Goes through combat_, the registry joined in Initialize, and not through Current(), which
    // may be another one or none by now.
    if (CombatRegistry* combat = combat_.Get()) combat->RemovePlayer(this);
}

void Player::Serialize(Stream& stream) {
    stream.Write("[MoveForce]").Write(moveForce_).Write("\n");
    stream.Write("[ZoomForce]").Write(zoomForce_).Write("\n");
}

void Player::Deserialize(Stream& stream) {
    stream.ReadChecked(moveForce_, "[MoveForce]").ReadChecked(zoomForce_, "[ZoomForce]");
}

void Player::Initialize() {
    CombatRegistry* registry = CombatRegistry::Current();
    // Counted before AddPlayer below, so the player does not count itself: the first gets 0, the
    // second 1. Without a registry the index is 0.
    playerIndex_ = registry ? static_cast<int32_t>(registry->GetPlayers().size()) : 0;
    // Shifted by one because the first player uses keyboard and mouse: index 0 gives port -1,
    // index 1 gives port 0, index 2 gives port 1.
    gamepadPort_ = playerIndex_ - 1;
    controller_ = ComponentOf<Controller>(owner_);
    stateMachine_ = ComponentOf<StateMachine>(owner_);
    body_ = ComponentOf<Body>(owner_);

    if (controller_) {
        const int32_t record = ConnectedPadRecord(gamepadPort_);
        // Record 0 is a valid pad, so the test must include it; -1 alone means that none answered.
        if (record >= 0) {
            BindGamepad(record);
        } else if (gamepadPort_ == -1) {
            BindKeyboardAndMouse();
        }
        // A later player without a pad gets no bindings.
    }

    // Needs stateMachine_ from the lookups above. It runs even without a controller, so such a
    // player still has its states.
    AddStates();

    if (registry) {
        registry->AddPlayer(this);
        combat_.Join(registry);
    }
}

void Player::AddStates() {
    // A machine that already runs states (the component initialized a
    // second time) keeps them.
    if (stateMachine_ == nullptr || stateMachine_->GetStateCount() != 0) return;
    VANTORIN_FAIL_RETURN(!Events::Exists(),
                         "A player's states change by events: without the events system the "
                         "player has none.");
    stateMachine_->AddState(new PlayerState::Normal);
    stateMachine_->AddState(new PlayerState::RocketRiding);
    stateMachine_->AddState(new PlayerState::Dead);
    // Every player starts by spawning.
    stateMachine_->SetInitialState(kDead);
}

StateMachine* Player::StateParts(const Handle<GameObject>& owner, const char* state,
                                 Player** player, Competitor** competitor) {
    // The outputs are written before the check, so after a failure some may be null and others
    // set. Callers must test the returned machine before using either of them.
    GameObject* object = owner.Get();
    *player = ComponentOf<Player>(object);
    *competitor = ComponentOf<Competitor>(object);
    StateMachine* machine = ComponentOf<StateMachine>(object);
    VANTORIN_FAIL_RETURN_VALUE(
        machine == nullptr || *player == nullptr || *competitor == nullptr, nullptr,
        "A player's %s state needs its object's StateMachine, Player and Competitor.", state);
    return machine;
}

bool Player::ControlsAct() {
    const CombatRegistry* combat = CombatRegistry::Current();
    // Without a registry nothing can be paused, so controls act.
    return combat == nullptr || !combat->IsPaused();
}

void Player::Update() {
    // Does not ask ControlsAct(), because the press that ends a pause comes while the game is
    // paused. IsTriggered is read through the controller, so a player without one cannot pause.
    if (controller_ == nullptr || !controller_->IsTriggered(GameControl::Pause)) return;
    if (CombatRegistry* registry = combat_.Get()) registry->TogglePause();
}

void Player::BindGamepad(int32_t record) {
    // Takes the record and not the port: a lone pad on port 2 is record 0, and binding by port
    // would point past the list. The caller has checked controller_, which is used here without a
    // test.
    controller_->gamepadIndex_ = record;
    controller_->BindGamepadButton(GameControl::Take, GamepadButton::A);
    controller_->BindGamepadButton(GameControl::Follow, GamepadButton::X);
    controller_->BindGamepadButton(GameControl::FollowNext, GamepadButton::B);
    controller_->BindGamepadButton(GameControl::FourthWeapon, GamepadButton::Y);
    controller_->BindGamepadButton(GameControl::Pause, GamepadButton::Start);
    controller_->BindGamepadButton(GameControl::Primary, GamepadButton::RightShoulder);
    controller_->BindGamepadButton(GameControl::Secondary, GamepadButton::LeftShoulder);
    struct AxisBinding {
        int control;
        int axis;
    };
    // Each stick direction counts as an axis of its own, so one stick feeds four controls. The
    // triggers stand in for the mouse buttons: left for Release, right for Select.
    const AxisBinding axes[] = {
        {GameControl::MoveUp, Controller::AxisLeftStickUp},
        {GameControl::MoveLeft, Controller::AxisLeftStickLeft},
        {GameControl::MoveDown, Controller::AxisLeftStickDown},
        {GameControl::MoveRight, Controller::AxisLeftStickRight},
        {GameControl::ZoomIn, Controller::AxisRightStickUp},
        {GameControl::SpareLeft, Controller::AxisRightStickLeft},
        {GameControl::ZoomOut, Controller::AxisRightStickDown},
        {GameControl::SpareRight, Controller::AxisRightStickRight},
        {GameControl::Release, Controller::AxisLeftTrigger},
        {GameControl::Select, Controller::AxisRightTrigger},
    };
    for (const AxisBinding& binding : axes)
        controller_->BindGamepadAxis(binding.control, binding.axis);
}

void Player::BindKeyboardAndMouse() {
    // A reference, so the entries below go straight into the controller's map. The map is keyed by
    // key: several keys may share a control, as Tab and 3 do for FollowNext, but giving a key a
    // second control would replace its first.
    std::unordered_map<uint8_t, int>& keys = controller_->keyBindings_;
    keys[KeyCode::Space] = GameControl::Take;
    keys[KeyCode::Letter('F')] = GameControl::Follow;
    keys[KeyCode::Tab] = GameControl::FollowNext;
    keys[KeyCode::Digit(3)] = GameControl::FollowNext;
    keys[KeyCode::Digit(4)] = GameControl::FourthWeapon;
    keys[KeyCode::Escape] = GameControl::Pause;
    keys[KeyCode::Letter(kPrimaryKey)] = GameControl::Primary;
    keys[KeyCode::Letter(kSecondaryKey)] = GameControl::Secondary;
    keys[KeyCode::Letter('W')] = GameControl::MoveUp;
    keys[KeyCode::Letter('S')] = GameControl::MoveDown;
    keys[KeyCode::Letter('A')] = GameControl::MoveLeft;
    keys[KeyCode::Letter('D')] = GameControl::MoveRight;
    keys[KeyCode::Up] = GameControl::ZoomIn;
    keys[KeyCode::Down] = GameControl::ZoomOut;
    controller_->mouseButtonControls_[0] = GameControl::Select;
    controller_->mouseButtonControls_[1] = GameControl::Release;
    // The wheel shares the zoom controls with the Up and Down keys, so code reading ZoomIn or
    // ZoomOut need not know which was used.
    controller_->wheelUpControl_ = GameControl::ZoomIn;
    controller_->wheelDownControl_ = GameControl::ZoomOut;
}

}  // namespace Vantorin
