/*
 * Reacts to a collision with an object that has a Selector by making the first player follow this
 * component's owner, provided that player's controller has Follow triggered when the message
 * arrives.
 */
#include "combat/Followable.h"

#include "combat/CombatRegistry.h"
#include "combat/Player.h"
#include "combat/Selector.h"
#include "core/GameObject.h"
#include "core/Message.h"
#include "input/Controller.h"
#include "input/GameControl.h"
#include "physics/CollisionMessage.h"

namespace Vantorin {

void Followable::HandleMessage(Message* message) {
    if (message == nullptr || message->type_ != MessageType::Collision || owner_ == nullptr) return;
    const GameObject* other = static_cast<CollisionMessage*>(message)->handles_[1].Get();
    if (other == nullptr || other->GetComponent<Selector>() == nullptr) return;
    if (!CombatRegistry::Current()) return;
    Player* player = CombatRegistry::Current()->GetFirstPlayer();
    Controller* controller = player != nullptr ? player->GetController() : nullptr;
    if (controller == nullptr || !controller->IsTriggered(GameControl::Follow)) return;
    // The player keeps a handle, not a pointer, so that it can notice when the followed object is
    // gone.
    player->followed_ = owner_->GetHandle();
    player->following_ = true;
}

}  // namespace Vantorin
