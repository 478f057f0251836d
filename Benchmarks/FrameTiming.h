#pragma once

#include <algorithm>
#include <ctime>
#include <vector>

namespace Vantorin::Bench {

// The processor time this thread has used, in seconds: a frame's cost
// without the time the thread waits while others run on a shared machine
// (a frame longer than the scheduler's slice is often cut, and its wall
// time then says more about the machine's load than about the frame).
inline double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

inline double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

}  // namespace Vantorin::Bench
