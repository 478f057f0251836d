#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <vector>

#include "WeaponScene.h"
#include "combat/Burrower.h"
#include "combat/CombatRegistry.h"
#include "combat/Competitor.h"
#include "combat/LifeOSuction.h"
#include "combat/MedicBullet.h"
#include "combat/Player.h"
#include "combat/PlayerState/Dead.h"
#include "combat/PlayerState/Normal.h"
#include "combat/PlayerState/RocketRiding.h"
#include "combat/Rocket.h"
#include "combat/RocketLauncher.h"
#include "combat/Thrust.h"
#include "combat/ThrusterWeapon.h"
#include "core/Connector.h"
#include "core/KeyCodes.h"
#include "core/Math.h"
#include "core/Random.h"
#include "core/StateMachine.h"
#include "core/WindowMessages.h"
#include "input/GameControl.h"
#include "rendering/Camera.h"
#include "rendering/Sparkle.h"
#include "world/Train.h"

namespace Vantorin {
namespace {

// The shipped first player ("Objects/Player1.kvd") in space with a spawn
// point of its team, played by keys and the mouse wheel as the window hands
// them on, frame by frame.
class PlayerStatesTest : public WeaponScene {
protected:
    PlayerStatesTest() {
        sound_.LoadAll();
        spawnPoint_ = Make("Objects/SpawnPoint.kvd", kSpawnAt);
        hero_ = Make("Objects/Player1.kvd", Vector3(-300, 0, 0));
        player_ = hero_->GetComponent<Player>();
        competitor_ = hero_->GetComponent<Competitor>();
        machine_ = hero_->GetComponent<StateMachine>();
        body_ = hero_->GetComponent<Body>();
    }

    // The key goes down or up in the next frame, as the window reports it.
    void Key(uint8_t key, bool down) {
        Core* core = &core_;
        window_.Queue([core, key, down] {
            VirtualKey message(key, down);
            core->Broadcast(&message);
        });
    }
    // Down in the next frame, up in the one after.
    void Tap(uint8_t key) {
        Key(key, true);
        Run(1);
        Key(key, false);
        Run(1);
    }
    int State() const { return machine_->GetCurrentState(); }
    // Past the first 0.1 s, alive.
    void Spawn() {
        Run(8);
        ASSERT_EQ(State(), Player::kNormal);
    }
    // Space while dead gives the rocket launcher; once on foot, R twice
    // (press and release) fires a rocket and rides it.
    void Ride() {
        Key(KeyCode::Space, true);
        Run(1);
        Key(KeyCode::Space, false);
        Spawn();
        ASSERT_NE(hero_->GetComponent<RocketLauncher>(), nullptr);
        Tap(KeyCode::Letter(Player::kSecondaryKey));
        Run(1);
    }
    // Down and up again in frames held by the pause, as the pause menu holds
    // them: the match paused and no game time passing.
    void TapPaused(uint8_t key) {
        logic_.SetPaused(true);
        Key(key, true);
        for (int frame = 0; frame < 2; ++frame) core_.RunFrame();
        Key(key, false);
        for (int frame = 0; frame < 2; ++frame) core_.RunFrame();
        logic_.SetPaused(false);
    }
    // Spawned, the secondary key down: the jet pack burns, with its flame
    // and looping sound.
    Thrust& LightTheJetPack() {
        Spawn();
        Key(KeyCode::Letter(Player::kSecondaryKey), true);
        Run(2);
        Thrust& pack = hero_->GetComponent<ThrusterWeapon>()->GetThrust();
        EXPECT_TRUE(pack.GetFireSparkle()->emitting_);
        EXPECT_TRUE(sound_.IsPlaying(Thrust::kSound));
        return pack;
    }
    void ExpectTheJetPackOut(Thrust& pack) {
        EXPECT_FALSE(pack.GetFireSparkle()->emitting_);
        EXPECT_FALSE(sound_.IsPlaying(Thrust::kSound));
    }
    // The ridden rocket's Connector holds the player.
    bool OnTheRocket() const {
        const Connector* connector = ComponentOf<Connector>(competitor_->rocket_.Get());
        return connector != nullptr && !connector->GetAttached().empty();
    }
    template <class S>
    S* StateOf(int index) const {
        return static_cast<S*>(machine_->GetState(index));
    }
    std::vector<const char*> Weapons() const {
        std::vector<const char*> held;
        for (const char* name : {RocketLauncher::kTypeName, LifeOSuction::kTypeName,
                                 ThrusterWeapon::kTypeName, Burrower::kTypeName})
            if (hero_->GetComponent(name) != nullptr) held.push_back(name);
        return held;
    }

    static inline const Vector3 kSpawnAt = Vector3(250, 250, 0);
    GameObject* spawnPoint_ = nullptr;
    GameObject* hero_ = nullptr;
    Player* player_ = nullptr;
    Competitor* competitor_ = nullptr;
    StateMachine* machine_ = nullptr;
    Body* body_ = nullptr;
};

// A new player starts dead, waits at its spawn point with the thruster
// weapon and its events disabled, and comes back after 0.1 s; space in those
// 0.1 s gives the rocket launcher instead.
TEST_F(PlayerStatesTest, ANewPlayerSpawnsAfterATenthOfASecondWithTheWeaponChosen) {
    ASSERT_EQ(machine_->GetStateCount(), 3);
    EXPECT_EQ(State(), Player::kDead);
    EXPECT_TRUE(competitor_->dead_);
    EXPECT_TRUE(competitor_->protected_);
    EXPECT_TRUE(body_->isRigid_);
    EXPECT_EQ(competitor_->weaponKind_, ThrusterWeapon::kWeaponKind);
    EXPECT_EQ(Weapons(), std::vector<const char*>{ThrusterWeapon::kTypeName});
    ASSERT_NE(competitor_->weaponEvents_[0].Get(), nullptr);
    EXPECT_FALSE(competitor_->weaponEvents_[0]->IsEnabled());
    Run(3);
    EXPECT_EQ(State(), Player::kDead);
    EXPECT_EQ(hero_->GetComponent<Transform>()->position_, kSpawnAt);
    Run(5);
    EXPECT_EQ(State(), Player::kNormal);
    EXPECT_FALSE(competitor_->dead_);
    EXPECT_FALSE(body_->isRigid_);
    EXPECT_TRUE(competitor_->weaponEvents_[0]->IsEnabled());
    EXPECT_EQ(body_->position_, kSpawnAt);

    GameObject* other = Make("Objects/Player1.kvd");
    Player* second = other->GetComponent<Player>();
    EXPECT_EQ(second->playerIndex_, 1);
    // The second player is driven through its controller (it has no pad).
    Controller* controller = second->GetController();
    window_.Queue([controller] { controller->SetControl(GameControl::Take, 1.0f); });
    Run(10);
    EXPECT_EQ(other->GetComponent<StateMachine>()->GetCurrentState(), Player::kNormal);
    EXPECT_EQ(other->GetComponent<Competitor>()->weaponKind_, RocketLauncher::kWeaponKind);
    EXPECT_NE(other->GetComponent<RocketLauncher>(), nullptr);
    EXPECT_EQ(other->GetComponent<ThrusterWeapon>(), nullptr);
}

// Whatever weapon keys go down in one frame while dead, exactly the last
// one chosen remains, with one set of control events, and it fires.
TEST_F(PlayerStatesTest, AllFourWeaponKeysInOneFrameLeaveOneWeaponThatFires) {
    for (uint8_t key : {KeyCode::Space, KeyCode::Letter('F'), KeyCode::Tab, KeyCode::Digit(4)})
        Key(key, true);
    Run(1);
    Run(1);
    EXPECT_EQ(Weapons(), std::vector<const char*>{Burrower::kTypeName});
    EXPECT_EQ(competitor_->weaponKind_, Burrower::kWeaponKind);
    const Weapon* weapon = Weapon::Of(hero_);
    for (int slot = 0; slot < Competitor::kWeaponEventCount; ++slot)
        EXPECT_EQ(competitor_->weaponEvents_[slot], weapon->GetEvent(slot)) << slot;
    Spawn();
    hero_->GetComponent<Burrower>()->cooldownTimer_ = 0.0f;
    Tap(KeyCode::Letter(Player::kPrimaryKey));
    EXPECT_EQ(Count(Burrower::kPelletFile), 10);
}

// The normal state's push: s x MoveForce x the normalized direction, s from
// the camera's depth and zoom limits (1 where they cannot give one).
TEST_F(PlayerStatesTest, MovementKeysPushBySpeedScaleAndTheWheelAndArrowsZoom) {
    struct ScaleCase {
        bool camera;
        float z, minZ, maxZ, scale;
    };
    const ScaleCase scales[] = {
        {true, -2200, 500, 3000, 2200.0f / 1400.0f},
        {true, -1000, 500, 800, 1000.0f / 520.0f},
        {true, -1000, 0, 0, 1.0f},
        {true, -1000, -300, 300, 1.0f},
        {false, 0, 0, 0, 1.0f},
    };
    GameObject* eye = Make("Objects/MainCamera.kvd");
    Camera* camera = eye->GetComponent<Camera>();
    ASSERT_NE(camera, nullptr);
    for (const ScaleCase& c : scales) {
        camera->GetTransform()->position_.z = c.z;
        camera->minZ_ = c.minZ;
        camera->maxZ_ = c.maxZ;
        EXPECT_FLOAT_EQ(PlayerState::Normal::SpeedScale(c.camera ? camera : nullptr), c.scale)
            << c.z << " " << c.minZ << " " << c.maxZ;
    }
    camera->minZ_ = 500;
    camera->maxZ_ = 3000;
    camera->GetTransform()->position_.z = -2200;
    const float s = 2200.0f / 1400.0f;

    Spawn();
    auto* normal = StateOf<PlayerState::Normal>(Player::kNormal);
    const float diagonal = std::sqrt(0.5f);
    struct PushCase {
        std::vector<uint8_t> keys;
        Vector3 direction;
    };
    const PushCase pushes[] = {
        {{'W'}, Vector3(0, 1, 0)},
        {{'S'}, Vector3(0, -1, 0)},
        {{'A'}, Vector3(-1, 0, 0)},
        {{'D'}, Vector3(1, 0, 0)},
        {{'W', 'D'}, Vector3(diagonal, diagonal, 0)},
        {{'W', 'S'}, Vector3()},
        {{}, Vector3()},
    };
    for (const PushCase& c : pushes) {
        for (uint8_t key : c.keys) Key(KeyCode::Letter(static_cast<char>(key)), true);
        Run(1);
        body_->ClearForces();
        normal->Step(camera);
        const Vector3 expected = c.direction * (s * player_->moveForce_);
        EXPECT_NEAR(body_->force_.x, expected.x, 1e-2f) << c.keys.size();
        EXPECT_NEAR(body_->force_.y, expected.y, 1e-2f) << c.keys.size();
        EXPECT_EQ(body_->force_.z, 0.0f);
        for (uint8_t key : c.keys) Key(KeyCode::Letter(static_cast<char>(key)), false);
        Run(1);
    }
    // A rigid body is not pushed.
    Key(KeyCode::Letter('W'), true);
    Run(1);
    body_->ClearForces();
    body_->isRigid_ = true;
    normal->Step(camera);
    EXPECT_EQ(body_->force_, Vector3());
    body_->isRigid_ = false;
    Key(KeyCode::Letter('W'), false);
    Run(1);

    // Up, Down and a wheel notch (times the controller's sensitivity, 1.5).
    struct ZoomCase {
        const char* what;
        std::function<void()> press, release;
        float force;
    };
    Core* core = &core_;
    auto send = [core](Message* message) { core->Broadcast(message); };
    const ZoomCase zooms[] = {
        {"up", [&] { Key(KeyCode::Up, true); }, [&] { Key(KeyCode::Up, false); }, 1.0f},
        {"down", [&] { Key(KeyCode::Down, true); }, [&] { Key(KeyCode::Down, false); }, -1.0f},
        {"wheel forward",
         [&] {
             window_.Queue([send] {
                 MouseWheel m(120);
                 send(&m);
             });
         },
         [&] {
             window_.Queue([send] {
                 MouseWheel m(0);
                 send(&m);
             });
         },
         1.5f},
        {"wheel back",
         [&] {
             window_.Queue([send] {
                 MouseWheel m(-120);
                 send(&m);
             });
         },
         [&] {
             window_.Queue([send] {
                 MouseWheel m(0);
                 send(&m);
             });
         },
         -1.5f},
    };
    for (const ZoomCase& c : zooms) {
        c.press();
        Run(1);
        camera->zoomForce_ = 0.0f;
        normal->Step(camera);
        EXPECT_FLOAT_EQ(camera->zoomForce_, c.force * player_->zoomForce_) << c.what;
        c.release();
        Run(1);
        camera->zoomForce_ = 0.0f;
        normal->Step(camera);
        EXPECT_EQ(camera->zoomForce_, 0.0f) << c.what;
    }
}

// Tab follows the first train, then the next on each press, wrapping; a
// movement key stops following; a followed train that is destroyed ends
// following, and the next Tab starts again from the first. With no trains
// Tab does nothing.
TEST_F(PlayerStatesTest, TabFollowsTheTrainsInTurnAndMovingOrLosingTheTrainStops) {
    Spawn();
    Tap(KeyCode::Tab);
    EXPECT_FALSE(player_->following_);
    EXPECT_EQ(player_->followed_.GetId(), 0u);

    std::vector<GameObject*> trains;
    for (const Vector3& at : {Vector3(0, -600, 0), Vector3(600, -600, 0), Vector3(-600, -600, 0)})
        trains.push_back(Make("Objects/Train.kvd", at));
    auto following = [&](int train) {
        SCOPED_TRACE(train);
        EXPECT_TRUE(player_->following_);
        EXPECT_EQ(player_->followed_.GetId(), trains[train]->GetId());
        Run(1);
        const Vector3 at = trains[train]->GetComponent<Body>()->position_;
        EXPECT_NEAR((body_->position_ - at).Length(), 0.0f, 1.0f);
    };
    for (int train : {0, 1, 2, 0}) {
        Tap(KeyCode::Tab);
        following(train);
    }
    Tap(KeyCode::Digit(3));  // Tab's twin
    following(1);

    Key(KeyCode::Letter('W'), true);
    Run(2);
    EXPECT_FALSE(player_->following_);
    Key(KeyCode::Letter('W'), false);
    Run(1);

    Tap(KeyCode::Tab);
    following(2);
    Kill(trains[2]);
    Run(1);
    EXPECT_FALSE(player_->following_);
    trains.pop_back();
    Tap(KeyCode::Tab);
    following(0);
}

// Whatever set the followed object (a train's Followable under the cursor
// and F), the player is held at its body; an object without one ends following.
TEST_F(PlayerStatesTest, AFollowedObjectIsFollowedUntilItHasNoBody) {
    Spawn();
    GameObject* train = Make("Objects/Train.kvd", Vector3(0, -600, 0));
    player_->followed_ = train->GetHandle();
    player_->following_ = true;
    Run(2);
    EXPECT_NEAR((body_->position_ - train->GetComponent<Body>()->position_).Length(), 0.0f, 1.0f);
    // A followed object without a body ends following.
    player_->followed_ = spawnPoint_->GetHandle();
    Run(1);
    EXPECT_FALSE(player_->following_);
}

// Riding a rocket: R twice with the launcher fires a ridden rocket, which
// turns the player's state to riding; steering pushes the rocket; boosting
// (space held) ends the ride after about 0.133 s.
TEST_F(PlayerStatesTest, ARiddenRocketIsSteeredAndBoostingEndsTheRide) {
    Ride();
    ASSERT_TRUE(competitor_->riding_);
    ASSERT_EQ(State(), Player::kRocketRiding);
    GameObject* rocket = competitor_->rocket_.Get();
    ASSERT_NE(rocket, nullptr);
    EXPECT_FLOAT_EQ(competitor_->rideTime_, competitor_->maxJumpTime_ / 3.0f);
    Run(1);
    EXPECT_EQ(hero_->GetComponent<Transform>()->rotation_.z,
              rocket->GetComponent<Transform>()->rotation_.z);

    // Unturned, the rocket's local y is the world's y and its local x the world's x.
    Body* rocketBody = rocket->GetComponent<Body>();
    rocketBody->SetAxisRotation(Vector3(0, 0, 1), 0.0f);
    auto* riding = StateOf<PlayerState::RocketRiding>(Player::kRocketRiding);
    const float diagonal = std::sqrt(0.5f);
    struct SteerCase {
        std::vector<int> controls;
        float t;
    };
    const SteerCase steering[] = {
        {{}, 0.0f},
        {{GameControl::MoveUp}, -1.0f},
        {{GameControl::MoveRight}, -1.0f},
        {{GameControl::MoveLeft}, 1.0f},
        {{GameControl::MoveDown}, 1.0f},
        {{GameControl::MoveUp, GameControl::MoveRight}, -2.0f * diagonal},
        {{GameControl::MoveUp, GameControl::MoveLeft}, 0.0f},
    };
    Controller* controller = player_->GetController();
    for (const SteerCase& c : steering) {
        for (int control : c.controls) controller->SetControl(control, 1.0f);
        rocketBody->ClearForces();
        const float rideTime = competitor_->rideTime_;
        riding->Step(kFrame);
        EXPECT_NEAR(rocketBody->force_.y, c.t * 4000.0f, 1e-2f) << c.t;
        EXPECT_NEAR(rocketBody->force_.x, -std::fabs(c.t * 1000.0f), 1e-2f) << c.t;
        EXPECT_EQ(competitor_->rideTime_, rideTime) << "no boost, no time";
        for (int control : c.controls) controller->SetControl(control, 0.0f);
    }

    Key(KeyCode::Space, true);
    int frames = 0;
    while (competitor_->riding_ && frames < 60) {
        Run(1);
        ++frames;
    }
    Key(KeyCode::Space, false);
    // 0.1333 s of boost (held from the key's own frame) and the frame that ends it.
    EXPECT_GE(frames, 8);
    EXPECT_LE(frames, 10);
    EXPECT_TRUE(rocket->GetComponent<Connector>()->GetAttached().empty());
    EXPECT_FALSE(hero_->GetComponent<RocketLauncher>()->IsRiding());
    Run(1);
    EXPECT_EQ(State(), Player::kNormal);
}

// A competitor killed while riding goes to the dead state at once and lets
// go of the rocket; one killed on foot too; both come back at the spawn point.
TEST_F(PlayerStatesTest, AKilledPlayerDiesAndRespawnsAtItsSpawnPoint) {
    GameObject* killer = Make("Objects/Pilot.kvd", Vector3(500, 500, 0));
    Spawn();
    RunSeconds(logic_.GetCombat().immunityDelay_ + 0.1f);
    body_->SetPosition(Vector3(-400, -400, 0));
    Run(1);
    for (int hit = 0; hit < 4; ++hit) competitor_->TakeDamage(killer->GetHandle());
    EXPECT_TRUE(competitor_->dead_);
    Run(1);
    EXPECT_EQ(State(), Player::kDead);
    EXPECT_EQ(competitor_->deaths_, 1);
    EXPECT_EQ(killer->GetComponent<Competitor>()->kills_, 1);
    Run(8);
    EXPECT_EQ(State(), Player::kNormal);
    EXPECT_FALSE(competitor_->dead_);
    EXPECT_EQ(body_->position_, kSpawnAt);
    EXPECT_EQ(Weapons(), std::vector<const char*>{ThrusterWeapon::kTypeName});
}

TEST_F(PlayerStatesTest, APlayerKilledWhileRidingLetsGoOfTheRocket) {
    Ride();
    ASSERT_EQ(State(), Player::kRocketRiding);
    const Handle<GameObject> rocket = competitor_->rocket_;
    ASSERT_TRUE(rocket.IsValid());
    competitor_->Die(Handle<GameObject>());
    Run(1);
    EXPECT_EQ(State(), Player::kDead);
    EXPECT_FALSE(competitor_->riding_);
    if (rocket.IsValid()) {
        EXPECT_TRUE(rocket->GetComponent<Connector>()->GetAttached().empty());
    }
    // It died holding the launcher: it comes back with the thruster weapon
    // (the ridden rocket goes with the launcher).
    Run(1);
    EXPECT_FALSE(rocket.IsValid());
    EXPECT_EQ(Weapons(), std::vector<const char*>{ThrusterWeapon::kTypeName});
    Run(8);
    EXPECT_EQ(State(), Player::kNormal);
    EXPECT_EQ(body_->position_, kSpawnAt);
}

// Escape (GameControl::Pause) toggles the pause through the combat registry's slot,
// once a press; an empty slot does nothing. While paused the player stands.
TEST_F(PlayerStatesTest, EscapeTogglesThePauseOnceAPress) {
    CombatRegistry& combat = logic_.GetCombat();
    const std::function<void()> pauseMenu = combat.togglePause_;
    combat.togglePause_ = nullptr;
    Tap(KeyCode::Escape);
    int toggles = 0;
    combat.togglePause_ = [&toggles] { ++toggles; };
    Key(KeyCode::Escape, true);
    Run(5);
    EXPECT_EQ(toggles, 1);
    Key(KeyCode::Escape, false);
    Run(1);
    Tap(KeyCode::Escape);
    EXPECT_EQ(toggles, 2);
    combat.togglePause_ = pauseMenu;

    // While paused the player stands still: Tab follows nothing.
    Spawn();
    Make("Objects/Train.kvd", Vector3(0, -600, 0));
    combat.SetPaused(true);
    Tap(KeyCode::Tab);
    EXPECT_FALSE(player_->following_);
    combat.SetPaused(false);
    Tap(KeyCode::Tab);
    EXPECT_TRUE(player_->following_);
}

// E while riding fires a rocket nobody rides: the ride goes on steering the
// rocket it rides, and boosting off lets the player go from that rocket.
TEST_F(PlayerStatesTest, FiringWhileRidingKeepsTheRideOnItsRocket) {
    Ride();
    ASSERT_EQ(State(), Player::kRocketRiding);
    const Handle<GameObject> ridden = competitor_->rocket_;
    hero_->GetComponent<RocketLauncher>()->cooldownTimer_ = 0.0f;
    Tap(KeyCode::Letter(Player::kPrimaryKey));
    EXPECT_EQ(Count(Rocket::kObjectFile), 2);
    EXPECT_EQ(competitor_->rocket_, ridden);

    const Vector3 from = ridden->GetComponent<Body>()->position_;
    Key(KeyCode::Letter('W'), true);
    Run(20);
    Key(KeyCode::Letter('W'), false);
    Run(1);
    EXPECT_GT((ridden->GetComponent<Body>()->position_ - from).Length(), 1.0f);

    Key(KeyCode::Space, true);
    for (int frames = 0; competitor_->riding_ && frames < 60; ++frames) Run(1);
    Key(KeyCode::Space, false);
    Run(1);
    EXPECT_EQ(State(), Player::kNormal);
    ASSERT_TRUE(ridden.IsValid());
    EXPECT_TRUE(ridden->GetComponent<Connector>()->GetAttached().empty());
}

// A player who dies with the jet pack burning comes back with it out: death
// ends the thrust, its flame and its sound.
TEST_F(PlayerStatesTest, DeathPutsTheJetPackOut) {
    Thrust& pack = LightTheJetPack();
    competitor_->Die(Handle<GameObject>());
    Run(1);
    Key(KeyCode::Letter(Player::kSecondaryKey), false);
    Run(10);
    ASSERT_EQ(State(), Player::kNormal);
    ExpectTheJetPackOut(pack);
}

// A jet pack lit in play and let go of in the pause goes out when play
// resumes: the release fell in a paused frame, and the flame and its
// looping sound would go on with no key down until the next press.
TEST_F(PlayerStatesTest, AJetPackLetGoOfInThePauseGoesOutWhenPlayResumes) {
    Thrust& pack = LightTheJetPack();
    logic_.SetPaused(true);
    Key(KeyCode::Letter(Player::kSecondaryKey), false);
    for (int frame = 0; frame < 2; ++frame) core_.RunFrame();
    EXPECT_TRUE(pack.GetFireSparkle()->emitting_) << "nothing acts in the pause";
    logic_.SetPaused(false);
    Run(2);
    ExpectTheJetPackOut(pack);
}

// A key held at death and let go of while dead owes no release: the pistol
// does not go off when the player comes back.
TEST_F(PlayerStatesTest, AKeyLetGoOfWhileDeadFiresNothingAfterTheRespawn) {
    Spawn();
    Key(KeyCode::Letter(Player::kPrimaryKey), true);
    Run(2);
    competitor_->Die(Handle<GameObject>());
    Run(1);
    Key(KeyCode::Letter(Player::kPrimaryKey), false);
    for (int frames = 0; State() != Player::kNormal && frames < 60; ++frames) Run(1);
    ASSERT_EQ(State(), Player::kNormal);
    Run(2);
    EXPECT_EQ(Count(ThrusterWeapon::kShotFile), 0);
}

// A death picks a spawn point, and the dead state, entered next, picks
// again: with two points it may pick the other. Only the point the player
// waits at sparkles, and none once the player is back and unprotected.
TEST_F(PlayerStatesTest, ADeathLeavesNoSpawnPointSparkling) {
    const Sparkle* sparkles[] = {
        spawnPoint_->GetComponent<Sparkle>(),
        Make("Objects/SpawnPoint.kvd", -kSpawnAt)->GetComponent<Sparkle>()};
    auto lit = [&sparkles] {
        return static_cast<int>(sparkles[0]->emitting_) + static_cast<int>(sparkles[1]->emitting_);
    };
    Spawn();
    RunSeconds(logic_.GetCombat().immunityDelay_ + 0.1f);
    ASSERT_EQ(lit(), 0);
    int draw = 0;
    const RandomSource previous = SetRandomSource([&draw] { return draw; });
    competitor_->Die(Handle<GameObject>());
    draw = 1;
    Run(1);
    SetRandomSource(previous);
    ASSERT_EQ(State(), Player::kDead);
    EXPECT_EQ(lit(), 1);
    Run(9);
    ASSERT_EQ(State(), Player::kNormal);
    RunSeconds(logic_.GetCombat().immunityDelay_ + 0.1f);
    EXPECT_EQ(lit(), 0);
}

// A player who came back as a medic (F while dead) and dies holding E, a
// bot in the range, drains nothing from his death on: no beam, no
// "lifesuck". Choosing the life-o-suction again while dead, E still held,
// he sucks once back, as a fresh press would.
TEST_F(PlayerStatesTest, AMedicKilledHoldingEDrainsNothingWhileDead) {
    Tap(KeyCode::Letter('F'));
    Spawn();
    ASSERT_NE(hero_->GetComponent<LifeOSuction>(), nullptr);
    Run(1);
    const Handle<GameObject> range = hero_->GetComponent<LifeOSuction>()->GetRange();
    GameObject* bot = Make("Objects/Bot.kvd", range->GetComponent<Transform>()->position_);
    bot->GetComponent<Body>()->isRigid_ = true;
    Key(KeyCode::Letter(Player::kPrimaryKey), true);
    Run(2);
    ASSERT_TRUE(sound_.IsPlaying(MedicBullet::kSound));

    competitor_->Die(Handle<GameObject>());
    // The range's contacts until the dead state takes the weapon link nobody.
    physics_.Step(kFrame);
    EXPECT_TRUE(range->GetComponent<MedicBullet>()->GetLinks().empty());
    Run(1);
    EXPECT_EQ(State(), Player::kDead);
    EXPECT_FALSE(sound_.IsPlaying(MedicBullet::kSound));
    Tap(KeyCode::Letter('F'));
    EXPECT_FALSE(sound_.IsPlaying(MedicBullet::kSound));
    for (int frames = 0; State() != Player::kNormal && frames < 20; ++frames) Run(1);
    ASSERT_EQ(State(), Player::kNormal);
    Run(2);
    EXPECT_TRUE(sound_.IsPlaying(MedicBullet::kSound));
}

// With the pause set as the pause menu sets it, a key that would act does
// nothing; once the pause ends the same key acts.
class PausedPlayerTest : public PlayerStatesTest, public ::testing::WithParamInterface<int> {};

TEST_P(PausedPlayerTest, NothingThePlayerControlsActsWhilePaused) {
    struct Case {
        const char* what;
        std::function<void()> ready;
        uint8_t key;
        std::function<bool()> acted;
    };
    const Case cases[] = {
        {"pistol", [this] { Spawn(); }, KeyCode::Letter(Player::kPrimaryKey),
         [this] { return Count(ThrusterWeapon::kShotFile) > 0; }},
        {"shotgun",
         [this] {
             Tap(KeyCode::Digit(4));
             Spawn();
         },
         KeyCode::Letter(Player::kPrimaryKey), [this] { return Count(Burrower::kPelletFile) > 0; }},
        {"boost off a rocket", [this] { Ride(); }, KeyCode::Space,
         [this] { return !OnTheRocket(); }},
        {"weapon chosen while dead", [] {}, KeyCode::Space,
         [this] { return hero_->GetComponent<RocketLauncher>() != nullptr; }},
    };
    ASSERT_LT(GetParam(), static_cast<int>(std::size(cases)));
    const Case& c = cases[GetParam()];
    SCOPED_TRACE(c.what);
    c.ready();
    ASSERT_FALSE(c.acted());
    TapPaused(c.key);
    EXPECT_FALSE(c.acted());
    Tap(c.key);
    EXPECT_TRUE(c.acted());
}

INSTANTIATE_TEST_SUITE_P(Keys, PausedPlayerTest, ::testing::Range(0, 4));

}  // namespace
}  // namespace Vantorin
