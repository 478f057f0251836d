#pragma once

#include <cstdint>
#include <vector>

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "rendering/Asset.h"

namespace Vantorin {

class ModelStream;

// A key frame of one bone: 32 bytes, as in the file.
struct AnimationKey {
    float time;  // seconds from the start of the clip
    Vector3 position;
    Quaternion rotation;
};
static_assert(sizeof(AnimationKey) == 32, "a key is 32 bytes in the file");

// A bone's position and rotation sampled from a track.
struct BonePose {
    Vector3 position;
    Quaternion rotation;
};

// One skeletal animation clip: track i moves bone i.
class Animation : public Asset {
public:
    ~Animation() override;

    // Reads the data of an animation chunk (after its header). False, with
    // the reason in the stream, for counts the file cannot hold, a track
    // without keys, keys out of time order or a number that is not finite.
    bool Load(ModelStream& stream);

    // The pose of track `track` at `time`: the last key at or after the last
    // key's time, otherwise the blend of the two keys around the time (before
    // the first key, the first two keys extrapolated). `cursor` is the key
    // found last time, where the search starts.
    void SampleTrack(uint32_t track, float time, BonePose& pose, uint32_t& cursor) const;

    // Spherical interpolation along the shorter arc, blending linearly when
    // the two are within 1e-5 of each other; unlike QuaternionSlerp of the
    // math library it does not renormalize, so key frames blend exactly as
    // they were authored.
    static void QuaternionSlerp(Quaternion& out, const Quaternion& from, const Quaternion& to,
                                float t);

    float length_ = 0.0f;
    std::vector<std::vector<AnimationKey>> tracks_;
};

}  // namespace Vantorin
