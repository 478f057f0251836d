/*
 * Stages a fight among seven spawned objects by calling their weapon components straight at fixed
 * frames, without keys, and hashes what comes of it. SetUp queues every step in advance; the step
 * at frame 30 creates the objects and stores their handles in a list that the later steps share.
 * Those steps find their actors again through Of and skip their work when one is gone. Hash does
 * not use that list: it walks all objects of the factory, so what the weapons spawn is covered
 * too.
 */
#include "MatchRocketsPart.h"

#include <memory>
#include <vector>

#include "combat/Cannon.h"
#include "combat/CannonShot.h"
#include "combat/Competitor.h"
#include "combat/GrabArm.h"
#include "combat/Health.h"
#include "combat/LifeOSuction.h"
#include "combat/Rocket.h"
#include "combat/RocketLauncher.h"
#include "core/Transform.h"
#include "physics/Body.h"
#include "physics/Shape.h"
#include "world/Region.h"
#include "world/WorldRegistry.h"

namespace Vantorin {

namespace {

// The values index both kCast and the list of handles, so the rows of kCast must keep this order.
// CastSize has to stay last, since it sizes both.
enum Cast { Rocketeer = 0, Target, Medic, Patient, Grabbed, FirstCannon, SecondCannon, CastSize };

struct Placing {
    const char* file;
    Vector3 offset;
    // True makes the body rigid; false leaves it as its file made it.
    bool still;
};

// Around a point below the first planet revealed, clear of the bots of
// the "bots" part above it.
const Placing kCast[CastSize] = {
    {"Objects/Rocketeer.kvd", Vector3(-150, 0, 0), true},
    {"Objects/Bot.kvd", Vector3(60, 0, 0), false},
    {"Objects/Medic.kvd", Vector3(0, -150, 0), true},
    {"Objects/Bot.kvd", Vector3(-30, -120, 0), true},
    {"Objects/Bot.kvd", Vector3(0, -230, 0), false},
    {"Objects/Cannon.kvd", Vector3(-150, -300, 0), true},
    {"Objects/Cannon.kvd", Vector3(150, -300, 0), true},
};

// Looks the actor up through its handle at each call, so no step keeps a raw pointer from one
// frame to the next. Callers test the result for null.
template <class T>
T* Of(const std::vector<Handle<GameObject>>& cast, Cast who) {
    return ComponentOf<T>(cast[who].Get());
}

void SetUp(Match& match) {
    // The steps run after SetUp has returned, so they own the list together, each holding a copy
    // of the shared pointer. Its handles start empty.
    auto cast = std::make_shared<std::vector<Handle<GameObject>>>(CastSize);
    match.At(30, [&match, cast] {
        const WorldRegistry& world = match.GetLogic().GetWorld();
        // Without a region the list stays empty, and the later steps find no actor and do nothing.
        if (world.GetRegions().empty()) return;
        const Region* home = world.GetRegions().front();
        const float rim = home->GetBody()->GetShape()->GetSize(0);
        // The point lies 400 below the region's rim: with a rim of 500 it is 900 below the centre,
        // and the cannons, offset by another -300, are 1200 below it.
        const Vector3 base = home->GetTransform()->position_ - Vector3(0, rim + 400, 0);
        for (int who = 0; who < CastSize; ++who) {
            GameObject* object = match.GetFactory().CreateObject(kCast[who].file).Get();
            // The slot keeps its empty handle, so the other actors still match their Cast values.
            if (object == nullptr) continue;
            Body* body = object->GetComponent<Body>();
            body->SetPosition(base + kCast[who].offset);
            body->isRigid_ = body->isRigid_ || kCast[who].still;
            (*cast)[who] = object->GetHandle();
        }
    });
    // Frames 31 to 54 hold the trigger 24 times, beginning once the objects exist and ending just
    // before the release at 55.
    for (int frame = 31; frame < 55; ++frame)
        match.At(frame, [cast] {
            if (auto* launcher = Of<RocketLauncher>(*cast, Rocketeer)) launcher->OnPrimaryHeld();
        });
    match.At(55, [cast] {
        auto* launcher = Of<RocketLauncher>(*cast, Rocketeer);
        const Body* target = Of<Body>(*cast, Target);
        if (launcher == nullptr || target == nullptr) return;
        launcher->OnPrimaryReleased();
        // The release leaves the new rocket in the competitor's rocket_. It is then launched again
        // from the shot's start, at speed 10 towards the bot, so its course depends on where the
        // target is now.
        auto* rocket =
            ComponentOf<Rocket>((*cast)[Rocketeer]->GetComponent<Competitor>()->rocket_.Get());
        const Vector3 start = launcher->ShotStart();
        if (rocket != nullptr)
            rocket->LaunchAt(start, Vector3NormalizeOrZero(target->position_ - start) * 10.0f,
                             (*cast)[Target], (*cast)[Rocketeer]);
    });
    // The suction is held for 160 frames, and the grab arm is thrown at frame 45 in the middle of
    // it.
    for (int frame = 40; frame < 200; ++frame)
        match.At(frame, [cast] {
            if (auto* suction = Of<LifeOSuction>(*cast, Medic)) suction->OnPrimaryHeld();
        });
    match.At(45, [cast] {
        if (auto* suction = Of<LifeOSuction>(*cast, Medic)) suction->OnSecondaryReleased();
    });
    // Both cannons are placed at the same height, 300 apart. The aim has to be set before the shot
    // is fired.
    match.At(60, [cast] {
        auto* cannon = Of<Cannon>(*cast, FirstCannon);
        const Body* other = Of<Body>(*cast, SecondCannon);
        if (cannon == nullptr || other == nullptr) return;
        cannon->AimAt(other->position_);
        cannon->Fire();
    });
    match.At(150, [cast] {
        if (auto* launcher = Of<RocketLauncher>(*cast, Rocketeer)) launcher->OnSecondaryReleased();
    });
}

// Adds nothing for an object without a body, and leaves out the size when the body has no shape.
void AddBody(MatchHash& hash, const GameObject& object) {
    const Body* body = object.GetComponent<Body>();
    if (body == nullptr) return;
    hash.Add(body->position_);
    hash.Add(body->velocity_);
    hash.Add(body->isPassable_);
    if (body->GetShape() != nullptr) hash.Add(body->GetShape()->GetSize(0));
}

// The id goes in ahead of each component's values, which ties them to their object. An object with
// several of these components adds its id once for each.
void Hash(Match& match, MatchHash& hash) {
    for (const Factory::ObjectPair& pair : match.GetFactory().GetObjects()) {
        const GameObject& object = *pair.second;
        if (const Rocket* rocket = object.GetComponent<Rocket>()) {
            hash.AddId(pair.first);
            AddBody(hash, object);
            hash.AddId(rocket->shooter_.GetId());
            hash.AddId(rocket->GetTarget().GetId());
            hash.Add(rocket->IsExploding());
            hash.Add(rocket->direction_);
        }
        if (const CannonShot* shot = object.GetComponent<CannonShot>()) {
            hash.AddId(pair.first);
            AddBody(hash, object);
            hash.AddId(shot->cannonId_);
        }
        if (const GrabArm* arm = object.GetComponent<GrabArm>()) {
            hash.AddId(pair.first);
            AddBody(hash, object);
            hash.Add(arm->GetState());
            hash.AddId(arm->GetCatch().GetId());
        }
        if (const Cannon* cannon = object.GetComponent<Cannon>()) {
            hash.AddId(pair.first);
            hash.Add(cannon->GetAimDirection());
            hash.AddId(cannon->GetShot().GetId());
            hash.Add(cannon->GetShotSize());
        }
        if (const RocketLauncher* launcher = object.GetComponent<RocketLauncher>()) {
            hash.AddId(pair.first);
            hash.Add(launcher->IsRiding());
            hash.Add(launcher->GetCharge());
            hash.Add(launcher->cooldownTimer_);
            hash.AddId(launcher->GetRocket().GetId());
        }
        if (const LifeOSuction* suction = object.GetComponent<LifeOSuction>()) {
            hash.AddId(pair.first);
            hash.Add(suction->IsSucking());
            hash.Add(suction->GetArmCount());
        }
        if (const Health* health = object.GetComponent<Health>()) {
            hash.AddId(pair.first);
            hash.Add(health->health_);
        }
    }
}

}  // namespace

MatchPart RocketsPart() {
    return {"rockets", SetUp, Hash};
}

}  // namespace Vantorin
