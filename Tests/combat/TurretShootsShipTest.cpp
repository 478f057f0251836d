#include <gtest/gtest.h>

#include <set>

#include "AlienShipScene.h"
#include "combat/Health.h"
#include "combat/PlayerHud.h"
#include "combat/Rocket.h"
#include "combat/Turret.h"
#include "world/Planet.h"

namespace Vantorin {
namespace {

// A shipped turret standing on the first of two planets, put down as a
// player's click does, a player whose HUD takes the carts of ships shot
// down, and a shipped alien ship just above the same planet's rim.
class TurretShootsShipTest : public AlienShipScene {
protected:
    void SetUp() override {
        first_ = PlanetAt(Vector3(0, 0, 0));
        PlanetAt(Vector3(400, 0, 0));
        logic_.GetWorld().ComputeRegionDistances();
        hud_ = Make("Objects/EconomyPlayer.kvd")->GetComponent<PlayerHud>();
        turret_ = Make("Objects/Turret.kvd", Vector3(0, 0, -500))->GetComponent<Turret>();
        ASSERT_TRUE(turret_->PickUp());
        turret_->Place(kHalfPi, *first_->GetOwner());
        ASSERT_TRUE(turret_->IsArmed());
    }

    Region* first_ = nullptr;
    PlayerHud* hud_ = nullptr;
    Turret* turret_ = nullptr;
};

// Whether the ship roams past the turret or attacks it (the turret being
// the planet's first resource), the turret's rockets home on the ship's
// visible body, their damage lands on the logic object's Health, and the
// ship goes in a few seconds: the mind is alerted and loses it, and its
// cart waits in the player's HUD. The turret is still standing.
TEST_F(TurretShootsShipTest, ARoamingOrAttackingShipIsShotDown) {
    for (const AlienShip::Mode mode : {AlienShip::Mode::Roam, AlienShip::Mode::Attack}) {
        SCOPED_TRACE(static_cast<int>(mode));
        AlienShip* ship = ShipAt(Vector3(0, -72, 0));
        ship->mode_ = mode;
        ship->bot_->SetRegion(first_);
        const Handle<GameObject> logic = ship->GetOwner()->GetHandle();
        const Handle<GameObject> body = ship->GetShipBody()->GetHandle();
        ASSERT_NE(logic->GetComponent<Health>(), nullptr);
        const size_t cartsBefore = hud_->GetItems().size();
        const uint32_t lastBefore = factory_.GetLastId();

        std::set<int> healthSeen{logic->GetComponent<Health>()->health_};
        std::set<uint32_t> rockets;
        for (int frame = 0; frame < 20 * 60 && logic.IsValid(); ++frame) {
            Run(1);
            if (logic.IsValid()) healthSeen.insert(logic->GetComponent<Health>()->health_);
            for (const Factory::ObjectPair& pair : factory_.GetObjects())
                if (pair.first > lastBefore && pair.second->GetComponent<Rocket>() != nullptr)
                    rockets.insert(pair.first);
        }
        EXPECT_FALSE(logic.IsValid());
        EXPECT_FALSE(body.IsValid());
        // 60 hit points, 30 a rocket: two hits on the logic object, the
        // second one its end.
        EXPECT_EQ(healthSeen, (std::set<int>{30, 60}));
        EXPECT_GE(rockets.size(), 2u);
        EXPECT_FALSE(mind_.IsCalm());
        EXPECT_TRUE(mind_.GetShips().empty());
        EXPECT_EQ(hud_->GetItems().size(), cartsBefore + 1);
        ASSERT_NE(turret_->GetOwner(), nullptr);
        EXPECT_TRUE(turret_->IsArmed());
        EXPECT_EQ(first_->GetPlanet()->GetResources().Begin()->GetOwner(), turret_->GetOwner());
        // The last rockets fly out before the next ship comes.
        RunSeconds(3.0f);
    }
}

}  // namespace
}  // namespace Vantorin
