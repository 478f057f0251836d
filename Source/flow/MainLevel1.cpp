#include "flow/MainLevel1.h"

#include "combat/Player.h"
#include "core/Core.h"
#include "core/Events.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "flow/DebugHotKeys.h"
#include "flow/GameLogic.h"
#include "flow/PauseMenu.h"
#include "input/Controller.h"
#include "rendering/Camera.h"
#include "rendering/Graphics.h"
#include "sound/Sound.h"
#include "world/TransportRegistry.h"

namespace Vantorin {

namespace {

// World units a second at full stick (or a held key).
constexpr float kExploreSpeed = 420.0f;

}  // namespace

MainLevel1::MainLevel1() : LevelState("MainLevel1"), worldGrid_(MakeHooks()) {}

int MainLevel1::NextPathNumber() {
    TransportRegistry* transport = TransportRegistry::Current();
    return transport != nullptr ? transport->NextPathNumber() : 0;
}

int MainLevel1::GetPathCounter() const {
    const TransportRegistry* transport = TransportRegistry::Current();
    return transport != nullptr ? transport->GetPathCounter() : 0;
}

MainLevel1::~MainLevel1() = default;

// The grid takes plain functions: each passes its call on to the level.
// The level exists for as long as its grid does.
WorldGrid::Hooks MainLevel1::MakeHooks() {
    WorldGrid::Hooks hooks;
    hooks.revealedCell = [](Handle<GameObject>& fog) { return Instance()->FadeRevealedFog(fog); };
    hooks.cellCreated = [](WorldCell* cell, const Vector3& centre, int slot) {
        Instance()->CreateFog(cell, centre, slot);
    };
    hooks.cellChanged = [](WorldCell* cell) { Instance()->InitFogTile(cell); };
    hooks.cellRevealed = [](WorldCell* cell) { Instance()->RevealCell(cell); };
    hooks.frame = [] { Instance()->PlaceFogTiles(); };
    hooks.frontierCell = [](WorldCell* cell, int zero) { Instance()->GeneratePlanet(cell, zero); };
    return hooks;
}

void MainLevel1::ListMusic(MusicPlaylist& playlist) {
    playlist.Add("MajesticSpace");
    playlist.Add("Quorvel");
}

// The assets were loaded before: by the introduction, or at start for a
// developer's opening on the level.
void MainLevel1::Load() {
    ListMusic(music_);
    music_.Rewind();
}

void MainLevel1::Initialize() {
    LoadLevelFile();
    SetupDebugHotKeys();
    // The match rules, the win rule alone active: team 0 reaching the score
    // limit wins, and the main menu follows.
    if (GameLogic::Exists() && Events::Exists()) {
        GameLogic::Instance()->CreateMatchEvents();
        GameLogic::Instance()->EnableMatchEvents();
    }
}

void MainLevel1::Update() {
    PauseMenu::PollStartControl();
    if (Sound::Exists()) music_.Update(*Sound::Instance());
    Explore(Core::Exists() ? Core::Instance()->GetDt() : 0.0f);
    // Last: the fog follows where everything has moved this frame.
    worldGrid_.Update();
}

void MainLevel1::Explore(float dt) {
    if (!GameLogic::Exists()) return;
    const Player* player = GameLogic::Instance()->GetFirstPlayer();
    GameObject* explorer = player != nullptr ? player->GetOwner() : nullptr;
    Transform* transform = explorer != nullptr ? explorer->GetComponent<Transform>() : nullptr;
    if (transform == nullptr) return;
    // Until the player's own states move it, the first player's object
    // flies over the plane by its left stick (W, A, S, D on the keyboard).
    if (const Controller* controller = player->GetController()) {
        const float x = controller->GetValue(Controller::LeftStickRight) -
                        controller->GetValue(Controller::LeftStickLeft);
        const float y = controller->GetValue(Controller::LeftStickUp) -
                        controller->GetValue(Controller::LeftStickDown);
        transform->position_.x += x * kExploreSpeed * dt;
        transform->position_.y += y * kExploreSpeed * dt;
    }
    // The camera glides after it, keeping its height.
    Camera* camera = Graphics::Exists() ? Graphics::Instance()->GetActiveCamera() : nullptr;
    if (camera != nullptr) {
        camera->target_.x = transform->position_.x;
        camera->target_.y = transform->position_.y;
    }
}

void MainLevel1::Free() {
    if (Sound::Exists()) {
        Sound::Instance()->StopGroup(Sound::MusicGroup);
        Sound::Instance()->StopGroup(Sound::EffectsGroup);
    }
    EndLevel();
    // The cells go after their fog objects. The new origin is not settled:
    // nothing is made for it.
    worldGrid_.Reset();
}

void MainLevel1::Unload() {
    music_.Clear();
}

}  // namespace Vantorin
