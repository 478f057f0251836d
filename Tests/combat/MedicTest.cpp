#include <gtest/gtest.h>

#include <cmath>

#include "CombatScene.h"
#include "combat/Competitor.h"
#include "combat/GrabArm.h"
#include "combat/LifeOSuction.h"
#include "combat/MedicBullet.h"
#include "core/Connector.h"
#include "input/Controller.h"
#include "input/GameControl.h"
#include "physics/Shape.h"
#include "sound/Sound.h"

namespace Vantorin {
namespace {

// The shipped medic ("Objects/Medic.kvd": a Competitor, a Connector owning
// its muzzle 16 above it, the generic life-o-suction) held still at the
// origin, facing +y, with its sounds loaded (no sound device); played by
// calling its weapon's operations as its controls would.
class MedicTest : public CombatScene {
protected:
    MedicTest() {
        for (const char* name : {"lifesuck", "medicarmOut", "medicarmIn"})
            sound_.LoadFile(std::string("Assets/Sounds/Effects/") + name + ".ogg", false);
        medic_ = Make("Objects/Medic.kvd", Vector3());
        medic_->GetComponent<Body>()->isRigid_ = true;
        suction_ = medic_->GetComponent<LifeOSuction>();
    }
    ~MedicTest() override { factory_.DestroyAll(); }

    MedicBullet* Range() const { return ComponentOf<MedicBullet>(suction_->GetRange().Get()); }
    int Count(const char* file) const {
        int count = 0;
        for (const auto& pair : factory_.GetObjects())
            if (pair.second->GetArchetypeFile() == file) ++count;
        return count;
    }
    // A bot that stays where it is put.
    GameObject* StillBot(const Vector3& at) {
        GameObject* bot = Make("Objects/Bot.kvd", at);
        bot->GetComponent<Body>()->isRigid_ = true;
        return bot;
    }
    // Gives the medic controls of its own (the shipped pilots' Controller,
    // as the match's fighters have) and a new life-o-suction that binds
    // them.
    Controller* GiveControls() {
        Component* controls = factory_.CreateComponentFor(
            Controller::kTypeName, "Components/Controllers/Pilot.kvd", medic_->GetHandle());
        EXPECT_TRUE(medic_->AddComponent(Controller::kTypeName, controls));
        suction_ = static_cast<LifeOSuction*>(
            Weapon::Give(medic_, LifeOSuction::kTypeName, LifeOSuction::kGenericFile));
        return static_cast<Controller*>(controls);
    }
    // The control goes down or up in the next frame.
    void Hold(Controller* controller, int control, bool held) {
        window_.Queue(
            [controller, control, held] { controller->SetControl(control, held ? 1.0f : 0.0f); });
    }
    // The beams one contact of the range makes now (each gone after the
    // range's update, as in a frame).
    size_t BeamsOfAContact() {
        physics_.Step(kFrame);
        const size_t beams = Range()->GetLinks().size();
        Range()->Update();
        factory_.Update();
        return beams;
    }
    GrabArm* LastArm() const { return ComponentOf<GrabArm>(suction_->GetLastArm().Get()); }
    float DistanceToMedic(GameObject* object) const {
        return (object->GetComponent<Transform>()->position_ -
                medic_->GetComponent<Transform>()->position_)
            .Length();
    }

    Sound sound_{1.0f, 1.0f, AudioOutput::None};
    GameObject* medic_ = nullptr;
    LifeOSuction* suction_ = nullptr;
};

// Holding the primary control with two competitors in the range: two beams
// every frame, each stretched from the medic to its competitor and gone
// after the frame, "lifesuck" started once; the medic's own competitor gets
// none; when both leave, the next update stops the sound.
TEST_F(MedicTest, TwoCompetitorsInTheRangeGetABeamEachEveryFrame) {
    ASSERT_NE(suction_, nullptr);
    EXPECT_EQ(medic_->GetComponent<Competitor>()->weaponKind_, LifeOSuction::kWeaponKind);
    ASSERT_NE(Range(), nullptr);
    Run(1);
    // The range rests on the muzzle.
    EXPECT_EQ(suction_->GetRange()->GetComponent<Transform>()->position_, Vector3(0, 16, 0));
    GameObject* left = StillBot(Vector3(-30, 30, 0));
    GameObject* right = StillBot(Vector3(30, 30, 0));
    suction_->OnPrimaryHeld();
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        physics_.Step(kFrame);
        ASSERT_EQ(Range()->GetLinks().size(), 2u);
        EXPECT_EQ(Count(MedicBullet::kBeamFile), 2);
        for (const MedicBullet::Link& link : Range()->GetLinks())
            EXPECT_NE(link.target.GetId(), medic_->GetId());
        EXPECT_TRUE(sound_.IsPlaying(MedicBullet::kSound));
        const Handle<GameObject> beam = Range()->GetLinks()[0].beam;
        const Vector3 target = Range()->GetLinks()[0].target->GetComponent<Transform>()->position_;
        Range()->Update();
        EXPECT_TRUE(Range()->GetLinks().empty());
        EXPECT_EQ(beam->GetComponent<Transform>()->position_, target * 0.5f);
        EXPECT_NEAR(beam->GetComponent<Sprite>()->size_.x, target.Length(), 1e-4f);
        factory_.Update();
        EXPECT_EQ(Count(MedicBullet::kBeamFile), 0);
    }
    left->GetComponent<Body>()->SetPosition(Vector3(-500, 0, 0));
    right->GetComponent<Body>()->SetPosition(Vector3(500, 0, 0));
    Run(1);
    EXPECT_FALSE(sound_.IsPlaying(MedicBullet::kSound));
    EXPECT_EQ(Count(MedicBullet::kBeamFile), 0);
}

// A medic with controls of his own who dies holding the primary control,
// a bot in the range: from his death on he drains nothing (no beam, no
// "lifesuck"), whatever he holds; the beam of the contact made just before
// it in the same frame goes too. Back, the control acts as a fresh press
// would: held through the death, he sucks again; let go while dead, he
// does not.
TEST_F(MedicTest, ADeadMedicDrainsNothingAndHisControlActsAfreshOnceBack) {
    Controller* controller = GiveControls();
    ASSERT_NE(suction_, nullptr);
    ASSERT_TRUE(suction_->GetEvent(Weapon::PrimaryHeld).IsValid());
    Competitor* competitor = medic_->GetComponent<Competitor>();
    for (bool heldThrough : {true, false}) {
        SCOPED_TRACE(heldThrough ? "held through" : "let go while dead");
        GameObject* bot = StillBot(Vector3(0, 40, 0));
        Run(1);
        Hold(controller, GameControl::Primary, true);
        Run(2);
        ASSERT_TRUE(sound_.IsPlaying(MedicBullet::kSound));
        // Killed after the frame's contact: its beam goes too.
        physics_.Step(kFrame);
        ASSERT_EQ(Range()->GetLinks().size(), 1u);
        competitor->Die(Handle<GameObject>());
        EXPECT_TRUE(Range()->GetLinks().empty());
        EXPECT_FALSE(sound_.IsPlaying(MedicBullet::kSound));
        factory_.Update();
        EXPECT_EQ(Count(MedicBullet::kBeamFile), 0);
        if (!heldThrough) Hold(controller, GameControl::Primary, false);
        for (int frame = 0; frame < 5; ++frame) {
            SCOPED_TRACE(frame);
            Run(1);
            EXPECT_FALSE(sound_.IsPlaying(MedicBullet::kSound));
            EXPECT_EQ(BeamsOfAContact(), 0u);
        }

        competitor->Respawn();
        Run(2);
        EXPECT_EQ(sound_.IsPlaying(MedicBullet::kSound), heldThrough);
        EXPECT_EQ(BeamsOfAContact(), heldThrough ? 1u : 0u);

        Hold(controller, GameControl::Primary, false);
        factory_.Destroy(bot);
        Run(2);
    }
}

// A thrown arm flies out along the medic's facing, catches the first
// competitor it touches (passable, carried), pulls it back and retracts on
// reaching the medic: the catch dropped there solid again, the arm and its
// link gone, the count back to 0.
TEST_F(MedicTest, AnArmCatchesABotAndPullsItToTheMedic) {
    GameObject* bot = Make("Objects/Bot.kvd", Vector3(0, 110, 0));
    Run(1);
    suction_->OnSecondaryReleased();
    GrabArm* arm = LastArm();
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(suction_->GetArmCount(), 1);
    EXPECT_NEAR(suction_->GetThrowDirection().y, 1.0f, 1e-5f);
    EXPECT_TRUE(sound_.IsPlaying(GrabArm::kOutSound));
    const Handle<GameObject> armObject = suction_->GetLastArm();
    const Handle<GameObject> link = arm->GetLink();
    ASSERT_TRUE(link.IsValid());

    int frames = 0;
    while (arm->GetState() != GrabArm::ReturningWithCatch && frames++ < 120) Run(1);
    ASSERT_EQ(arm->GetState(), GrabArm::ReturningWithCatch);
    EXPECT_TRUE(bot->GetComponent<Body>()->isPassable_);
    EXPECT_EQ(arm->GetCatch().GetId(), bot->GetId());
    EXPECT_TRUE(sound_.IsPlaying(GrabArm::kInSound));
    const float caught = DistanceToMedic(bot);

    frames = 0;
    while (armObject.IsValid() && frames++ < 170) Run(1);
    ASSERT_FALSE(armObject.IsValid()) << "never got back";
    EXPECT_FALSE(link.IsValid());
    EXPECT_EQ(suction_->GetArmCount(), 0);
    EXPECT_FALSE(bot->GetComponent<Body>()->isPassable_);
    EXPECT_LT(DistanceToMedic(bot), caught);
    EXPECT_LT(DistanceToMedic(bot), 40.0f);
}

// A competitor killed while an arm carries it is dropped as the dead are:
// passable until it comes back.
TEST_F(MedicTest, ACatchKilledOnTheArmStaysPassableWhileDead) {
    GameObject* bot = Make("Objects/Bot.kvd", Vector3(0, 110, 0));
    Run(1);
    suction_->OnSecondaryReleased();
    const Handle<GameObject> arm = suction_->GetLastArm();
    int frames = 0;
    while (arm->GetComponent<GrabArm>()->GetState() != GrabArm::ReturningWithCatch &&
           frames++ < 120)
        Run(1);
    ASSERT_EQ(arm->GetComponent<GrabArm>()->GetState(), GrabArm::ReturningWithCatch);
    Competitor* caught = bot->GetComponent<Competitor>();
    caught->Die(medic_->GetHandle());
    frames = 0;
    while (arm.IsValid() && frames++ < 170) Run(1);
    ASSERT_FALSE(arm.IsValid());
    ASSERT_TRUE(caught->dead_);
    EXPECT_TRUE(bot->GetComponent<Body>()->isPassable_);
    RunSeconds(logic_.GetCombat().respawnDelay_);
    ASSERT_FALSE(caught->dead_);
    EXPECT_FALSE(bot->GetComponent<Body>()->isPassable_);
}

// At most three arms are out, throws pass the gate (one per cooldown), an
// arm that retracts twice counts once, and an arm out of reach turns back
// and retracts by its timer.
TEST_F(MedicTest, ThreeArmsAtMostEachCountedOnce) {
    Run(1);
    suction_->OnSecondaryReleased();
    suction_->OnSecondaryReleased();
    EXPECT_EQ(suction_->GetArmCount(), 1);
    for (int i = 0; i < 4; ++i) {
        suction_->cooldownTimer_ = 0.0f;
        suction_->OnSecondaryReleased();
    }
    EXPECT_EQ(suction_->GetArmCount(), LifeOSuction::kMostArms);
    EXPECT_EQ(Count(LifeOSuction::kArmFile), LifeOSuction::kMostArms);
    GrabArm* last = LastArm();
    last->Retract();
    last->Retract();
    EXPECT_EQ(suction_->GetArmCount(), 2);
    suction_->cooldownTimer_ = 0.0f;
    suction_->OnSecondaryReleased();
    EXPECT_EQ(suction_->GetArmCount(), 3);

    // Nothing in the way: past the reach they turn back; the timer ends them.
    GrabArm* arm = LastArm();
    const Handle<GameObject> object = suction_->GetLastArm();
    int frames = 0;
    while (arm->GetState() == GrabArm::FlyingOut && frames++ < 120) Run(1);
    EXPECT_EQ(arm->GetState(), GrabArm::ReturningEmpty);
    RunSeconds(arm->lifetime_);
    EXPECT_FALSE(object.IsValid());
    EXPECT_EQ(suction_->GetArmCount(), 0);
}

// The weapon going with arms out: the range goes and is let go by the
// Connector, the arms carry on (a catch is still brought back) and report
// to nobody. The medic going: its arms retract at once, dropping the catch.
TEST_F(MedicTest, WeaponOrMedicGoneWithArmsOut) {
    GameObject* bot = Make("Objects/Bot.kvd", Vector3(0, 60, 0));
    Run(1);
    suction_->OnSecondaryReleased();
    const Handle<GameObject> arm = suction_->GetLastArm();
    const Handle<GameObject> range = suction_->GetRange();
    Run(3);
    medic_->QueueComponentRemoval(LifeOSuction::kTypeName);
    Run(2);
    EXPECT_FALSE(range.IsValid());
    for (const Connector::Connection& c : medic_->GetComponent<Connector>()->GetAttached())
        EXPECT_NE(c.object_.GetId(), range.GetId());
    ASSERT_TRUE(arm.IsValid());
    RunSeconds(3.5f);
    EXPECT_FALSE(arm.IsValid());
    EXPECT_FALSE(bot->GetComponent<Body>()->isPassable_);

    // A new medic whose arm catches a bot; then the medic goes.
    GameObject* medic = Make("Objects/Medic.kvd", Vector3(300, 0, 0));
    medic->GetComponent<Body>()->isRigid_ = true;
    GameObject* patient = Make("Objects/Bot.kvd", Vector3(300, 60, 0));
    Run(1);
    auto* suction = medic->GetComponent<LifeOSuction>();
    suction->OnSecondaryReleased();
    const Handle<GameObject> second = suction->GetLastArm();
    GrabArm* grab = second->GetComponent<GrabArm>();
    int frames = 0;
    while (grab->GetState() != GrabArm::ReturningWithCatch && frames++ < 120) Run(1);
    ASSERT_EQ(grab->GetState(), GrabArm::ReturningWithCatch);
    medic->Destroy();
    Run(3);
    EXPECT_FALSE(second.IsValid());
    EXPECT_FALSE(patient->GetComponent<Body>()->isPassable_);
}

}  // namespace
}  // namespace Vantorin
