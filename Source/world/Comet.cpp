/*
 * Runs a comet through flight, landing and dismissal. Initialize finds the sibling components and
 * calls Launch, which fixes the curve; Step then moves along it until a collision with a region
 * makes HandleMessage call Land. From then on Step only turns the body, and a cursor collision can
 * send a selection message or show the tooltip. SpawnCart sets dismissed_, and the next Step hands
 * the owner to the factory for destruction. landed_ and dismissed_ are never cleared here, so the
 * stages run one way.
 */
#include "world/Comet.h"

#include "core/Factory.h"
#include "core/FrameTime.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/Message.h"
#include "core/Random.h"
#include "core/Transform.h"
#include "input/Controller.h"
#include "input/GameControl.h"
#include "network/Network.h"
#include "network/NetworkIdComponent.h"
#include "network/SelectCometMessage.h"
#include "physics/Body.h"
#include "physics/CollisionMessage.h"
#include "platform/Window.h"
#include "rendering/Camera.h"
#include "rendering/Graphics.h"
#include "rendering/Model.h"
#include "rendering/ParticleManager.h"
#include "rendering/Sparkle.h"
#include "world/EconomyRegistry.h"
#include "world/Region.h"
#include "world/Resource.h"
#include "world/WorldRegistry.h"

namespace Vantorin {

namespace {

constexpr float kCurveWeights[3] = {1.0f, 2.0f, 1.0f};

// Null without graphics, so callers must test it; landing and dismissal then go on without
// effects.
ParticleManager* CometParticles() {
    return Graphics::Exists() ? Graphics::Instance()->GetParticles() : nullptr;
}

}  // namespace

// At t = 0.5 the points weigh 0.25, 0.5 and 0.25. The weights add up to 1 at every t.
Vector3 Comet::CurvePoint(const Vector3 points[3], float t) {
    const float s = 1.0f - t;
    return points[0] * (kCurveWeights[0] * s * s) + points[1] * (kCurveWeights[1] * t * s) +
           points[2] * (kCurveWeights[2] * t * t);
}

void Comet::Initialize() {
    if (owner_ == nullptr) return;
    body_ = owner_->GetComponent<Body>();
    transform_ = owner_->GetComponent<Transform>();
    model_ = owner_->GetComponent<Model>();

    Vector3 camera;
    if (Graphics::Exists())
        if (const Camera* active = Graphics::Instance()->GetActiveCamera())
            if (const Transform* transform = active->GetTransform()) camera = transform->position_;
    float width = 0.0f, height = 0.0f;
    if (Window::Exists()) {
        width = static_cast<float>(Window::Instance()->GetWidth());
        height = static_cast<float>(Window::Instance()->GetHeight());
    }
    // A 1000 by 500 window puts the start 100 left of the camera and 50 above it; without a window
    // both shifts are zero.
    const Vector3 start = camera + Vector3(-0.1f * width, 0.1f * height, -20.0f);
    Vector3 target;
    // With no planet about it flies towards the origin.
    WorldRegistry* world = WorldRegistry::Current();
    if (world != nullptr && !world->GetRegions().empty())
        if (Region* region = world->FindNearestRegion(camera))
            if (const Transform* transform = region->GetTransform()) target = transform->position_;
    Launch(start, target);
}

void Comet::Launch(const Vector3& start, const Vector3& target) {
    points_[0] = start;
    points_[2] = target;
    const float dx = static_cast<float>(Random() % 100 - 50);
    const float dy = static_cast<float>(Random() % 50 - 25);
    // With start y 100 and target y 0 the middle point has y 150 before dy is added, so the path
    // first climbs and then falls.
    points_[1] = Vector3((start.x + target.x) / 2.0f + dx,
                         start.y + (start.y - target.y) / 2.0f + dy, target.z);
    t_ = 0.0f;
    if (transform_ != nullptr) transform_->position_ = start;
    if (body_ != nullptr) {
        body_->fixedZ_ = start.z;
        body_->SetPosition(start);
    }
    speed_ = 250 + Random() % 100;
    // The three draws are separate statements because C++ leaves the order of constructor
    // arguments open, and the axes could then swap their numbers.
    const float x = 2.0f * static_cast<float>(Random()) / kRandomMax - 1.0f;
    const float y = 2.0f * static_cast<float>(Random()) / kRandomMax - 1.0f;
    const float z = 2.0f * static_cast<float>(Random()) / kRandomMax - 1.0f;
    spinAxis_ = Vector3(x, y, z);
}

void Comet::HandleMessage(Message* message) {
    if (message == nullptr || message->type_ != MessageType::Collision || owner_ == nullptr) return;
    GameObject* other = static_cast<CollisionMessage*>(message)->handles_[1].Get();
    if (other == nullptr) return;
    EconomyRegistry* economy = EconomyRegistry::Current();
    if (economy != nullptr && landed_ && !dismissed_ && economy->GetResourcesOnMouse() == 0 &&
        economy->IsCursor(*other)) {
        Controller* controller = economy->FirstController();
        // A click on a comet without a valid network id, or with no network, has no effect, and it
        // does not show the tooltip either.
        if (controller != nullptr && controller->IsTriggered(GameControl::Select)) {
            const NetworkIdComponent* id = owner_->GetComponent<NetworkIdComponent>();
            if (id != nullptr && id->isValid() && Network::Exists())
                if (auto* select = Network::Instance()->CreateMessage<SelectCometMessage>()) {
                    select->cometId_ = id->GetNetworkId();
                    Resource::Route(select);
                }
        } else {
            economy->ShowTooltip("Comet");
        }
    }
    // landed_ keeps later contacts with a region from repeating the shockwave.
    if (!landed_ && other->GetComponent<Region>() != nullptr) Land();
}

void Comet::Land() {
    landed_ = true;
    const Vector3 at = Position();
    if (ParticleManager* particles = CometParticles())
        particles->CreateShockwaveExplosion(at.x, at.y, at.z, 1.0f, 1.0f, 1.0f, 1.0f);
    if (Sparkle* sparkle = owner_->GetComponent<Sparkle>()) sparkle->emitting_ = false;
}

void Comet::Update() {
    Step(CoreFrameTime());
}

void Comet::Step(float frameTime) {
    // Destruction waits for the step after SpawnCart, so that call finishes while its object still
    // exists.
    if (dismissed_) {
        if (owner_ != nullptr && Factory::Exists()) Factory::Instance()->Destroy(owner_);
        return;
    }
    if (model_ != nullptr) model_->visible_ = true;
    // A frame of 1/30 s gives 0.075 * 2 = 0.15 radians.
    const float spin = kSpinStep * frameTime * 60.0f;
    if (landed_) {
        spinAngle_ += spin;
        if (body_ != nullptr) body_->SetAxisRotation(Vector3(0.0f, 1.0f, 0.0f), spinAngle_);
        return;
    }
    // depth is negative, so subtracting makes t_ grow. From z -1000 at speed 300, a frame of 1/60
    // s adds 5 / 1000 = 0.005, and the target is reached after about 200 frames.
    const float depth = points_[0].z < -1.0f ? points_[0].z : kFallbackDepth;
    t_ -= static_cast<float>(speed_) * frameTime / depth;
    const Vector3 at = CurvePoint(points_, t_);
    if (transform_ != nullptr) {
        transform_->position_ = at;
        if (spin != 0.0f) QuaternionRotateAboutAxis(transform_->rotation_, spinAxis_, spin);
    }
    // In flight this holds just the latest step's turn; it starts to add up after landing.
    spinAngle_ = spin;
    if (body_ != nullptr) {
        body_->fixedZ_ = at.z;
        body_->SetPosition(at);
    }
}

void Comet::SpawnCart() {
    // Without a factory it returns before the comet is dismissed, so the action can still be
    // applied later.
    if (dismissed_ || owner_ == nullptr || !Factory::Exists()) return;
    const Vector3 at = Position();
    const Handle<GameObject> cart = Factory::Instance()->CreateObject(cartFile_);
    if (GameObject* object = cart.Get()) {
        if (Body* body = object->GetComponent<Body>()) {
            body->fixedZ_ = at.z;
            body->SetPosition(at);
        } else if (Transform* transform = object->GetComponent<Transform>()) {
            transform->position_ = at;
        }
        if (EconomyRegistry* economy = EconomyRegistry::Current()) economy->AddToHud(cart);
    }
    if (ParticleManager* particles = CometParticles()) particles->CreateExplosion(at.x, at.y);
    // Reached even when no cart object came back, so the comet is used up either way.
    t_ = kDismissed;
    dismissed_ = true;
}

Vector3 Comet::Position() const {
    return transform_ != nullptr ? transform_->position_ : Vector3();
}

}  // namespace Vantorin
