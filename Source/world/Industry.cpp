/*
 * Runs an industry: its look while a worker is busy, and its place in a stack on a planet. Update
 * turns the worker's state into the highlighted_ mark, which then decides the dust cloud and the
 * colour, and clears the mark again at its end. MergeWith links a dropped industry to the top of a
 * stack through next_ and below_, and the destructor and ForgetPlanet follow those links. Both
 * pointers are plain, so an industry has to clear its neighbours' links before it goes.
 */
#include "world/Industry.h"

#include <string>
#include <utility>

#include "core/Core.h"
#include "core/Factory.h"
#include "core/FrameTime.h"
#include "core/GameObject.h"
#include "core/Matrix.h"
#include "core/Random.h"
#include "core/Transform.h"
#include "physics/Body.h"
#include "physics/CollisionMessage.h"
#include "physics/Shape.h"
#include "rendering/Model.h"
#include "rendering/Sprite.h"
#include "world/BaseResource.h"
#include "world/CameraDepth.h"
#include "world/Planet.h"
#include "world/ResourceKind.h"
#include "world/Transportable.h"

namespace Vantorin {

namespace {

// A stack is full once its top stands this far beyond the planet's rim, in
// planet model sizes.
constexpr float kStackReach = 0.4f;
// A stacked industry stands this many of the top's radii beyond it.
constexpr float kStackStep = 1.5f;

}  // namespace

Industry::Industry() {
    kind_ = ResourceKind::Industry;
    takesTransportables_ = true;
}

Industry::~Industry() {
    // The lower industry's link is cleared only if it still points here, since SetNext may have
    // given it another resource.
    if (below_ != nullptr && below_->next_ == this) below_->next_ = nullptr;
    if (next_ != nullptr) {
        next_->ForgetBelow(this);
        // Nothing on the planet reaches what stood above any more: it hangs
        // on the planet, whose destruction must still clear it.
        if (Planet* planet = next_->GetPlanet()) planet->AddHanging(*next_);
    }
    below_ = nullptr;
    next_ = nullptr;
    if (GameObject* dust = dustCloud_.Get()) dust->Destroy();
}

void Industry::Initialize() {
    Resource::Initialize();
    if (owner_ == nullptr) return;
    if (BaseResource* marker = owner_->GetComponent<BaseResource>()) marker->name_ = kTypeName;
    if (Factory::Exists()) dustCloud_ = Factory::Instance()->CreateObject("Objects/DustCloud.kvd");
}

void Industry::HandleMessage(Message* message) {
    if (GetPlanet() != nullptr || message == nullptr || message->type_ != MessageType::Collision)
        return;
    GameObject* other = static_cast<CollisionMessage*>(message)->handles_[1].Get();
    if (other == nullptr) return;
    Planet* planet = nullptr;
    Industry* industry = other->GetComponent<Industry>();
    if (industry != nullptr && industry->GetPlanet() != nullptr) {
        // The mark lasts no longer than the end of that industry's next Update, so a lasting touch
        // has to set it again with each collision.
        industry->highlighted_ = true;
        planet = industry->GetPlanet();
    } else {
        planet = other->GetComponent<Planet>();
    }
    HandleSelection(message, planet);
}

void Industry::Update() {
    Model* model = GetModel();
    if (!IsTypeObject()) {
        if (GetPlanet() != nullptr && transportable_ != nullptr) {
            if (transportable_->busy_) {
                highlighted_ = true;
                variantTimer_ -= CoreFrameTime();
            } else {
                highlighted_ = false;
            }
            // Stands outside the busy test: a timer set to 0 by OnPlaced or ResetVariantTimer
            // picks a texture at the next update even if the worker is idle. After that the timer
            // runs down only while the worker is busy.
            if (variantTimer_ <= 0.0f) {
                // The remainder is 0 to 5, so a remainder of 4 gives "city5".
                if (model != nullptr)
                    model->textureName_ = "city" + std::to_string(Random() % 6 + 1);
                variantTimer_ = variantPeriod_;
            }
        } else if (model != nullptr) {
            model->textureName_ = "city0";
        }
    }
    Resource::Update();

    if (highlighted_) {
        if (!IsTypeObject()) AnimateDust();
        if (model != nullptr) {
            float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
            // Only the three colour channels pulse; alpha stays 1.
            for (int c = 0; c < 3; ++c) Oscillate(&colour[c], 1.0f, 1.2f, 1.0f, 0.0f, 0.0f);
            model->SetColour(colour);
        }
    } else {
        if (Sprite* sprite = dustSprite_.Of(dustCloud_)) sprite->color_.w = 0.0f;
        // A placed industry with an idle worker matches neither case below, so no colour is set
        // for it here.
        if (model != nullptr) {
            if (GetPlanet() == nullptr) {
                model->SetColour(baseColour_);
            } else if (transportable_ == nullptr) {
                const float grey[4] = {0.8f, 0.8f, 0.8f, 1.0f};
                model->SetColour(grey);
            }
        }
    }
    // The mark counts for one update: a busy worker or a touch has to set it anew.
    highlighted_ = false;
}

void Industry::AnimateDust() {
    GameObject* dust = dustCloud_.Get();
    Sprite* sprite = dustSprite_.Of(dust);
    if (sprite == nullptr || GetTransform() == nullptr) return;
    if (ActiveCameraZ() > kFarCameraZ) {
        const float t = CoreGameTime() - dustStart_;
        sprite->color_.w = 1.0f - t;
        const Transform& industry = *GetTransform();
        // The puff drifts to one side and a little down in the industry's own frame. With side 1,
        // no rotation and t = 0.5 the distance factor is 20.5, which puts it at (14.35, -6.15)
        // from the centre.
        const Vector3 drift =
            Vector3TransformNormal(Vector3(0.7f * static_cast<float>(dustSide_), -0.3f, 0.0f),
                                   MatrixRotationQuaternion(industry.rotation_));
        if (Transform* at = dustTransform_.Of(*dust)) {
            at->position_ = industry.position_ + drift * (11.0f * t + 15.0f);
            at->rotation_ = industry.rotation_;
        }
        if (t > 1.0f) {
            // The side and the order of the rectangle's x and y change together, so each side
            // keeps its own order from one puff to the next.
            dustSide_ = -dustSide_;
            std::swap(sprite->textureRect_.x, sprite->textureRect_.y);
            dustStart_ = CoreGameTime();
        }
    } else {
        DecreaseTowards(&sprite->color_.w, 0.0f, 2.0f);
    }
}

// Climbs to the top of the stack, checks that it is still close enough to the planet, then moves
// this industry beyond it. Each refusal comes before the first change, so after false neither the
// position nor the links have been touched.
bool Industry::MergeWith(Handle<GameObject>* other, Planet* planet) {
    GameObject* object = other != nullptr ? other->Get() : nullptr;
    Industry* top = object != nullptr ? object->GetComponent<Industry>() : nullptr;
    if (top == nullptr || planet == nullptr || planet->GetOwner() == nullptr) return false;
    while (top->next_ != nullptr) {
        Industry* above = dynamic_cast<Industry*>(top->next_);
        // A stack topped by another kind of resource takes no more industries.
        if (above == nullptr) return false;
        top = above;
    }
    const Transform* topTransform = top->GetTransform();
    const Transform* centreTransform = planet->GetOwner()->GetComponent<Transform>();
    const Model* planetModel = planet->GetOwner()->GetComponent<Model>();
    if (topTransform == nullptr || centreTransform == nullptr || planetModel == nullptr)
        return false;
    const float planetRadius = ShapeRadius(planet->GetOwner()->GetComponent<Body>());
    const float radius = ShapeRadius(top->GetBody());
    const Vector3 outwards = topTransform->position_ - centreTransform->position_;
    const float distance = outwards.Length();
    // With a planet radius and model size of 100 the limit is 140: a top at 130 with radius 10
    // takes an industry at 145, and that one then refuses the next.
    if (distance > planetRadius + kStackReach * planetModel->size_.x) return false;
    // Should the top lie exactly on the planet's centre, the direction is zero and the new
    // position is the centre itself.
    const Vector3 at = centreTransform->position_ +
                       Vector3NormalizeOrZero(outwards) * (distance + kStackStep * radius);
    if (GetBody() != nullptr)
        GetBody()->SetPosition(at);
    else if (GetTransform() != nullptr)
        GetTransform()->position_ = at;
    // A type object is only moved to the spot; it never becomes part of the stack.
    if (!IsTypeObject()) {
        top->next_ = this;
        below_ = top;
    }
    return true;
}

void Industry::OnPlaced() {
    Resource::OnPlaced();
    // A timer of 0 makes the first update with a worker choose a texture at once.
    variantTimer_ = 0.0f;
    // Both operands are converted to float first, as an integer division would give 0 for nearly
    // every draw. A draw of half the maximum gives 0.75.
    variantPeriod_ = 0.5f + 0.5f * static_cast<float>(Random()) / static_cast<float>(kRandomMax);
}

void Industry::ForgetPlanet() {
    Resource::ForgetPlanet();
    // Goes up the stack one resource at a time, since each industry passes the call on to its own
    // next_.
    if (next_ != nullptr) next_->ForgetPlanet();
}

}  // namespace Vantorin
