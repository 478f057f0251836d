#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "AlienShipScene.h"
#include "combat/AlienShipStates/AlienFindTargetState.h"
#include "combat/AlienShipStates/AlienShipMiningState.h"
#include "combat/AlienShipStates/AlienShipMovement.h"
#include "combat/AlienShipStates/AlienShipShooting.h"
#include "combat/AlienShipStates/AlienShipTransferState.h"
#include "combat/Health.h"
#include "combat/PlayerHud.h"
#include "combat/VectorBullet.h"
#include "core/Math.h"
#include "core/Random.h"
#include "rendering/Model.h"
#include "world/BaseResource.h"
#include "world/Industry.h"
#include "world/Planet.h"
#include "world/Resource.h"

namespace Vantorin {
namespace {

using AlienShipTest = AlienShipScene;

TEST_F(AlienShipTest, ANewShipIsIdleAndRollsItsModeOnlyAfter150Seconds) {
    AlienShip* ship = ShipAt(Vector3(0, 1000, 0));
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->mode_, AlienShip::Mode::Idle);
    EXPECT_EQ(ship->task_, AlienShip::Task::None);
    ASSERT_EQ(mind_.GetShips().size(), 1u);
    EXPECT_EQ(ship->shootingMachine_->GetStateCount(), 3);
    EXPECT_EQ(ship->movementMachine_->GetStateCount(), 5);

    // Calm: every roll gives roam. The timer at 150 exactly does not roll.
    ship->modeTimer_ = AlienShip::kModeSeconds - 1.0f;
    ship->Step(1.0f);
    EXPECT_EQ(ship->mode_, AlienShip::Mode::Idle);
    ship->Step(0.5f);
    EXPECT_EQ(ship->mode_, AlienShip::Mode::Roam);
    EXPECT_FLOAT_EQ(ship->modeTimer_, 0.5f);

    // Alerted: attack or abduct by the draw's parity.
    mind_.Alert();
    struct Case {
        int draw;
        AlienShip::Mode mode;
    };
    for (const Case& c : {Case{4, AlienShip::Mode::Attack}, Case{7, AlienShip::Mode::Abduct}}) {
        const RandomSource previous = SetRandomSource([&c] { return c.draw; });
        ship->modeTimer_ = AlienShip::kModeSeconds;
        ship->Step(0.01f);
        SetRandomSource(previous);
        EXPECT_EQ(ship->mode_, c.mode) << c.draw;
    }
}

TEST_F(AlienShipTest, TheShipBodySpinsAndTiltsAndTheLogicObjectDriftsDown) {
    AlienShip* ship = ShipAt(Vector3(0, 1000, 0));
    // The connector lifts the body above the logic object in the first frame.
    Run(2);
    const float spin = ship->spinAngle_;
    EXPECT_NEAR(spin, 2 * 3.0f * kFrame, 1e-5f);
    EXPECT_FLOAT_EQ(ship->shipBodyBody_->angles_.y, spin);
    // The body stands straight above the unturned logic object.
    EXPECT_NEAR(ship->shipBodyBody_->angles_.z, 0.0f, 1e-5f);
    const Body* logic = ship->GetOwner()->GetComponent<Body>();
    EXPECT_NEAR(logic->velocity_.y, -3.0f * 60.0f * kFrame, 1e-4f);
}

// The ship body's Transform is kept from frame to frame: one put in the
// place of the first is the one found (and tilted), none once the body went.
TEST_F(AlienShipTest, TheShipBodysTransformIsFoundAgainWhenItChangesAndNoneOnceTheBodyWent) {
    AlienShip* ship = ShipAt(Vector3(0, 1000, 0));
    GameObject* body = ship->GetShipBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(ship->GetShipBodyTransform(), body->GetComponent<Transform>());
    Run(1);

    delete body->RemoveComponent(Transform::kTypeName);
    auto* fresh = new Transform;
    fresh->position_ = Vector3(10, 1000, 0);
    ASSERT_TRUE(body->AddComponent(fresh));
    EXPECT_EQ(ship->GetShipBodyTransform(), fresh);
    ship->Step(kFrame);
    // Tilted towards the new place, right of the logic object (it stood
    // straight above it).
    EXPECT_NEAR(ship->shipBodyBody_->angles_.z, -kHalfPi, 0.05f);

    delete body->RemoveComponent(Transform::kTypeName);
    EXPECT_EQ(ship->GetShipBodyTransform(), nullptr);
    ship->Step(kFrame);
    body->Destroy();
    factory_.Update();
    EXPECT_EQ(ship->GetShipBody(), nullptr);
    EXPECT_EQ(ship->GetShipBodyTransform(), nullptr);
    ship->Step(kFrame);
}

// A hit on the logic object flashes the ship body's model (the logic object
// shows nothing); once the ship body went, a hit flashes nothing.
TEST_F(AlienShipTest, AHitFlashesTheShipBodyUntilTheBodyWent) {
    AlienShip* ship = ShipAt(Vector3(0, 1000, 0));
    Health* health = ship->GetOwner()->GetComponent<Health>();
    const Model* model = ComponentOf<Model>(ship->GetShipBody());
    ASSERT_NE(health, nullptr);
    ASSERT_NE(model, nullptr);
    health->TakeDamage(1);
    EXPECT_FLOAT_EQ(model->glowRemaining_, 1.0f);
    EXPECT_FLOAT_EQ(model->glowTarget_[1], 0.0f);

    factory_.Destroy(ship->GetShipBody());
    factory_.Update();
    RunSeconds(health->invulnTime_ + 0.1f);
    health->TakeDamage(1);
    EXPECT_EQ(health->GetFlashedModel(), nullptr);
    EXPECT_EQ(health->health_, health->startHealth_ - 2);
}

// The drift is a velocity: a ship falls as far in a second at any frame
// rate (frames of 1/30 s once fell twice as fast, of 1/144 s less than half).
TEST_F(AlienShipTest, TheLogicObjectDriftsAsFarEachSecondAtAnyFrameRate) {
    for (float rate : {30.0f, 60.0f, 144.0f}) {
        Core::SetDefaultFrameRate(rate);
        AlienShip* ship = ShipAt(Vector3(2000.0f * rate, 1000, 0));
        const float start = LogicOf(ship)->position_.y;
        Run(static_cast<int>(rate));
        // The velocity set in a frame moves the body from the next one.
        EXPECT_NEAR(start - LogicOf(ship)->position_.y, 3.0f * (1.0f - 1.0f / rate), 0.01f) << rate;
    }
    Core::ResetFrameTiming();
}

// A player with a HUD takes the cart a ship leaves: a turret cart or a
// booster cart by the draw's parity, at the ship body, at half size.
TEST_F(AlienShipTest, AShipThatGoesLeavesACartInThePlayersHud) {
    GameObject* player = Make("Objects/EconomyPlayer.kvd");
    ASSERT_NE(player, nullptr);
    PlayerHud* hud = player->GetComponent<PlayerHud>();
    ASSERT_NE(hud, nullptr);
    struct Case {
        int draw;
        const char* file;
        bool bodyGoesFirst;
    };
    const Case cases[] = {{2, AlienShip::kTurretCartFile, false},
                          {3, AlienShip::kBoosterCartFile, false},
                          {0, AlienShip::kTurretCartFile, true}};
    for (const Case& c : cases) {
        AlienShip* ship = ShipAt(Vector3(100, 200, 0));
        Run(1);
        const Vector3 body = BodyOf(ship)->position_;
        const Vector3 logic = LogicOf(ship)->position_;
        if (c.bodyGoesFirst) {
            factory_.Destroy(ship->GetShipBody());
            factory_.Update();
        }
        const size_t before = hud->GetItems().size();
        const RandomSource previous = SetRandomSource([&c] { return c.draw; });
        factory_.Destroy(ship->GetOwner());
        factory_.Update();
        SetRandomSource(previous);
        ASSERT_EQ(hud->GetItems().size(), before + 1) << c.file;
        GameObject* cart = hud->GetItems().back().Get();
        ASSERT_NE(cart, nullptr);
        EXPECT_EQ(cart->GetArchetypeFile(), c.file);
        const Vector3 at = cart->GetComponent<Transform>()->position_;
        EXPECT_EQ(at, c.bodyGoesFirst ? logic : body) << c.file;
        Handle<GameObject> fresh = factory_.CreateObject(c.file);
        EXPECT_EQ(cart->GetComponent<Model>()->size_, fresh->GetComponent<Model>()->size_ * 0.5f);
        factory_.Destroy(fresh.Get());
        factory_.Update();
    }
    EXPECT_TRUE(mind_.GetShips().empty());

    // None while every object goes at once: no object is made.
    ShipAt(Vector3(100, 200, 0));
    const uint32_t last = factory_.GetLastId();
    factory_.DestroyAll();
    EXPECT_EQ(factory_.GetLastId(), last);
}

// Two planets of radius 70, 300 apart, their regions linked; a ship
// resting on the first one's rim.
class AlienShipMachinesTest : public AlienShipScene {
protected:
    void SetUp() override {
        first_ = PlanetAt(Vector3(0, 0, 0));
        second_ = PlanetAt(Vector3(300, 0, 0));
        logic_.GetWorld().ComputeRegionDistances();
        ship_ = ShipAt(Vector3(0, 72, 0));
        bot_ = ship_->bot_;
    }
    void Route() {
        bot_->ClearPath();
        bot_->SetRegion(first_);
        bot_->SetTargetRegion(second_);
        ASSERT_TRUE(bot_->FindPath());
    }
    // The state the machine is in after one frame that starts in `from`.
    int After(StateMachine* machine, int from) {
        machine->ChangeState(from);
        Run(1);
        return machine->GetCurrentState();
    }
    AlienShipStates::AlienShipMovement* MovementState() const {
        return static_cast<AlienShipStates::AlienShipMovement*>(Movement(ship_)->GetState(2));
    }

    Region* first_ = nullptr;
    Region* second_ = nullptr;
    AlienShip* ship_ = nullptr;
    AIBot* bot_ = nullptr;
};

TEST_F(AlienShipMachinesTest, TheCentralMoveStateChoosesBySearchRouteAndNearness) {
    StateMachine* machine = Movement(ship_);
    Body* logic = ship_->GetOwner()->GetComponent<Body>();
    // Away from both planets, so no contact changes the bot's region.
    logic->SetPosition(Vector3(150, 500, 0));
    mind_.running_ = false;
    const RandomSource previous = SetRandomSource([] { return 1; });  // the second region

    // No route: path finding, which finds one; the central state's later
    // edge, in the same pass, moves on to the movement state.
    bot_->ClearPath();
    bot_->SetRegion(first_);
    EXPECT_EQ(After(machine, 0), 2);
    EXPECT_EQ(bot_->GetPath().Size(), 1);
    // Without a region nothing is found: path finding hands back next pass.
    bot_->ClearPath();
    bot_->SetRegion(nullptr);
    EXPECT_EQ(After(machine, 0), 1);
    EXPECT_EQ(After(machine, 1), 0);
    // With a route from the bot's region: movement.
    Route();
    EXPECT_EQ(After(machine, 0), 2);
    // A route that starts elsewhere: a new search from the bot's region,
    // which finds nothing from the target itself.
    Route();
    bot_->SetRegion(second_);
    EXPECT_EQ(After(machine, 0), 1);
    // Near the route's first region (its centre): the transfer.
    Route();
    logic->SetPosition(Vector3(1, 1, 0));
    EXPECT_EQ(After(machine, 0), 3);
    SetRandomSource(previous);
}

TEST_F(AlienShipMachinesTest, TheMovementStateLeavesByItsThreeEdges) {
    StateMachine* machine = Movement(ship_);
    AlienShipStates::AlienShipMovement* movement = MovementState();
    Body* logic = ship_->GetOwner()->GetComponent<Body>();
    logic->SetPosition(Vector3(150, 500, 0));
    mind_.running_ = false;

    // Back at the connection point after passing the far side: the transfer,
    // dropping the leg, unless the ship is idle.
    for (AlienShip::Mode mode : {AlienShip::Mode::Idle, AlienShip::Mode::Roam}) {
        Route();
        ship_->mode_ = mode;
        machine->ChangeState(2);
        logic->SetPosition(movement->GetConnectionPoint() + Vector3(0, 6, 0));
        bot_->hasPassedFarSide_ = true;
        Run(1);
        EXPECT_EQ(machine->GetCurrentState(), mode == AlienShip::Mode::Idle ? 2 : 3)
            << static_cast<int>(mode);
        EXPECT_EQ(bot_->GetPath().Empty(), mode != AlienShip::Mode::Idle) << static_cast<int>(mode);
    }
    EXPECT_EQ(movement->GetConnectionPoint(), Vector3(70, 0, 0));
    EXPECT_EQ(movement->GetFarPoint(), Vector3(-70, 0, 0));

    // Another region, or no route: the central state, dropping the leg.
    Route();
    machine->ChangeState(2);
    logic->SetPosition(Vector3(150, 500, 0));
    bot_->SetRegion(second_);
    Run(1);
    EXPECT_NE(machine->GetCurrentState(), 2);
    Route();
    machine->ChangeState(2);
    bot_->ClearPath();
    Run(1);
    EXPECT_NE(machine->GetCurrentState(), 2);

    // A task it can do: mining, keeping the leg.
    struct Case {
        AlienShip::Task task;
        bool cargo;
        bool mines;
    };
    const Case cases[] = {
        {AlienShip::Task::Mine, false, true},     {AlienShip::Task::Mine, true, false},
        {AlienShip::Task::CarryOff, false, true}, {AlienShip::Task::Deliver, true, true},
        {AlienShip::Task::Deliver, false, false}, {AlienShip::Task::None, true, false}};
    for (const Case& c : cases) {
        Route();
        bot_->SetRegion(first_);
        Handle<GameObject> cargo;
        if (c.cargo) {
            cargo = factory_.CreateObject("Objects/Crate.kvd");
            ship_->shipBodyConnector_->AddOwnedObject(cargo, Vector3(), Quaternion());
        }
        machine->ChangeState(2);
        ship_->task_ = c.task;
        Run(1);
        EXPECT_EQ(machine->GetCurrentState() == 4, c.mines) << static_cast<int>(c.task) << c.cargo;
        if (c.mines) {
            EXPECT_EQ(bot_->GetPath().Size(), 1) << static_cast<int>(c.task);
        }
        ship_->task_ = AlienShip::Task::None;
        machine->ChangeState(0);
        if (c.cargo) {
            ship_->shipBodyConnector_->ReleaseLastOwned();
            factory_.Destroy(cargo.Get());
        }
    }
}

TEST_F(AlienShipMachinesTest, AnEmptyRouteLeavesTheMovementStateDoingNothing) {
    bot_->SetRegion(first_);
    bot_->ClearPath();
    StateMachine* machine = Movement(ship_);
    machine->ChangeState(2);
    const Vector3 before = LogicOf(ship_)->position_;
    MovementState()->Update();
    EXPECT_EQ(LogicOf(ship_)->position_, before);
    EXPECT_EQ(MovementState()->GetFromRegion(), nullptr);
}

// A roaming ship approaches the rim below its body, circles, passes the
// far side and crosses to the next region, landing in the central state.
TEST_F(AlienShipMachinesTest, ARoamingShipCirclesAndCrossesToTheNextRegion) {
    ship_->mode_ = AlienShip::Mode::Roam;
    AlienShipStates::AlienShipMovement* movement = MovementState();
    bool orbited = false, passed = false;
    float lowest = 1e9f;
    int frames = 0;
    while (bot_->GetRegion() != second_ && frames < 60 * 60) {
        Run(1);
        ++frames;
        orbited = orbited || movement->IsOrbiting();
        passed = passed || bot_->hasPassedFarSide_;
        if (Movement(ship_)->GetCurrentState() == 2 && movement->IsOrbiting()) {
            // Circling on the rim, its angle kept within one turn.
            const float r = (LogicOf(ship_)->position_ - Vector3(0, 0, 0)).Length();
            EXPECT_NEAR(r, 70.0f, 0.5f);
            EXPECT_LE(movement->GetAngle(), kPi);
            EXPECT_GT(movement->GetAngle(), -kPi);
        }
        if (Movement(ship_)->GetCurrentState() == 3)
            lowest = std::min(lowest, ship_->movementMachine_ != nullptr
                                          ? static_cast<const Connector*>(
                                                ship_->GetOwner()->GetComponent<Connector>())
                                                ->GetOwned()
                                                .front()
                                                .offset_.position_.y
                                          : 0.0f);
    }
    EXPECT_TRUE(orbited);
    EXPECT_TRUE(passed);
    ASSERT_EQ(bot_->GetRegion(), second_);
    EXPECT_LT(lowest, 45.0f);
    // The transfer ends once the body is back at its height.
    for (int i = 0; i < 300 && Movement(ship_)->GetCurrentState() == 3; ++i) Run(1);
    EXPECT_NE(Movement(ship_)->GetCurrentState(), 3);
}

// The planet a ship circles is destroyed (the editor's delete): the
// movement state reads nothing of its region from then on, and leaves.
TEST_F(AlienShipMachinesTest, ARegionThatWentUnderACirclingShipIsNoLongerRead) {
    ship_->mode_ = AlienShip::Mode::Roam;
    Route();
    StateMachine* machine = Movement(ship_);
    machine->ChangeState(2);
    for (int frame = 0; frame < 60 * 30 && !MovementState()->IsOrbiting(); ++frame) Run(1);
    ASSERT_TRUE(MovementState()->IsOrbiting());
    ASSERT_EQ(machine->GetCurrentState(), 2);
    ASSERT_EQ(MovementState()->GetFromRegion(), first_);
    factory_.Destroy(first_->GetOwner());
    first_ = nullptr;
    Run(2);
    EXPECT_EQ(MovementState()->GetFromRegion(), nullptr);
    EXPECT_NE(machine->GetCurrentState(), 2);
    Run(60);
    const Vector3 at = LogicOf(ship_)->position_;
    EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y));
}

TEST_F(AlienShipMachinesTest, TheRunningFlagClearStopsBothMachinesUpdates) {
    ship_->mode_ = AlienShip::Mode::Roam;
    Run(30);
    mind_.running_ = false;
    Run(1);
    const Vector3 before = LogicOf(ship_)->position_;
    Run(30);
    // Only the drift moves it (3 units a second down its local y).
    EXPECT_LT((LogicOf(ship_)->position_ - before).Length(), 2.0f);
    EXPECT_FALSE(ship_->isChasing_);
}

// Resources on the first planet, the ship circling it.
class AlienShipTargetTest : public AlienShipMachinesTest {
protected:
    // The ship attacks `target` in the shooting state, which it returns; a
    // multiplier of 0 fires every frame in range.
    AlienShipStates::AlienShipShooting* Attack(GameObject* target) {
        StateMachine* machine = Shooting(ship_);
        ship_->mode_ = AlienShip::Mode::Attack;
        ship_->weaponMultiplier_ = 0.0f;
        bot_->target_ = target->GetHandle();
        bot_->isSearching_ = false;
        machine->ChangeState(2);
        return static_cast<AlienShipStates::AlienShipShooting*>(machine->GetState(2));
    }
    int Bullets() const {
        int count = 0;
        for (const auto& pair : factory_.GetObjects())
            count += pair.second->GetComponent<VectorBullet>() != nullptr;
        return count;
    }
    GameObject* PlaceOnFirst(const char* file, float angle) {
        GameObject* object = Make(file);
        Resource* resource = ResourceOf(object);
        Planet* planet = first_->GetPlanet();
        resource->PlaceOnPlanet(planet, angle, 0.0f);
        planet->GetResources().PushBack(resource);
        return object;
    }
};

TEST_F(AlienShipTargetTest, OnlyTheFirstResourceOfThePlanetIsChosenAndOnlyByAttackersOrAbductors) {
    GameObject* house = PlaceOnFirst("Objects/Housing.kvd", 1.0f);
    StateMachine* machine = Shooting(ship_);
    bot_->SetRegion(first_);
    struct Case {
        AlienShip::Mode mode;
        bool chooses;
    };
    for (const Case& c :
         {Case{AlienShip::Mode::Roam, false}, Case{AlienShip::Mode::Idle, false},
          Case{AlienShip::Mode::Attack, true}, Case{AlienShip::Mode::Abduct, true}}) {
        bot_->target_ = Handle<GameObject>();
        bot_->isSearching_ = true;
        machine->ChangeState(0);
        ship_->mode_ = c.mode;
        Run(3);
        EXPECT_EQ(bot_->target_.GetId() == house->GetId(), c.chooses) << static_cast<int>(c.mode);
        EXPECT_EQ(bot_->isSearching_, !c.chooses) << static_cast<int>(c.mode);
        EXPECT_EQ(machine->GetCurrentState(), c.chooses ? 2 : 1) << static_cast<int>(c.mode);
    }
    // Without a Health the first resource is no target, and no other is.
    PlaceOnFirst("Objects/Industry.kvd", 2.5f);
    house->QueueComponentRemoval("Health");
    Run(1);
    EXPECT_EQ(AlienShipStates::AlienFindTargetState::TargetFor(house), nullptr);
}

TEST_F(AlienShipTargetTest, AnAttackerFiresInRangeAtItsCooldownAndGoesHomeWhenTheTargetGoes) {
    GameObject* house = PlaceOnFirst("Objects/Housing.kvd", 0.0f);
    StateMachine* machine = Shooting(ship_);
    auto* shooting = Attack(house);
    Body* body = ship_->shipBodyBody_;
    const Vector3 at = house->GetComponent<Transform>()->position_;
    // Squared distance 3000 exactly is out of range; a multiplier of 0 fires
    // every frame in range.
    struct Case {
        Vector3 offset;
        int shots;
    };
    // 50² + 20² + 10² = 3000.
    for (const Case& c : {Case{Vector3(50, 20, 10), 0}, Case{Vector3(40, 20, 10), 3}}) {
        mind_.running_ = false;
        Run(1);
        const int before = Bullets();
        for (int i = 0; i < 3; ++i) {
            // Held in place above the house, the shooting state run alone.
            body->GetTransform()->position_ = at + c.offset;
            mind_.running_ = true;
            shooting->Update();
            mind_.running_ = false;
        }
        EXPECT_EQ(Bullets() - before, c.shots) << c.offset.x;
        EXPECT_EQ(ship_->isChasing_, c.shots > 0);
    }
    // A cooldown holds the next shot back.
    ship_->weaponMultiplier_ = 1.0f;
    ship_->weaponCooldown_ = 0.5f;
    mind_.running_ = true;
    const int before = Bullets();
    body->GetTransform()->position_ = at + Vector3(30, 0, 0);
    shooting->Update();
    EXPECT_FLOAT_EQ(shooting->GetCooldown(), 0.5f);
    shooting->Update();
    EXPECT_EQ(Bullets() - before, 1);

    // An abductor keeps its target without firing, closing in on it while
    // in range.
    ship_->mode_ = AlienShip::Mode::Abduct;
    for (const Case& c : {Case{Vector3(50, 20, 10), 0}, Case{Vector3(40, 20, 10), 1}}) {
        const int shots = Bullets();
        body->GetTransform()->position_ = at + c.offset;
        shooting->Update();
        EXPECT_EQ(Bullets(), shots);
        EXPECT_EQ(ship_->isChasing_, c.shots > 0) << c.offset.x;
    }

    // The target goes: searching again, and home along a new route.
    Route();
    factory_.Destroy(house);
    // Gone at the end of the frame; the edge sees it in the next.
    Run(2);
    EXPECT_EQ(machine->GetCurrentState(), 0);
    EXPECT_EQ(ship_->mode_, AlienShip::Mode::ReturnHome);
    EXPECT_TRUE(bot_->isSearching_);
}

// While the game is paused every frame takes no time: an attacker ready
// to fire (a multiplier of 0 fires every frame in range) holds its fire
// through them, and fires in the first frame that takes time.
TEST_F(AlienShipTargetTest, AnAttackerHoldsItsFireInFramesOf0s) {
    GameObject* house = PlaceOnFirst("Objects/Housing.kvd", 0.0f);
    auto* shooting = Attack(house);
    mind_.running_ = false;
    Run(1);
    const Vector3 at = house->GetComponent<Transform>()->position_;
    // The shooting state run alone inside the frame, the body held in range.
    auto frame = [&](bool takesTime) {
        window_.Queue([&] {
            ship_->shipBodyBody_->GetTransform()->position_ = at + Vector3(30, 0, 0);
            mind_.running_ = true;
            shooting->Update();
            mind_.running_ = false;
        });
        if (takesTime) core_.StepFrame();
        core_.RunFrame();
    };
    const int before = Bullets();
    for (int i = 0; i < 30; ++i) frame(false);
    EXPECT_EQ(Bullets(), before);
    EXPECT_FALSE(ship_->isChasing_);
    frame(true);
    EXPECT_EQ(Bullets(), before + 1);
    EXPECT_TRUE(ship_->isChasing_);
}

TEST_F(AlienShipTargetTest, AnAttackerAimsAtTheTopOfAnIndustryStack) {
    GameObject* bottom = PlaceOnFirst("Objects/Industry.kvd", 0.0f);
    GameObject* top = Make("Objects/Industry.kvd");
    Handle<GameObject> below = bottom->GetHandle();
    ASSERT_TRUE(ResourceOf(top)->MergeWith(&below, first_->GetPlanet()));
    ASSERT_EQ(bottom->GetComponent<Industry>()->GetNext(), ResourceOf(top));
    EXPECT_EQ(AlienShipStates::AlienFindTargetState::TargetFor(bottom), top);

    // Shooting at the bottom moves the aim up first.
    StateMachine* machine = Shooting(ship_);
    ship_->mode_ = AlienShip::Mode::Attack;
    bot_->target_ = bottom->GetHandle();
    bot_->isSearching_ = false;
    machine->ChangeState(2);
    // The state run alone after a frame that took time.
    mind_.running_ = false;
    Run(1);
    mind_.running_ = true;
    machine->GetState(2)->Update();
    EXPECT_EQ(bot_->target_.GetId(), top->GetId());
}

}  // namespace
}  // namespace Vantorin
