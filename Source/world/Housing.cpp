/*
 * Runs a house from its placement through its worker's sleep. OnPlaced picks the model that suits
 * the planet, makes the worker and hands it the house through PlaceIn. From then on Update reads
 * the worker's busy_ flag and shows it twice, in the last letter of the texture name and in the
 * rising sleeping sprite. The sprite is an object of its own, held by handle from Initialize to
 * the destructor, so its parts are asked for again at each use and may be missing.
 */
#include "world/Housing.h"

#include "core/Core.h"
#include "core/Factory.h"
#include "core/FrameTime.h"
#include "core/GameObject.h"
#include "core/Matrix.h"
#include "core/Transform.h"
#include "physics/CollisionMessage.h"
#include "rendering/Model.h"
#include "rendering/Sprite.h"
#include "world/BaseResource.h"
#include "world/CameraDepth.h"
#include "world/Planet.h"
#include "world/ResourceKind.h"
#include "world/Transportable.h"

namespace Vantorin {

// The digit replaces the last letter whatever it was, so "igloo1" becomes "igloo0". back() on an
// empty string is undefined, hence the test.
void SetTextureDigit(Model* model, char digit) {
    if (model != nullptr && !model->textureName_.empty()) model->textureName_.back() = digit;
}

Housing::Housing() {
    kind_ = ResourceKind::Housing;
    takesTransportables_ = true;
}

Housing::~Housing() {
    if (GameObject* sprite = sleeping_.Get()) sprite->Destroy();
}

void Housing::Initialize() {
    Resource::Initialize();
    if (owner_ == nullptr) return;
    if (BaseResource* marker = owner_->GetComponent<BaseResource>()) marker->name_ = kTypeName;
    if (Factory::Exists()) sleeping_ = Factory::Instance()->CreateObject("Objects/Sleeping.kvd");
    // Starts with alpha 0, so nothing shows until AnimateSleep raises it.
    if (Sprite* sprite = sleepingSprite_.Of(sleeping_)) sprite->color_.w = 0.0f;
}

void Housing::HandleMessage(Message* message) {
    if (GetPlanet() != nullptr || message == nullptr || message->type_ != MessageType::Collision)
        return;
    // Only a Collision message may be cast like this, so the type test above has to come first.
    GameObject* other = static_cast<CollisionMessage*>(message)->handles_[1].Get();
    if (other == nullptr) return;
    HandleSelection(message, other->GetComponent<Planet>());
}

void Housing::Update() {
    if (transportable_ != nullptr) {
        if (transportable_->busy_) {
            AnimateSleep();
        } else if (Sprite* sprite = sleepingSprite_.Of(sleeping_)) {
            sprite->color_.w = 0.0f;
        }
        SetTextureDigit(GetModel(), transportable_->busy_ ? '0' : '1');
    }
    Resource::Update();
    // Set after the base update, so the grey is the last colour written in this call.
    if (transportable_ == nullptr && GetModel() != nullptr) {
        const float grey[4] = {0.8f, 0.8f, 0.8f, 1.0f};
        GetModel()->SetColour(grey);
    }
}

void Housing::AnimateSleep() {
    GameObject* spriteObject = sleeping_.Get();
    Sprite* sprite = sleepingSprite_.Of(spriteObject);
    if (sprite == nullptr || GetTransform() == nullptr) return;
    if (ActiveCameraZ() > kFarCameraZ) {
        // One cycle lasts 1 of game time: at t = 0.5 the alpha is 0.5 and the sprite is 15.5 units
        // from the house along its own up direction.
        const float t = CoreGameTime() - sleepStart_;
        sprite->color_.w = 1.0f - t;
        const Transform& house = *GetTransform();
        const Vector3 up = Vector3TransformNormal(Vector3(0.0f, 1.0f, 0.0f),
                                                  MatrixRotationQuaternion(house.rotation_));
        if (Transform* at = sleepingTransform_.Of(*spriteObject)) {
            at->position_ = house.position_ + up * (11.0f * t + 10.0f);
            at->rotation_ = house.rotation_;
        }
        // Starts the next cycle, and also catches a start time left over from an earlier sleep.
        if (t > 1.0f) sleepStart_ = CoreGameTime();
    } else {
        DecreaseTowards(&sprite->color_.w, 0.0f, 2.0f);
    }
}

void Housing::OnPlaced() {
    Resource::OnPlaced();
    Model* model = GetModel();
    if (Planet* planet = GetPlanet(); planet != nullptr && model != nullptr) {
        // On a planet of any other type the house keeps the model it has.
        if (planet->GetType() == SAND) {
            model->ChangeModel("Pyramid");
            model->textureName_ = "pyramid1";
        } else if (planet->GetType() == ICE) {
            model->ChangeModel("Igloo");
            model->textureName_ = "igloo1";
        }
    }
    if (!Factory::Exists()) return;
    GameObject* worker = Factory::Instance()->CreateObject("Objects/Worker.kvd", false).Get();
    if (worker == nullptr) return;
    if (Transform* at = worker->GetComponent<Transform>())
        if (GetTransform() != nullptr) at->position_ = GetTransform()->position_;
    // Called by hand once the position is set, so the worker is already at the house when it
    // initialises.
    worker->Initialize();
    Transportable* transportable = worker->GetComponent<Transportable>();
    if (transportable == nullptr) return;
    transportable_ = transportable;
    transportable->PlaceIn(this);
}

}  // namespace Vantorin
