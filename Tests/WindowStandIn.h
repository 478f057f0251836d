#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "core/System.h"

namespace Vantorin {

// Runs what was queued once, in the next frame, where the window system
// hands on the frame's key and button messages: after input has stepped its
// controllers, before anything reacts to them. So a key's release is seen in
// the frame it comes (a weapon fires on it) and its press is triggered in the
// next.
class WindowStandIn : public System {
public:
    const char* GetName() const override { return "Window"; }
    void HandleMessage(Message*) override {}
    void Update() override {
        std::vector<std::function<void()>> due;
        due.swap(queued_);
        for (const auto& step : due) step();
    }
    void Queue(std::function<void()> step) { queued_.push_back(std::move(step)); }

private:
    std::vector<std::function<void()>> queued_;
};

}  // namespace Vantorin
