#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "core/Assert.h"

// Skips a test that checks assertion reports: the final configuration has none.
#define REQUIRE_ASSERTIONS()                                                              \
    do {                                                                                  \
        if (!VANTORIN_DEVELOPMENT) GTEST_SKIP() << "no assertions in this configuration"; \
    } while (0)

namespace Vantorin {

// Records every assertion report and error log made while it lives, and keeps
// reports from asking anything.
class AssertRecorder {
public:
    AssertRecorder() {
        SetAssertPolicy(AssertPolicy::Continue);
        previous_ = SetAssertListener([this](const AssertInfo& info) {
            std::lock_guard<std::mutex> lock(mutex_);
            reports_.push_back(info);
        });
    }
    ~AssertRecorder() { SetAssertListener(std::move(previous_)); }

    std::vector<AssertInfo> Reports() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return reports_;
    }
    size_t Count() const { return Reports().size(); }
    // True when some report's formatted message contains `text`.
    bool Saw(const std::string& text) const {
        for (const AssertInfo& info : Reports())
            if (info.message.find(text) != std::string::npos) return true;
        return false;
    }
    // How many run-time failures (LogError, in every configuration) said
    // something containing `text`.
    int Logged(const std::string& text) const {
        int count = 0;
        for (const AssertInfo& info : Reports())
            if (info.condition == "LogError" && info.message.find(text) != std::string::npos)
                ++count;
        return count;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        reports_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<AssertInfo> reports_;
    AssertListener previous_;
};

}  // namespace Vantorin
