#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "AssertRecorder.h"
#include "WindowStandIn.h"
#include "core/Core.h"
#include "core/Events.h"
#include "core/Transform.h"
#include "flow/ShippedLevelFixture.h"
#include "network/NetworkIdComponent.h"
#include "physics/Body.h"
#include "rendering/Sprite.h"
#include "rendering/Text.h"
#include "world/AnnouncerList.h"

namespace Vantorin {

// The shipped data files run by the real systems, headless, in step mode
// and frame by frame:
// each frame is one default frame of input, physics, game logic, events and
// the factory, so game time and delayed calls are exact. Reports are kept
// (quiet_): planets take network ids with no network system running.
class CombatScene : public ShippedLevelFixture {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    CombatScene() {
        Core::ResetFrameTiming();
        factory_.AddCreator<Sprite>();
        factory_.AddCreator<Text>();
        factory_.AddCreator<NetworkIdComponent>();
        core_.SetStepMode(true);
        for (System* system : {static_cast<System*>(input_.get()), static_cast<System*>(&window_),
                               static_cast<System*>(&physics_), static_cast<System*>(&logic_),
                               static_cast<System*>(&events_), static_cast<System*>(&factory_)})
            core_.AddSystem(system);
    }
    ~CombatScene() override {
        factory_.DestroyAll();
        core_.RemoveAllSystems();
    }

    // An object of the shipped file at a place.
    GameObject* Make(const std::string& file, const Vector3& at = Vector3()) {
        GameObject* object = factory_.CreateObject(file).Get();
        PlaceObject(object, at);
        return object;
    }
    // Runs whole frames of the default frame time.
    void Run(int frames) {
        for (int frame = 0; frame < frames; ++frame) {
            core_.StepFrame();
            core_.RunFrame();
        }
    }
    void RunSeconds(float seconds) { Run(static_cast<int>(seconds / kFrame + 0.5f)); }
    float GameTime() const { return core_.GetGameTime(); }
    // The announcer's newest message, empty when none waits.
    static std::string LastAnnouncement() {
        AnnouncerList* announcer = AnnouncerList::GetInstance();
        if (announcer == nullptr || announcer->GetQueue().empty()) return std::string();
        return announcer->GetQueue().back().text;
    }

    AssertRecorder quiet_;
    Core core_;
    WindowStandIn window_;
    Events events_;
};

}  // namespace Vantorin
