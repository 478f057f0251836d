#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "input/Input.h"

namespace Vantorin {

// The input system, made with the log of its gamepad service's mappings kept
// out of the test output.
inline std::unique_ptr<Input> MakeQuietInput() {
    testing::internal::CaptureStdout();
    auto input = std::make_unique<Input>();
    testing::internal::GetCapturedStdout();
    return input;
}

}  // namespace Vantorin
