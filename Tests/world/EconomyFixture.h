#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "OfflineNetwork.h"
#include "QuietInput.h"
#include "core/EngineHarness.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "flow/GameLogic.h"
#include "input/Controller.h"
#include "input/Input.h"
#include "network/NetworkIdComponent.h"
#include "network/PlaceResourceMessage.h"
#include "network/ReleaseResourceMessage.h"
#include "network/SelectResourceMessage.h"
#include "physics/Body.h"
#include "physics/PhysicsWorld.h"
#include "physics/Shape.h"
#include "rendering/Model.h"
#include "rendering/Sprite.h"
#include "rendering/Text.h"
#include "world/BaseResource.h"
#include "world/EconomyRegistry.h"
#include "world/Industry.h"
#include "world/Planet.h"
#include "world/Resource.h"

namespace Vantorin {

// The economy over the shipped data files (the harness in the source
// folder), without a renderer: game logic (with its economy registry, whose
// calls reach the first player's HUD), physics, an offline network handing
// out ids at once and the local router, so routed actions apply as they are
// routed. Objects go before the systems below them.
class EconomyFixture : public ::testing::Test, protected EngineHarness {
protected:
    EconomyFixture() : EngineHarness(HarnessFolder::Source) {
        AddCreators<Model, Sprite, Text>();
        logic_ = std::make_unique<GameLogic>();
        player_ = Make("Objects/EconomyPlayer.kvd", Vector3());
        cursor_ = Make("Objects/Cursor.kvd", Vector3(0.0f, 0.0f, -70.0f));
    }
    ~EconomyFixture() override {
        factory_.DestroyAll();
        logic_.reset();
        offline_.Stop();
    }

    EconomyRegistry& Economy() { return logic_->GetEconomy(); }

    // Every object goes; a fresh network and router (handing out the same
    // ids and seeds again), a player and a cursor.
    void Restart() {
        factory_.DestroyAll();
        offline_.Restart();
        player_ = Make("Objects/EconomyPlayer.kvd", Vector3());
        cursor_ = Make("Objects/Cursor.kvd", Vector3(0.0f, 0.0f, -70.0f));
    }

    GameObject* Make(const std::string& file, const Vector3& at) {
        GameObject* object = factory_.CreateObject(file, false).Get();
        if (object == nullptr) return nullptr;
        if (Transform* transform = object->GetComponent<Transform>()) transform->position_ = at;
        object->Initialize();
        return object;
    }
    // A planet of the archetype whose body radius and model size x are
    // set after it was made.
    GameObject* MakePlanet(const Vector3& at, float radius, float modelSize,
                           const char* file = "Objects/RegularPlanet.kvd") {
        GameObject* planet = Make(file, at);
        Body* body = planet->GetComponent<Body>();
        body->GetShape()->SetSize(0, radius);
        planet->GetComponent<Model>()->size_.x = modelSize;
        return planet;
    }
    static Resource* ResourceIn(GameObject* object) { return ResourceOf(object); }
    static Planet* PlanetIn(GameObject* object) { return object->GetComponent<Planet>(); }
    static int IdOf(GameObject* object) {
        return object->GetComponent<NetworkIdComponent>()->GetNetworkId();
    }

    // The routed actions, as the selection makes them.
    void Select(GameObject* resource) {
        auto* message = offline_.GetNetwork().CreateMessage<SelectResourceMessage>();
        message->resourceId_ = IdOf(resource);
        message->selectorId_ = IdOf(cursor_);
        offline_.GetRouter().RouteMessage(NetworkMessageBundleConst{message, -1});
    }
    void Release(GameObject* resource) {
        auto* message = offline_.GetNetwork().CreateMessage<ReleaseResourceMessage>();
        message->resourceId_ = IdOf(resource);
        offline_.GetRouter().RouteMessage(NetworkMessageBundleConst{message, -1});
    }
    void Place(GameObject* resource, GameObject* planet, float angle) {
        auto* message = offline_.GetNetwork().CreateMessage<PlaceResourceMessage>();
        message->resourceId_ = IdOf(resource);
        message->planetId_ = IdOf(planet);
        message->angle_ = angle;
        offline_.GetRouter().RouteMessage(NetworkMessageBundleConst{message, -1});
    }

    // The player's controller with the control held down from this frame.
    Controller* Press(int control) {
        Controller* controller = player_->GetComponent<Controller>();
        controller->SetControl(control, 1.0f);
        controller->StepFrame();
        return controller;
    }
    void Lift(int control) {
        Controller* controller = player_->GetComponent<Controller>();
        controller->SetControl(control, 0.0f);
        controller->StepFrame();
    }

    PhysicsWorld physics_;
    std::unique_ptr<Input> input_ = MakeQuietInput();
    OfflineNetwork offline_;
    std::unique_ptr<GameLogic> logic_;
    GameObject* player_ = nullptr;
    GameObject* cursor_ = nullptr;
};

}  // namespace Vantorin
