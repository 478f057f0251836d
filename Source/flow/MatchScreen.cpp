#include "flow/MatchScreen.h"

#include <cmath>

#include "combat/Competitor.h"
#include "combat/Thruster.h"
#include "core/Core.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "flow/AnimatedPopup.h"
#include "flow/GameLogic.h"
#include "input/Controller.h"
#include "input/GameControl.h"
#include "physics/Body.h"
#include "world/AnnouncerList.h"

namespace Vantorin {

namespace {

// The far planet, with its notices above it.
const Vector3 kPlanet(-200.0f, 60.0f, 0.0f);
const Vector3 kNotice(-200.0f, 190.0f, -20.0f);
// A notice pulses and fades for about four seconds; the next follows.
constexpr float kPopupPeriod = 4.5f;
// The near planet the fight is on, the radius at which a competitor's body
// rests on it, and the spawn points of teams 0 and 1 above it.
const Vector3 kArena(150.0f, -90.0f, 0.0f);
constexpr float kRestingRadius = 81.0f;
const Vector3 kSpawnPoints[] = {Vector3(40.0f, 90.0f, 0.0f), Vector3(260.0f, 90.0f, 0.0f)};
const char* const kSpawnPointFiles[] = {"Objects/SpawnPoint.kvd", "Objects/SpawnPointTeam1.kvd"};
// The bots of teams 0 and 1, and the angles of their places on the planet.
const char* const kBotFiles[] = {"Objects/RedBot.kvd", "Objects/BlueBot.kvd"};
const float kBotAngles[] = {kPi * 0.7f, kPi * 0.3f};
// The pilot's place, hovering off the planet's left side, and the way out
// from the planet there (up and left).
const Vector3 kPilotStart(50.0f, -60.0f, 0.0f);
const Vector3 kPilotOut(-0.6f, 0.8f, 0.0f);

Vector3 OnArena(float angle) {
    return kArena + Vector3(std::cos(angle), std::sin(angle), 0.0f) * kRestingRadius;
}

// An object of the file at a place, its competitor (if any) in `team`.
GameObject* Place(Factory& factory, const char* file, const Vector3& at, int team = 0) {
    GameObject* object = factory.CreateObject(file, false).Get();
    if (object == nullptr) return nullptr;
    if (Competitor* competitor = object->GetComponent<Competitor>()) competitor->team_ = team;
    object->Initialize();
    PlaceObject(object, at);
    return object;
}

}  // namespace

void MatchScreen::Initialize() {
    time_ = 0.0f;
    nextPopup_ = 0.5f;
    nextHit_ = kHitPeriod;
    bots_.clear();
    if (!Factory::Exists() || !GameLogic::Exists()) return;
    Factory& factory = *Factory::Instance();
    GameLogic* logic = GameLogic::Instance();
    gameScoreLimit_ = logic->scoreLimit_;
    logic->scoreLimit_ = kScoreLimit;

    factory.CreateObject("Objects/MainCamera.kvd");
    Place(factory, "Objects/Planet.kvd", kPlanet);
    Place(factory, "Objects/RegularPlanet.kvd", kArena);
    for (int team = 0; team < 2; ++team) {
        Place(factory, kSpawnPointFiles[team], kSpawnPoints[team]);
        if (GameObject* bot = Place(factory, kBotFiles[team], OnArena(kBotAngles[team]), team))
            bots_.push_back(bot->GetHandle());
    }
    if (GameObject* pilot = Place(factory, "Objects/Pilot.kvd", kPilotStart))
        pilot_ = pilot->GetHandle();
    fight_.SetUp([&factory](const char* file, const Vector3& at,
                            int team) { return Place(factory, file, at, team); },
                 kArena, kRestingRadius);
    hero_ = factory.CreateObject("Objects/Player2.kvd");
    factory.CreateObject("Objects/AnnouncerList.kvd");
    rockets_.Start(factory);

    logic->CreateMatchEvents();
    logic->EnableMatchEvents();

    AnnouncerList::Announce(
        "|0.0,0.0,0.0,1.0|Welcome to |0.0,0.0,1.0,1.0|Quorvel|0.0,0.0,0.0,1.0|!");
    AnnouncerList::Announce(
        "|0.0,0.0,0.0,1.0|A |0.0,0.5,0.0,1.0|new planet|0.0,0.0,0.0,1.0| was found.");
}

void MatchScreen::Free() {
    if (GameLogic::Exists() && gameScoreLimit_ > 0)
        GameLogic::Instance()->scoreLimit_ = gameScoreLimit_;
    BaseLevel::Free();
}

void MatchScreen::PopUp() {
    if (GameLogic::Exists())
        GameLogic::Instance()->AddPopup(new AnimatedPopup("Objects/NewPlanet.kvd", kNotice));
}

void MatchScreen::Hit() {
    for (const Handle<GameObject>& bot : bots_) {
        Competitor* competitor = ComponentOf<Competitor>(bot.Get());
        if (competitor == nullptr || competitor->dead_ || competitor->protected_) continue;
        competitor->TakeDamage(hero_);
        return;
    }
}

void MatchScreen::Fly(float previous, float now, bool outward) {
    GameObject* pilot = pilot_.Get();
    Controller* controller = ComponentOf<Controller>(pilot);
    Thruster* thruster = ComponentOf<Thruster>(pilot);
    if (controller == nullptr || thruster == nullptr) return;
    auto reached = [&](float moment) { return previous < moment && now >= moment; };
    if (reached(kFlightStart)) {
        thruster->GetThrust().direction_ = outward ? kPilotOut : -kPilotOut;
        controller->SetControl(GameControl::Release, 1.0f);
    }
    if (reached(kFlightEnd)) controller->SetControl(GameControl::Release, 0.0f);
}

void MatchScreen::Update() {
    const float previous = time_;
    time_ += Core::Exists() ? Core::Instance()->GetDt() : 0.0f;
    if (time_ >= nextPopup_) {
        PopUp();
        nextPopup_ += kPopupPeriod;
    }
    if (time_ >= nextHit_) {
        Hit();
        nextHit_ += kHitPeriod;
    }
    const float flights = std::floor(previous / kFlightPeriod);
    const float cycle = flights * kFlightPeriod;
    Fly(previous - cycle, time_ - cycle, std::fmod(flights, 2.0f) == 0.0f);
    rockets_.Step(previous, time_);
    fight_.Step(previous, time_, bots_);
}

}  // namespace Vantorin
