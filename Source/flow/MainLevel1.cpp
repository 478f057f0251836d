#include "flow/MainLevel1.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "combat/Player.h"
#include "core/Assert.h"
#include "core/Core.h"
#include "core/Events.h"
#include "core/Factory.h"
#include "core/FrameTime.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/Timer.h"
#include "core/Transform.h"
#include "flow/DebugHotKeys.h"
#include "flow/GameLogic.h"
#include "physics/Body.h"
#include "rendering/Camera.h"
#include "rendering/Graphics.h"
#include "rendering/Light.h"
#include "rendering/Model.h"
#include "rendering/Sprite.h"
#include "sound/Sound.h"
#include "world/AnnouncerList.h"
#include "world/BaseResource.h"
#include "world/EconomyRegistry.h"
#include "world/Planet.h"
#include "world/Resource.h"
#include "world/Train.h"
#include "world/TransportRegistry.h"

namespace Vantorin {

namespace {

// World units a second at full stick (or a held key).

}  // namespace

MainLevel1::MainLevel1() : CursorLevel("MainLevel1"), worldGrid_(MakeHooks()) {}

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

namespace {

Handle<GameObject> LevelObject(const char* file, bool initialize = true) {
    return Factory::Instance()->CreateObject(file, initialize);
}

template <class T>
T* LevelComponent(const Handle<GameObject>& handle) {
    GameObject* object = handle.Get();
    return object != nullptr ? object->GetComponent<T>() : nullptr;
}

Vector3 LevelPosition(const Handle<GameObject>& handle) {
    const Transform* transform = ComponentOf<Transform>(handle);
    return transform != nullptr ? transform->position_ : Vector3();
}

Camera* LevelCamera() {
    return Graphics::Exists() ? Graphics::Instance()->GetActiveCamera() : nullptr;
}

// A start building goes onto the planet as a placement by the player would
// put it, whatever the player holds: the count on the mouse is set aside for
// the pick-up and given back after. True when it was placed.
bool PlaceStartBuilding(const Handle<GameObject>& building, Planet& planet, float angle) {
    Resource* resource = ResourceOf(building.Get());
    if (resource == nullptr || resource->IsPlaced() || resource->IsHeld()) return false;
    EconomyRegistry* economy = resource->GetEconomy();
    const int onMouse = economy != nullptr ? economy->GetResourcesOnMouse() : 0;
    auto giveBackCount = [&] {
        if (economy != nullptr) economy->CountOnMouse(onMouse - economy->GetResourcesOnMouse());
    };
    if (economy != nullptr) economy->CountOnMouse(-onMouse);
    if (!resource->PickUp()) {
        giveBackCount();
        return false;
    }
    Body* body = resource->GetBody();
    if (body != nullptr) body->fixedZ_ = 0.0f;
    const int result = resource->PlaceOnPlanet(&planet, angle, 0.0f);
    if (result == Resource::NoRoom) {
        resource->Release();
        giveBackCount();
        return false;
    }
    if (result == Resource::Placed) planet.GetResources().PushBack(resource);
    if (body != nullptr) {
        body->collidable_ = false;
        body->SetAxisRotation(Vector3(0.0f, 1.0f, 0.0f), 0.0f);
    }
    // Undoes the queue's and the pick-up's sizes.
    if (Model* model = resource->GetModel()) model->size_ = resource->GetModelSize();
    const Vector3 from = LevelPosition(planet.GetOwner()->GetHandle());
    const Vector3 at = LevelPosition(building);
    resource->SetAngle(std::atan2(at.y - from.y, at.x - from.x));
    resource->OnPlaced();
    giveBackCount();
    return true;
}

}  // namespace

const char* const MainLevel1::kWelcomeText =
    "|0.0,0.0,0.0,1.0|Welcome to the |0.0,0.0,1.0,1.0|Quorvel|0.0,0.0,0.0,1.0|!\n"
    "It's time to embark on your galactic adventure!";
const char* const MainLevel1::kLocomotivesText =
    "|0.0,0.0,0.0,1.0|Our |1.0,0.0,0.0,1.0|locomotives|0.0,0.0,0.0,1.0| will bring you and\n"
    "your cities to far beyond places!";

void MainLevel1::Initialize() {
    Core* core = Core::Exists() ? Core::Instance() : nullptr;
    // 1. Free gave back any multiplier a bubble held: this is the real one.
    bubbleTime_ = 0.0f;
    bubbleHoldsTime_ = false;
    savedTimeMultiplier_ = core != nullptr ? core->GetFrameTimeMultiplier() : 1.0f;
    levelTime_ = 0.0f;
    fadeInDone_ = false;
    cellCirclesOff_ = true;
    gameLogo_.Reset();
    blackScreen_.Reset();
    if (!Factory::Exists() || !GameLogic::Exists()) {
        LoadLevelFile();
        return;
    }
    GameLogic& logic = *GameLogic::Instance();
    EconomyRegistry& economy = logic.GetEconomy();

    // 2-4. The bubble and its text, clear; the text in the world.
    MakeSpeechBubble();
    // 6. The black cover, opaque, in front of everything.
    const Handle<GameObject> cover = LevelObject("Objects/BlackSprite.kvd");
    blackScreen_.Set(ComponentOf<Sprite>(cover));
    if (Transform* transform = ComponentOf<Transform>(cover)) transform->position_.z = 1.0e12f;
    if (Sprite* sprite = blackScreen_.Get()) sprite->color_.w = 1.0f;
    // 7. The title logo, clear.
    const Handle<GameObject> logo = LevelObject("Objects/GameLogo.kvd");
    gameLogo_.Set(ComponentOf<Sprite>(logo));
    if (Transform* transform = ComponentOf<Transform>(logo)) transform->position_.z = 10.0f;
    if (Sprite* sprite = gameLogo_.Get()) sprite->color_.w = 0.0f;

    // 8. The level file, which must bring a camera and the first player.
    LoadLevelFile();
    ReportMissingCameraOrPlayer();

    // 9-13. The starter planet, a regular one, with the hero train and its
    // two passenger carts standing on it.
    logic.GetEconomy().levelObjects_[0] = LevelObject("Objects/StarterPlanet.kvd");
    Planet* starter = ComponentOf<Planet>(logic.GetEconomy().levelObjects_[0]);
    MakeHeroTrain(starter);
    if (starter != nullptr) starter->SetType(REGULAR);

    // 14. The developer keys; 15. the match rules, the win rule alone active.
    SetupDebugHotKeys();
    if (Events::Exists()) {
        logic.CreateMatchEvents();
        logic.EnableMatchEvents();
    }

    // 16. The pointer resources look for.
    MakeMouseSelector();
    // 17. The level's light.
    testLight_ = LevelObject("Objects/TestLight.kvd");
    if (Light* light = ComponentOf<Light>(testLight_)) {
        light->position_ = Vector3(0.5f, 0.0f, 0.5f);
        light->colour_ = Vector3(1.0f, 0.964706f, 0.286275f);
        light->intensity_ = 0.1f;
    }
    // 18-22. The cursor, drawn last, over everything, and only there; the
    // tooltip and its backdrop.
    MakePointer();
    // 23. The ghosts missing, out of sight.
    MakeGhosts(economy);
    // 24. The camera looks from 1000 units.
    if (Camera* camera = LevelCamera()) camera->target_.z = -1000.0f;
    // 25-27. The start buildings wait in the first player's queue.
    startIndustry_ = LevelObject("Objects/Industry.kvd", false);
    startHousing_ = LevelObject("Objects/Housing.kvd", false);
    for (auto [building, offset] : {std::pair{startIndustry_, 1300.0f}, {startHousing_, 1400.0f}}) {
        GameObject* object = building.Get();
        if (object == nullptr) continue;
        if (Transform* transform = object->GetComponent<Transform>())
            transform->position_.x += offset;
        object->Initialize();
    }
    economy.startIndustry_ = startIndustry_;
    economy.startHousing_ = startHousing_;
    logic.AddToPlayerHud(startIndustry_);
    logic.AddToPlayerHud(startHousing_);

    // The economy reaches the tooltip and the bubble through its calls.
    TakeEconomyCalls(economy);

    // 28. In game time, not while idle; Free takes back those still waiting.
    if (Events::Exists()) {
        Timer::CallAfter(16.0f, false, [this] { PlaceStartBuildings(); });
        Timer::CallAfter(13.0f, false, [] { AnnouncerList::Announce(kLocomotivesText); });
        Timer::CallAfter(8.0f, false, [] { AnnouncerList::Announce(kWelcomeText); });
    }
}

Handle<GameObject> MainLevel1::MakeHeroTrain(Planet* starter) {
    Handle<GameObject> hero;
    Planet::CreateTrain(hero, kHeroTrainFile, starter);
    Train* train = ComponentOf<Train>(hero);
    if (train == nullptr) return hero;
    // The first cart is made far from everything (3000 along each axis) and
    // placed before it couples; the second couples first.
    const Handle<GameObject> first = LevelObject(kPassengerCartFile, false);
    if (Transform* transform = ComponentOf<Transform>(first))
        transform->position_ = Vector3(3000.0f, 3000.0f, 3000.0f);
    if (GameObject* object = first.Get()) object->Initialize();
    if (Resource* resource = ResourceOf(first.Get())) resource->OnPlaced();
    train->AddCart(first.GetId());
    const Handle<GameObject> second = LevelObject(kPassengerCartFile);
    train->AddCart(second.GetId());
    if (Resource* resource = ResourceOf(second.Get())) resource->OnPlaced();
    return hero;
}

void MainLevel1::ReportMissingCameraOrPlayer() const {
    bool camera = false;
    for (const Factory::ObjectPair& pair : Factory::Instance()->GetObjects())
        camera = camera || pair.second->GetComponent<Camera>() != nullptr;
    if (!camera)
        LogError("The level file %s brings no camera: the level is seen from nowhere.",
                 GetLevelFile().c_str());
    if (GameLogic::Instance()->GetCombat().GetFirstPlayer() == nullptr)
        LogError("The level file %s brings no player: nobody plays the level.",
                 GetLevelFile().c_str());
}

void MainLevel1::PlaceStartBuildings() {
    if (!GameLogic::Exists()) return;
    Planet* planet = ComponentOf<Planet>(GameLogic::Instance()->GetEconomy().levelObjects_[0]);
    VANTORIN_FAIL_RETURN(planet == nullptr || planet->GetOwner() == nullptr,
                         "There is no starter planet for the start buildings.");
    const bool housing = PlaceStartBuilding(startHousing_, *planet, 120.0f * kDegree);
    const bool industry = PlaceStartBuilding(startIndustry_, *planet, 60.0f * kDegree);
    if ((housing || industry) && Sound::Exists()) Sound::Instance()->PlayOnce2D("pop");
    // 13. The alien faction starts.
    GameLogic::Instance()->GetAlienMind().ExpandNetwork(true);
}

void MainLevel1::Update() {
    const float dt = Core::Exists() ? Core::Instance()->GetDt() : 0.0f;
    // 1-3. The fade-in from black, the title logo until 8 s.
    levelTime_ += dt;
    Sprite* cover = blackScreen_.Get();
    if (!fadeInDone_ && levelTime_ < 2.0f && cover != nullptr) {
        DecreaseTowards(&cover->color_.w, 0.0f, 1.0f);
        if (cover->color_.w <= 0.0f) fadeInDone_ = true;
    }
    if (Sprite* logo = gameLogo_.Get()) {
        if (levelTime_ < 8.0f)
            IncreaseTowards(&logo->color_.w, 1.0f, 1.0f);
        else
            DecreaseTowards(&logo->color_.w, 0.0f, 1.0f);
    }
    // 4. The music.
    if (Sound::Exists()) music_.Update(*Sound::Instance());
    // 5. The light turns slowly about z.
    if (Light* light = light_.Of(testLight_)) {
        const float turn = dt * 0.0125f, c = std::cos(turn), s = std::sin(turn);
        const Vector3 d = light->position_;
        light->position_ = Vector3(d.x * c - d.y * s, d.x * s + d.y * c, d.z);
    }
    // 6. The developer cell-circle test.
    if (!cellCirclesOff_) StepCellCircles();
    // 7. The ghosts pulse.
    if (GameLogic::Exists()) StepGhosts(GameLogic::Instance()->GetEconomy());
    // 8-10. The pointer, the cursor and the tooltip.
    StepCursor();
    // 11. The aliens' plans.
    if (GameLogic::Exists()) GameLogic::Instance()->GetAlienMind().Update();
    // 12. The speech bubble.
    UpdateSpeechBubble();
    // 13. The camera after the first player.
    if (Camera* camera = LevelCamera()) {
        const Player* player =
            GameLogic::Exists() ? GameLogic::Instance()->GetCombat().GetFirstPlayer() : nullptr;
        GameObject* owner = player != nullptr ? player->GetOwner() : nullptr;
        const Body* body = playerBody_.Of(owner);
        const Transform* transform = playerTransform_.Of(owner);
        if (body != nullptr || transform != nullptr) {
            const Vector3& at = body != nullptr ? body->position_ : transform->position_;
            camera->target_.x = at.x;
            camera->target_.y = at.y;
        }
    }
    // 14. Last: the fog follows where everything has moved this frame.
    worldGrid_.Update();
}

void MainLevel1::StepCellCircles() {
    // One cell a frame outwards in eight directions until the first circle
    // has reached x 384.
    static const float kSteps[8][2] = {{1, 0}, {-1, 0}, {0, 1},  {0, -1},
                                       {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    for (Handle<GameObject>& circle : cellCircles_)
        if (!circle.IsValid() && Factory::Exists())
            circle = LevelObject("Objects/SimpleCircle.kvd");
    const Transform* first = cellCircleTransforms_[0].Of(cellCircles_[0]);
    if (first == nullptr || first->position_.x >= 384.0f) {
        cellCirclesOff_ = true;
        return;
    }
    for (int i = 0; i < 8; ++i)
        if (Transform* transform = cellCircleTransforms_[i].Of(cellCircles_[i])) {
            transform->position_.x += 128.0f * kSteps[i][0];
            transform->position_.y += 128.0f * kSteps[i][1];
        }
}

void MainLevel1::FaceSpeaker(const Vector3& at) {
    const Player* player =
        GameLogic::Exists() ? GameLogic::Instance()->GetCombat().GetFirstPlayer() : nullptr;
    GameObject* owner = player != nullptr ? player->GetOwner() : nullptr;
    if (Body* body = playerBody_.Of(owner)) body->SetPosition(at);
    if (Camera* camera = LevelCamera()) {
        camera->target_.z = -400.0f;
        camera->autoZoom_ = true;
    }
}

void MainLevel1::Free() {
    if (Sound::Exists()) {
        Sound::Instance()->StopGroup(Sound::MusicGroup);
        Sound::Instance()->StopGroup(Sound::EffectsGroup);
    }
    if (Factory::Exists()) Factory::Instance()->DestroyAll();
    // The announcements and the placement still waiting go with the rest.
    if (Events::Exists()) Events::Instance()->Clear();
    if (GameLogic::Exists()) GameLogic::Instance()->ClearLevelRegistries();
    LeaveCursor(GameLogic::Exists() ? &GameLogic::Instance()->GetEconomy() : nullptr);
    gameLogo_.Reset();
    blackScreen_.Reset();
    // The cells go after their fog objects. The new origin is not settled:
    // nothing is made for it.
    worldGrid_.Reset();
}

void MainLevel1::Unload() {
    music_.Clear();
}

}  // namespace Vantorin
