#pragma once

namespace Vantorin {

// A running mean over the last 2^N samples in constant time: each sample
// replaces the oldest one's share of the mean, so the ring is never summed.
// The first 2^N samples after a reset blend with the reset value.
template <class T, int N>
class ProgressiveMeanSampler {
public:
    static constexpr int kSize = 1 << N;

    explicit ProgressiveMeanSampler(T initial = T()) { Reset(initial); }
    virtual ~ProgressiveMeanSampler() = default;

    void Reset(T value) {
        mean_ = value;
        for (T& sample : samples_) sample = value;
        index_ = 0;
    }

    void AddSample(T sample) {
        mean_ = mean_ + (sample - samples_[index_]) / kCount;
        samples_[index_] = sample;
        index_ = (index_ + 1) & (kSize - 1);
    }

    T GetMean() const { return mean_; }
    int GetIndex() const { return index_; }

private:
    static inline const float kCount = static_cast<float>(kSize);

    T mean_;
    T samples_[kSize];
    int index_;
};

}  // namespace Vantorin
