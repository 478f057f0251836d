#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "combat/Burrower.h"
#include "combat/CombatScene.h"
#include "combat/Competitor.h"
#include "combat/Thruster.h"
#include "combat/ThrusterWeapon.h"
#include "flow/MatchScreen.h"
#include "physics/Body.h"
#include "rendering/Sparkle.h"

namespace Vantorin {
namespace {

// The match screen over the shipped data files, frame by frame.
class MatchScreenTest : public CombatScene {
protected:
    MatchScreenTest() {
        gameScoreLimit_ = logic_.scoreLimit_;
        logic_.PushState(&screen_);
        logic_.SetMainMenu(&screen_);
    }
    ~MatchScreenTest() override {
        if (logic_.GetTopState() == &screen_) logic_.PopState();
    }

    // The first object made from the file.
    GameObject* Find(const std::string& file) const {
        for (const Factory::ObjectPair& pair : factory_.GetObjects())
            if (pair.second->GetArchetypeFile() == file) return pair.second;
        return nullptr;
    }
    Vector3 PositionOf(const std::string& file) const {
        return Find(file)->GetComponent<Transform>()->position_;
    }
    bool Sparkling(const std::string& file) const {
        return Find(file)->GetComponent<Sparkle>()->emitting_;
    }
    Competitor* CompetitorOf(const std::string& file) const {
        return Find(file)->GetComponent<Competitor>();
    }
    // Runs until the game time reaches `seconds`.
    void RunUntil(float seconds) { RunSeconds(seconds - GameTime()); }

    int gameScoreLimit_ = 0;
    MatchScreen screen_;
};

// The player's hits kill the red bot (team 0), then the blue one (team 1):
// each is announced and credited, waits at its team's sparkling spawn point
// and comes back there after the respawn delay, protected; the pilot burns
// his jet pack and flies off; the third credited kill wins the match; the
// game's score limit is back once the screen goes.
TEST_F(MatchScreenTest, BotsDieWaitAtTheirPointsComeBackAndThreeKillsWin) {
    Competitor* red = CompetitorOf("Objects/RedBot.kvd");
    Competitor* blue = CompetitorOf("Objects/BlueBot.kvd");
    Competitor* hero = CompetitorOf("Objects/Player2.kvd");
    GameObject* pilot = Find("Objects/Pilot.kvd");
    ASSERT_TRUE(red && blue && hero && pilot);
    EXPECT_EQ(red->team_, 0);
    EXPECT_EQ(blue->team_, 1);
    EXPECT_EQ(logic_.scoreLimit_, MatchScreen::kScoreLimit);
    const Sparkle* fire = pilot->GetComponent<Thruster>()->GetThrust().GetFireSparkle();
    ASSERT_NE(fire, nullptr);
    const Vector3 pilotStart = pilot->GetComponent<Transform>()->position_;

    RunUntil(1.0f);
    EXPECT_FALSE(red->dead_);
    EXPECT_TRUE(fire->emitting_);

    RunUntil(1.3f);
    EXPECT_FALSE(fire->emitting_);
    EXPECT_GT(
        Dot(pilot->GetComponent<Transform>()->position_ - pilotStart, Vector3(-0.6f, 0.8f, 0.0f)),
        5.0f);
    ASSERT_TRUE(red->dead_);
    EXPECT_FALSE(blue->dead_);
    EXPECT_EQ(hero->kills_, 1);
    EXPECT_EQ(LastAnnouncement(), "RedBot just got killed by Player2!");
    // Team 0 waits at any point (which one is drawn from the shared random
    // numbers); team 1 at its own.
    ASSERT_NE(red->spawnPoint_.Get(), nullptr);
    EXPECT_EQ(red->GetOwner()->GetComponent<Transform>()->position_,
              red->spawnPoint_->GetComponent<Transform>()->position_);
    EXPECT_TRUE(red->spawnPoint_->GetComponent<Sparkle>()->emitting_);

    RunUntil(2.6f);
    ASSERT_TRUE(blue->dead_);
    EXPECT_EQ(hero->kills_, 2);
    EXPECT_EQ(LastAnnouncement(), "BlueBot just got killed by Player2!");
    EXPECT_EQ(blue->GetOwner()->GetComponent<Transform>()->position_,
              PositionOf("Objects/SpawnPointTeam1.kvd"));
    EXPECT_TRUE(Sparkling("Objects/SpawnPointTeam1.kvd"));
    EXPECT_EQ(logic_.GetTeam(0).deaths_, 1);
    EXPECT_EQ(logic_.GetTeam(1).deaths_, 1);
    EXPECT_EQ(logic_.GetTeam(0).score_, 2);

    // Back three seconds after its death, protected, the hits waiting.
    RunUntil(4.4f);
    EXPECT_FALSE(red->dead_);
    EXPECT_TRUE(red->protected_);
    EXPECT_FLOAT_EQ(red->health_, red->maxHealth_);
    EXPECT_EQ(hero->kills_, 2);

    RunUntil(9.0f);
    EXPECT_EQ(hero->kills_, 3);
    EXPECT_EQ(logic_.GetTeam(0).score_, 3);
    bool won = false;
    for (const Factory::ObjectPair& pair : factory_.GetObjects())
        if (const Text* text = pair.second->GetComponent<Text>())
            won = won || text->GetText() == "Player2 Wins!";
    EXPECT_TRUE(won);

    logic_.PopState();
    EXPECT_EQ(logic_.scoreLimit_, gameScoreLimit_);
}

// Beside the bots the weapons fight their script: the gunner's pistol
// bullets fly and burst, his jet pack burns on the way up; the digger digs
// to the arena's centre, surfaces and fires shotgun bursts of ten pellets.
TEST_F(MatchScreenTest, TheGunnerAndTheDiggerFightTheirScript) {
    GameObject* gunner = Find("Objects/Gunner.kvd");
    GameObject* digger = Find("Objects/Digger.kvd");
    ASSERT_TRUE(gunner && digger);
    auto* pack = dynamic_cast<ThrusterWeapon*>(Weapon::Of(gunner));
    auto* burrower = dynamic_cast<Burrower*>(Weapon::Of(digger));
    ASSERT_TRUE(pack && burrower);
    EXPECT_EQ(gunner->GetComponent<Competitor>()->team_, 1);
    const Sparkle* fire = pack->GetThrust().GetFireSparkle();
    const Vector3 arena = PositionOf("Objects/RegularPlanet.kvd");
    const float gunnerStart = PositionOf("Objects/Gunner.kvd").y;
    int bursts = 0;
    bool burning = false;
    bool burrowed = false;
    float deepest = 1000.0f;
    float nearestBullet = 1000.0f;
    int mostPellets = 0;
    while (GameTime() < 7.5f) {
        Run(1);
        burning = burning || fire->emitting_;
        burrowed = burrowed || burrower->IsBurrowed();
        deepest = std::min(deepest, (PositionOf("Objects/Digger.kvd") - arena).Length());
        for (const Factory::ObjectPair& pair : factory_.GetObjects()) {
            const std::string& file = pair.second->GetArchetypeFile();
            if (file == "Objects/VectorExplode.kvd") ++bursts;
            if (file != ThrusterWeapon::kShotFile) continue;
            const Vector3 at = pair.second->GetComponent<Transform>()->position_;
            nearestBullet = std::min(nearestBullet, (at - arena).Length());
        }
        mostPellets = std::max(
            mostPellets,
            static_cast<int>(std::count_if(
                factory_.GetObjects().begin(), factory_.GetObjects().end(), [](const auto& pair) {
                    return pair.second->GetArchetypeFile() == Burrower::kPelletFile;
                })));
        if (GameTime() > 2.2f && GameTime() < 2.3f) {
            EXPECT_GT(PositionOf("Objects/Gunner.kvd").y, gunnerStart + 5.0f);
        }
    }
    EXPECT_TRUE(burning);
    EXPECT_TRUE(burrowed);
    EXPECT_LT(deepest, 10.0f);
    EXPECT_GT(bursts, 0);
    EXPECT_LT(nearestBullet, 90.0f);  // at the arena, where they burst
    EXPECT_GE(mostPellets, 10);
    EXPECT_FALSE(burrower->IsBurrowed());
    EXPECT_FALSE(burrower->IsSurfacing());
    EXPECT_NEAR((PositionOf("Objects/Digger.kvd") - arena).Length(), 82.0f, 2.0f);
}

// The dasher drops in above its own red bot after the match's first two
// kills, dashes down on it with the dash armed only while in the air, and
// kills it (credited to the dasher, announced); it never digs in where it
// lands, and the match's bots and their kills are left to the player.
TEST_F(MatchScreenTest, TheDasherDropsOnItsRedBotAndKillsIt) {
    const WeaponFight& fight = screen_.GetFight();
    GameObject* dasher = fight.GetDasher().Get();
    GameObject* target = fight.GetDashTarget().Get();
    ASSERT_TRUE(dasher && target);
    auto* burrower = dynamic_cast<Burrower*>(Weapon::Of(dasher));
    ASSERT_NE(burrower, nullptr);
    Competitor* dashing = dasher->GetComponent<Competitor>();
    Competitor* victim = target->GetComponent<Competitor>();
    EXPECT_EQ(dashing->team_, 1);
    EXPECT_EQ(victim->team_, 0);
    const float drop = WeaponFight::kStart + WeaponFight::kDashStart;
    const float end = WeaponFight::kStart + WeaponFight::kDashEnd;
    RunUntil(drop - 0.1f);
    EXPECT_FALSE(victim->dead_);
    const Vector3 stand = target->GetComponent<Transform>()->position_;
    bool armed = false;
    bool armedOnTheGround = false;
    float fastest = 0.0f;
    while (GameTime() < end + 0.2f) {
        Run(1);
        const Body* body = dasher->GetComponent<Body>();
        armed = armed || burrower->IsDashArmed();
        armedOnTheGround = armedOnTheGround || (burrower->IsDashArmed() && !body->airborne_);
        fastest = std::max(fastest, -body->velocity_.y);
        EXPECT_FALSE(burrower->IsBurrowed());
    }
    EXPECT_TRUE(armed);
    EXPECT_FALSE(armedOnTheGround);
    EXPECT_GT(fastest, 100.0f);
    EXPECT_TRUE(victim->dead_);
    EXPECT_EQ(dashing->kills_, 1);
    EXPECT_EQ(victim->deaths_, 1);
    EXPECT_EQ(LastAnnouncement(), "RedBot just got killed by Digger!");
    // It landed where its bot stood.
    EXPECT_LT((dasher->GetComponent<Transform>()->position_ - stand).Length(), 40.0f);
    EXPECT_EQ(CompetitorOf("Objects/Player2.kvd")->kills_, 2);
}

}  // namespace
}  // namespace Vantorin
