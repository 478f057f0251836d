/*
 * Loads and saves a gravity zone's settings and ties its lifetime to the pairs the physics world
 * keeps. Initialize enters the zone if its owner is a planet, and the destructor takes its pairs
 * out again, since the world holds plain pointers to zones.
 */
#include "physics/GravityZoneGenerator.h"

#include "core/ComponentNames.h"
#include "core/GameObject.h"
#include "core/Stream.h"
#include "physics/PhysicsWorld.h"

namespace Vantorin {

GravityZoneGenerator::~GravityZoneGenerator() {
    // No pair may outlive its zone.
    if (PhysicsWorld::Exists()) PhysicsWorld::Instance()->RemoveZonePairsOfZone(this);
}

void GravityZoneGenerator::Serialize(Stream& stream) {
    stream.Write("[Direction]").Write(direction_).Write("\n");
    stream.Write("[Strength]").Write(strength_).Write("\n");
    stream.Write("[Center]").Write(center_ ? 1 : 0).Write("\n");
}

void GravityZoneGenerator::Deserialize(Stream& stream) {
    int center = 0;
    stream.ReadChecked(direction_, "[Direction]").ReadChecked(strength_, "[Strength]").Read(center);
    // Any other value keeps the flag as it was.
    if (center == 0) center_ = false;
    if (center == 1) center_ = true;
}

void GravityZoneGenerator::Initialize() {
    if (owner_ == nullptr || owner_->GetComponent(ComponentName::Planet) == nullptr) return;
    // This pairs the zone with bodies already in the world; later ones are paired in AddBody.
    if (PhysicsWorld* world = PhysicsWorld::Instance()) world->AddGravityZone(this);
}

}  // namespace Vantorin
