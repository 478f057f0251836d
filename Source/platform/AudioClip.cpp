#include "platform/AudioClip.h"

#include <cmath>

#include "platform/OggReader.h"

namespace Vantorin {

AudioClip::~AudioClip() = default;

uint32_t AudioClip::GetLengthMs() const {
    return rate_ > 0 ? uint32_t(double(frames_) * 1000.0 / rate_) : 0;
}

void AudioClip::SetMinMaxDistance(float minDistance, float maxDistance) {
    // Nothing sensible follows from a distance that is not a positive number.
    if (!(minDistance > 0.0f) || !std::isfinite(minDistance)) return;
    if (!(maxDistance >= minDistance) || std::isnan(maxDistance)) maxDistance = minDistance;
    minDistance_ = minDistance;
    maxDistance_ = maxDistance;
}

}  // namespace Vantorin
