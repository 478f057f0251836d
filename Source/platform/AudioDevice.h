#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Vector3.h"
#include "platform/AudioClip.h"
#include "platform/ChannelHandle.h"

namespace Vantorin {

// Where the device's mix goes.
enum class AudioOutput {
    // The system's default output; without one the device runs muted.
    Default,
    // Into memory through Render, deterministic, for tests and benchmarks.
    Loopback,
    // Nowhere: muted from the start.
    None,
};

// The engine's sound library over OpenAL Soft and libvorbisfile: groups with
// a volume, a 3D listener, sounds and streams, and a fixed pool of channels.
//
// - Channels are handed out as ChannelHandles; a handle of a sound that has
//   ended or whose channel was taken reads "not playing" and changes nothing.
//   When every channel plays, a new sound takes the channel of the effect
//   that started longest ago; a stream's channel is never taken, and with
//   every channel on a stream the new sound does not play.
// - A channel's gain is its group's volume times its own, each held within
//   0..1 (NaN or negative is silence), so a group at 10 plays at full.
// - Positions are in the engine's left-handed axes (x right, y up, z into the
//   screen); OpenAL's are right-handed, so z is negated on the way. Sounds
//   fall off by the inverse distance: full level up to the sound's minimum
//   distance, gain = min / (min + rollOff x (d - min)) beyond it, no quieter
//   past its maximum. A 3D channel never positioned sits at the origin; a 2D
//   channel sits on the listener, unattenuated.
// - A stream keeps about a second of audio queued, refilled by Update. One
//   that ran dry in a long stall between updates is restarted by the next
//   Update and reads as playing until its last sample has been heard; a
//   looping stream wraps without a gap. A stream plays on one channel at a
//   time: playing it again restarts it on a new channel.
// - Without an output device (none found, or AudioOutput::None) the device is
//   muted: everything is accepted and channels last their sound's length in
//   real time (the engine's clock), so callers that wait for a sound to end
//   behave as with sound.
//
// Main thread only.
class AudioDevice {
public:
    static constexpr int kDefaultChannels = 32;
    // Effects are decoded whole into memory, and they are seconds long (the
    // longest we make lasts 2 s): a minute leaves room for a long loop, and
    // a longer sound is music, which streams from its file. A file that
    // lasts longer is refused as an effect.
    static constexpr int kMostEffectSeconds = 60;
    static constexpr int kLoopbackRate = 44100;

    explicit AudioDevice(AudioOutput output, int channels = kDefaultChannels);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    bool IsMuted() const { return muted_; }
    int GetChannelCount() const;

    // A new group at volume 1; returns its number.
    int CreateGroup(const std::string& name);
    // The new volume reaches the group's playing channels at once.
    void SetGroupVolume(int group, float volume);
    float GetGroupVolume(int group) const;
    void StopGroup(int group);

    void Set3DSettings(float dopplerScale, float distanceFactor, float rollOffScale);
    float GetDopplerScale() const { return dopplerScale_; }
    float GetDistanceFactor() const { return distanceFactor_; }
    float GetRollOffScale() const { return rollOffScale_; }
    void SetListener(const Vector3& position, const Vector3& forward, const Vector3& up);

    // An effect decoded whole and mixed to mono, 3D, of at most
    // kMostEffectSeconds; or a stream, 2D, read from its file as it plays. Null, with `reason`,
    // when the file cannot be used (either kind: a rate above
    // OggReader::kMostRate). The device owns the sound until it is destroyed.
    AudioClip* LoadSound(const std::string& path, int group, std::string* reason);
    AudioClip* OpenStream(const std::string& path, int group, std::string* reason);

    // Starts the sound on a channel with its current loop flag and mode, at
    // channel volume 1. No channel (IsNone) when none could be had.
    ChannelHandle Play(AudioClip* clip);
    bool IsPlaying(ChannelHandle channel);
    void Stop(ChannelHandle channel);
    void SetVolume(ChannelHandle channel, float volume);
    float GetVolume(ChannelHandle channel) const;
    void SetPosition(ChannelHandle channel, const Vector3& position);
    // The mode the channel took when it started (false for a stale handle).
    bool Is2D(ChannelHandle channel) const;
    bool IsLooping(ChannelHandle channel) const;
    // The gain the channel is mixed at, group included.
    float GetAppliedGain(ChannelHandle channel) const;
    int CountPlaying();

    // Refills streams, restarts any that ran dry, frees ended channels.
    void Update();

    // Loopback only: mixes `frames` frames of interleaved stereo floats.
    void Render(float* out, int frames);
    int GetRate() const { return rate_; }

private:
    struct Channel;
    struct Group {
        std::string name;
        float volume = 1.0f;
    };

    bool OpenOutput(AudioOutput output, int channels);
    // Stops and deletes every channel's source (zero afterwards).
    void DeleteSources();
    Channel* Find(ChannelHandle channel);
    const Channel* Find(ChannelHandle channel) const;
    // Frees the channel when its sound has ended; true while it plays.
    bool Refresh(Channel& channel);
    void Release(Channel& channel);
    void ApplyGain(Channel& channel);
    Channel* TakeChannel();
    // Fills one stream buffer: the frames queued, 0 at the end, -1 broken.
    int FillStreamBuffer(AudioClip& clip, uint32_t buffer);
    bool StartStream(AudioClip& clip, Channel& channel);
    void ServiceStream(Channel& channel);
    double Now() const;

    bool muted_ = true;
    bool loopback_ = false;
    int rate_ = kLoopbackRate;
    void* device_ = nullptr;
    void* context_ = nullptr;
    void (*renderSamples_)(void*, void*, int) = nullptr;

    std::vector<Group> groups_;
    std::vector<Channel> channels_;
    std::vector<std::unique_ptr<AudioClip>> clips_;
    std::vector<int16_t> scratch_;
    uint64_t startCount_ = 0;

    float dopplerScale_ = 1.0f;
    float distanceFactor_ = 1.0f;
    float rollOffScale_ = 1.0f;
    Vector3 listenerPosition_;
    Vector3 listenerForward_ = Vector3(0.0f, 0.0f, 1.0f);
    Vector3 listenerUp_ = Vector3(0.0f, 1.0f, 0.0f);
};

}  // namespace Vantorin
