#include <algorithm>
#include <functional>
#include <vector>

#include <benchmark/benchmark.h>

#include "GameScene.h"
#include "Goals.h"
#include "combat/Player.h"
#include "core/Core.h"
#include "core/GameObject.h"
#include "core/Message.h"
#include "core/Random.h"
#include "core/System.h"
#include "core/Transform.h"
#include "flow/MainLevel1.h"

namespace Vantorin {
namespace {

// Runs a core's frames in step mode (one default frame each), calling
// `onFrame` after the systems before it, until it answers false.
class FrameDriver : public System {
public:
    const char* GetName() const override { return "Driver"; }
    void HandleMessage(Message*) override {}
    void Update() override {
        if (!onFrame_()) {
            Message quit(MessageType::Quit);
            Core::Instance()->Broadcast(&quit);
        }
        Core::Instance()->StepFrame();
    }

    std::function<bool()> onFrame_;
};

// The shipped main level with the systems the program makes before it (a
// small hidden window, graphics with the engine's assets, sound, input,
// events, physics, the network offline without a thread), so its objects
// get every component and its camera, as in the game. A frame is what the
// program does outside drawing, sound and physics: game logic (every
// object, the level's step and its grid), events and the factory's
// deletions.
class ShippedMainLevel : Bench::GameScene {
public:
    ShippedMainLevel() {
        RandomSeed(1);
        logic_.PushState(&logic_.GetMainLevel1());
        if (const Player* player = logic_.GetCombat().GetFirstPlayer())
            explorer_ = player->GetOwner()->GetComponent<Transform>();
    }
    ~ShippedMainLevel() { logic_.PopState(); }

    // Frames of a straight flight along x (onwards at first, back after
    // TurnAround) at `speed` units a frame, each
    // after `onFrame` said yes.
    void Fly(float speed, const std::function<bool()>& onFrame) {
        Core core;
        core.SetStepMode(true);
        FrameDriver driver;
        driver.onFrame_ = [&] {
            if (!onFrame()) return false;
            explorer_->position_.x += speed * direction_;
            return true;
        };
        core.AddSystem(&logic_);
        core.AddSystem(&events_);
        core.AddSystem(&factory_);
        core.AddSystem(&driver);
        core.StepFrame();
        core.Run();
        core.RemoveAllSystems();
    }

    // The next flight goes the other way.
    void TurnAround() { direction_ = -direction_; }

    int Planets() const { return int(logic_.GetWorld().GetPlanets().size()); }
    int Objects() const { return int(factory_.GetObjects().size()); }
    bool Ready() const { return explorer_ != nullptr; }

    Transform* explorer_ = nullptr;
    float direction_ = 1.0f;
};

// The explorer's speed in the game (its left stick held), a frame at 60 Hz.
constexpr float kFlightSpeed = 420.0f / 60.0f;
// The exploration before the timed frames flies faster: under a cell a
// frame, so its view circle still follows it cell by cell.
constexpr float kExploreSpeed = 96.0f;
// The timed frames fly back over the explored line and forth again, this
// many frames each way (well inside the explored stretch at either size):
// nothing is revealed on the way, so the timed frames are the steady frames
// of the world explored (it still changes a little: a late planet, a fog
// cell gone, so each frame is taken over the objects it had).
constexpr int kFramesEachWay = 150;
// Frames timed at 1,500 planets; a smaller world is timed over
// proportionally more frames, so that both sizes time about the same number
// of object updates over about the same stretch of the machine's time (300
// frames of a small world pass in a few hundredths of a second, where one
// burst of other work on a shared machine shifts the whole median).
constexpr int kFramesAtLargest = 300;
constexpr int FramesTimed(int planets) {
    return kFramesAtLargest * 1500 / planets;
}

// A seeded straight flight over the shipped main level until it holds the
// given number of planets, then frames of the flight going back and forth
// over the explored line at the game's speed. The cost of a frame should
// follow the world: `ns_per_object` (the median of the frames' processor
// time over their objects, so that other work on the machine does not count) should
// stay flat from the small world to the large one.
void BM_MainLevelFrame(benchmark::State& state) {
    ShippedMainLevel level;
    if (!level.Ready()) {
        state.SkipWithError("The main level brought no explorer.");
        return;
    }
    level.Fly(kExploreSpeed, [&] { return level.Planets() < state.range(0); });
    // Everything revealed on the way has faded.
    int settle = 20;
    level.Fly(kFlightSpeed, [&] { return settle-- > 0; });
    const int objects = level.Objects();
    const int planets = level.Planets();
    // Each timed frame's processor time over the objects it had, in ns.
    std::vector<double> frames;
    double last = -1.0;
    int flown = 0;
    level.Fly(kFlightSpeed, [&] {
        const double now = Bench::ThreadSeconds();
        // The first call comes before any timed frame.
        if (last >= 0.0) frames.push_back((now - last) * 1e9 / double(level.Objects()));
        // Back first, then forth to where the exploration ended, and again.
        if (flown % kFramesEachWay == 0) level.TurnAround();
        ++flown;
        last = now;
        return state.KeepRunning();
    });
    state.counters["objects"] = double(objects);
    state.counters["planets"] = double(planets);
    state.counters["frames"] = double(frames.size());
    state.counters["ns_per_object"] = Bench::Median(frames);
}
BENCHMARK(BM_MainLevelFrame)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(FramesTimed(200));
BENCHMARK(BM_MainLevelFrame)
    ->Arg(1500)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(FramesTimed(1500));

const bool kGoals = Bench::AddGoals({
    {"per object 1500 over 200",
     "frame time per object at about 1,500 planets over that at about 200", 1.5,
     [](const Bench::Figures& f) {
         return Bench::Ratio(f, "BM_MainLevelFrame/1500", "BM_MainLevelFrame/200", "ns_per_object");
     },
     "BM_MainLevelFrame/1500"},
});

}  // namespace
}  // namespace Vantorin
