#include "platform/AudioClip.h"

#include <cmath>
#include <limits>

#include "platform/OggReader.h"

namespace Vantorin {

AudioClip::~AudioClip() = default;

uint32_t AudioClip::GetLengthMs() const {
    if (rate_ <= 0 || frames_ <= 0) return 0;
    // The reader refuses streams of more than a day, which fits; the limit
    // keeps the conversion defined whatever the length.
    const double ms = double(frames_) * 1000.0 / rate_;
    return ms < double(std::numeric_limits<uint32_t>::max()) ? uint32_t(ms)
                                                             : std::numeric_limits<uint32_t>::max();
}

void AudioClip::SetMinMaxDistance(float minDistance, float maxDistance) {
    // Nothing sensible follows from a distance that is not a positive number.
    if (!(minDistance > 0.0f) || !std::isfinite(minDistance)) return;
    if (!(maxDistance >= minDistance) || std::isnan(maxDistance)) maxDistance = minDistance;
    minDistance_ = minDistance;
    maxDistance_ = maxDistance;
}

}  // namespace Vantorin
