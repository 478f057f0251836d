#pragma once

#include <string>

#include "EconomyFixture.h"
#include "core/Message.h"
#include "input/GameControl.h"
#include "physics/CollisionMessage.h"
#include "rendering/Sparkle.h"
#include "world/AnnouncerList.h"

namespace Vantorin {

// The economy's fixture with what comets, bridges and stop lights add: the
// sparkle of a comet's trail, the announcer, a tooltip that is recorded and
// touches as physics reports them.
class WaysideFixture : public EconomyFixture {
protected:
    WaysideFixture() {
        factory_.AddCreator<Sparkle>();
        announcer_ = Make("Objects/AnnouncerList.kvd", Vector3());
        Economy().GetCalls().showTooltip = [this](const std::string& text) { tooltip_ = text; };
    }

    // `object` is told that it touches `other`.
    static void Touch(GameObject* object, GameObject* other) {
        CollisionMessage message;
        message.handles_[0] = object->GetHandle();
        message.handles_[1] = other->GetHandle();
        object->SendMessage(&message);
    }
    // The text the announcer was given last ("" for none).
    static std::string LastAnnounced() {
        AnnouncerList* announcer = AnnouncerList::GetInstance();
        if (announcer == nullptr || announcer->GetQueue().empty()) return "";
        return announcer->GetQueue().back().text;
    }
    // How many live objects carry the component.
    int CountWith(const char* component) const {
        int count = 0;
        for (const Factory::ObjectPair& pair : factory_.GetObjects())
            if (!factory_.IsQueuedForDestruction(pair.first) &&
                pair.second->GetComponent(component) != nullptr)
                ++count;
        return count;
    }
    // A click of GameControl::Select while `object` touches `other`.
    void Click(GameObject* object, GameObject* other) {
        Press(GameControl::Select);
        Touch(object, other);
        Lift(GameControl::Select);
    }

    GameObject* announcer_ = nullptr;
    std::string tooltip_;
};

}  // namespace Vantorin
