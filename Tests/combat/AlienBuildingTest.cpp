#include <gtest/gtest.h>

#include <cstdint>

#include "CombatScene.h"
#include "combat/AlienFactory.h"
#include "combat/AlienMind.h"
#include "combat/AlienMine.h"
#include "combat/AlienResource.h"
#include "combat/AlienShip.h"
#include "core/Connector.h"
#include "flow/GameLogic.h"
#include "physics/CollisionMessage.h"
#include "rendering/Model.h"
#include "world/ResourceKind.h"

namespace Vantorin {
namespace {

// The shipped mine, factory and load, away from any planet, touched by
// hand-made collision messages; ships are logic objects carrying only the
// ship's component, loaded when their body's connector owns an object.
class AlienBuildingTest : public CombatScene {
protected:
    AlienBuildingTest() { cargoHolder_ = Make("Objects/Turret.kvd", Vector3(0, 0, 900)); }

    AlienMind& Mind() { return logic_.GetAlienMind(); }
    AlienShip* Ship(bool loaded, AlienShip::Task task = AlienShip::Task::None) {
        GameObject* object = factory_.CreateObject("Objects/TestCube.kvd", false).Get();
        auto* ship = new AlienShip;
        object->AddComponent(ship);
        object->Initialize();
        ship->task_ = task;
        if (loaded) ship->shipBodyConnector_ = cargoHolder_->GetComponent<Connector>();
        return ship;
    }
    template <class T>
    T* Building(const char* file, const Vector3& at) {
        return Make(file, at)->GetComponent<T>();
    }
    static void Touch(Component* to, Component* other) {
        CollisionMessage message;
        message.handles_[0] = to->GetOwner()->GetHandle();
        message.handles_[1] = other->GetOwner()->GetHandle();
        to->GetOwner()->SendMessage(&message);
    }
    static Handle<GameObject> HandleOf(Component* component) {
        return component->GetOwner()->GetHandle();
    }

    GameObject* cargoHolder_ = nullptr;
};

TEST_F(AlienBuildingTest, BuildingsJoinTheMindAndLeaveIt) {
    auto* mine = Building<AlienMine>("Objects/AlienMine.kvd", Vector3(0, 0, 0));
    auto* factory = Building<AlienFactory>("Objects/AlienFactory.kvd", Vector3(100, 0, 0));
    ASSERT_EQ(Mind().GetMines().size(), 1u);
    ASSERT_EQ(Mind().GetFactories().size(), 1u);
    EXPECT_FLOAT_EQ(mine->numberOfResources_, 100.0f);
    EXPECT_EQ(mine->GetKind(), ResourceKind::AlienBuilding);
    Handle<GameObject> other = HandleOf(factory);
    EXPECT_FALSE(mine->MergeWith(&other, nullptr));
    mine->GetOwner()->Destroy();
    factory->GetOwner()->Destroy();
    Run(1);
    EXPECT_TRUE(Mind().GetMines().empty());
    EXPECT_TRUE(Mind().GetFactories().empty());
}

// An empty ship touching a free mine is put to work there: task mine, the
// mine busy (out of collisions) and one resource fewer; a loaded ship, one
// mining already, or a busy mine change nothing.
TEST_F(AlienBuildingTest, AMineTakesOneEmptyShip) {
    struct Case {
        const char* what;
        bool loaded;
        AlienShip::Task task;
        bool busy;
        bool taken;
    };
    const Case cases[] = {{"empty", false, AlienShip::Task::None, false, true},
                          {"delivering", false, AlienShip::Task::Deliver, false, true},
                          {"loaded", true, AlienShip::Task::None, false, false},
                          {"mining already", false, AlienShip::Task::Mine, false, false},
                          {"mine busy", false, AlienShip::Task::None, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* mine = Building<AlienMine>("Objects/AlienMine.kvd", Vector3(0, 0, 0));
        mine->SetBusy(c.busy);
        AlienShip* ship = Ship(c.loaded, c.task);
        Touch(mine, ship);
        EXPECT_EQ(ship->taskTarget_.GetId() == mine->GetOwner()->GetId(), c.taken);
        EXPECT_EQ(ship->task_, c.taken ? AlienShip::Task::Mine : c.task);
        EXPECT_FLOAT_EQ(mine->numberOfResources_, c.taken ? 99.0f : 100.0f);
        EXPECT_EQ(mine->IsBusy(), c.taken || c.busy);
        Run(1);
        EXPECT_EQ(mine->GetBody()->collidable_, !mine->IsBusy());
        mine->GetOwner()->Destroy();
        ship->GetOwner()->Destroy();
        Run(1);
    }
}

// A loaded ship touching a free factory is taken on as its client, unless
// it delivers already or aims at this factory; a busy factory takes none.
TEST_F(AlienBuildingTest, AFactoryTakesOneLoadedShip) {
    struct Case {
        const char* what;
        bool loaded;
        AlienShip::Task task;
        bool aimsHere;
        bool busy;
        bool taken;
    };
    const Case cases[] = {{"loaded", true, AlienShip::Task::Mine, false, false, true},
                          {"empty", false, AlienShip::Task::None, false, false, false},
                          {"delivering", true, AlienShip::Task::Deliver, false, false, false},
                          {"aiming here", true, AlienShip::Task::Mine, true, false, false},
                          {"factory busy", true, AlienShip::Task::None, false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* factory = Building<AlienFactory>("Objects/AlienFactory.kvd", Vector3(0, 0, 0));
        factory->SetBusy(c.busy);
        AlienShip* ship = Ship(c.loaded, c.task);
        if (c.aimsHere) ship->taskTarget_ = HandleOf(factory);
        Touch(factory, ship);
        EXPECT_EQ(ship->task_ == AlienShip::Task::Deliver && c.task != AlienShip::Task::Deliver,
                  c.taken);
        EXPECT_EQ(factory->IsBusy(), c.taken || c.busy);
        factory->GetOwner()->Destroy();
        ship->GetOwner()->Destroy();
        Run(1);
    }
}

// A free load touching a factory is received once: its value is paid in,
// it leaves the collisions and goes at its next update; a second touch pays
// nothing.
TEST_F(AlienBuildingTest, AFactoryReceivesEachLoadOnce) {
    auto* factory = Building<AlienFactory>("Objects/AlienFactory.kvd", Vector3(0, 0, 0));
    auto* load = Building<AlienResource>("Objects/AlienResource.kvd", Vector3(0, 50, 0));
    ASSERT_EQ(load->value_, 5);
    EXPECT_FALSE(load->IsReceived());
    Touch(factory, load);
    Touch(factory, load);
    EXPECT_EQ(Mind().GetDelivered(), 5);
    EXPECT_EQ(load->GetReceiver().GetId(), factory->GetOwner()->GetId());
    EXPECT_FALSE(load->GetOwner()->GetComponent<Body>()->collidable_);
    const uint32_t id = load->GetOwner()->GetId();
    Run(2);
    EXPECT_EQ(factory_.Find(id), nullptr);
}

// Loads of the largest value a data file holds: what the factories were
// paid stays at the most an int counts, however many arrive before the mind
// spends it (15 a frame).
TEST_F(AlienBuildingTest, TheLargestLoadsPayInUpToTheMostThatCounts) {
    auto* factory = Building<AlienFactory>("Objects/AlienFactory.kvd", Vector3(0, 0, 0));
    for (int load = 0; load < 3; ++load) {
        auto* resource = Building<AlienResource>("Objects/AlienResource.kvd", Vector3(0, 50, 0));
        resource->value_ = 1000000000;
        Touch(factory, resource);
    }
    EXPECT_EQ(Mind().GetDelivered(), INT32_MAX);
}

// The pulse squashes the model for a third of a second and restores it; a
// building destroyed while its calls wait takes them back, so none fires
// into it (the mine's waits 2.5 s before its pulse).
TEST_F(AlienBuildingTest, PulsesEndAndDieWithTheirBuilding) {
    auto* factory = Building<AlienFactory>("Objects/AlienFactory.kvd", Vector3(0, 0, 0));
    Model* model = factory->GetModel();
    const Vector3 size = model->size_;
    factory->StartPulse();
    Run(5);
    EXPECT_NE(model->size_.x, size.x);
    RunSeconds(0.4f);
    EXPECT_EQ(model->size_.x, size.x);
    EXPECT_EQ(model->size_.y, size.y);

    auto* mine = Building<AlienMine>("Objects/AlienMine.kvd", Vector3(300, 0, 0));
    Touch(mine, Ship(false));
    const Handle<Event> delayed = mine->GetDelayedPulse();
    ASSERT_TRUE(delayed.IsValid());
    factory->StartPulse();
    const Handle<Event> pulse = factory->GetPulse(), restore = factory->GetRestore();
    mine->GetOwner()->Destroy();
    factory->GetOwner()->Destroy();
    Run(1);
    EXPECT_FALSE(delayed.IsValid());
    EXPECT_FALSE(pulse.IsValid());
    EXPECT_FALSE(restore.IsValid());
    RunSeconds(3.0f);
}

}  // namespace
}  // namespace Vantorin
