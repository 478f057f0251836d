#include <gtest/gtest.h>

#include <string>

#include "CombatScene.h"
#include "combat/AIBot.h"
#include "combat/Competitor.h"
#include "core/Events.h"
#include "core/Math.h"
#include "core/Timer.h"
#include "rendering/Model.h"
#include "rendering/Sparkle.h"

namespace Vantorin {
namespace {

class CompetitorTest : public CombatScene {
protected:
    // A fighter of the shipped file in `team`, registered under it.
    GameObject* Fighter(const std::string& file, int team, const Vector3& at = Vector3()) {
        GameObject* object = factory_.CreateObject(file, false).Get();
        object->GetComponent<Competitor>()->team_ = team;
        object->Initialize();
        object->GetComponent<Body>()->SetPosition(at);
        return object;
    }
    static Competitor* Of(GameObject* object) { return object->GetComponent<Competitor>(); }
    // Back at game time `back`: protected, its point sparkling, two frames
    // before the immunity delay has passed; neither a frame after it.
    void ExpectProtectionEndsOnTime(const Competitor& competitor, const Sparkle& sparkle,
                                    float back) {
        const float delay = logic_.GetCombat().immunityDelay_;
        RunSeconds(delay - 2 * kFrame);
        EXPECT_TRUE(competitor.protected_);
        EXPECT_TRUE(sparkle.emitting_);
        Run(3);
        EXPECT_GE(GameTime() - back, delay);
        EXPECT_FALSE(competitor.protected_);
        EXPECT_FALSE(sparkle.emitting_);
    }
};

TEST_F(CompetitorTest, HitsKillsAndTheirAnnouncements) {
    enum Source { Itself, OtherFighter, NoFighter };
    struct Case {
        const char* name;
        Source source;
        int hits;
        bool startsProtected;
        float health;
        int kills;  // of the source
        const char* announcement;
    };
    const Case cases[] = {
        {"one hit of its own", Itself, 1, false, 95.5f, 0, ""},
        {"one hit of another", OtherFighter, 1, false, 70.0f, 0, ""},
        {"three hits leave ten", OtherFighter, 3, false, 10.0f, 0, ""},
        {"protected", OtherFighter, 4, true, 100.0f, 0, ""},
        {"the fourth hit kills", OtherFighter, 4, false, 0.0f, 1,
         "BlueBot just got killed by RedBot!"},
        {"a killer that is no fighter", NoFighter, 4, false, 0.0f, 0,
         "BlueBot just got killed by Crate!"},
        {"its own hits kill at the 23rd", Itself, 23, false, 0.0f, 0, "BlueBot committed suicide!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make("Objects/AnnouncerList.kvd");
        GameObject* victim = Fighter("Objects/BlueBot.kvd", 1);
        GameObject* other =
            c.source == NoFighter ? Make("Objects/Crate.kvd") : Fighter("Objects/RedBot.kvd", 0);
        GameObject* source = c.source == Itself ? victim : other;
        Of(victim)->protected_ = c.startsProtected;
        for (int hit = 0; hit < c.hits; ++hit) Of(victim)->TakeDamage(source->GetHandle());

        const bool killed = c.announcement[0] != '\0';
        EXPECT_FLOAT_EQ(Of(victim)->health_, c.health);
        EXPECT_EQ(Of(victim)->dead_, killed);
        EXPECT_EQ(Of(victim)->deaths_, killed ? 1 : 0);
        EXPECT_EQ(logic_.GetCombat().GetTeam(1).deaths_, killed ? 1 : 0);
        EXPECT_EQ(logic_.GetCombat().GetTeam(0).deaths_, 0);
        if (Competitor* killer = Of(other)) {
            EXPECT_EQ(killer->kills_, c.kills);
        }
        EXPECT_EQ(logic_.GetCombat().GetTeam(0).score_, c.kills);
        EXPECT_EQ(LastAnnouncement(), c.announcement);
        // A dead bot waits, protected, for its respawn.
        EXPECT_EQ(Of(victim)->protected_, killed || c.startsProtected);
        EXPECT_EQ(Of(victim)->GetRespawnCall().IsValid(), killed);

        factory_.DestroyAll();
        logic_.ClearLevelRegistries();
    }
}

TEST_F(CompetitorTest, NamesComeFromTheDataFile) {
    EXPECT_EQ(Competitor::NameOf(Make("Objects/RedBot.kvd")), "RedBot");
    EXPECT_EQ(Competitor::NameOf(nullptr), Competitor::kNameless);
}

// A team-1 bot killed with spawn points of teams 0 and 1 about: it waits at
// its team's point, which sparkles, comes back at full health after the
// respawn delay and stays protected for the immunity delay.
TEST_F(CompetitorTest, ADeadBotWaitsAtItsTeamsPointAndComesBackProtected) {
    Make("Objects/SpawnPoint.kvd", Vector3(-300, 0, 0));
    GameObject* point = Make("Objects/SpawnPointTeam1.kvd", Vector3(300, 200, 0));
    Sparkle* sparkle = point->GetComponent<Sparkle>();
    ASSERT_NE(sparkle, nullptr);
    EXPECT_FALSE(sparkle->emitting_);
    GameObject* bot = Fighter("Objects/Bot.kvd", 1, Vector3(0, -200, 0));
    GameObject* killer = Fighter("Objects/RedBot.kvd", 0, Vector3(0, 200, 0));
    Competitor* competitor = Of(bot);
    Body* body = bot->GetComponent<Body>();
    body->velocity_ = Vector3(40, 0, 0);
    Run(1);

    for (int hit = 0; hit < 4; ++hit) competitor->TakeDamage(killer->GetHandle());
    const float died = GameTime();
    ASSERT_TRUE(competitor->dead_);
    EXPECT_EQ(competitor->spawnPoint_.GetId(), point->GetId());
    EXPECT_TRUE(sparkle->emitting_);
    EXPECT_TRUE(body->isRigid_ && body->isPassable_);
    EXPECT_EQ(body->velocity_, Vector3());

    const Vector3 waiting(300, 200, 0);
    const auto& delays = logic_.GetCombat();
    Run(1);
    EXPECT_EQ(bot->GetComponent<Transform>()->position_, waiting);
    // Still waiting a frame before the delay; back a frame after it.
    RunSeconds(delays.respawnDelay_ - (GameTime() - died) - kFrame);
    EXPECT_TRUE(competitor->dead_);
    competitor->TakeDamage(killer->GetHandle());
    EXPECT_FLOAT_EQ(competitor->health_, 0.0f);
    Run(2);
    const float back = GameTime();
    EXPECT_FALSE(competitor->dead_);
    EXPECT_FLOAT_EQ(competitor->health_, competitor->maxHealth_);
    EXPECT_FALSE(body->isRigid_ || body->isPassable_);
    EXPECT_EQ(bot->GetComponent<Transform>()->position_, waiting);
    EXPECT_TRUE(competitor->protected_);

    ExpectProtectionEndsOnTime(*competitor, *sparkle, back);
    competitor->TakeDamage(killer->GetHandle());
    EXPECT_FLOAT_EQ(competitor->health_, 70.0f);
    EXPECT_EQ(Of(killer)->kills_, 1);
}

// A bot that dies again while the protection of its last respawn still
// runs (a death that does not go through damage, which the protection would
// refuse) stays protected at its spawn point, sparkling, until the immunity
// delay after its next respawn: the old protection's end does not cut into
// the new death.
TEST_F(CompetitorTest, ADeathDuringTheProtectionAfterARespawnKeepsItUntilTheNextRespawn) {
    GameObject* point = Make("Objects/SpawnPointTeam1.kvd", Vector3(300, 200, 0));
    const Sparkle* sparkle = point->GetComponent<Sparkle>();
    GameObject* bot = Fighter("Objects/Bot.kvd", 1, Vector3(0, -200, 0));
    GameObject* killer = Fighter("Objects/RedBot.kvd", 0, Vector3(0, 200, 0));
    Competitor* competitor = Of(bot);
    const auto& delays = logic_.GetCombat();
    competitor->Die(killer->GetHandle());
    RunSeconds(delays.respawnDelay_ + 0.5f);
    ASSERT_FALSE(competitor->dead_);
    ASSERT_TRUE(competitor->GetProtectionEndCall().IsValid());

    competitor->Die(bot->GetHandle());
    EXPECT_FALSE(competitor->GetProtectionEndCall().IsValid());
    // Past the end of the first protection, still dead and waiting.
    RunSeconds(delays.immunityDelay_ - 0.5f + 0.25f);
    ASSERT_TRUE(competitor->dead_);
    EXPECT_TRUE(competitor->protected_);
    EXPECT_TRUE(sparkle->emitting_);
    // A hit on the waiting bot is refused: no third death, no kill.
    for (int hit = 0; hit < 4; ++hit) competitor->TakeDamage(killer->GetHandle());
    EXPECT_EQ(competitor->deaths_, 2);
    EXPECT_EQ(Of(killer)->kills_, 1);

    for (int frames = 0; competitor->dead_ && frames < 60; ++frames) Run(1);
    ASSERT_FALSE(competitor->dead_);
    const float back = GameTime();
    ExpectProtectionEndsOnTime(*competitor, *sparkle, back);
}

// A bot destroyed while its respawn or its protection's end waits runs
// nothing more (the sanitizers watch the freed competitor).
TEST_F(CompetitorTest, ADestroyedBotRunsNoDelayedCall) {
    Make("Objects/SpawnPointTeam1.kvd", Vector3(300, 200, 0));
    for (bool duringProtection : {false, true}) {
        SCOPED_TRACE(duringProtection ? "during its protection" : "while dead");
        GameObject* bot = Fighter("Objects/Bot.kvd", 1);
        Competitor* competitor = Of(bot);
        competitor->Die(bot->GetHandle());
        if (duringProtection) RunSeconds(logic_.GetCombat().respawnDelay_ + 0.5f);
        const Handle<Event> pending =
            duringProtection ? competitor->GetProtectionEndCall() : competitor->GetRespawnCall();
        ASSERT_TRUE(pending.IsValid());
        EXPECT_EQ(competitor->dead_, !duringProtection);
        factory_.Destroy(bot);
        Run(1);
        EXPECT_FALSE(pending.IsValid());
        RunSeconds(7.0f);
    }
}

TEST_F(CompetitorTest, TheWeaponEventsFollowDeathAndTheWeapon) {
    GameObject* pilot = Make("Objects/Pilot.kvd");
    GameObject* bot = Make("Objects/Bot.kvd");
    for (GameObject* object : {pilot, bot}) {
        Competitor* competitor = Of(object);
        EXPECT_EQ(competitor->weaponKind_, 0);
        for (Handle<Event>& event : competitor->weaponEvents_)
            event = events_.Create([] { return false; }, [] {}, false, false, false);
        competitor->Die(object->GetHandle());
        for (const Handle<Event>& event : competitor->weaponEvents_)
            EXPECT_FALSE(event->IsEnabled());
        competitor->Respawn();
        for (const Handle<Event>& event : competitor->weaponEvents_)
            EXPECT_TRUE(event->IsEnabled());
    }
    // A new weapon: a player's old events go, so the weapon can bind its own;
    // a bot's stay.
    const Handle<Event> pilotFirst = Of(pilot)->weaponEvents_[0];
    const Handle<Event> botFirst = Of(bot)->weaponEvents_[0];
    Of(pilot)->SetWeaponKind(2);
    Of(bot)->SetWeaponKind(3);
    EXPECT_EQ(Of(pilot)->weaponKind_, 2);
    EXPECT_EQ(Of(bot)->weaponKind_, 3);
    EXPECT_FALSE(pilotFirst.IsValid());
    EXPECT_TRUE(botFirst.IsValid());
}

TEST_F(CompetitorTest, TheRedOfAHitFadesAndFacingFollowsTheTurn) {
    GameObject* bot = Make("Objects/Bot.kvd");
    Competitor* competitor = Of(bot);
    Model* model = bot->GetComponent<Model>();
    model->colour_[1] = 0.0f;
    model->colour_[2] = 0.2f;
    competitor->Step(0.1f);
    EXPECT_FLOAT_EQ(model->colour_[1], 0.3f);
    EXPECT_FLOAT_EQ(model->colour_[2], 0.5f);
    competitor->Step(1.0f);
    EXPECT_FLOAT_EQ(model->colour_[1], 1.0f);
    EXPECT_FLOAT_EQ(model->colour_[2], 1.0f);

    // Turned to face down and left, it faces there.
    const Vector3 way = Vector3NormalizeOrZero(Vector3(-1, -2, 0));
    bot->GetComponent<Body>()->SetAxisRotation(Vector3(0, 0, 1),
                                               std::atan2(way.y, way.x) - kHalfPi);
    competitor->Step(0.0f);
    EXPECT_NEAR((competitor->facing_ - way).Length(), 0.0f, 1e-5f);
}

}  // namespace
}  // namespace Vantorin
