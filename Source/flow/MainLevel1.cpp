#include "flow/MainLevel1.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <utility>

#include "combat/Player.h"
#include "core/Assert.h"
#include "core/Connector.h"
#include "core/Core.h"
#include "core/Events.h"
#include "core/Factory.h"
#include "core/FrameTime.h"
#include "core/GameObject.h"
#include "core/Timer.h"
#include "core/Transform.h"
#include "flow/DebugHotKeys.h"
#include "flow/GameLogic.h"
#include "flow/MainMenu.h"
#include "input/Input.h"
#include "physics/Body.h"
#include "rendering/Camera.h"
#include "rendering/Graphics.h"
#include "rendering/Light.h"
#include "rendering/Model.h"
#include "rendering/Sprite.h"
#include "rendering/Text.h"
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
    const Transform* transform = LevelComponent<Transform>(handle);
    return transform != nullptr ? transform->position_ : Vector3();
}

Camera* LevelCamera() {
    return Graphics::Exists() ? Graphics::Instance()->GetActiveCamera() : nullptr;
}

// The economy's ghosts: (slot, file, x offset). A kind whose file the game
// does not have yet has no ghost.
struct TypeObject {
    int slot;
    const char* file;
    float offset;
};
const TypeObject kTypeObjects[] = {{1, "Objects/Industry.kvd", 1000.0f},
                                   {2, "Objects/Housing.kvd", 1100.0f},
                                   {4, "Objects/Turret.kvd", 1200.0f}};

// A ghost's look: its own model first, then those of the objects its
// Connector owns (a turret's gun), which are seen with it. Empty when the
// ghost has no model.
std::vector<Model*> GhostModels(GameObject* ghost) {
    std::vector<Model*> models;
    Model* own = ghost != nullptr ? ghost->GetComponent<Model>() : nullptr;
    if (own == nullptr) return models;
    models.push_back(own);
    if (const Connector* connector = ghost->GetComponent<Connector>())
        for (const Connector::Connection& part : connector->GetOwned())
            if (Model* model = LevelComponent<Model>(part.object_)) models.push_back(model);
    return models;
}

constexpr float kDegrees = 0.017453292f;
constexpr float kBubbleSeconds = 3.0f;
// The bubble counts down by a fixed step a frame: game time stands still.
constexpr float kBubbleStep = 0.016f;
constexpr float kTooltipFade = 0.1f;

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
    speechBubble_ = LevelObject("Objects/SpeechBubble.kvd");
    if (Transform* transform = LevelComponent<Transform>(speechBubble_))
        transform->position_.z = -100.0f;
    speechBubbleText_ = LevelObject("Objects/SpeechBubbleText.kvd");
    if (Sprite* sprite = LevelComponent<Sprite>(speechBubble_)) sprite->color_.w = 0.0f;
    if (Text* text = LevelComponent<Text>(speechBubbleText_)) {
        text->color_.w = 0.0f;
        text->worldSpace_ = true;
    }
    // 6. The black cover, opaque, in front of everything.
    const Handle<GameObject> cover = LevelObject("Objects/BlackSprite.kvd");
    blackScreen_.Set(LevelComponent<Sprite>(cover));
    if (Transform* transform = LevelComponent<Transform>(cover)) transform->position_.z = 1.0e12f;
    if (Sprite* sprite = blackScreen_.Get()) sprite->color_.w = 1.0f;
    // 7. The title logo, clear.
    const Handle<GameObject> logo = LevelObject("Objects/GameLogo.kvd");
    gameLogo_.Set(LevelComponent<Sprite>(logo));
    if (Transform* transform = LevelComponent<Transform>(logo)) transform->position_.z = 10.0f;
    if (Sprite* sprite = gameLogo_.Get()) sprite->color_.w = 0.0f;

    // 8. The level file, which must bring a camera and the first player.
    LoadLevelFile();
    ReportMissingCameraOrPlayer();

    // 9-13. The starter planet, a regular one, with the hero train and its
    // two passenger carts standing on it.
    logic.levelObjects_[0] = LevelObject("Objects/StarterPlanet.kvd");
    Planet* starter = LevelComponent<Planet>(logic.levelObjects_[0]);
    MakeHeroTrain(starter);
    if (starter != nullptr) starter->SetType(REGULAR);

    // 14. The developer keys; 15. the match rules, the win rule alone active.
    SetupDebugHotKeys();
    if (Events::Exists()) {
        logic.CreateMatchEvents();
        logic.EnableMatchEvents();
    }

    // 16. The pointer resources look for.
    mouseSelector_ = LevelObject("Objects/PauseMenuMouseSelector.kvd");
    // No point yet: the first step places the pointer wherever the mouse is
    // (a mouse at the origin left it there, 7 and 12 off its place, until
    // the mouse moved).
    constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
    lastMouseWorld_ = Vector3(kNone, kNone, kNone);
    // 17. The level's light.
    testLight_ = LevelObject("Objects/TestLight.kvd");
    if (Light* light = LevelComponent<Light>(testLight_)) {
        light->position_ = Vector3(0.5f, 0.0f, 0.5f);
        light->colour_ = Vector3(1.0f, 0.964706f, 0.286275f);
        light->intensity_ = 0.1f;
    }
    // 18. The cursor, drawn last, over everything, and only there.
    mouseCursor_ = LevelObject("Objects/Mouse.kvd");
    if (Graphics::Exists()) {
        Graphics& graphics = *Graphics::Instance();
        graphics.overlay_ = &mouseCursor_;
        if (Sprite* sprite = LevelComponent<Sprite>(mouseCursor_)) graphics.RemoveSprite(sprite);
    }
    // 19-22. The tooltip and its backdrop, empty and clear.
    mouseText_ = LevelObject("Objects/MouseText.kvd");
    mouseTextBackground_ = LevelObject("Objects/WhiteBackground.kvd");
    if (Text* text = LevelComponent<Text>(mouseText_)) {
        text->spacing_ = -0.4f;
        text->SetText("", false);
    }
    if (Sprite* sprite = LevelComponent<Sprite>(mouseTextBackground_)) {
        sprite->color_.w = 0.0f;
        sprite->textureName_ = "blacktex";
    }
    // 23. The ghosts missing, out of sight; a ghost cannot be hurt.
    for (const TypeObject& type : kTypeObjects) {
        Handle<GameObject>& slot = logic.levelObjects_[type.slot];
        if (slot.IsValid() || !std::filesystem::exists(type.file)) continue;
        slot = LevelObject(type.file, false);
        GameObject* object = slot.Get();
        if (object == nullptr) continue;
        if (Transform* transform = object->GetComponent<Transform>())
            transform->position_.x += type.offset;
        object->Initialize();
        for (Model* model : GhostModels(object)) {
            model->textureName_ = "greentex";
            model->visible_ = false;
        }
        delete object->RemoveComponent("Health");
    }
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
    EconomyRegistry::Calls& calls = economy.GetCalls();
    calls.showTooltip = [this](const std::string& text) { ShowTooltip(text); };
    calls.showBubble = [this](Handle<GameObject> speaker, float width, float height,
                              const std::string& text) {
        ShowSpeechBubble(speaker, width, height, text);
    };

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
    Train* train = LevelComponent<Train>(hero);
    if (train == nullptr) return hero;
    // The first cart is made far from everything (3000 along each axis) and
    // placed before it couples; the second couples first.
    const Handle<GameObject> first = LevelObject(kPassengerCartFile, false);
    if (Transform* transform = LevelComponent<Transform>(first))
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
    if (GameLogic::Instance()->GetFirstPlayer() == nullptr)
        LogError("The level file %s brings no player: nobody plays the level.",
                 GetLevelFile().c_str());
}

void MainLevel1::PlaceStartBuildings() {
    if (!GameLogic::Exists()) return;
    Planet* planet = LevelComponent<Planet>(GameLogic::Instance()->levelObjects_[0]);
    VANTORIN_FAIL_RETURN(planet == nullptr || planet->GetOwner() == nullptr,
                         "There is no starter planet for the start buildings.");
    const bool housing = PlaceStartBuilding(startHousing_, *planet, 120.0f * kDegrees);
    const bool industry = PlaceStartBuilding(startIndustry_, *planet, 60.0f * kDegrees);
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
    if (Light* light = LevelComponent<Light>(testLight_)) {
        const float turn = dt * 0.0125f, c = std::cos(turn), s = std::sin(turn);
        const Vector3 d = light->position_;
        light->position_ = Vector3(d.x * c - d.y * s, d.x * s + d.y * c, d.z);
    }
    // 6. The developer cell-circle test.
    if (!cellCirclesOff_) StepCellCircles();
    // 7. The ghosts pulse; hidden while nothing is on the mouse.
    if (GameLogic::Exists()) {
        GameLogic& logic = *GameLogic::Instance();
        const bool nothingHeld = logic.GetEconomy().GetResourcesOnMouse() == 0;
        for (int slot = 1; slot < EconomyRegistry::kLevelObjectCount; ++slot) {
            const std::vector<Model*> models = GhostModels(logic.levelObjects_[slot].Get());
            if (models.empty()) continue;
            Model* model = models.front();
            if (nothingHeld) model->visible_ = false;
            Oscillate(&model->colour_[1], 0.75f, 2.0f, 1.5f, 0.0f, 0.0f);
            model->ColourWritten();
            // Its parts (a turret's gun) show, hide and pulse with it.
            for (size_t part = 1; part < models.size(); ++part) {
                models[part]->visible_ = model->visible_;
                std::copy(model->colour_, model->colour_ + 4, models[part]->colour_);
                models[part]->ColourWritten();
            }
        }
    }
    // 8-10. The pointer, the cursor and the tooltip.
    StepCursor();
    // 11. The aliens' plans.
    if (GameLogic::Exists()) GameLogic::Instance()->GetAlienMind().Update();
    // 12. The speech bubble.
    UpdateSpeechBubble();
    // 13. The camera after the first player.
    if (Camera* camera = LevelCamera()) {
        const Player* player =
            GameLogic::Exists() ? GameLogic::Instance()->GetFirstPlayer() : nullptr;
        GameObject* owner = player != nullptr ? player->GetOwner() : nullptr;
        const Body* body = owner != nullptr ? owner->GetComponent<Body>() : nullptr;
        const Transform* transform = owner != nullptr ? owner->GetComponent<Transform>() : nullptr;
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
    const Transform* first = LevelComponent<Transform>(cellCircles_[0]);
    if (first == nullptr || first->position_.x >= 384.0f) {
        cellCirclesOff_ = true;
        return;
    }
    for (int i = 0; i < 8; ++i)
        if (Transform* transform = LevelComponent<Transform>(cellCircles_[i])) {
            transform->position_.x += 128.0f * kSteps[i][0];
            transform->position_.y += 128.0f * kSteps[i][1];
        }
}

void MainLevel1::StepCursor() {
    Text* text = LevelComponent<Text>(mouseText_);
    Sprite* backdrop = LevelComponent<Sprite>(mouseTextBackground_);
    if (Input::Exists()) {
        const Input& input = *Input::Instance();
        const Vector3 point = input.GetMousePoint();
        if (point.x != lastMouseWorld_.x || point.y != lastMouseWorld_.y ||
            point.z != lastMouseWorld_.z) {
            if (Body* body = LevelComponent<Body>(mouseSelector_))
                body->SetPosition(Vector3(point.x + 7.0f, point.y - 12.0f, point.z));
            lastMouseWorld_ = point;
            if (Graphics::Exists()) {
                const PresentParameters& buffer = Graphics::Instance()->presentParams_;
                const Vector3 at = MainMenu::CursorPosition(input.GetMouseX(), input.GetMouseY(),
                                                            float(buffer.backBufferWidth),
                                                            float(buffer.backBufferHeight));
                if (Transform* transform = LevelComponent<Transform>(mouseCursor_))
                    transform->position_ = at;
                const Vector3 beside(at.x + 0.06f, at.y - 0.07f, 0.0f);
                if (Transform* transform = LevelComponent<Transform>(mouseText_))
                    transform->position_ = beside;
                if (Transform* transform = LevelComponent<Transform>(mouseTextBackground_))
                    transform->position_ = beside;
            }
            if (text != nullptr) text->worldSpace_ = false;
            if (backdrop != nullptr) {
                backdrop->screenSpace_ = true;
                if (text != nullptr)
                    backdrop->size_.x = float(text->GetLetters().size()) * 0.022222222f + 0.01f;
            }
        }
    }
    // 9. The tooltip fades unless the resource under the mouse shows it
    // again; it stops at clear.
    if (text != nullptr) text->color_.w = std::max(0.0f, text->color_.w - kTooltipFade);
    if (backdrop != nullptr) backdrop->color_.w = std::max(0.0f, backdrop->color_.w - kTooltipFade);
    // 10. The cursor's colour and the tooltip's green.
    if (Sprite* sprite = LevelComponent<Sprite>(mouseCursor_)) {
        Oscillate(&sprite->color_.x, 0.5f, 0.75f, 1.0f, 0.0f, 0.0f);
        Oscillate(&sprite->color_.y, 0.0f, 0.5f, 1.0f, 0.0f, 0.0f);
        Oscillate(&sprite->color_.z, 0.75f, 0.0f, 1.0f, 0.0f, 0.0f);
    }
    if (text != nullptr) Oscillate(&text->color_.y, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f);
}

void MainLevel1::ShowTooltip(const std::string& words) {
    if (Text* text = LevelComponent<Text>(mouseText_)) {
        text->SetText(words, false);
        text->color_.w = 1.0f;
    }
    if (Sprite* backdrop = LevelComponent<Sprite>(mouseTextBackground_)) backdrop->color_.w = 1.0f;
}

void MainLevel1::ShowSpeechBubble(Handle<GameObject> speaker, float width, float height,
                                  const std::string& words) {
    speaker_ = speaker;
    if (Text* text = LevelComponent<Text>(speechBubbleText_)) {
        text->SetText(words, false);
        text->size_ = 7.0f;
    }
    bubbleTime_ = kBubbleSeconds;
    // While a bubble holds the multiplier at 0, the one to give back is
    // the one from before it.
    if (!bubbleHoldsTime_ && Core::Exists())
        savedTimeMultiplier_ = Core::Instance()->GetFrameTimeMultiplier();
    if (Sprite* sprite = LevelComponent<Sprite>(speechBubble_)) {
        sprite->size_ = Vector2(width, height);
        sprite->color_.w = 0.0f;
    }
    if (Text* text = LevelComponent<Text>(speechBubbleText_)) text->color_.w = 0.0f;
}

void MainLevel1::UpdateSpeechBubble() {
    Sprite* sprite = LevelComponent<Sprite>(speechBubble_);
    Text* text = LevelComponent<Text>(speechBubbleText_);
    Core* core = Core::Exists() ? Core::Instance() : nullptr;
    GameObject* speaker = speaker_.Get();
    if (speaker != nullptr && bubbleTime_ > 0.0f) {
        // A key or button going down ends it, and what the announcer still
        // had to say.
        if (Input::Exists() && Input::Instance()->GetAnyPress() > 0.0f) {
            bubbleTime_ = 0.0f;
            if (AnnouncerList* announcer = AnnouncerList::GetInstance())
                announcer->GetQueue().clear();
        }
        const Vector3 at = LevelPosition(speaker_);
        const Player* player =
            GameLogic::Exists() ? GameLogic::Instance()->GetFirstPlayer() : nullptr;
        GameObject* owner = player != nullptr ? player->GetOwner() : nullptr;
        if (Body* body = owner != nullptr ? owner->GetComponent<Body>() : nullptr)
            body->SetPosition(at);
        if (Camera* camera = LevelCamera()) {
            camera->target_.z = -400.0f;
            camera->autoZoom_ = true;
        }
        if (sprite != nullptr) sprite->color_.w = std::clamp(sprite->color_.w + 0.1f, 0.0f, 1.0f);
        if (text != nullptr) text->color_.w = std::clamp(text->color_.w + 0.1f, 0.0f, 1.0f);
        if (core != nullptr) {
            core->SetFrameTimeMultiplier(0.0f);
            bubbleHoldsTime_ = true;
        }
        bubbleTime_ -= kBubbleStep;
        const Vector3 bubble(at.x + 25.0f, at.y + 25.0f, 25.0f);
        if (Transform* transform = LevelComponent<Transform>(speechBubble_))
            transform->position_ = bubble;
        if (Transform* transform = LevelComponent<Transform>(speechBubbleText_))
            transform->position_ = Vector3(bubble.x, bubble.y + 3.0f, bubble.z);
        return;
    }
    if (sprite != nullptr) DecreaseTowards(&sprite->color_.w, 0.0f, 1.0f);
    if (text != nullptr) DecreaseTowards(&text->color_.w, 0.0f, 1.0f);
    speaker_ = Handle<GameObject>();
    if (core != nullptr && core->GetFrameTimeMultiplier() == 0.0f)
        core->SetFrameTimeMultiplier(savedTimeMultiplier_);
    bubbleHoldsTime_ = false;
}

void MainLevel1::Free() {
    if (Sound::Exists()) {
        Sound::Instance()->StopGroup(Sound::MusicGroup);
        Sound::Instance()->StopGroup(Sound::EffectsGroup);
    }
    if (Factory::Exists()) Factory::Instance()->DestroyAll();
    // The announcements and the placement still waiting go with the rest.
    if (Events::Exists()) Events::Instance()->Clear();
    if (GameLogic::Exists()) {
        GameLogic& logic = *GameLogic::Instance();
        logic.ClearLevelRegistries();
        EconomyRegistry::Calls& calls = logic.GetEconomy().GetCalls();
        calls.showTooltip = nullptr;
        calls.showBubble = nullptr;
    }
    if (Graphics::Exists() && Graphics::Instance()->overlay_ == &mouseCursor_)
        Graphics::Instance()->overlay_ = nullptr;
    // Time must not stand still for good because the level left mid-bubble.
    if (bubbleHoldsTime_ && Core::Exists())
        Core::Instance()->SetFrameTimeMultiplier(savedTimeMultiplier_);
    bubbleHoldsTime_ = false;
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
