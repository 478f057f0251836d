#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "AssertRecorder.h"
#include "core/Core.h"
#include "core/Message.h"
#include "platform/Clock.h"

namespace Vantorin {
namespace {

// A clock that moves only when told: frame durations are whatever the test
// systems add during their updates.
struct FakeClock {
    FakeClock() {
        Clock::SetSource([this] { return now_ += autoAdvance_; });
    }
    ~FakeClock() { Clock::SetSource(nullptr); }
    void Advance(double seconds) {
        now_ += static_cast<int64_t>(seconds * Clock::kTicksPerSecond + 0.5);
    }
    int64_t now_ = 1000;
    int64_t autoAdvance_ = 0;
};

// A system that records what it sees and can take time or quit.
class ProbeSystem : public System {
public:
    ProbeSystem(const char* name, std::vector<std::string>* log) : name_(name), log_(log) {}
    const char* GetName() const override { return name_; }
    void HandleMessage(Message* message) override {
        log_->push_back(std::string(name_) + ":msg" + std::to_string(message->type_));
    }
    void Update() override {
        log_->push_back(std::string(name_) + ":update");
        dts_.push_back(Singleton<Core>::Instance()->GetDt());
        const size_t frame = dts_.size() - 1;
        if (frame < durations_.size() && clock_) clock_->Advance(durations_[frame]);
        if (onUpdate_) onUpdate_(frame);
    }

    const char* name_;
    std::vector<std::string>* log_;
    std::vector<float> dts_;
    std::vector<double> durations_;  // seconds each update takes
    FakeClock* clock_ = nullptr;
    std::function<void(size_t)> onUpdate_;
};

class CoreTest : public ::testing::Test {
protected:
    void TearDown() override { Core::ResetFrameTiming(); }

    // Runs the loop until `frames` frames have run; the last system quits.
    void RunFrames(Core& core, ProbeSystem& last, size_t frames) {
        auto previous = last.onUpdate_;
        last.onUpdate_ = [&, previous, frames](size_t frame) {
            if (previous) previous(frame);
            if (frame + 1 == frames) {
                Message quit(MessageType::Quit);
                core.Broadcast(&quit);
            }
        };
        core.Run();
    }

    FakeClock clock_;
    std::vector<std::string> log_;
};

TEST_F(CoreTest, FrameTimeComesFromThePreviousFrameAndLongFramesClamp) {
    Core core;
    ProbeSystem probe("Probe", &log_);
    probe.clock_ = &clock_;
    const double threshold = Core::GetPausedThresholdTime();
    probe.durations_ = {0.010, 0.100, 0.080, threshold, 0.0, 0.0};
    core.AddSystem(&probe);
    RunFrames(core, probe, 6);
    ASSERT_EQ(probe.dts_.size(), 6u);
    EXPECT_EQ(probe.dts_[0], 0.0f);  // first frame: nothing measured yet
    EXPECT_NEAR(probe.dts_[1], 0.010f, 1e-6);
    EXPECT_FLOAT_EQ(probe.dts_[2], 1.0f / 60.0f);  // 100 ms counts as one default frame
    EXPECT_NEAR(probe.dts_[3], 0.080f, 1e-6);      // 80 ms is below 5/60 s: kept
    core.RemoveAllSystems();
}

}  // namespace
}  // namespace Vantorin
