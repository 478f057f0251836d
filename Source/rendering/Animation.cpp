#include "rendering/Animation.h"

#include <cmath>

#include "rendering/ModelStream.h"

namespace Vantorin {

namespace {

constexpr size_t kKeySize = 32;

}  // namespace

Animation::~Animation() = default;

bool Animation::Load(ModelStream& stream) {
    stream.SetContext("animation");
    uint32_t trackCount = 0;
    if (!stream.ReadFloat(length_) || !stream.ReadU32(trackCount)) return false;
    // Every track holds at least its key count and one key.
    if (uint64_t(trackCount) * (4 + kKeySize) > stream.GetRemaining())
        return stream.Fail(std::to_string(trackCount) + " tracks do not fit in the file");
    tracks_.resize(trackCount);
    for (uint32_t t = 0; t < trackCount; ++t) {
        stream.SetContext("animation: track " + std::to_string(t));
        std::vector<AnimationKey>& keys = tracks_[t];
        uint32_t keyCount = 0;
        if (!stream.ReadU32(keyCount)) return false;
        // Sampling needs a key to fall back on.
        if (keyCount == 0) return stream.Fail("no keys");
        if (uint64_t(keyCount) * kKeySize > stream.GetRemaining())
            return stream.Fail(std::to_string(keyCount) + " keys do not fit in the file");
        keys.resize(keyCount);
        for (uint32_t k = 0; k < keyCount; ++k) {
            AnimationKey& key = keys[k];
            if (!stream.ReadFloat(key.time) || !stream.ReadVector3(key.position) ||
                !stream.ReadQuaternion(key.rotation))
                return false;
            // Equal times would divide by zero when sampling between them.
            if (k > 0 && !(key.time > keys[k - 1].time))
                return stream.Fail("key " + std::to_string(k) +
                                   " is not later than the one before");
        }
    }
    return true;
}

void Animation::SampleTrack(uint32_t track, float time, BonePose& pose, uint32_t& cursor) const {
    const std::vector<AnimationKey>& keys = tracks_[track];
    if (keys.empty()) {
        pose = BonePose();
        cursor = 0;
        return;
    }
    const uint32_t last = uint32_t(keys.size()) - 1;
    // A cursor left by a longer track (the animation was switched) starts
    // the search from the end instead of past it.
    uint32_t k = cursor < last ? cursor : last;
    while (k != last && time > keys[k + 1].time) ++k;
    while (k != 0 && time < keys[k].time) --k;
    if (k == last) {
        pose.position = keys[last].position;
        pose.rotation = keys[last].rotation;
    } else {
        const AnimationKey& from = keys[k];
        const AnimationKey& to = keys[k + 1];
        const float u = (time - from.time) / (to.time - from.time);
        QuaternionSlerp(pose.rotation, from.rotation, to.rotation, u);
        pose.position = from.position * (1.0f - u) + to.position * u;
    }
    cursor = k;
}

void Animation::QuaternionSlerp(Quaternion& out, const Quaternion& from, const Quaternion& to,
                                float t) {
    float d = QuaternionDot(from, to);
    const bool negative = d < 0.0f;
    if (negative) d = -d;
    float wa, wb;
    if (1.0f - d <= 0.00001f) {
        wa = 1.0f - t;
        wb = t;
    } else {
        const float theta = std::acos(d);
        const float sine = std::sin(theta);
        wa = std::sin((1.0f - t) * theta) / sine;
        wb = std::sin(t * theta) / sine;
    }
    // q and -q are the same rotation: take the shorter way round.
    if (negative) wb = -wb;
    out = Quaternion(wa * from.x + wb * to.x, wa * from.y + wb * to.y, wa * from.z + wb * to.z,
                     wa * from.w + wb * to.w);
}

}  // namespace Vantorin
