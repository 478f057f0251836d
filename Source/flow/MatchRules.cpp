/*
 * Watches the team scores through polled events and turns a reached limit into a requested change
 * of game state. Create registers the rules, Enable arms the win rule, and that rule's action,
 * StartWin, shows the announcement and queues the fade with its two timers. Most of the callbacks
 * capture this object, so it must stay alive until Clear has removed them. The order of events_
 * matters, because Enable takes the front entry to be the win rule.
 */
#include "flow/MatchRules.h"

#include "combat/CombatRegistry.h"
#include "core/Assert.h"
#include "core/Events.h"
#include "core/Factory.h"
#include "core/FilePath.h"
#include "core/FrameTime.h"
#include "core/Timer.h"
#include "flow/StateStack.h"
#include "rendering/Sprite.h"
#include "rendering/Text.h"

namespace Vantorin {

void MatchRules::Create() {
    // The check macros take the condition that means failure, not the one that should hold.
    // Returning here leaves events_ empty, which Enable allows for.
    if (VANTORIN_FAILED(!Events::Exists(), "Match rules need the events system.")) return;
    Events* events = Events::Instance();
    // Testing with >= still catches a score that jumps past the limit, such as 2 to 4 with a limit
    // of 3. The win rule must be pushed first. Handles are appended, so call Clear before creating
    // the rules again.
    events_.push_back(events->Create([this] { return combat_.GetTeam(0).score_ >= scoreLimit_; },
                                     [this] { StartWin(); }, false, true, false));
    events_.push_back(events->Create(
        [this] {
            return combat_.GetTeam(1).score_ >= scoreLimit_ ||
                   combat_.GetTeam(2).score_ >= scoreLimit_;
        },
        [this] {
            // Restart the level being played.
            if (GameState* top = states_.GetTop()) states_.RequestChange(top);
        },
        false, true, false));
}

void MatchRules::Enable() {
    // Disabling all the rules first gives the same result however often Enable is called.
    for (const Handle<Event>& rule : events_)
        if (Event* event = rule.Get()) event->Disable();
    if (!events_.empty())
        if (Event* win = events_.front().Get()) win->Enable();
}

std::string MatchRules::WinText(const Handle<GameObject>& leader, int team) {
    if (GameObject* object = leader.Get())
        return FilePath(object->GetArchetypeFile()).name_ + " Wins!";
    return "Team " + std::to_string(team) + " Wins!";
}

void MatchRules::Clear() {
    // The handles are dropped below even if the events system is already gone, so a later Create
    // starts from empty lists.
    if (Events::Exists()) {
        for (const Handle<Event>& rule : events_)
            if (rule.IsValid()) Events::Instance()->Remove(rule);
        for (const Handle<Event>& step : winEvents_)
            if (step.IsValid()) Events::Instance()->Remove(step);
    }
    events_.clear();
    winEvents_.clear();
}

void MatchRules::StartWin() {
    // Without a factory just the announcement is skipped; the fade and the menu change are still
    // queued.
    Factory* factory = Factory::Exists() ? Factory::Instance() : nullptr;
    const Team& winners = combat_.GetTeam(0);
    if (factory != nullptr) {
        GameObject* announcement = factory->CreateObject("Objects/TestText.kvd").Get();
        Text* text = announcement ? announcement->GetComponent<Text>() : nullptr;
        VANTORIN_ASSERT(AssertError, text == nullptr, "\"Objects/TestText.kvd\" has no Text.");
        // A leader who has left (the object destroyed) still gets the win,
        // in the team's name.
        VANTORIN_ASSERT(AssertWarning, !winners.leader_.IsValid(),
                        "The winning team's leader is gone; the team is named instead.");
        if (text != nullptr) {
            text->size_ = 25.0f;
            text->SetText(WinText(winners.leader_, 0));
        }
    }
    // No existence check is needed, since StartWin itself runs as an event's action.
    Events* events = Events::Instance();
    const Handle<Event> fade =
        events->Create([] { return true; }, [this] { FadeStep(); }, false, false, false);
    winEvents_.push_back(fade);
    // The fade handle is captured by value because this callback runs long after StartWin has
    // returned.
    winEvents_.push_back(Timer::CallAfter(kFadeEnd, false, [fade] {
        if (Event* event = fade.Get()) event->Destroy();
    }));
    // The fade event is ended at 4.9 seconds, ahead of this change at 5.0, because FadeStep
    // creates a black sprite whenever the handle is invalid and could otherwise make a new one
    // during the change.
    winEvents_.push_back(Timer::CallAfter(kMenuDelay, false, [this] {
        GameState* menu = mainMenu_ ? mainMenu_() : nullptr;
        if (VANTORIN_FAILED(menu == nullptr, "No main menu to return to after the win.")) return;
        // The level goes with every state over it: a state pushed in this
        // events pass (the editor's L, whose event acts before this timer)
        // is on top by the time the change runs.
        states_.RequestReplaceAll(menu);
    }));
}

void MatchRules::FadeStep() {
    // The handle belongs to the owner of this object, so a sprite that already exists is reused
    // and the first step creates one only if needed.
    if (!fadeSprite_.IsValid() && Factory::Exists())
        fadeSprite_ = Factory::Instance()->CreateObject("Objects/BlackSprite.kvd");
    Sprite* sprite = fade_.Of(fadeSprite_);
    if (sprite == nullptr) return;
    float& alpha = sprite->color_.w;
    // Alpha approaches 1.0 from either side; at exactly 1.0 neither branch runs, so further steps
    // leave the screen black.
    if (alpha < 1.0f)
        IncreaseTowards(&alpha, 1.0f, 0.3f);
    else if (alpha > 1.0f)
        DecreaseTowards(&alpha, 1.0f, 0.3f);
}

}  // namespace Vantorin
