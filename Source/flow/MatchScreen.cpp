#include "flow/MatchScreen.h"

#include "combat/Competitor.h"
#include "core/Core.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "flow/AnimatedPopup.h"
#include "flow/GameLogic.h"
#include "world/AnnouncerList.h"

namespace Vantorin {

namespace {

// Where the planet stands and where its notices appear above it.
const Vector3 kPlanet(-120.0f, 40.0f, 0.0f);
const Vector3 kNotice(-120.0f, 170.0f, -20.0f);
// A notice pulses and fades for about four seconds; the next follows.
constexpr float kPopupPeriod = 4.5f;

}  // namespace

void MatchScreen::Initialize() {
    time_ = 0.0f;
    nextPopup_ = 0.5f;
    won_ = false;
    if (!Factory::Exists() || !GameLogic::Exists()) return;
    Factory* factory = Factory::Instance();
    GameLogic* logic = GameLogic::Instance();

    factory->CreateObject("Objects/MainCamera.kvd");
    if (GameObject* planet = factory->CreateObject("Objects/Planet.kvd").Get())
        if (Transform* transform = planet->GetComponent<Transform>())
            transform->position_ = kPlanet;
    hero_ = factory->CreateObject("Objects/Player2.kvd");
    factory->CreateObject("Objects/AnnouncerList.kvd");

    logic->CreateMatchEvents();
    logic->EnableMatchEvents();

    AnnouncerList::Announce(
        "|0.0,0.0,0.0,1.0|Welcome to |0.0,0.0,1.0,1.0|Quorvel|0.0,0.0,0.0,1.0|!");
    AnnouncerList::Announce(
        "|0.0,0.0,0.0,1.0|A |0.0,0.5,0.0,1.0|new planet|0.0,0.0,0.0,1.0| was found.");
}

void MatchScreen::PopUp() {
    if (GameLogic::Exists())
        GameLogic::Instance()->AddPopup(new AnimatedPopup("Objects/NewPlanet.kvd", kNotice));
}

void MatchScreen::Update() {
    time_ += Core::Exists() ? Core::Instance()->GetDt() : 0.0f;
    if (time_ >= nextPopup_) {
        PopUp();
        nextPopup_ += kPopupPeriod;
    }
    if (!won_ && time_ >= kWinTime && GameLogic::Exists()) {
        won_ = true;
        // The player scores enough kills at once: team 0 reaches the limit
        // and the win rule fires in this frame's events pass.
        GameLogic* logic = GameLogic::Instance();
        GameObject* hero = hero_.Get();
        if (Competitor* competitor = hero ? hero->GetComponent<Competitor>() : nullptr) {
            competitor->kills_ = logic->scoreLimit_;
            logic->GetTeam(competitor->team_).UpdateLeader(competitor->team_);
        }
        AnnouncerList::Announce("|0.0,0.0,0.0,1.0|The match is over.");
    }
}

}  // namespace Vantorin
