#include "flow/Openings.h"

#include <iterator>

#include "combat/AlienMind.h"
#include "combat/CombatRegistry.h"
#include "combat/Player.h"
#include "core/Events.h"
#include "flow/BaseLevel.h"
#include "flow/GameLogic.h"
#include "flow/Introduction.h"
#include "flow/LevelEditor.h"
#include "flow/MainLevel1.h"
#include "flow/MainMenu.h"
#include "flow/NetworkTestingState.h"
#include "physics/Body.h"
#include "sound/Sound.h"
#include "world/EconomyRegistry.h"
#include "world/Region.h"
#include "world/RegionGeometry.h"

namespace Vantorin {

namespace {

// As if L were pressed in the main level at once, then ] as soon as the
// editor has listed the objects: the first object is outlined.
void OpenTheEditor(GameLogic& logic, Events& events) {
    LevelEditor& editor = logic.GetLevelEditor();
    editor.Toggle();
    events.Create([&editor] { return editor.IsOpen() && !editor.GetEntries().empty(); },
                  [&editor] { editor.SelectNext(); }, false, true, false);
}

// The first player is kept near the aliens' home planet once they have one:
// whenever no speech bubble holds the main level (a bubble brings the player
// to its speaker) and the player is further off, it is carried there (no
// longer following a train), so the camera and the player's view show their
// buildings and ships.
bool FirstPlayerAwayFromTheAliens(GameLogic& logic) {
    const Region* home = logic.GetAlienMind().GetHomeRegion();
    const Player* player = logic.GetCombat().GetFirstPlayer();
    const Body* body = player != nullptr ? player->GetBody() : nullptr;
    if (home == nullptr || body == nullptr || logic.GetMainLevel1().bubbleHoldsTime_) return false;
    const Circle circle = CircleOf(*home);
    const Vector3 offset(body->position_.x - circle.x, body->position_.y - circle.y, 0.0f);
    return offset.Length() > circle.radius + 150.0f;
}

void CarryFirstPlayerToTheAliens(GameLogic& logic) {
    const Region* home = logic.GetAlienMind().GetHomeRegion();
    Player* player = logic.GetCombat().GetFirstPlayer();
    Body* body = player != nullptr ? player->GetBody() : nullptr;
    if (home == nullptr || body == nullptr) return;
    const Circle circle = CircleOf(*home);
    player->following_ = false;
    body->SetPosition(Vector3(circle.x, circle.y + circle.radius + 20.0f, 0.0f));
    body->velocity_ = Vector3();
}

// The tutorial bubbles count as seen, so none brings the player back from
// the aliens.
void WatchTheAliens(GameLogic& logic, Events& events) {
    EconomyRegistry& economy = logic.GetEconomy();
    for (int tutorial = 0; tutorial < EconomyRegistry::TutorialCount; ++tutorial)
        economy.FirstTime(EconomyRegistry::Tutorial(tutorial));
    events.Create([&logic] { return FirstPlayerAwayFromTheAliens(logic); },
                  [&logic] { CarryFirstPlayerToTheAliens(logic); }, false, false, false);
}

}  // namespace

struct Openings::Opening {
    // What an opening loads before its state goes on the stack.
    enum class Loading {
        // Nothing: the state loads everything itself (the introduction).
        None,
        // Every texture, model and sound, as the introduction would have.
        Everything,
        // The sounds; the state loads its own level.
        Sounds,
    };

    const char* name;
    Loading loading;
    GameState* (*state)(Openings& openings, GameLogic& logic);
    // Pushed by a request, so the state loads in the first frame's update
    // rather than before the loop starts.
    bool requested;
    // Run once the state is on the stack; null for none.
    void (*scenario)(GameLogic& logic, Events& events);
};

// A won match leads to the main menu whichever screen it was played on.
const Openings::Opening Openings::kOpenings[] = {
    {"Introduction", Opening::Loading::None,
     [](Openings&, GameLogic& logic) -> GameState* { return &logic.GetIntroduction(); }, false,
     nullptr},
    {"MainLevel1", Opening::Loading::Everything,
     [](Openings&, GameLogic& logic) -> GameState* { return &logic.GetMainLevel1(); }, false,
     nullptr},
    {"MainMenu", Opening::Loading::Everything,
     [](Openings&, GameLogic& logic) -> GameState* { return &logic.GetMainMenu(); }, false,
     nullptr},
    {"Showcase", Opening::Loading::Sounds,
     [](Openings& openings, GameLogic&) -> GameState* { return &openings.showcase_; }, false,
     nullptr},
    {"TestScreen", Opening::Loading::Sounds,
     [](Openings& openings, GameLogic&) -> GameState* { return &openings.testScreen_; }, true,
     nullptr},
    {"Selection", Opening::Loading::Sounds,
     [](Openings& openings, GameLogic&) -> GameState* { return &openings.selectionScreen_; }, true,
     nullptr},
    {"MatchScreen", Opening::Loading::Sounds,
     [](Openings& openings, GameLogic&) -> GameState* { return &openings.matchScreen_; }, true,
     nullptr},
    {"Planets", Opening::Loading::Sounds,
     [](Openings& openings, GameLogic&) -> GameState* { return &openings.planets_; }, false,
     nullptr},
    {"Economy", Opening::Loading::Sounds,
     [](Openings& openings, GameLogic&) -> GameState* { return &openings.economy_; }, false,
     nullptr},
    {"LevelEditor", Opening::Loading::Everything,
     [](Openings&, GameLogic& logic) -> GameState* { return &logic.GetMainLevel1(); }, false,
     OpenTheEditor},
    {"NetworkTesting", Opening::Loading::Sounds,
     [](Openings& openings, GameLogic&) -> GameState* { return &openings.networkTesting_; }, false,
     nullptr},
    {"Aliens", Opening::Loading::Everything,
     [](Openings&, GameLogic& logic) -> GameState* { return &logic.GetMainLevel1(); }, false,
     WatchTheAliens},
};

std::vector<std::string> Openings::Names() {
    std::vector<std::string> names;
    for (const Opening& opening : kOpenings) names.push_back(opening.name);
    return names;
}

bool Openings::IsKnown(const std::string& name) {
    if (name.empty()) return true;
    for (const Opening& opening : kOpenings)
        if (name == opening.name) return true;
    return false;
}

void Openings::Open(const std::string& name, GameLogic& logic, Sound& sound, Events& events) {
    const Opening* chosen = &kOpenings[0];
    for (const Opening& opening : kOpenings)
        if (name == opening.name) chosen = &opening;
    if (chosen->loading == Opening::Loading::Everything) BaseLevel::LoadAssets();
    if (chosen->loading != Opening::Loading::None) sound.LoadAll();
    GameState* state = chosen->state(*this, logic);
    if (chosen->requested)
        logic.RequestPushState(state);
    else
        logic.PushState(state);
    if (chosen->scenario != nullptr) chosen->scenario(logic, events);
}

}  // namespace Vantorin
