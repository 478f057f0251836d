/*
 * Turns a cursor click into a change of state, texture and sound: HandleMessage narrows messages
 * down to the click, Toggle does the rest.
 */
#include "world/StopLight.h"

#include "core/GameObject.h"
#include "core/Message.h"
#include "input/Controller.h"
#include "input/GameControl.h"
#include "physics/CollisionMessage.h"
#include "rendering/Model.h"
#include "sound/Sound.h"
#include "world/EconomyRegistry.h"

namespace Vantorin {

void StopLight::HandleMessage(Message* message) {
    if (message == nullptr || message->type_ != MessageType::Collision) return;
    GameObject* other = static_cast<CollisionMessage*>(message)->handles_[1].Get();
    EconomyRegistry* economy = EconomyRegistry::Current();
    if (other == nullptr || economy == nullptr || !economy->IsCursor(*other)) return;
    Controller* controller = economy->FirstController();
    // The collision only tells that the cursor touches the light; the press comes from the first
    // controller.
    if (controller != nullptr && controller->IsTriggered(GameControl::Select)) Toggle();
}

void StopLight::Toggle() {
    // Flipped first because it indexes kTextures: 0 becomes 1, which picks "stopLightRed".
    state_ = state_ == 0 ? 1 : 0;
    if (Model* model = owner_ != nullptr ? owner_->GetComponent<Model>() : nullptr)
        model->textureName_ = kTextures[state_];
    if (Sound::Exists()) Sound::Instance()->PlayOnce2D("ding");
}

}  // namespace Vantorin
