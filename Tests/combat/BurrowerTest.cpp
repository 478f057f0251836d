#include <gtest/gtest.h>

#include <vector>

#include "WeaponScene.h"
#include "combat/Burrower.h"
#include "combat/Competitor.h"
#include "combat/VectorBullet.h"
#include "core/Random.h"
#include "input/GameControl.h"
#include "physics/Body.h"
#include "physics/CollisionMessage.h"

namespace Vantorin {
namespace {

constexpr const char* kGeneric = "Components/Burrowers/GenericBurrower.kvd";

// Frames of 0.125 s, which add up exactly: the dig threshold is met, not
// passed, after four.
class BurrowerTest : public WeaponScene {
protected:
    BurrowerTest() {
        Core::SetDefaultFrameRate(8.0f);
        sound_.LoadFile("Assets/Sounds/Effects/shotgunfire.ogg", false);
        sound_.LoadFile("Assets/Sounds/Effects/digging.ogg", false);
    }
    ~BurrowerTest() override { Core::ResetFrameTiming(); }

    // The shipped digger, armed by its data with the generic burrower
    // (cooldown 0.8 s, speed 500), its muzzle 30 ahead.
    Burrower* Digger(const Vector3& at, int team = 0) {
        fighter_ = MakeInTeam("Objects/Digger.kvd", team, at);
        controller_ = fighter_->GetComponent<Controller>();
        body_ = fighter_->GetComponent<Body>();
        return dynamic_cast<Burrower*>(Weapon::Of(fighter_));
    }

    // A contact with `other`, as physics reports it.
    static void Touch(Burrower* burrower, GameObject* other) {
        CollisionMessage contact;
        contact.handles_[0] = burrower->GetOwner()->GetHandle();
        contact.handles_[1] = other->GetHandle();
        burrower->HandleMessage(&contact);
    }

    GameObject* fighter_ = nullptr;
    Body* body_ = nullptr;
};

// Held on a planet the timer counts (a release keeps it); exactly 0.5 s does
// not dig, the next frame does: passable, rigid, sliding to the centre at
// 100 units a second on each axis. Released, it rises along its facing until
// it is airborne, which frees the body.
TEST_F(BurrowerTest, ItDigsAfterMoreThanHalfASecondSinksToTheCentreAndSurfaces) {
    GameObject* planet = Make("Objects/RegularPlanet.kvd");
    Burrower* burrower = Digger(Vector3(0, 80, 0));
    ASSERT_NE(burrower, nullptr);
    EXPECT_EQ(fighter_->GetComponent<Competitor>()->weaponKind_, 4);
    Hold(GameControl::Secondary, true);
    Run(2);
    Hold(GameControl::Secondary, false);
    Run(1);
    EXPECT_EQ(burrower->GetDigTimer(), 0.25f);
    EXPECT_TRUE(sound_.IsPlaying(Burrower::kDigSound));
    Hold(GameControl::Secondary, true);
    Run(2);
    EXPECT_EQ(burrower->GetDigTimer(), 0.5f);
    EXPECT_FALSE(burrower->IsBurrowed());
    Run(1);
    ASSERT_TRUE(burrower->IsBurrowed());
    EXPECT_TRUE(body_->isPassable_);
    EXPECT_TRUE(body_->isRigid_);
    EXPECT_EQ(burrower->GetPlanet().GetId(), planet->GetId());

    Run(1);
    EXPECT_FLOAT_EQ(body_->position_.y, 80.0f - 12.5f);
    EXPECT_EQ(body_->position_.x, 0.0f);
    Run(10);
    EXPECT_EQ(body_->position_, Vector3());

    Hold(GameControl::Secondary, false);
    Run(1);
    EXPECT_TRUE(burrower->IsSurfacing());
    EXPECT_FALSE(burrower->IsBurrowed());
    int frames = 0;
    while (burrower->IsSurfacing() && frames < 200) {
        Run(1);
        ++frames;
    }
    EXPECT_FALSE(burrower->IsSurfacing());
    EXPECT_TRUE(body_->airborne_);
    EXPECT_FALSE(body_->isPassable_);
    EXPECT_FALSE(body_->isRigid_);
    EXPECT_EQ(burrower->GetDigTimer(), 0.0f);
    // Risen one unit a frame along its facing, out past the rims' touch.
    EXPECT_NEAR(body_->position_.y, 83.0f, 1.0f);
}

TEST_F(BurrowerTest, APlanetGoneWhileBurrowedLetsTheBodyOutAtOnce) {
    GameObject* planet = Make("Objects/RegularPlanet.kvd");
    Burrower* burrower = Digger(Vector3(0, 80, 0));
    Hold(GameControl::Secondary, true);
    Run(6);
    ASSERT_TRUE(burrower->IsBurrowed());
    Kill(planet);
    Run(1);
    EXPECT_FALSE(burrower->IsBurrowed());
    EXPECT_FALSE(burrower->IsSurfacing());
    EXPECT_FALSE(body_->isPassable_);
    EXPECT_FALSE(body_->isRigid_);
}

// An owner that dies under the surface comes back above it: death ends the
// dig, and the dead body stays passable and rigid until the respawn frees it.
TEST_F(BurrowerTest, DeathUnderTheSurfaceEndsTheDig) {
    Make("Objects/RegularPlanet.kvd");
    Make("Objects/SpawnPoint.kvd", Vector3(0, 300, 0));
    Burrower* burrower = Digger(Vector3(0, 80, 0));
    Hold(GameControl::Secondary, true);
    Run(6);
    ASSERT_TRUE(burrower->IsBurrowed());
    Competitor* competitor = fighter_->GetComponent<Competitor>();
    competitor->Die(Handle<GameObject>());
    Hold(GameControl::Secondary, false);
    Run(4);
    EXPECT_FALSE(burrower->IsBurrowed());
    EXPECT_FALSE(burrower->IsSurfacing());
    EXPECT_TRUE(body_->isPassable_);
    EXPECT_TRUE(body_->isRigid_);
    competitor->Respawn();
    Run(2);
    EXPECT_FALSE(burrower->IsBurrowed());
    EXPECT_FALSE(body_->isPassable_);
    EXPECT_FALSE(body_->isRigid_);
    EXPECT_GT(body_->position_.Length(), 200.0f);
}

// Held in the air the dash arms and drives the body towards its feet; each
// frame of contact hurts a competitor of another team, or of team 0, with
// the kill credited to the digger; a team-mate is spared.
TEST_F(BurrowerTest, TheDashHurtsOtherTeamsAndTeamZeroAndSparesTeamMates) {
    struct Case {
        int dasher;
        int victim;
        bool hurt;
    };
    const Case cases[] = {{1, 1, false}, {1, 2, true}, {0, 0, true}, {2, 0, true}, {0, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "teams " << c.dasher << " and " << c.victim);
        Burrower* burrower = Digger(Vector3(3000, 0, 0), c.dasher);
        Competitor* dasher = fighter_->GetComponent<Competitor>();
        Hold(GameControl::Secondary, true);
        Run(2);
        ASSERT_TRUE(burrower->IsDashArmed());
        EXPECT_EQ(body_->force_, Vector3(0, -3000, 0));
        Run(1);
        EXPECT_FLOAT_EQ(body_->velocity_.y, -3000.0f / body_->mass_ * 0.125f);

        // Overlapping in the next step (the dasher moves 11.7 of the 24 apart).
        body_->velocity_ = Vector3();
        GameObject* victim = MakeInTeam("Objects/Bot.kvd", c.victim, body_->position_);
        Competitor* hit = victim->GetComponent<Competitor>();
        Run(1);
        EXPECT_EQ(hit->health_, c.hurt ? 70.0f : 100.0f);
        for (int frame = 0; frame < 3; ++frame) Touch(burrower, victim);
        EXPECT_EQ(hit->dead_, c.hurt);
        EXPECT_EQ(dasher->kills_, c.hurt ? 1 : 0);
        Hold(GameControl::Secondary, false);
        Run(1);
        EXPECT_FALSE(burrower->IsDashArmed());
        factory_.DestroyAll();
    }
}

// One release, one cooldown, ten pellets from the muzzle, spread around the
// facing with the generator's draws in their order (x, then y, pellet by
// pellet): the directions of seed 7.
TEST_F(BurrowerTest, ABurstIsTenPelletsFromTheMuzzleInTheSeedsDirections) {
    Burrower* burrower = Digger(Vector3(3000, 0, 0));
    Run(1);
    RandomSeed(7);
    Click(GameControl::Primary);
    const auto pellets = ObjectsOf(Burrower::kPelletFile);
    ASSERT_EQ(pellets.size(), 10u);
    EXPECT_FLOAT_EQ(burrower->cooldownTimer_, 0.8f);
    EXPECT_TRUE(sound_.IsPlaying(Burrower::kBurstSound));
    std::vector<Vector3> directions;
    for (GameObject* pellet : pellets) {
        const Body* body = pellet->GetComponent<Body>();
        EXPECT_EQ(body->position_, burrower->GetMuzzle()->position_);
        EXPECT_NEAR(body->velocity_.Length(), 500.0f, 1e-2f);
        directions.push_back(body->velocity_ / 500.0f);
    }
    const Vector3 golden[] = {{0.48348430f, -0.87535304f, 0},  {-0.61295360f, 0.79011887f, 0},
                              {0.79789132f, -0.60280132f, 0},  {0.69423473f, 0.71974874f, 0},
                              {-0.87479806f, -0.48448774f, 0}, {-0.46668643f, 0.88442284f, 0},
                              {0.78915465f, 0.61419457f, 0},   {-0.71603018f, -0.69806933f, 0},
                              {-0.26225406f, 0.96499890f, 0},  {0.32305700f, -0.94637954f, 0}};
    for (size_t i = 0; i < directions.size(); ++i)
        EXPECT_NEAR((directions[i] - golden[i]).Length(), 0.0f, 1e-5f)
            << i << ": " << directions[i].x << ", " << directions[i].y;
    Click(GameControl::Primary);
    EXPECT_EQ(Count(Burrower::kPelletFile), 10);
}

}  // namespace
}  // namespace Vantorin
