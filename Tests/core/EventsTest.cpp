/*
 * Checks the order and lifetime of callbacks that run once per pass while their conditions hold,
 * including callbacks that add, remove or disable events in the middle of a pass, and then the
 * timers built on those events. In the first half each event appends its name to a shared log, so
 * the names logged by one Update are the order in which the events acted. The timer half puts the
 * events and a frame driver into a Core in step mode and runs a fixed number of frames, so
 * expected times follow from frame counts. The last test calls a timer with no Events object
 * present.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AssertRecorder.h"
#include "SteppedFrameDriver.h"
#include "core/Core.h"
#include "core/Events.h"
#include "core/Message.h"
#include "core/Timer.h"

namespace Vantorin {
namespace {

class EventsTest : public ::testing::Test {
protected:
    // An event that logs its name and whose condition reads a flag.
    Handle<Event> Make(const std::string& name, bool* condition, bool oneShot = false,
                       bool actWhileIdle = false, std::function<void()> extra = nullptr) {
        // The flag is read through its pointer on each check, so a test can change it between
        // passes; it has to outlive the event.
        return events_.Create([condition] { return *condition; },
                              [this, name, extra] {
                                  // Logged before extra runs, so an action that removes its own
                                  // event still appears in the log.
                                  log_.push_back(name);
                                  if (extra) extra();
                              },
                              false, oneShot, actWhileIdle);
    }
    std::vector<std::string> Pass() {
        log_.clear();
        events_.Update();
        return log_;
    }

    Events events_;
    std::vector<std::string> log_;
    bool on_ = true;
    bool off_ = false;
};

using Log = std::vector<std::string>;

// While the flag is false only "idle" acts, and those passes do not use up its one shot. The first
// pass with a true condition runs all three and ends both one-shots, which leaves "repeat" as the
// single event counted at the end.
TEST_F(EventsTest, FlagCombinations) {
    bool condition = false;
    Make("repeat", &condition);
    Handle<Event> once = Make("once", &condition, true);
    Make("idle", &condition, true, true);
    EXPECT_EQ(Pass(), Log{"idle"});
    EXPECT_EQ(Pass(), Log{"idle"});
    condition = true;
    EXPECT_EQ(Pass(), (Log{"repeat", "once", "idle"}));
    EXPECT_FALSE(once.IsValid());
    EXPECT_EQ(Pass(), Log{"repeat"});
    EXPECT_EQ(Pass(), Log{"repeat"});
    condition = false;
    EXPECT_EQ(Pass(), Log{});
    EXPECT_EQ(events_.GetEventCount(), 1u);
}

// Ids start at 1, so b gets 2. Clear empties the list but does not restart the numbering: the next
// event gets 3, and an old handle cannot match a newer event.
TEST_F(EventsTest, IdsAreNeverReused) {
    Make("a", &on_);
    Handle<Event> b = Make("b", &on_);
    EXPECT_EQ(b.GetId(), 2u);
    events_.Clear();
    EXPECT_EQ(events_.GetEventCount(), 0u);
    EXPECT_EQ(events_.GetActiveCount(), 0);
    EXPECT_FALSE(b.IsValid());
    EXPECT_EQ(Make("c", &on_).GetId(), 3u);
}

// Disabling keeps the event and its handle. Enabling does not restore the old place: the order a,
// b becomes b, a.
TEST_F(EventsTest, EnablingPutsAnEventFirst) {
    Make("a", &on_);
    Handle<Event> b = Make("b", &on_);
    b->Disable();
    EXPECT_EQ(Pass(), Log{"a"});
    EXPECT_TRUE(b.IsValid());
    b->Enable();
    EXPECT_EQ(Pass(), (Log{"b", "a"}));
}

TEST_F(EventsTest, EventsCreatedDuringThePass) {
    // Appended by a repeating event: reached in the same pass.
    Make("a", &on_, false, false, [this] {
        // The count is 1 only while "a" is alone, so "new" is added once and not again on later
        // passes.
        if (events_.GetEventCount() == 1) Make("new", &on_);
    });
    EXPECT_EQ(Pass(), (Log{"a", "new"}));
    events_.Clear();
    // Appended by a one-shot event that was last: not reached until the next pass.
    Make("once", &on_, true, false, [this] { Make("late", &on_); });
    EXPECT_EQ(Pass(), Log{"once"});
    EXPECT_EQ(Pass(), Log{"late"});
    // Enabled during the pass: goes to the front and waits.
    events_.Clear();
    Handle<Event> waiting = Make("waiting", &on_);
    waiting->Disable();
    Make("enabler", &on_, false, false, [waiting] { waiting->Enable(); });
    EXPECT_EQ(Pass(), Log{"enabler"});
    EXPECT_EQ(Pass(), (Log{"waiting", "enabler"}));
}

TEST_F(EventsTest, ActionsThatRemoveEventsNeverReachFreedMemory) {
    struct Case {
        const char* name;
        bool firstIsOneShot;
        // What the first event's action does to the events [first, second, third].
        std::function<void(Events&, std::vector<Handle<Event>>&)> act;
        Log firstPass;
        // The action runs only in the first pass, so this one shows which events survived it.
        Log secondPass;
    };
    const Case cases[] = {
        {"removes the next",
         false,
         [](Events& e, auto& h) { e.Remove(h[1]); },
         {"1", "3"},
         {"1", "3"}},
        // The walk fetches ahead up to the event after the next.
        {"removes the one after the next",
         false,
         [](Events& e, auto& h) { e.Remove(h[2]); },
         {"1", "2"},
         {"1", "2"}},
        {"removes next two",
         false,
         [](Events& e, auto& h) {
             e.Remove(h[1]);
             e.Remove(h[2]);
         },
         {"1"},
         {"1"}},
        {"removes itself",
         false,
         [](Events& e, auto& h) { e.Remove(h[0]); },
         {"1", "2", "3"},
         {"2", "3"}},
        {"removes itself and the next",
         false,
         [](Events& e, auto& h) {
             // Goes through the events' own Destroy instead of Events::Remove; the effect is as
             // immediate, since "2" is missing from the first pass already.
             h[0]->Destroy();
             h[1]->Destroy();
         },
         {"1", "3"},
         {"3"}},
        {"one-shot removes the next",
         true,
         [](Events& e, auto& h) { e.Remove(h[1]); },
         {"1", "3"},
         {"3"}},
        // The walk already holds the next event: it is still visited.
        {"one-shot disables the next",
         true,
         [](Events&, auto& h) { h[1]->Disable(); },
         {"1", "2", "3"},
         {"3"}},
        {"disables the next",
         false,
         [](Events&, auto& h) { h[1]->Disable(); },
         {"1", "3"},
         {"1", "3"}},
        // Disabled itself: the walk goes on with the event that followed it.
        {"disables itself",
         false,
         [](Events&, auto& h) { h[0]->Disable(); },
         {"1", "2", "3"},
         {"2", "3"}},
        {"clears everything", false, [](Events& e, auto&) { e.Clear(); }, {"1"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AssertRecorder recorder;
        // A surviving first event still refers to locals of the previous iteration, so it must go
        // before another pass could run it.
        events_.Clear();
        std::vector<Handle<Event>> handles;
        bool acted = false;
        // The action indexes handles, which is complete only after the two pushes below; no pass
        // runs before that.
        handles.push_back(Make("1", &on_, c.firstIsOneShot, false, [&] {
            if (acted) return;
            acted = true;
            c.act(events_, handles);
        }));
        handles.push_back(Make("2", &on_));
        handles.push_back(Make("3", &on_));
        EXPECT_EQ(Pass(), c.firstPass);
        EXPECT_EQ(Pass(), c.secondPass);
    }
}

TEST_F(EventsTest, OneShotThatRemovesItselfIsReportedOnce) {
    AssertRecorder recorder;
    Handle<Event> self;
    // Captured by reference because the handle is assigned only after Make has returned; a copy
    // would still be empty.
    self = Make("once", &on_, true, false, [this, &self] { events_.Remove(self); });
    Make("after", &on_);
    EXPECT_EQ(Pass(), (Log{"once", "after"}));
    EXPECT_EQ(events_.GetEventCount(), 1u);
    // The order and count above are expected in either build; the report is checked only in
    // development.
    if (VANTORIN_DEVELOPMENT) {
        ASSERT_EQ(recorder.Count(), 1u);
        EXPECT_EQ(recorder.Reports()[0].message,
                  "Event with ID of " + std::to_string(self.GetId()) + " does not exist.");
    }
}

class TimerTest : public ::testing::Test {
protected:
    TimerTest() {
        core_.SetStepMode(true);
        core_.AddSystem(&events_);
        core_.AddSystem(&driver_);
    }
    // The systems are declared after core_ and so are destroyed before it; removing them here
    // keeps core_ from holding pointers to ended members.
    ~TimerTest() override { core_.RemoveAllSystems(); }

    Core core_;
    Events events_;
    SteppedFrameDriver driver_;
};

TEST_F(TimerTest, CallAfterZeroRunsInTheNextUpdate) {
    int calls = 0;
    Handle<Event> call = Timer::CallAfter(0.0f, false, [&] { ++calls; });
    driver_.Run(core_, 1);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(call.IsValid());
}

// The 120 frames last about two seconds, twice the wait, so the upper bound also shows that the
// calls stop at the deadline.
TEST_F(TimerTest, ActingWhileIdleRunsEveryFrameUntilTheDeadline) {
    int calls = 0;
    Timer::CallAfter(1.0f, true, [&] { ++calls; });
    driver_.Run(core_, 120);
    // About 60 frames before the deadline, then once at it.
    EXPECT_GE(calls, 60);
    EXPECT_LE(calls, 62);
    EXPECT_EQ(events_.GetEventCount(), 0u);
}

TEST_F(TimerTest, RepeatingTimerFiresEveryFifteenSeconds) {
    std::vector<float> firedAt;
    {
        Timer timer;
        EXPECT_FALSE(timer.GetEvent()->IsEnabled());
        timer.Start(15.0f, true, [&] { firedAt.push_back(core_.GetGameTime()); });
        // 31 seconds at 60 frames each: past the firing at 30, well short of one at 45.
        driver_.Run(core_, 60 * 31);
        ASSERT_EQ(firedAt.size(), 2u);
        EXPECT_NEAR(firedAt[0], 15.0f, 0.02f);
        // The tolerance grows with each firing, since every wait may end up to about a frame late
        // and the next one starts from there.
        EXPECT_NEAR(firedAt[1], 30.0f, 0.04f);
    }
    // The timer's event goes with the timer at the end of the scope above.
    EXPECT_EQ(events_.GetEventCount(), 0u);
}

TEST_F(TimerTest, TheCallbackChangesTheNextWaitAndAOneShotFiresOnce) {
    std::vector<float> repeating;
    std::vector<float> once;
    Timer timer;
    Timer single;
    timer.Start(2.0f, true, [&] {
        repeating.push_back(core_.GetGameTime());
        // Takes effect on the wait that follows: firings at 2, 2 + 3 = 5 and 5 + 4 = 9 seconds.
        // The next wait of 5 would end at 14, after the 10 seconds run here.
        timer.SetInterval(timer.GetInterval() + 1.0f);
    });
    single.Start(1.0f, false, [&] { once.push_back(core_.GetGameTime()); });
    driver_.Run(core_, 60 * 10);
    // Waits of 2, 3 and 4 seconds.
    ASSERT_EQ(repeating.size(), 3u);
    EXPECT_NEAR(repeating[0], 2.0f, 0.02f);
    EXPECT_NEAR(repeating[1], 5.0f, 0.04f);
    EXPECT_NEAR(repeating[2], 9.0f, 0.06f);
    ASSERT_EQ(once.size(), 1u);
    EXPECT_NEAR(once[0], 1.0f, 0.02f);
}

TEST_F(TimerTest, TimerOutlivingItsEventIsQuiet) {
    AssertRecorder recorder;
    {
        Timer timer;
        // Takes the event away while the timer still lives; the timer's destructor then runs
        // without it and must report nothing.
        events_.Clear();
    }
    EXPECT_EQ(recorder.Count(), 0u);
}

TEST(TimerWithoutEventsTest, ACallIsLeftOutAndItsHandleIsEmpty) {
    // A plain TEST without a fixture, as a fixture's Events member would defeat the case; this
    // stops the test if one is still alive.
    ASSERT_FALSE(Events::Exists());
    bool ran = false;
    Handle<Event> call = Timer::CallAfter(1.0f, false, [&ran] { ran = true; });
    EXPECT_FALSE(call.IsValid());
    Timer::Cancel(call);
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace Vantorin
