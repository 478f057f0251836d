/*
 * Carries the bridge from the queue to the mouse to a finished path. Collision messages drive it:
 * contact with the cursor can lift it, and a press on a planet while it is held goes to
 * ClickPlanet, which records the first end and then asks that planet for a path. Update reads the
 * same first end each frame to lay the band, so clearing the ends in Lift also shrinks the band to
 * nothing until a planet is chosen.
 */
#include "world/Bridge.h"

#include <cmath>

#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/Message.h"
#include "core/Transform.h"
#include "input/Controller.h"
#include "input/GameControl.h"
#include "physics/CollisionMessage.h"
#include "rendering/Model.h"
#include "rendering/Sprite.h"
#include "world/AnnouncerList.h"
#include "world/BaseResource.h"
#include "world/EconomyRegistry.h"
#include "world/Planet.h"
#include "world/ResourceKind.h"

namespace Vantorin {

namespace {

constexpr float kPlanetGlowSeconds = 0.5f;

const char* const kLiftedText =
    "|0.0,0.0,1.0,1.0|Bridges|0.0,0.0,0.0,1.0| can connect two planets.";
const char* const kExistsText =
    "|0.0,0.0,0.0,1.0|There is already a |0.0,0.0,1.0,1.0|bridge|0.0,0.0,0.0,1.0| there!";
const char* const kInTheWayText =
    "|0.0,0.0,0.0,1.0|There is another |0.0,0.0,1.0,1.0|bridge|0.0,0.0,0.0,1.0| in the way!";
const char* const kBuiltText =
    "|0.0,0.0,0.0,1.0|New |0.0,0.0,1.0,1.0|bridge|0.0,0.0,0.0,1.0| built!";

// An end never chosen and one whose planet is gone both give null, so callers treat them alike.
Planet* EndPlanet(const Handle<GameObject>& handle) {
    GameObject* object = handle.Get();
    return object != nullptr ? object->GetComponent<Planet>() : nullptr;
}

}  // namespace

Bridge::Bridge() {
    kind_ = ResourceKind::Bridge;
}

Bridge::~Bridge() {
    if (GameObject* band = band_.Get()) band->Destroy();
}

void Bridge::Initialize() {
    Resource::Initialize();
    if (owner_ == nullptr) return;
    if (BaseResource* marker = owner_->GetComponent<BaseResource>()) marker->name_ = kTypeName;
    // A repeated call keeps the band it already has instead of making a second one.
    if (!Factory::Exists() || band_.IsValid()) return;
    band_ = Factory::Instance()->CreateObject("Objects/BridgeLink.kvd");
    // The band shows its sprite only.
    if (GameObject* band = band_.Get()) band->QueueComponentRemoval(Model::kTypeName);
}

Planet* Bridge::GetFirstEnd() const {
    return EndPlanet(firstEnd_);
}

void Bridge::HandleMessage(Message* message) {
    if (message == nullptr || message->type_ != MessageType::Collision || owner_ == nullptr) return;
    GameObject* other = static_cast<CollisionMessage*>(message)->handles_[1].Get();
    EconomyRegistry* economy = GetEconomy();
    if (other == nullptr || economy == nullptr || IsPlaced()) return;
    Controller* controller = economy->FirstController();
    const bool pressed = controller != nullptr && controller->IsTriggered(GameControl::Select);

    // The cursor's branch returns in every case, so the cursor is never tested as a planet.
    if (economy->IsCursor(*other)) {
        // Named, as every resource is, only where a click would lift it.
        if (!IsHeld() && economy->GetResourcesOnMouse() == 0) {
            if (pressed) {
                Lift();
            } else {
                economy->ShowTooltip(kTypeName);
                SetHovered(true);
            }
        }
        return;
    }
    Planet* planet = other->GetComponent<Planet>();
    if (planet == nullptr) return;
    // Contact alone starts the glow, held or not; only a press with the bridge held counts as a
    // click.
    if (Model* model = other->GetComponent<Model>()) model->StartGlow(kPlanetGlowSeconds);
    if (pressed && IsHeld()) ClickPlanet(planet);
}

bool Bridge::Lift() {
    // The ends are cleared only after the pick-up succeeds, so a refused lift changes no end and
    // announces nothing.
    if (!PickUp()) return false;
    AnnouncerList::Announce(kLiftedText);
    firstEnd_ = secondEnd_ = Handle<GameObject>();
    return true;
}

int Bridge::ClickPlanet(Planet* planet) {
    if (planet == nullptr || planet->GetOwner() == nullptr) return SameEnd;
    Planet* first = GetFirstEnd();
    // Also taken when the earlier first planet has been destroyed: this click then picks a new
    // first end instead of building.
    if (first == nullptr) {
        firstEnd_ = planet->GetOwner()->GetHandle();
        return FirstEnd;
    }
    if (first == planet) return SameEnd;
    secondEnd_ = planet->GetOwner()->GetHandle();
    // The planet's code is returned unchanged, so ClickResult must keep matching it: PathTooClose
    // comes back as InTheWay, 4. The outcomes decided here are negative to stay apart from those
    // codes.
    const int result = first->CreatePath(planet);
    switch (result) {
        case Planet::PathExists:
            AnnouncerList::Announce(kExistsText);
            break;
        case Planet::PathTooClose:
            AnnouncerList::Announce(kInTheWayText);
            break;
        case Planet::PathCreated:
            LeaveMouse();
            AnnouncerList::Announce(kBuiltText);
            if (owner_ != nullptr) owner_->Destroy();
            break;
    }
    return result;
}

void Bridge::Update() {
    EconomyRegistry* economy = GetEconomy();
    Controller* controller = economy != nullptr ? economy->FirstController() : nullptr;
    // Lifted locally, put back locally: a bridge sends no actions.
    if (IsHeld() && controller != nullptr && controller->IsTriggered(GameControl::Release))
        Release();
    Resource::Update();
    if (Model* model = GetModel()) {
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        model->SetColour(white);
    }

    GameObject* band = band_.Get();
    Sprite* sprite = bandSprite_.Of(band);
    if (sprite == nullptr) return;
    sprite->color_.w = IsHeld() ? 1.0f : 0.0f;
    Planet* first = GetFirstEnd();
    const Transform* firstTransform = first != nullptr ? first->GetTransform() : nullptr;
    if (firstTransform == nullptr || GetTransform() == nullptr) {
        sprite->size_.x = 0.0f;
        return;
    }
    const Vector3 from = firstTransform->position_;
    const Vector3 to = GetTransform()->position_;
    // With the planet at (0, 0, 0) and the bridge at (3, 4, 0), the band is 5 long, centred on
    // (1.5, 2, 0) and turned by atan2(4, 3), about 0.93 radians.
    sprite->size_.x = (to - from).Length();
    if (Transform* transform = bandTransform_.Of(*band)) {
        transform->position_ = (to + from) * 0.5f;
        transform->rotation_ = TurnAboutZ(std::atan2(to.y - from.y, to.x - from.x));
    }
}

}  // namespace Vantorin
