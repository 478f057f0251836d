#include "flow/DebugHotKeys.h"

#include <cstdint>

#include "combat/Player.h"
#include "combat/PlayerHud.h"
#include "core/Assert.h"
#include "core/Component.h"
#include "core/Core.h"
#include "core/DataManager.h"
#include "core/Events.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/KeyCodes.h"
#include "core/TwBar.h"
#include "core/TweakBar.h"
#include "flow/GameLogic.h"
#include "flow/LevelEditor.h"
#include "flow/MainLevel1.h"
#include "input/Controller.h"
#include "input/Input.h"
#include "rendering/Camera.h"
#include "rendering/Graphics.h"
#include "sound/Sound.h"

namespace Vantorin {

namespace {

// Counts the registrations: only the events of the latest act, so a second
// registration without the events being cleared in between (a state
// initialized twice) never makes a key act twice. The older events stay
// until the next clearing, idle.
uint64_t& Registration() {
    static uint64_t registration = 0;
    return registration;
}

// The test spawns' turns and the music volume from before muting.
struct HotKeyState {
    bool boosterNext = false;
    int building = 0;
    float mutedMusicVolume = 1.0f;
};

HotKeyState& HotKeys() {
    static HotKeyState state;
    return state;
}

LevelEditor* HotKeyEditor() {
    return GameLogic::Exists() ? &GameLogic::Instance()->GetLevelEditor() : nullptr;
}

Camera* HotKeyCamera() {
    return Graphics::Exists() ? Graphics::Instance()->GetActiveCamera() : nullptr;
}

// The first player's object, or null after a report.
GameObject* FirstPlayerObject() {
    Player* player = GameLogic::Exists() ? GameLogic::Instance()->GetFirstPlayer() : nullptr;
    GameObject* object = player != nullptr ? player->GetOwner() : nullptr;
    VANTORIN_FAIL_RETURN_VALUE(object == nullptr, nullptr,
                               "A developer key needs the first player, and there is none.");
    return object;
}

// Creates the object and hands it to the first player's queue of objects
// waiting to be placed; without a first player or its "PlayerHud", reports
// and creates nothing. True when the object was made.
bool SpawnForFirstPlayer(const char* file) {
    GameObject* player = FirstPlayerObject();
    PlayerHud* hud = player != nullptr ? player->GetComponent<PlayerHud>() : nullptr;
    VANTORIN_FAIL_RETURN_VALUE(player != nullptr && hud == nullptr, false,
                               "The first player has no \"PlayerHud\" for %s.", file);
    if (hud == nullptr || !Factory::Exists()) return false;
    const Handle<GameObject> made = Factory::Instance()->CreateObject(file, true, false);
    if (made.GetId() == 0) return false;
    hud->AddItem(made);
    return true;
}

void ToggleTweakBars() {
    if (TweakBar* bar = TweakBar::GetMainBar())
        if (TwBar* model = bar->GetBar()) model->visible_ = !model->visible_;
}

// Mutes the music, or gives it back the volume it had before.
void ToggleMusic() {
    if (!Sound::Exists()) return;
    Sound* sound = Sound::Instance();
    HotKeyState& state = HotKeys();
    if (sound->GetMusicVolume() > 0.0f) {
        state.mutedMusicVolume = sound->GetMusicVolume();
        sound->SetMusicVolume(0.0f);
    } else {
        sound->SetMusicVolume(state.mutedMusicVolume);
    }
}

void SpawnCart() {
    HotKeyState& state = HotKeys();
    const char* cart = state.boosterNext ? "Objects/BoosterCart.kvd" : "Objects/TurretCart.kvd";
    if (SpawnForFirstPlayer(cart)) state.boosterNext = !state.boosterNext;
}

void SpawnComet() {
    if (Factory::Exists()) Factory::Instance()->CreateObject("Objects/Comet.kvd", true, false);
}

void SpawnBuilding() {
    static const char* const kBuildings[] = {"Objects/Industry.kvd", "Objects/Housing.kvd",
                                             "Objects/Bridge.kvd"};
    HotKeyState& state = HotKeys();
    if (SpawnForFirstPlayer(kBuildings[state.building])) state.building = (state.building + 1) % 3;
}

void ToggleOrthographic() {
    if (Graphics::Exists())
        Graphics::Instance()->orthographic_ = !Graphics::Instance()->orthographic_;
}

// The first player's test view circle: taken out and deleted when it has
// one (its destructor unregisters it), made from the test file otherwise.
void ToggleViewCircle() {
    GameObject* player = FirstPlayerObject();
    if (player == nullptr || !Factory::Exists()) return;
    const char* const kName = "ViewCircle";
    if (player->GetComponent(kName) != nullptr) {
        delete player->RemoveComponent(kName);
        return;
    }
    Component* circle = Factory::Instance()->CreateComponentFor(
        kName, "Components/ViewCircles/TestViewCircle.kvd", player->GetHandle());
    if (circle != nullptr && !player->AddComponent(kName, circle)) delete circle;
}

template <bool Forward, bool Positive>
void MoveCamera() {
    if (Camera* camera = HotKeyCamera())
        camera->Move(Forward ? &camera->forward_ : &camera->right_, Positive);
}

void SetFreeLook(bool on) {
    if (Camera* camera = HotKeyCamera()) camera->SetFreeLook(on);
}

struct HotKey {
    uint8_t key;
    int control;
    // Every frame while held rather than the first frame of a press.
    bool whilePressed;
    void (*action)();
};

// The table, in the order the events are registered. The conditions test
// controls, not keys: keys sharing a control (Q and C, End and ]) fire every
// event on it.
const HotKey kHotKeys[] = {
    {KeyCode::Letter('T'), Controller::Start, false, ToggleTweakBars},
    {KeyCode::Letter('B'), Controller::Extra5, false, ToggleMusic},
    {KeyCode::NumpadAdd, Controller::Extra6, false, SpawnCart},
    {KeyCode::End, Controller::PadY, false, SpawnComet},
    {KeyCode::NumpadSubtract, Controller::Extra7, false, SpawnBuilding},
    {KeyCode::Numpad0 + 1, Controller::Extra8, false, ToggleOrthographic},
    {KeyCode::Letter('Q'), Controller::PadA, true, ToggleViewCircle},
    {KeyCode::Letter('P'), Controller::PadX, true,
     [] {
         if (MainLevel1::Exists()) MainLevel1::Instance()->cellCirclesOff_ = false;
     }},
    {KeyCode::Up, Controller::DebugUp, true, MoveCamera<true, true>},
    {KeyCode::Left, Controller::DebugLeft, true, MoveCamera<false, false>},
    {KeyCode::Down, Controller::DebugDown, true, MoveCamera<true, false>},
    {KeyCode::Right, Controller::DebugRight, true, MoveCamera<false, true>},
    {KeyCode::Letter('C'), Controller::PadA, true, [] { SetFreeLook(true); }},
    {KeyCode::Letter('L'), Controller::PadB, false,
     [] {
         if (LevelEditor* editor = HotKeyEditor()) editor->Toggle();
     }},
    {KeyCode::RightBracket, Controller::PadY, false,
     [] {
         if (LevelEditor* editor = HotKeyEditor()) editor->SelectNext();
     }},
    {KeyCode::LeftBracket, Controller::Extra4, false,
     [] {
         if (LevelEditor* editor = HotKeyEditor()) editor->SelectPrevious();
     }},
};

#if VANTORIN_DEVELOPMENT
// The "GENERAL" entries of the engine's bar, added once for the run.
void AddGeneralEntries() {
    TweakBar* bar = TweakBar::GetMainBar();
    if (bar == nullptr || bar->GetBar() == nullptr ||
        bar->GetBar()->FindVar("Reload Data Files") != nullptr)
        return;
    const std::string group = bar->GetGroupDefinition();
    bar->SetGroup("GENERAL");
    bar->AddButton(
        "Step Mode : Turn On/Off (F1)",
        [] {
            if (Core::Exists()) Core::Instance()->ToggleStepMode();
        },
        "key=F1");
    bar->AddButton(
        "Step Mode : Advance (F2)",
        [] {
            if (Core::Exists()) Core::Instance()->StepFrame();
        },
        "key=F2");
    bar->AddButton(
        "Reload Data Files",
        [] {
            if (DataManager::Exists()) DataManager::Instance()->ReloadDataFiles();
        },
        "");
    bar->SetGroupDefinition(group);
}
#endif

}  // namespace

void SetupDebugHotKeys() {
#if VANTORIN_DEVELOPMENT
    AddGeneralEntries();
#endif
    if (!Input::Exists() || !Events::Exists()) return;
    Events* events = Events::Instance();
    const uint64_t registration = ++Registration();
    Controller& debug = Input::Instance()->GetDebugController();
    const auto add = [&](int control, bool whilePressed, bool idleValue, Event::Action action) {
        // The debug controller is looked up at every test: the events may
        // outlive the input system.
        // An event of an older registration stays idle.
        Event::Condition condition = [control, whilePressed, idleValue, registration] {
            if (registration != Registration() || !Input::Exists()) return idleValue;
            Controller& debug = Input::Instance()->GetDebugController();
            return whilePressed ? debug.IsPressed(control, 0.0f) : debug.IsTriggered(control, 0.0f);
        };
        events->Create(std::move(condition), std::move(action), idleValue, false, false);
    };
    for (const HotKey& hotKey : kHotKeys) {
        // The final build has no T, but keeps its event (which nothing then
        // fires), so both builds number their events alike.
        if (VANTORIN_DEVELOPMENT || hotKey.key != KeyCode::Letter('T'))
            debug.keyBindings_[hotKey.key] = hotKey.control;
        add(hotKey.control, hotKey.whilePressed, false, hotKey.action);
        // C's second event: idle while control 0 is held, so it acts in
        // every frame in which it is not (free look off).
        if (hotKey.key == KeyCode::Letter('C'))
            add(hotKey.control, true, true, [] { SetFreeLook(false); });
    }
}

}  // namespace Vantorin
