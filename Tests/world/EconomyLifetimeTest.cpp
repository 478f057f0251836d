/*
 * Runs the economy through real frames and destroys houses, industries and planets in the middle
 * of their work. A test places its buildings through the routed actions, hands a worker over
 * directly, then runs its frames once, with a callback that destroys things at chosen frame
 * numbers. The checks after the run ask whether the survivors' links are cleared and whether
 * whatever belonged to a destroyed object went with it. Handles are taken before the run for
 * objects expected to go, as a plain pointer to them could no longer be used.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "AssertRecorder.h"
#include "EconomyFixture.h"
#include "SteppedFrameDriver.h"
#include "combat/PlayerHud.h"
#include "core/Core.h"
#include "core/Events.h"
#include "world/Housing.h"
#include "world/Transportable.h"
#include "world/Worker.h"

namespace Vantorin {
namespace {

// The economy with its frames running: game logic updates every object,
// events run the squash calls, the factory deletes what was destroyed at
// the end of each frame. Any pointer left to a destroyed building, worker
// or planet shows under the sanitizers.
class EconomyLifetimeTest : public EconomyFixture {
protected:
    // Game logic is added before the factory, so what an update destroys is deleted after the
    // updates of that frame.
    EconomyLifetimeTest() {
        core_.SetStepMode(true);
        core_.AddSystem(&events_);
        core_.AddSystem(logic_.get());
        core_.AddSystem(&factory_);
        core_.AddSystem(&driver_);
    }
    // The objects go first, while the events and the core still exist. The core then drops its
    // systems, because events_ and driver_ are destroyed before core_, and the game logic belongs
    // to the base class.
    ~EconomyLifetimeTest() override {
        factory_.DestroyAll();
        core_.RemoveAllSystems();
    }

    // Runs `frames` frames of the default frame time once (the core's loop
    // ends for good), calling `at` with each frame's number after the
    // frame's updates.
    void Run(int frames, std::function<void(int frame)> at) {
        // Frames count from 0, so a run of 91 ends with frame 90.
        int frame = 0;
        driver_.Run(core_, frames, [&](float) { at(frame++); });
    }
    // Makes the building away from the planet, then selects and places it as a player would. An
    // occupied angle may still succeed by stacking, as the industries below do.
    GameObject* Placed(const char* file, GameObject* planet, float angle) {
        GameObject* building = Make(file, Vector3(0.0f, -400.0f, 0.0f));
        Select(building);
        Place(building, planet, angle);
        EXPECT_TRUE(ResourceIn(building)->IsPlaced());
        return building;
    }
    // The house's worker taken to the industry as a cart would.
    static Transportable* Deliver(Resource* from, Resource* to) {
        // The old holder lets go before the new one takes the worker, so no two buildings hold it
        // at once. The worker's own holder is set last, and by the return its shift has begun.
        Transportable* worker = from->GetTransportable();
        from->SetTransportable(nullptr);
        to->SetTransportable(worker);
        worker->SetHolder(to);
        return worker;
    }

    Core core_;
    Events events_;
    SteppedFrameDriver driver_;
    // One stack per planet, bottom industry first; a member so that the frame callback can reach
    // it.
    std::vector<std::vector<GameObject*>> stacks_;
};

TEST_F(EconomyLifetimeTest, EachIndustryOfAStackGoesFirstThenEverything) {
    for (int first = 0; first < 3; ++first) {
        SCOPED_TRACE(first);
        GameObject* planet = MakePlanet(Vector3(1000.0f * first, 0.0f, 0.0f), 70.0f, 70.0f);
        std::vector<GameObject*> stack;
        // The same angle three times makes each new industry join the stack there.
        for (int i = 0; i < 3; ++i) stack.push_back(Placed("Objects/Industry.kvd", planet, 0.5f));
        ASSERT_EQ(stack[1]->GetComponent<Industry>()->GetBelow(),
                  stack[0]->GetComponent<Industry>());
        stacks_.push_back(stack);
    }
    std::vector<Handle<GameObject>> dust;
    Run(10, [&](int frame) {
        if (frame != 1) return;
        for (int first = 0; first < 3; ++first) {
            // Stack 0 loses its bottom, stack 1 its middle and stack 2 its top, which covers every
            // place in a stack of three.
            Industry* gone = stacks_[first][first]->GetComponent<Industry>();
            // The dust cloud's handle is read before Destroy, while the industry can still be
            // asked for it.
            dust.push_back(gone->GetDustCloud());
            stacks_[first][first]->Destroy();
        }
    });
    for (int first = 0; first < 3; ++first) {
        SCOPED_TRACE(first);
        EXPECT_FALSE(dust[first].IsValid()) << "its dust cloud goes with it";
        const auto& stack = stacks_[first];
        if (first > 0) {
            // The neighbours on both sides must drop their link to the one that went; the bottom
            // has none below it and the top none above.
            EXPECT_EQ(stack[first - 1]->GetComponent<Industry>()->GetNext(), nullptr);
        }
        if (first < 2) {
            EXPECT_EQ(stack[first + 1]->GetComponent<Industry>()->GetBelow(), nullptr);
        }
    }
    // No check follows: taking down the cut stacks is itself the test, since a stale link would be
    // followed here.
    factory_.DestroyAll();
}

TEST_F(EconomyLifetimeTest, AHouseDestroyedWhileItsWorkerSleepsTakesItAlong) {
    GameObject* planet = MakePlanet(Vector3(), 70.0f, 70.0f);
    GameObject* house = Placed("Objects/Housing.kvd", planet, 2.0f);
    GameObject* industry = Placed("Objects/Industry.kvd", planet, 0.5f);
    // The worker starts out in the industry, so that coming home later begins a fresh sleep.
    Transportable* worker = Deliver(ResourceIn(house), ResourceIn(industry));
    const Handle<GameObject> workerObject = worker->GetOwner()->GetHandle();
    const Handle<GameObject> sprite = house->GetComponent<Housing>()->GetSleepingSprite();
    Run(7 * 60, [&](int frame) {
        // Home at frame 360, and the house goes at 390, with the sleep still under way.
        if (frame == 6 * 60) {
            Deliver(ResourceIn(industry), ResourceIn(house));
            EXPECT_TRUE(worker->busy_);
        }
        if (frame == 6 * 60 + 30) house->Destroy();
    });
    EXPECT_FALSE(workerObject.IsValid());
    EXPECT_FALSE(sprite.IsValid());
    // The industry gave the worker up at frame 360 and must not point to it after its deletion.
    EXPECT_EQ(ResourceIn(industry)->GetTransportable(), nullptr);
}

TEST_F(EconomyLifetimeTest, AnIndustryDestroyedInTheSquashOrWhileWorkingLeavesNothingBehind) {
    // One house and industry pair with the frame its industry goes at: 5 falls in the squash after
    // placing, 60 in the shift.
    struct Works {
        GameObject* house;
        GameObject* industry;
        Handle<GameObject> worker;
        int destroyAt;
    };
    std::vector<Works> works;
    for (int destroyAt : {5, 60}) {
        // The frame number also sets the planets apart, at x 5000 and 60000, so the two cases do
        // not touch.
        GameObject* planet = MakePlanet(Vector3(1000.0f * destroyAt, 0.0f, 0.0f), 70.0f, 70.0f);
        GameObject* house = Placed("Objects/Housing.kvd", planet, 2.0f);
        GameObject* industry = Placed("Objects/Industry.kvd", planet, 0.5f);
        Transportable* worker = Deliver(ResourceIn(house), ResourceIn(industry));
        works.push_back({house, industry, worker->GetOwner()->GetHandle(), destroyAt});
    }
    Run(7 * 60, [&](int frame) {
        for (const Works& w : works)
            if (frame == w.destroyAt) w.industry->Destroy();
    });
    for (const Works& w : works) {
        SCOPED_TRACE(w.destroyAt);
        // The worker goes with the industry it is in, not with the house it came from.
        EXPECT_FALSE(w.worker.IsValid());
        EXPECT_EQ(ResourceIn(w.house)->GetTransportable(), nullptr);
    }
}

// What is drawn is what the buildings write: two frames half a second
// apart, after every component's update (the model's own among them).
TEST_F(EconomyLifetimeTest, AHouseWithoutItsWorkerIsGreyAndAWorkingIndustryPulses) {
    GameObject* planet = MakePlanet(Vector3(), 70.0f, 70.0f);
    GameObject* house = Placed("Objects/Housing.kvd", planet, 2.0f);
    GameObject* industry = Placed("Objects/Industry.kvd", planet, 0.5f);
    // One handover sets up both halves: the house is left empty and the industry gets to work.
    Deliver(ResourceIn(house), ResourceIn(industry));
    std::vector<std::vector<float>> houseColours, industryColours;
    Run(91, [&](int frame) {
        if (frame != 60 && frame != 90) return;
        const float* h = house->GetComponent<Model>()->colour_;
        const float* i = industry->GetComponent<Model>()->colour_;
        // Colours are copied out, as the model's array is written again in later frames.
        houseColours.push_back({h[0], h[1], h[2]});
        industryColours.push_back({i[0], i[1], i[2]});
    });
    ASSERT_EQ(houseColours.size(), 2u);
    for (const auto& colour : houseColours)
        EXPECT_EQ(colour, (std::vector<float>{0.8f, 0.8f, 0.8f}));
    // A pulse shows as a difference between the two samples, and the brighter one must be near the
    // 1.2 peak, whichever frame it falls on.
    EXPECT_NE(industryColours[0], industryColours[1]);
    EXPECT_NEAR(std::max(industryColours[0][0], industryColours[1][0]), 1.2f, 0.01f);
    EXPECT_NE(industry->GetComponent<Model>()->textureName_, "city0");
    // A pulsing industry is either highlighted or has a busy worker. The worker is looked at only
    // when there is no highlight, and must still be inside then.
    EXPECT_TRUE(industry->GetComponent<Industry>()->IsHighlighted() ||
                ResourceIn(industry)->GetTransportable()->busy_);
}

TEST_F(EconomyLifetimeTest, APlanetDestroyedUnderItsBuildingsLeavesThemWithoutOne) {
    AssertRecorder recorder;
    GameObject* planet = MakePlanet(Vector3(), 70.0f, 70.0f);
    GameObject* house = Placed("Objects/Housing.kvd", planet, 2.0f);
    GameObject* bottom = Placed("Objects/Industry.kvd", planet, 0.5f);
    // Stacked on the first industry, so the planet's end has to reach a building that stands on
    // another.
    GameObject* top = Placed("Objects/Industry.kvd", planet, 0.5f);
    Transportable* worker = Deliver(ResourceIn(house), ResourceIn(bottom));
    // Counted after the placing, so that only something made during the run could change it.
    const size_t items = player_->GetComponent<PlayerHud>()->GetItems().size();
    Run(7 * 60, [&](int frame) {
        // The shift is still running at frame 60, and the remaining 359 frames give it time to end
        // without a planet.
        if (frame == 60) planet->Destroy();
    });
    for (GameObject* building : {house, bottom, top}) {
        EXPECT_EQ(ResourceIn(building)->GetPlanet(), nullptr);
        EXPECT_EQ(ResourceIn(building)->GetList(), nullptr);
    }
    // Its shift ended without a planet to make anything for.
    EXPECT_FALSE(worker->busy_);
    EXPECT_EQ(player_->GetComponent<PlayerHud>()->GetItems().size(), items);
    if (VANTORIN_DEVELOPMENT) {
        EXPECT_TRUE(recorder.Saw("stands on no planet"));
    }
}

// The industries left hanging over a destroyed one of their stack (the
// bottom or the middle) are on no planet's list, yet keep their planet and
// work from it while it stands; when it goes (the level editor deletes it)
// they forget it like the listed ones, and a worker inside makes nothing.
TEST_F(EconomyLifetimeTest, IndustriesLeftOverADestroyedOneForgetTheirPlanetWhenItGoes) {
    AssertRecorder recorder;
    // `destroyed` is the place in the stack of the industry that goes, 0 for the bottom and 1 for
    // the middle. The other fields are filled in below.
    struct Case {
        int destroyed;
        GameObject* planet;
        std::vector<GameObject*> stack;
        Transportable* worker;
    };
    std::vector<Case> cases = {{0, nullptr, {}, nullptr}, {1, nullptr, {}, nullptr}};
    for (Case& c : cases) {
        c.planet = MakePlanet(Vector3(1000.0f * c.destroyed, 0.0f, 0.0f), 70.0f, 70.0f);
        GameObject* house = Placed("Objects/Housing.kvd", c.planet, 2.0f);
        for (int i = 0; i < 3; ++i)
            c.stack.push_back(Placed("Objects/Industry.kvd", c.planet, 0.5f));
        ASSERT_EQ(c.stack[2]->GetComponent<Industry>()->GetBelow(),
                  c.stack[1]->GetComponent<Industry>());
        // The worker goes into the top industry, which outlives both cases, so its shift runs on
        // through both losses.
        c.worker = Deliver(ResourceIn(house), ResourceIn(c.stack[2]));
    }
    Run(7 * 60, [&](int frame) {
        for (const Case& c : cases) {
            // The order matters: the industry goes at frame 1, the planet link is checked at 30
            // while the planet stands, and the planet goes at 60.
            if (frame == 1) c.stack[c.destroyed]->Destroy();
            if (frame == 30) {
                EXPECT_EQ(ResourceIn(c.stack[2])->GetPlanet(), PlanetIn(c.planet))
                    << "still working from it";
            }
            if (frame == 60) c.planet->Destroy();
        }
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destroyed);
        // Only those above the gap are checked: industries 1 and 2 in the first case, 2 in the
        // second.
        for (int i = c.destroyed + 1; i < 3; ++i)
            EXPECT_EQ(ResourceIn(c.stack[i])->GetPlanet(), nullptr) << i;
        // The shift must still run out without a planet; a worker left busy would be stuck in the
        // industry.
        EXPECT_FALSE(c.worker->busy_);
    }
    if (VANTORIN_DEVELOPMENT) {
        EXPECT_TRUE(recorder.Saw("stands on no planet"));
    }
}

}  // namespace
}  // namespace Vantorin
