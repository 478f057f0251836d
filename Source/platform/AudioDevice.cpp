/*
 * Plays sounds through OpenAL on a fixed pool of channels, or only keeps time for them when muted.
 * Clips are loaded or opened first and stay owned by the device; Play takes a channel for one and
 * returns a handle, which the other calls look up again through Find. Effects play from one whole
 * buffer, while streams cycle four small ones that Update must keep refilling. A channel goes back
 * to the pool through Release, whether it was stopped, ran out or was taken for a newer sound.
 * Muted, the same bookkeeping runs on the clock and touches no OpenAL source.
 */
#include "platform/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Assert.h"
#include "core/Clock.h"
#include "platform/OggReader.h"

namespace Vantorin {

namespace {

// A stream keeps this many buffers of a quarter second queued.
constexpr int kStreamBuffers = 4;
constexpr int kStreamBufferDivisor = 4;

float Unit(float value) {
    if (!(value > 0.0f)) return 0.0f;  // NaN and negatives too
    return value > 1.0f ? 1.0f : value;
}

ALenum Format(int channels) {
    return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

}  // namespace

// One slot of the pool, used by one sound after another. A handle names a slot by index and
// generation, so once Play reuses the slot, handles of the earlier sound find nothing. `clip` is
// non-null exactly while `active` is set, and code that reads the clip relies on this.
struct AudioDevice::Channel {
    uint32_t generation = 0;
    bool active = false;
    ALuint source = 0;
    AudioClip* clip = nullptr;
    float volume = 1.0f;
    bool loop = false;
    bool is2D = false;
    // Start number from startCount_: the lowest among the active channels is the oldest sound.
    uint64_t order = 0;
    // Muted: when the sound started and how long it lasts, in seconds.
    double start = 0.0;
    double length = 0.0;
};

// At least one channel is made, even for a count of zero or less. The channels exist on a muted
// device too, since handles and timing work the same there.
AudioDevice::AudioDevice(AudioOutput output, int channels) {
    channels = std::max(channels, 1);
    if (output != AudioOutput::None && !OpenOutput(output, channels)) {
        LogError("No sound output could be opened: the game runs muted.");
    }
    channels_.resize(size_t(channels));
    if (!muted_) {
        for (Channel& channel : channels_) {
            alGenSources(1, &channel.source);
            if (alGetError() != AL_NO_ERROR) {
                LogError("OpenAL gave fewer than %d sound channels: the game runs muted.",
                         channels);
                muted_ = true;
                break;
            }
        }
        // A muted device plays through no source: the ones made before the
        // shortfall go back.
        if (muted_) DeleteSources();
        // Beyond the minimum distance the level falls as min / (min + rolloff * (distance - min)).
        // With a minimum of 2 and a roll-off of 1, a sound 8 units away plays at 2 / (2 + 6) =
        // 0.25. Past the maximum distance it stays at the level reached there.
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    }
}

// The order matters: OpenAL does not delete a buffer that a source still uses, so the sources go
// first, then the buffers, then the context and last the device. A muted device has made no
// buffers, and its sources are already gone.
AudioDevice::~AudioDevice() {
    if (!muted_) {
        DeleteSources();
        for (const auto& clip : clips_) {
            if (clip->buffer_ != 0) alDeleteBuffers(1, &clip->buffer_);
            if (clip->streamBuffers_[0] != 0) alDeleteBuffers(kStreamBuffers, clip->streamBuffers_);
        }
    }
    if (context_ != nullptr) {
        ALCcontext* context = static_cast<ALCcontext*>(context_);
        if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
    }
    if (device_ != nullptr) alcCloseDevice(static_cast<ALCdevice*>(device_));
}

void AudioDevice::DeleteSources() {
    for (Channel& channel : channels_) {
        if (channel.source == 0) continue;
        alSourceStop(channel.source);
        alSourcei(channel.source, AL_BUFFER, 0);
        alDeleteSources(1, &channel.source);
        channel.source = 0;
    }
}

// Opens the device and makes its context current. device_ and context_ are set only once both
// steps have worked, so after a failure the destructor finds nothing to close.
bool AudioDevice::OpenOutput(AudioOutput output, int channels) {
    ALCdevice* device = nullptr;
    std::vector<ALCint> attributes;
    if (output == AudioOutput::Loopback) {
        // Loopback is an OpenAL extension, so its functions are looked up at run time and may be
        // absent.
        auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        renderSamples_ = reinterpret_cast<void (*)(void*, void*, int)>(
            alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (open == nullptr || renderSamples_ == nullptr) return false;
        device = open(nullptr);
        if (device == nullptr) return false;
        // A fixed format, and nothing that shapes the mix beyond distance and
        // panning: HRTF and the output limiter stay off.
        attributes = {ALC_FORMAT_CHANNELS_SOFT,
                      ALC_STEREO_SOFT,
                      ALC_FORMAT_TYPE_SOFT,
                      ALC_FLOAT_SOFT,
                      ALC_FREQUENCY,
                      kLoopbackRate,
                      ALC_HRTF_SOFT,
                      ALC_FALSE,
                      ALC_OUTPUT_LIMITER_SOFT,
                      ALC_FALSE};
        loopback_ = true;
    } else {
        device = alcOpenDevice(nullptr);
        if (device == nullptr) return false;
    }
    // Asks for enough mono and stereo sources for every channel to play either kind. The attribute
    // list must end with a zero.
    const ALCint sources[] = {ALC_MONO_SOURCES, channels, ALC_STEREO_SOURCES, channels};
    attributes.insert(attributes.end(), std::begin(sources), std::end(sources));
    attributes.push_back(0);
    ALCcontext* context = alcCreateContext(device, attributes.data());
    if (context == nullptr || alcMakeContextCurrent(context) == ALC_FALSE) {
        if (context != nullptr) alcDestroyContext(context);
        alcCloseDevice(device);
        loopback_ = false;
        return false;
    }
    device_ = device;
    context_ = context;
    ALCint rate = 0;
    // The device may run at another rate than expected, so the real one is read back; rate_ keeps
    // its value if none is reported.
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
    if (rate > 0) rate_ = rate;
    muted_ = false;
    return true;
}

int AudioDevice::GetChannelCount() const {
    return int(channels_.size());
}

// The returned id is the group's index. Groups are only ever appended, so ids stay valid.
int AudioDevice::CreateGroup(const std::string& name) {
    groups_.push_back({name, 1.0f});
    return int(groups_.size()) - 1;
}

// The volume is stored as given and limited to 0..1 only when a gain is computed. Active channels
// of the group hear the change at once.
void AudioDevice::SetGroupVolume(int group, float volume) {
    if (group < 0 || group >= int(groups_.size())) return;
    groups_[size_t(group)].volume = volume;
    for (Channel& channel : channels_)
        if (channel.active && channel.clip->group_ == group) ApplyGain(channel);
}

float AudioDevice::GetGroupVolume(int group) const {
    if (group < 0 || group >= int(groups_.size())) return 0.0f;
    return groups_[size_t(group)].volume;
}

void AudioDevice::StopGroup(int group) {
    for (Channel& channel : channels_)
        if (channel.active && channel.clip->group_ == group) Release(channel);
}

// The roll-off is only read when a channel starts, so sounds already playing keep theirs.
void AudioDevice::Set3DSettings(float dopplerScale, float distanceFactor, float rollOffScale) {
    dopplerScale_ = dopplerScale;
    distanceFactor_ = distanceFactor;
    rollOffScale_ = rollOffScale;
    if (muted_) return;
    alDopplerFactor(std::max(dopplerScale, 0.0f));
    // Units per metre: the speed of sound in the game's units.
    if (distanceFactor > 0.0f) alSpeedOfSound(343.3f * distanceFactor);
}

// The z axis is flipped for OpenAL, whose default view looks along -z: a forward of (0, 0, 1) is
// passed as (0, 0, -1). SetPosition flips z the same way, and the two must agree or front and back
// are swapped.
void AudioDevice::SetListener(const Vector3& position, const Vector3& forward, const Vector3& up) {
    listenerPosition_ = position;
    listenerForward_ = forward;
    listenerUp_ = up;
    if (muted_) return;
    alListener3f(AL_POSITION, position.x, position.y, -position.z);
    const ALfloat orientation[6] = {forward.x, forward.y, -forward.z, up.x, up.y, -up.z};
    alListenerfv(AL_ORIENTATION, orientation);
}

// The longest effect at the highest rate still has a byte count OpenAL takes.
static_assert(int64_t(AudioDevice::kMostEffectSeconds) * OggReader::kMostRate *
                      int64_t(sizeof(int16_t)) <=
                  std::numeric_limits<ALsizei>::max(),
              "an effect's samples must fit OpenAL's size type");

// Decodes the whole file even when muted, because the clip's length then decides how long it
// counts as playing. `reason` must not be null. A clip that fails is freed here and never joins
// clips_.
AudioClip* AudioDevice::LoadSound(const std::string& path, int group, std::string* reason) {
    std::vector<int16_t> samples;
    int channels = 0, rate = 0;
    if (!OggReader::DecodeFile(path, true, kMostEffectSeconds, &samples, &channels, &rate, reason))
        return nullptr;
    std::unique_ptr<AudioClip> clip(new AudioClip);
    clip->path_ = path;
    clip->channels_ = 1;
    clip->rate_ = rate;
    clip->frames_ = int64_t(samples.size());
    clip->group_ = group;
    clip->is3D_ = true;
    if (!muted_) {
        alGenBuffers(1, &clip->buffer_);
        alBufferData(clip->buffer_, AL_FORMAT_MONO16, samples.data(),
                     ALsizei(samples.size() * sizeof(int16_t)), rate);
        if (alGetError() != AL_NO_ERROR) {
            if (clip->buffer_ != 0) alDeleteBuffers(1, &clip->buffer_);
            *reason = "OpenAL refused its samples";
            return nullptr;
        }
    }
    clips_.push_back(std::move(clip));
    return clips_.back().get();
}

// The reader stays open inside the clip and decodes as the stream plays. Streams start out 2D and
// keep the file's channels; OpenAL places only mono sounds in space.
AudioClip* AudioDevice::OpenStream(const std::string& path, int group, std::string* reason) {
    std::unique_ptr<AudioClip> clip(new AudioClip);
    clip->reader_ = std::make_unique<OggReader>();
    if (!clip->reader_->Open(path, reason)) return nullptr;
    clip->path_ = path;
    clip->stream_ = true;
    clip->channels_ = clip->reader_->GetChannels();
    clip->rate_ = clip->reader_->GetRate();
    clip->frames_ = clip->reader_->GetTotalFrames();
    clip->group_ = group;
    clip->is3D_ = false;
    if (!muted_) {
        alGenBuffers(kStreamBuffers, clip->streamBuffers_);
        if (alGetError() != AL_NO_ERROR) {
            *reason = "OpenAL gave no buffers for it";
            return nullptr;
        }
    }
    clips_.push_back(std::move(clip));
    return clips_.back().get();
}

double AudioDevice::Now() const {
    return double(Clock::Read(ClockSlot::Main)) / double(Clock::GetFrequency());
}

// Null for an empty handle, an index out of range, a channel already released or one playing a
// later sound: a handle with generation 5 finds nothing once its slot has reached 6.
AudioDevice::Channel* AudioDevice::Find(ChannelHandle handle) {
    if (handle.IsNone() || handle.index >= channels_.size()) return nullptr;
    Channel& channel = channels_[handle.index];
    return channel.active && channel.generation == handle.generation ? &channel : nullptr;
}

const AudioDevice::Channel* AudioDevice::Find(ChannelHandle handle) const {
    return const_cast<AudioDevice*>(this)->Find(handle);
}

// Frees the slot; a second call does nothing. The generation stays, as the cleared `active`
// already makes old handles fail.
void AudioDevice::Release(Channel& channel) {
    if (!channel.active) return;
    channel.active = false;
    AudioClip* clip = channel.clip;
    if (!muted_) {
        alSourceStop(channel.source);
        // Detaching from a stopped source also empties its queue, so a stream's buffers can be
        // filled again for the next start.
        alSourcei(channel.source, AL_BUFFER, 0);
    }
    if (clip->stream_ && clip->channel_.index == uint32_t(&channel - channels_.data()))
        clip->channel_ = ChannelHandle();
    channel.clip = nullptr;
}

// Both volumes are limited before they are multiplied: a group at 0.5 and a channel at 2.0 give
// 0.5 * 1.0 = 0.5. The channel must be active, as its clip is read.
void AudioDevice::ApplyGain(Channel& channel) {
    if (muted_) return;
    const float gain = Unit(GetGroupVolume(channel.clip->group_)) * Unit(channel.volume);
    alSourcef(channel.source, AL_GAIN, gain);
}

// Tells whether the channel still sounds and releases it if not, so asking can free a slot. Muted,
// a 3 second sound started at 10 s ends at 13 s, and a looping one lasts until it is stopped.
bool AudioDevice::Refresh(Channel& channel) {
    if (!channel.active) return false;
    bool playing;
    if (muted_) {
        playing = channel.loop || Now() - channel.start < channel.length;
    } else {
        ALint state = AL_STOPPED;
        alGetSourcei(channel.source, AL_SOURCE_STATE, &state);
        // A stream that ran dry before its end is only waiting for Update.
        playing = state == AL_PLAYING || state == AL_PAUSED ||
                  (channel.clip->stream_ && !channel.clip->ended_);
    }
    if (!playing) Release(channel);
    return playing;
}

// Tries an idle channel first, then one whose sound has ended unnoticed, then cuts off the oldest
// effect. Streams are never cut off, so the result is null when every channel plays one. The last
// pass may read every clip, because the pass before it found all channels active.
AudioDevice::Channel* AudioDevice::TakeChannel() {
    for (Channel& channel : channels_)
        if (!channel.active) return &channel;
    for (Channel& channel : channels_)
        if (!Refresh(channel)) return &channel;
    Channel* oldest = nullptr;
    for (Channel& channel : channels_) {
        if (channel.clip->stream_) continue;
        if (oldest == nullptr || channel.order < oldest->order) oldest = &channel;
    }
    if (oldest != nullptr) Release(*oldest);
    return oldest;
}

ChannelHandle AudioDevice::Play(AudioClip* clip) {
    if (clip == nullptr) return ChannelHandle();
    // A stream plays on one channel: playing it again starts it over.
    if (clip->stream_) {
        if (Channel* playing = Find(clip->channel_)) Release(*playing);
    }
    Channel* channel = TakeChannel();
    if (channel == nullptr) return ChannelHandle();
    // Generation 0 is skipped when the counter wraps, so no started sound ever carries it.
    channel->generation = channel->generation + 1 == 0 ? 1 : channel->generation + 1;
    channel->active = true;
    channel->clip = clip;
    channel->volume = 1.0f;
    channel->loop = clip->loop_;
    channel->is2D = !clip->is3D_;
    channel->order = ++startCount_;
    channel->start = Now();
    channel->length = clip->GetLengthSeconds();
    const ChannelHandle handle{uint32_t(channel - channels_.data()), channel->generation};
    // Must be set before StartStream: FillStreamBuffer finds the loop flag through the clip's
    // channel.
    if (clip->stream_) clip->channel_ = handle;
    if (muted_) return handle;

    const ALuint source = channel->source;
    // Sources are reused, so every property is set again. A 2D sound sits at the listener's own
    // position with no roll-off; a 3D one starts at the world's origin until SetPosition moves it.
    alSourcei(source, AL_SOURCE_RELATIVE, channel->is2D ? AL_TRUE : AL_FALSE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    alSourcef(source, AL_REFERENCE_DISTANCE, clip->minDistance_);
    alSourcef(source, AL_MAX_DISTANCE, clip->maxDistance_);
    alSourcef(source, AL_ROLLOFF_FACTOR, channel->is2D ? 0.0f : std::max(rollOffScale_, 0.0f));
    ApplyGain(*channel);
    if (clip->stream_) {
        // OpenAL's own looping would repeat the queued buffers, not the file; FillStreamBuffer
        // does a stream's looping.
        alSourcei(source, AL_LOOPING, AL_FALSE);
        if (!StartStream(*clip, *channel)) {
            Release(*channel);
            return ChannelHandle();
        }
    } else {
        alSourcei(source, AL_LOOPING, channel->loop ? AL_TRUE : AL_FALSE);
        alSourcei(source, AL_BUFFER, ALint(clip->buffer_));
        alSourcePlay(source);
    }
    return handle;
}

// Decodes up to a quarter second into `buffer` and returns the frames written, 0 when nothing is
// left or -1 when decoding fails. At 44100 Hz that is 11025 frames, or 22050 samples in stereo.
// The reader may give less than asked, hence the loop.
int AudioDevice::FillStreamBuffer(AudioClip& clip, uint32_t buffer) {
    const int frames = std::max(clip.rate_ / kStreamBufferDivisor, 1);
    scratch_.resize(size_t(frames) * size_t(clip.channels_));
    int filled = 0;
    bool rewound = false;
    while (filled < frames) {
        std::string reason;
        const int got = clip.reader_->Read(
            scratch_.data() + size_t(filled) * size_t(clip.channels_), frames - filled, &reason);
        if (got < 0) {
            LogError("The sound stream %s broke off: %s.", clip.path_.c_str(), reason.c_str());
            clip.ended_ = true;
            return -1;
        }
        if (got == 0) {
            // A looping stream wraps inside the buffer, so nothing is heard
            // between its last sample and its first.
            if (!channels_[clip.channel_.index].loop || rewound || !clip.reader_->Rewind()) {
                clip.ended_ = true;
                break;
            }
            rewound = true;
            continue;
        }
        rewound = false;
        filled += got;
    }
    // The buffer is left untouched, and callers must not queue it. A shorter last part is uploaded
    // at its real length.
    if (filled == 0) return 0;
    alBufferData(buffer, Format(clip.channels_), scratch_.data(),
                 ALsizei(size_t(filled) * size_t(clip.channels_) * sizeof(int16_t)), clip.rate_);
    return filled;
}

// Fills the queue from the start of the file, then plays. A stream of 0.6 s that does not loop
// needs only three buffers, of 0.25, 0.25 and 0.1 s, and the third sets ended_, which ends the
// filling. On failure the caller releases the channel.
bool AudioDevice::StartStream(AudioClip& clip, Channel& channel) {
    clip.ended_ = false;
    if (!clip.reader_->Rewind()) {
        LogError("The sound stream %s cannot be started over.", clip.path_.c_str());
        return false;
    }
    int queued = 0;
    for (int i = 0; i < kStreamBuffers && !clip.ended_; ++i) {
        const int filled = FillStreamBuffer(clip, clip.streamBuffers_[i]);
        if (filled < 0) return false;
        if (filled == 0) break;
        alSourceQueueBuffers(channel.source, 1, &clip.streamBuffers_[i]);
        ++queued;
    }
    if (queued == 0) return false;
    alSourcePlay(channel.source);
    return true;
}

// Takes back the buffers already played, refills them and queues them again. Once the decoder has
// ended they are only taken back, so the queue drains and the channel is released when the source
// stops.
void AudioDevice::ServiceStream(Channel& channel) {
    AudioClip& clip = *channel.clip;
    ALint processed = 0;
    alGetSourcei(channel.source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(channel.source, 1, &buffer);
        if (clip.ended_) continue;
        const int filled = FillStreamBuffer(clip, buffer);
        if (filled < 0) {
            Release(channel);
            return;
        }
        if (filled > 0) alSourceQueueBuffers(channel.source, 1, &buffer);
    }
    ALint queued = 0, state = AL_STOPPED;
    alGetSourcei(channel.source, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(channel.source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING && state != AL_PAUSED) {
        // Ran dry during a stall: go on from where the queue starts again.
        if (queued > 0)
            alSourcePlay(channel.source);
        else
            Release(channel);
    }
}

// Not const, since a sound found to have ended is released on the way.
bool AudioDevice::IsPlaying(ChannelHandle handle) {
    Channel* channel = Find(handle);
    return channel != nullptr && Refresh(*channel);
}

void AudioDevice::Stop(ChannelHandle handle) {
    if (Channel* channel = Find(handle)) Release(*channel);
}

void AudioDevice::SetVolume(ChannelHandle handle, float volume) {
    if (Channel* channel = Find(handle)) {
        channel->volume = volume;
        ApplyGain(*channel);
    }
}

float AudioDevice::GetVolume(ChannelHandle handle) const {
    const Channel* channel = Find(handle);
    return channel != nullptr ? channel->volume : 0.0f;
}

// Ignored for 2D sounds, whose place relative to the listener must stay at zero.
void AudioDevice::SetPosition(ChannelHandle handle, const Vector3& position) {
    Channel* channel = Find(handle);
    if (channel == nullptr || channel->is2D || muted_) return;
    alSource3f(channel->source, AL_POSITION, position.x, position.y, -position.z);
}

bool AudioDevice::Is2D(ChannelHandle handle) const {
    const Channel* channel = Find(handle);
    return channel != nullptr && channel->is2D;
}

bool AudioDevice::IsLooping(ChannelHandle handle) const {
    const Channel* channel = Find(handle);
    return channel != nullptr && channel->loop;
}

// Computed from the stored volumes rather than asked of OpenAL, so a muted device gives the same
// answer.
float AudioDevice::GetAppliedGain(ChannelHandle handle) const {
    const Channel* channel = Find(handle);
    if (channel == nullptr) return 0.0f;
    return Unit(GetGroupVolume(channel->clip->group_)) * Unit(channel->volume);
}

int AudioDevice::CountPlaying() {
    int count = 0;
    for (Channel& channel : channels_)
        if (Refresh(channel)) ++count;
    return count;
}

// Needs to run regularly: a full stream queue holds 4 * 0.25 = 1 second, and a longer gap between
// calls lets it run dry.
void AudioDevice::Update() {
    for (Channel& channel : channels_) {
        if (!channel.active) continue;
        if (!muted_ && channel.clip->stream_)
            ServiceStream(channel);
        else
            Refresh(channel);
    }
}

// `out` takes two floats per frame, matching the stereo float format that OpenOutput requests.
// Without a loopback device it is filled with silence.
void AudioDevice::Render(float* out, int frames) {
    if (!loopback_ || renderSamples_ == nullptr || frames <= 0) {
        if (out != nullptr && frames > 0) std::fill(out, out + size_t(frames) * 2, 0.0f);
        return;
    }
    renderSamples_(device_, out, frames);
}

}  // namespace Vantorin
