#include "combat/Ability.h"

#include "core/Events.h"
#include "core/GameObject.h"
#include "input/Controller.h"

namespace Vantorin {

bool Ability::RegisterEvents() {
    Controller* controller = owner_ != nullptr ? owner_->GetComponent<Controller>() : nullptr;
    if (controller == nullptr || !Events::Exists()) return false;
    Events* events = Events::Instance();
    // The controller is a sibling: it lives as long as the object, and the
    // events go (Unregister) before the object's components do.
    pressed_ = events->Create(
        [this, controller] { return controller->IsTriggered(control_, pressThreshold_); },
        [this] { OnPressed(); }, false, false, false);
    held_ = events->Create(
        [this, controller] { return controller->GetValue(control_) > holdThreshold_; },
        [this] { OnHeld(); }, false, false, false);
    released_ = events->Create([this, controller] { return controller->IsReleased(control_); },
                               [this] { OnReleased(); }, false, false, false);
    return true;
}

void Ability::Unregister() {
    if (!Events::Exists()) return;
    for (Handle<Event>* event : {&pressed_, &held_, &released_}) {
        if (event->IsValid()) Events::Instance()->Remove(*event);
        *event = Handle<Event>();
    }
}

}  // namespace Vantorin
