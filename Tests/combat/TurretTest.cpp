#include <gtest/gtest.h>

#include <set>

#include "CombatScene.h"
#include "combat/Health.h"
#include "combat/Rocket.h"
#include "combat/Turret.h"
#include "core/Connector.h"
#include "flow/GameLogic.h"
#include "physics/CollisionList.h"
#include "physics/Shape.h"
#include "world/BaseResource.h"
#include "world/Industry.h"
#include "world/Planet.h"
#include "world/TurretCart.h"

namespace Vantorin {
namespace {

// Shipped turrets ("[Cooldown] 2", a gun whose sphere is the range) by a
// planet, and targets as an alien ship's body is seen: a bot with Health
// and a passable body, held still and too tough to die.
class TurretTest : public CombatScene {
protected:
    TurretTest() { planet_ = Make("Objects/RegularPlanet.kvd", Vector3(0, 0, 0)); }

    Planet* GetPlanet() const { return planet_->GetComponent<Planet>(); }
    static Turret* TurretIn(GameObject* object) { return object->GetComponent<Turret>(); }

    GameObject* Target(const Vector3& at) {
        GameObject* target = Make("Objects/Bot.kvd", at);
        Body* body = target->GetComponent<Body>();
        body->isPassable_ = true;
        body->isRigid_ = true;
        target->GetComponent<Health>()->health_ = 1000000;
        return target;
    }
    // A turret put down on the planet as a player's click does.
    Turret* Standing(float angle) {
        Turret* turret = TurretIn(Make("Objects/Turret.kvd", Vector3(0, 0, -500)));
        EXPECT_TRUE(turret->PickUp());
        turret->Place(angle, *planet_);
        return turret;
    }
    static Vector3 PositionOf(const Component* component) {
        return component->GetOwner()->GetComponent<Transform>()->position_;
    }
    static Vector3 Outwards(const Vector3& at, float distance) {
        return at + Vector3NormalizeOrZero(at) * distance;
    }
    // Runs the frames, keeping the ids of the rockets made meanwhile.
    std::set<uint32_t> RocketsOver(int frames) {
        std::set<uint32_t> rockets;
        const uint32_t before = factory_.GetLastId();
        for (int frame = 0; frame < frames; ++frame) {
            Run(1);
            for (const Factory::ObjectPair& pair : factory_.GetObjects())
                if (pair.first > before && pair.second->GetComponent<Rocket>() != nullptr)
                    rockets.insert(pair.first);
        }
        return rockets;
    }

    GameObject* planet_ = nullptr;
};

// Only an armed turret fires: one standing on a planet or riding a coupled
// cart, never one carried, the ghost, or one on a cart not yet coupled.
TEST_F(TurretTest, OnlyAStandingOrMountedTurretFires) {
    struct Case {
        const char* what;
        bool fires;
    };
    for (const Case& c : {Case{"carried", false}, Case{"ghost", false}, Case{"standing", true},
                          Case{"on a coupled cart", true}, Case{"on a loose cart", false}}) {
        SCOPED_TRACE(c.what);
        const std::string what = c.what;
        Turret* turret = nullptr;
        GameObject* cart = nullptr;
        if (what == "standing") {
            turret = Standing(0.5f);
        } else if (what == "carried") {
            turret = TurretIn(Make("Objects/Turret.kvd", Vector3(0, 400, 0)));
            ASSERT_TRUE(turret->PickUp());
        } else if (what == "ghost") {
            turret = TurretIn(Make("Objects/Turret.kvd", Vector3(0, 400, 0)));
            logic_.GetEconomy().levelObjects_[ResourceKind::Turret + 1] =
                turret->GetOwner()->GetHandle();
            turret->PreviewPlacement(GetPlanet());
        } else {
            cart = Make("Objects/TurretCart.kvd", Vector3(0, 400, 0));
            auto* mount = cart->GetComponent<TurretCart>();
            turret = TurretIn(mount->GetTurretObject());
            ASSERT_NE(turret, nullptr);
            if (what == "on a coupled cart") mount->OnPlaced();
        }
        Run(1);
        GameObject* target = Target(Outwards(PositionOf(turret), 60.0f));
        const std::set<uint32_t> rockets = RocketsOver(30);
        EXPECT_EQ(!rockets.empty(), c.fires);
        EXPECT_EQ(turret->IsArmed(), c.fires);
        target->Destroy();
        turret->GetOwner()->Destroy();
        if (cart != nullptr) cart->Destroy();
        logic_.GetEconomy().levelObjects_[ResourceKind::Turret + 1] = Handle<GameObject>();
        Run(1);
    }
}

// A turret that has waited fires as soon as a target comes into range, then
// once every cooldown (2 s) while it stays: three rockets in five seconds.
TEST_F(TurretTest, FiresAtOnceThenOncePerCooldown) {
    Turret* turret = Standing(1.0f);
    ASSERT_FLOAT_EQ(turret->cooldown_, 2.0f);
    RunSeconds(3.0f);
    EXPECT_TRUE(RocketsOver(1).empty());
    Target(Outwards(PositionOf(turret), 60.0f));
    const std::set<uint32_t> first = RocketsOver(3);
    EXPECT_EQ(first.size(), 1u);
    std::set<uint32_t> all = RocketsOver(static_cast<int>(5.0f / kFrame) - 3);
    all.insert(first.begin(), first.end());
    EXPECT_EQ(all.size(), 3u);
}

// A rocket from a turret homes on the target and its damage lands on the
// target's Health.
TEST_F(TurretTest, ItsRocketsHitTheTarget) {
    Turret* turret = Standing(2.0f);
    GameObject* target = Target(Outwards(PositionOf(turret), 150.0f));
    Health* health = target->GetComponent<Health>();
    const int before = health->health_;
    RunSeconds(1.5f);
    EXPECT_EQ(before - health->health_, 30);
}

class TurretStackTest : public TurretTest {
protected:
    // Three industries stacked at the angle, bottom first.
    std::vector<Industry*> Stack(float angle) {
        std::vector<Industry*> stack;
        for (int i = 0; i < 3; ++i) {
            auto* industry =
                Make("Objects/Industry.kvd", Vector3(0, 0, -500))->GetComponent<Industry>();
            EXPECT_TRUE(industry->PickUp());
            industry->Place(angle, *planet_);
            stack.push_back(industry);
        }
        EXPECT_EQ(stack[0]->GetNext(), stack[1]);
        EXPECT_EQ(stack[1]->GetNext(), stack[2]);
        return stack;
    }
};

// Dropped on a stack of three industries, the turret stands 1.5 radii of the
// top industry beyond it, on the line from the planet's centre, and tops the
// stack: no industry stacks on it, and a cart's walk up the stack stops there.
TEST_F(TurretStackTest, ATurretTopsAStack) {
    std::vector<Industry*> stack = Stack(0.3f);
    Turret* turret = Standing(0.3f);
    EXPECT_EQ(stack[2]->GetNext(), turret);
    EXPECT_EQ(turret->GetBelow(), stack[2]);
    EXPECT_TRUE(turret->IsArmed());
    const Vector3 top = PositionOf(stack[2]);
    const float radius = stack[2]->GetBody()->GetShape()->GetSize(0);
    const Vector3 expected = Outwards(top, 1.5f * radius);
    EXPECT_NEAR(PositionOf(turret).x, expected.x, 1e-3f);
    EXPECT_NEAR(PositionOf(turret).y, expected.y, 1e-3f);

    Handle<GameObject> bottom = stack[0]->GetOwner()->GetHandle();
    auto* more = Make("Objects/Industry.kvd", Vector3(0, 0, -500))->GetComponent<Industry>();
    EXPECT_FALSE(more->MergeWith(&bottom, GetPlanet()));
}

// Whichever goes first, the industry under the turret or the turret, the
// other forgets it (the sanitizers see any write through a freed one).
TEST_F(TurretStackTest, TheIndustryUnderATurretOrTheTurretGoesFirst) {
    for (bool industryFirst : {true, false}) {
        SCOPED_TRACE(industryFirst ? "industry first" : "turret first");
        std::vector<Industry*> stack = Stack(industryFirst ? 1.2f : 2.4f);
        Turret* turret = Standing(industryFirst ? 1.2f : 2.4f);
        ASSERT_EQ(turret->GetBelow(), stack[2]);
        if (industryFirst) {
            stack[2]->GetOwner()->Destroy();
            Run(1);
            EXPECT_EQ(turret->GetBelow(), nullptr);
            EXPECT_EQ(stack[1]->GetNext(), nullptr);
            turret->GetOwner()->Destroy();
            Run(1);
        } else {
            turret->GetOwner()->Destroy();
            Run(1);
            EXPECT_EQ(stack[2]->GetNext(), nullptr);
            stack[2]->GetOwner()->Destroy();
            Run(1);
        }
    }
}

}  // namespace
}  // namespace Vantorin
