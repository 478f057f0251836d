#include "MatchWeaponsPart.h"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "combat/AIBot.h"
#include "combat/VectorBullet.h"
#include "combat/Weapon.h"
#include "core/Math.h"
#include "core/Quaternion.h"
#include "core/Transform.h"
#include "physics/Body.h"
#include "world/Region.h"
#include "world/WorldRegistry.h"

namespace Vantorin {

namespace {

// A gunner (thruster weapon) and a digger (burrower) beside a bot whose
// target is a second bot, away from the first planet revealed (at frame 20):
// the gunner fires pistol bullets at the bot, the digger shotgun bursts, the
// last ones late enough to be in flight at the end. Hits on the bot take
// their damage from its target's Health.
void WeaponsFire(Match& match) {
    auto fighters = std::make_shared<std::vector<Handle<GameObject>>>();
    match.At(20, [&match, fighters] {
        WorldRegistry& world = match.GetLogic().GetWorld();
        ASSERT_FALSE(world.GetRegions().empty());
        const Vector3 at =
            world.GetRegions().front()->GetTransform()->position_ + Vector3(1500, 1500, 0);
        Factory& factory = match.GetFactory();
        GameObject* bot = factory.CreateObject("Objects/Bot.kvd").Get();
        GameObject* target = factory.CreateObject("Objects/Bot.kvd").Get();
        ASSERT_TRUE(bot && target);
        bot->GetComponent<Body>()->SetPosition(at);
        target->GetComponent<Body>()->SetPosition(at + Vector3(0, 400, 0));
        bot->GetComponent<AIBot>()->target_ = target->GetHandle();
        for (const auto& [file, offset] : {std::pair("Objects/Gunner.kvd", Vector3(0, -150, 0)),
                                           std::pair("Objects/Digger.kvd", Vector3(160, 0, 0))}) {
            GameObject* fighter = factory.CreateObject(file).Get();
            ASSERT_NE(fighter, nullptr);
            fighter->GetComponent<Body>()->SetPosition(at + offset);
            // Facing the bot (its local y axis towards it).
            fighter->GetComponent<Transform>()->rotation_ = QuaternionRotationAxis(
                Vector3(0, 0, 1), std::atan2(-offset.y, -offset.x) - kHalfPi);
            fighters->push_back(fighter->GetHandle());
        }
    });
    for (int frame : {40, 100, 160, 300, 340})
        match.At(frame, [fighters] { Weapon::Of(fighters->front().Get())->OnPrimaryReleased(); });
    for (int frame : {70, 330})
        match.At(frame, [fighters] { Weapon::Of(fighters->back().Get())->OnPrimaryReleased(); });
}

// Every shot in flight (id, position, velocity, shooter, state) in the
// objects' order, and each weapon's cooldown.
void HashWeapons(Match& match, MatchHash& hash) {
    for (const Factory::ObjectPair& pair : match.GetFactory().GetObjects()) {
        if (const auto* shot = pair.second->GetComponent<VectorBullet>()) {
            hash.AddId(pair.first);
            hash.Add(shot->body_->position_);
            hash.Add(shot->body_->velocity_);
            hash.AddId(shot->shooter_.GetId());
            hash.Add(shot->IsExploding());
            hash.Add(shot->IsFading());
        }
        if (const Weapon* weapon = Weapon::Of(pair.second)) {
            hash.AddId(pair.first);
            hash.Add(weapon->cooldownTimer_);
        }
    }
}

}  // namespace

MatchPart WeaponsPart() {
    return {"weapons", WeaponsFire, HashWeapons};
}

}  // namespace Vantorin
