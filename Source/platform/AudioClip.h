#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ChannelHandle.h"

namespace Vantorin {

class OggReader;

// One sound of the audio device: an effect decoded whole into a mono buffer
// (so it can be placed in 3D), or a stream decoded from its file while it
// plays, keeping its channels. The loop flag and the 2D/3D mode are read by
// a channel when it starts: changing them later leaves playing channels as
// they are. Made and owned by AudioDevice.
class AudioClip {
public:
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& GetPath() const { return path_; }
    int GetChannels() const { return channels_; }
    int64_t GetFrames() const { return frames_; }
    double GetLengthSeconds() const { return rate_ > 0 ? double(frames_) / rate_ : 0.0; }
    uint32_t GetLengthMs() const;

    void SetLoop(bool loop) { loop_ = loop; }
    void Set3D(bool is3D) { is3D_ = is3D; }
    bool Is3D() const { return is3D_; }
    // The distance up to which the sound is at full level, and beyond which
    // it gets no quieter.
    void SetMinMaxDistance(float minDistance, float maxDistance);
    float GetMinDistance() const { return minDistance_; }
    float GetMaxDistance() const { return maxDistance_; }

private:
    friend class AudioDevice;
    AudioClip() = default;

    std::string path_;
    bool stream_ = false;
    int channels_ = 1;
    int rate_ = 0;
    int64_t frames_ = 0;
    int group_ = 0;
    bool loop_ = false;
    bool is3D_ = false;
    float minDistance_ = 1.0f;
    float maxDistance_ = 10000.0f;

    // An effect's whole buffer.
    uint32_t buffer_ = 0;
    // A stream's decoder, its queue of buffers and the one channel it plays
    // on; ended_ once the decoder has given its last sample (or broke).
    std::unique_ptr<OggReader> reader_;
    uint32_t streamBuffers_[4] = {};
    ChannelHandle channel_;
    bool ended_ = false;
};

}  // namespace Vantorin
