#pragma once

#include <string>
#include <vector>

#include "CombatScene.h"
#include "combat/Competitor.h"
#include "combat/Weapon.h"
#include "input/Controller.h"
#include "physics/Body.h"
#include "sound/Sound.h"

namespace Vantorin {

// The shipped data run frame by frame (CombatScene) with a sound system
// without a device (a test loads the sounds its fighters name): fighters
// are shipped pilots (Controller, Competitor, a Body of radius 12 out of
// gravity) armed through Weapon::Give, and their controls go down or up
// through the window's hand-over.
class WeaponScene : public CombatScene {
protected:
    ~WeaponScene() override { factory_.DestroyAll(); }

    GameObject* Fighter(const Vector3& at = Vector3(400, 0, 0)) {
        GameObject* fighter = Make("Objects/Pilot.kvd", at);
        controller_ = fighter->GetComponent<Controller>();
        return fighter;
    }
    template <class W>
    W* Arm(GameObject* fighter, const std::string& file) {
        return static_cast<W*>(Weapon::Give(fighter, W::kTypeName, file));
    }
    // The control goes down or up in the next frame.
    void Hold(int control, bool held) {
        Controller* controller = controller_;
        window_.Queue(
            [controller, control, held] { controller->SetControl(control, held ? 1.0f : 0.0f); });
    }
    // Pressed for one frame, then let go: the release acts in the second.
    void Click(int control) {
        Hold(control, true);
        Run(1);
        Hold(control, false);
        Run(1);
    }
    // An object of the shipped file whose Competitor joins `team`.
    GameObject* MakeInTeam(const std::string& file, int team, const Vector3& at) {
        GameObject* object = factory_.CreateObject(file, false).Get();
        object->GetComponent<Competitor>()->team_ = team;
        object->Initialize();
        object->GetComponent<Body>()->SetPosition(at);
        return object;
    }
    // Has the factory delete the object now, as at the end of a frame.
    void Kill(GameObject* object) {
        factory_.Destroy(object);
        factory_.Update();
    }
    // The objects made from `file`, oldest first.
    std::vector<GameObject*> ObjectsOf(const std::string& file) const {
        std::vector<GameObject*> found;
        for (const auto& pair : factory_.GetObjects())
            if (pair.second->GetArchetypeFile() == file) found.push_back(pair.second);
        return found;
    }
    int Count(const std::string& file) const { return static_cast<int>(ObjectsOf(file).size()); }

    Sound sound_{1.0f, 1.0f, AudioOutput::None};
    Controller* controller_ = nullptr;
};

}  // namespace Vantorin
