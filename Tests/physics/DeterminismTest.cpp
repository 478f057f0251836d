#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "PhysicsScene.h"
#include "core/PRNG.h"
#include "core/Transform.h"

namespace Vantorin {
namespace {

// FNV-1a over the bytes of every object's position and rotation, in id order.
uint64_t HashTransforms(const Factory& factory) {
    uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    };
    for (const Factory::ObjectPair& pair : factory.GetObjects()) {
        const Transform* transform = pair.second->GetComponent<Transform>();
        if (transform == nullptr) continue;
        const float values[7] = {transform->position_.x, transform->position_.y,
                                 transform->position_.z, transform->rotation_.x,
                                 transform->rotation_.y, transform->rotation_.z,
                                 transform->rotation_.w};
        mix(&pair.first, sizeof(pair.first));
        mix(values, sizeof(values));
    }
    return hash;
}

// A seeded scene of spheres and boxes thrown at each other above a floor,
// stepped at a fixed rate. Its transforms must come out bit for bit the same
// on every run and in every configuration: peers replay the same steps.
uint64_t RunSeededScene(unsigned seed, int steps) {
    PhysicsScene scene;
    PRNG::LCG random(1103515245u, 12345u);
    random.Seed(seed);
    auto uniform = [&random](float low, float high) {
        return low + (high - low) * (float(random.Rand()) / random.MaxFloat());
    };
    scene.AddPlane(Vector3(0.0f, 1.0f, 0.0f), -100.0f);
    // Every draw in a statement of its own: the order of arguments is unspecified.
    for (int i = 0; i < 40; ++i) {
        const float x = uniform(-200.0f, 200.0f);
        const float y = uniform(-50.0f, 150.0f);
        const float width = uniform(5.0f, 20.0f);
        const float height = uniform(5.0f, 20.0f);
        const Vector3 position(x, y, 0.0f);
        GameObject* object = i % 4 == 3 ? scene.AddCube(position, Vector3(width, height, 10.0f))
                                        : scene.AddSphere(position, width * 0.75f);
        Body* body = PhysicsScene::BodyOf(object);
        const float vx = uniform(-60.0f, 60.0f);
        const float vy = uniform(-60.0f, 60.0f);
        body->velocity_ = Vector3(vx, vy, 0.0f);
        body->angularVelocity_ = Vector3(0.0f, 0.0f, uniform(-1.0f, 1.0f));
        body->mass_ = uniform(0.5f, 4.0f);
        body->restitution_ = uniform(0.2f, 0.9f);
    }
    for (int i = 0; i < steps; ++i) scene.world_.Step(1.0f / 60.0f);
    return HashTransforms(scene.factory_);
}

TEST(PhysicsDeterminismTest, ASeededSceneEndsWithTheStoredTransforms) {
    const uint64_t first = RunSeededScene(2026, 300);
    EXPECT_EQ(first, RunSeededScene(2026, 300));
    EXPECT_NE(first, RunSeededScene(2027, 300));
    // Changes only when the physics is meant to change: then record the new value.
    EXPECT_EQ(first, 0x573ab2b36b4f829eull) << std::hex << "0x" << first;
}

}  // namespace
}  // namespace Vantorin
