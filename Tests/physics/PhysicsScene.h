#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/ComponentCreator.h"
#include "core/EngineHarness.h"
#include "core/GameObject.h"
#include "core/Message.h"
#include "core/Transform.h"
#include "physics/Body.h"
#include "physics/CollisionMessage.h"
#include "physics/Cube.h"
#include "physics/Line.h"
#include "physics/PhysicsWorld.h"
#include "physics/Plane.h"
#include "physics/Sphere.h"
#include "physics/Triangle.h"

namespace Vantorin {

// A component that does nothing: stands in for the planet, health and AI
// components the physics only looks up by name.
class Tag : public Component {
public:
    void Serialize(Stream&) override {}
    void Deserialize(Stream&) override {}
    void Initialize() override {}
    void HandleMessage(Message*) override {}
};

// Records the collision messages its object receives as (receiver, other) ids.
class CollisionRecorder : public Component {
public:
    static constexpr const char* kTypeName = "Recorder";
    using Received = std::pair<uint32_t, uint32_t>;
    void Serialize(Stream&) override {}
    void Deserialize(Stream&) override {}
    void Initialize() override {}
    void HandleMessage(Message* message) override {
        if (message->type_ != MessageType::Collision) return;
        const auto* collision = static_cast<const CollisionMessage*>(message);
        received_.emplace_back(collision->handles_[0].GetId(), collision->handles_[1].GetId());
        if (onMessage_) onMessage_(*collision);
    }
    uint64_t CollisionPartnerBits() const override { return partners_; }
    std::vector<Received> received_;
    // What CollisionPartnerBits gives: any collision by default.
    uint64_t partners_ = ~uint64_t(0);
    std::function<void(const CollisionMessage&)> onMessage_;
};

// The engine objects a physics test needs (the harness in the caller's
// folder and the physics world), and objects built in code.
class PhysicsScene : public EngineHarness {
public:
    PhysicsScene() : EngineHarness(HarnessFolder::AsIs) { cache_.CreateFile(emptyObject_); }
    ~PhysicsScene() { factory_.DestroyAll(); }

    // An object with a Transform at `position`, a Body with the shape (null:
    // none) and a CollisionRecorder; `extras` names further stand-in components.
    GameObject* Add(int type, Shape* shape, const Vector3& position,
                    const std::vector<std::string>& extras = {}, bool initialize = true) {
        GameObject* object = factory_.CreateObject(emptyObject_, false).Get();
        // As the factory makes it: it hears no messages.
        auto* transform = static_cast<Transform*>(ComponentTypeCreator<Transform>().Create());
        transform->position_ = position;
        object->AddComponent(transform);
        auto* body = new Body();
        body->SetShape(shape, type);
        body->position_ = position;
        body->attenuate_ = false;
        object->AddComponent(body);
        object->AddComponent(new CollisionRecorder());
        for (const std::string& name : extras) object->AddComponent(name, new Tag());
        if (initialize) object->Initialize();
        return object;
    }
    GameObject* AddSphere(const Vector3& p, float radius,
                          const std::vector<std::string>& extras = {}) {
        return Add(ShapeSphere, new Sphere(radius), p, extras);
    }
    GameObject* AddCube(const Vector3& p, const Vector3& size) {
        return Add(ShapeCube, new Cube(size.x, size.y, size.z), p);
    }
    GameObject* AddPlane(const Vector3& normal, float offset) {
        return Add(ShapePlane, new Plane(normal, offset), Vector3());
    }

    static Body* BodyOf(GameObject* object) { return object->GetComponent<Body>(); }
    static CollisionRecorder* RecorderOf(GameObject* object) {
        return object->GetComponent<CollisionRecorder>();
    }
    static std::vector<CollisionRecorder::Received>& Received(GameObject* object) {
        return RecorderOf(object)->received_;
    }

    PhysicsWorld world_;

private:
    const std::string emptyObject_ = "Objects/PhysicsTestEmpty.kvd";
};

}  // namespace Vantorin
