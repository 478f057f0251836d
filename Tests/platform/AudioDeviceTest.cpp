#include <AL/al.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "AssertRecorder.h"
#include "FakeClock.h"
#include "SoundFiles.h"
#include "core/TempFolder.h"
#include "platform/AudioDevice.h"

namespace Vantorin {
namespace {

class AudioDeviceTest : public ::testing::Test {
protected:
    AudioDeviceTest() : device_(AudioOutput::Loopback) {
        music_ = device_.CreateGroup("music");
        effects_ = device_.CreateGroup("effects");
        device_.Set3DSettings(1.0f, 3.28f, 3.0f);
        device_.SetListener(Vector3(), Vector3(0, 0, 1), Vector3(0, 1, 0));
    }

    AudioClip* Effect(float frequency = 440.0f, float seconds = 1.0f, int channels = 1) {
        std::string reason;
        const std::string path = folder_.Write("effect" + std::to_string(files_++) + ".ogg",
                                               SineOgg(frequency, seconds, channels));
        AudioClip* clip = device_.LoadSound(path, effects_, &reason);
        EXPECT_NE(clip, nullptr) << reason;
        return clip;
    }

    AudioClip* Stream(const std::string& bytes) {
        std::string reason;
        const std::string path = folder_.Write("stream" + std::to_string(files_++) + ".ogg", bytes);
        AudioClip* clip = device_.OpenStream(path, music_, &reason);
        EXPECT_NE(clip, nullptr) << reason;
        return clip;
    }

    TempFolder folder_;
    int files_ = 0;
    AudioDevice device_;
    int music_ = 0;
    int effects_ = 0;
};

TEST_F(AudioDeviceTest, LoopbackIsAWorkingOutput) {
    EXPECT_FALSE(device_.IsMuted());
    EXPECT_EQ(device_.GetRate(), kTestRate);
    EXPECT_EQ(device_.GetChannelCount(), 32);
    EXPECT_EQ(Measure(device_).Total(), 0.0);
}

// Listener at the origin facing +z (right is +x). The minimum distance is
// 10: levels follow min / (min + 3 (d - min)) between 10 and 100.
TEST_F(AudioDeviceTest, PlacesSoundsAroundTheListener) {
    AudioClip* clip = Effect();
    clip->SetLoop(true);
    clip->SetMinMaxDistance(10.0f, 100.0f);
    const ChannelHandle channel = device_.Play(clip);
    ASSERT_FALSE(channel.IsNone());

    auto at = [&](const Vector3& position) {
        device_.SetPosition(channel, position);
        return Measure(device_);
    };
    const EarLevels right = at(Vector3(10, 0, 0));
    const EarLevels left = at(Vector3(-10, 0, 0));
    const EarLevels ahead = at(Vector3(0, 0, 10));
    const EarLevels behind = at(Vector3(0, 0, -10));
    EXPECT_GT(right.right, 1.5 * right.left);
    EXPECT_GT(left.left, 1.5 * left.right);
    EXPECT_NEAR(ahead.left, ahead.right, 0.05 * ahead.Total());
    EXPECT_NEAR(behind.left, behind.right, 0.05 * behind.Total());

    struct Case {
        float distance;
        double gain;
    };
    const Case cases[] = {
        {5.0f, 1.0},                    // inside the minimum distance: full
        {10.0f, 1.0},                   // at it
        {20.0f, 10.0 / (10.0 + 30.0)},  // twice it
        {55.0f, 10.0 / (10.0 + 135.0)},
        {100.0f, 10.0 / (10.0 + 270.0)},  // at the maximum
        {400.0f, 10.0 / (10.0 + 270.0)},  // beyond it: no quieter
    };
    for (const Case& c : cases) {
        const double level = at(Vector3(0, 0, c.distance)).Total();
        EXPECT_NEAR(level / ahead.Total(), c.gain, 0.03 + 0.05 * c.gain) << c.distance;
    }

    // Turned to face +x, the right ear points to -z.
    device_.SetListener(Vector3(), Vector3(1, 0, 0), Vector3(0, 1, 0));
    const EarLevels minusZ = at(Vector3(0, 0, -10));
    const EarLevels plusZ = at(Vector3(0, 0, 10));
    const EarLevels plusX = at(Vector3(10, 0, 0));
    EXPECT_GT(minusZ.right, 1.5 * minusZ.left);
    EXPECT_GT(plusZ.left, 1.5 * plusZ.right);
    EXPECT_NEAR(plusX.left, plusX.right, 0.05 * plusX.Total());

    // A listener that moves carries the picture with it.
    device_.SetListener(Vector3(100, 0, 0), Vector3(0, 0, 1), Vector3(0, 1, 0));
    const EarLevels moved = at(Vector3(110, 0, 0));
    EXPECT_NEAR(moved.right, right.right, 0.05 * right.Total());
}

TEST_F(AudioDeviceTest, TwoDimensionalSoundsAreEqualInBothEarsAnywhere) {
    AudioClip* clip = Effect();
    clip->SetLoop(true);
    clip->SetMinMaxDistance(10.0f, 100.0f);
    clip->Set3D(false);
    const ChannelHandle channel = device_.Play(clip);
    const EarLevels reference = Measure(device_);
    EXPECT_GT(reference.Total(), 0.1);
    EXPECT_NEAR(reference.left, reference.right, 1e-4);
    const Vector3 places[] = {Vector3(500, 0, 0), Vector3(-50, 20, -300)};
    for (const Vector3& place : places) {
        device_.SetPosition(channel, place);
        device_.SetListener(place * 2.0f, Vector3(1, 0, 0), Vector3(0, 1, 0));
        const EarLevels levels = Measure(device_);
        EXPECT_NEAR(levels.left, levels.right, 1e-4);
        EXPECT_NEAR(levels.Total(), reference.Total(), 0.02 * reference.Total());
    }
}

// A 3D channel that was never positioned sits at the origin, even on a
// source an earlier sound left elsewhere: with the listener 10 to the left
// of the origin it is heard on the right, as one placed there.
TEST_F(AudioDeviceTest, UnplacedChannelSitsAtTheOrigin) {
    device_.SetListener(Vector3(-10, 0, 0), Vector3(0, 0, 1), Vector3(0, 1, 0));
    AudioClip* clip = Effect();
    clip->SetLoop(true);
    clip->SetMinMaxDistance(10.0f, 100.0f);
    const ChannelHandle placed = device_.Play(clip);
    device_.SetPosition(placed, Vector3());
    const EarLevels reference = Measure(device_);
    EXPECT_GT(reference.right, 1.5 * reference.left);
    device_.Stop(placed);

    // Every channel taken, each placed on the listener's left and silenced;
    // the next sound takes over the oldest one's source.
    std::vector<ChannelHandle> earlier;
    for (int i = 0; i < device_.GetChannelCount(); ++i) {
        earlier.push_back(device_.Play(clip));
        device_.SetPosition(earlier.back(), Vector3(-40, 0, 0));
        device_.SetVolume(earlier.back(), 0.0f);
    }
    const ChannelHandle unplaced = device_.Play(clip);
    ASSERT_FALSE(unplaced.IsNone());
    EXPECT_FALSE(device_.IsPlaying(earlier.front()));
    const EarLevels levels = Measure(device_);
    EXPECT_NEAR(levels.left, reference.left, 0.05 * reference.Total());
    EXPECT_NEAR(levels.right, reference.right, 0.05 * reference.Total());
}

// A channel keeps the loop flag and mode its sound had when it started.
TEST_F(AudioDeviceTest, ChannelsTakeTheirModesAtStart) {
    AudioClip* clip = Effect(440.0f, 0.1f);
    clip->Set3D(false);
    clip->SetLoop(true);
    const ChannelHandle first = device_.Play(clip);
    clip->Set3D(true);
    clip->SetLoop(false);
    const ChannelHandle second = device_.Play(clip);
    EXPECT_TRUE(device_.Is2D(first));
    EXPECT_TRUE(device_.IsLooping(first));
    EXPECT_FALSE(device_.Is2D(second));
    EXPECT_FALSE(device_.IsLooping(second));
    RenderFrames(device_, kTestRate / 2);
    EXPECT_TRUE(device_.IsPlaying(first));
    EXPECT_FALSE(device_.IsPlaying(second));
}

TEST_F(AudioDeviceTest, GainIsGroupTimesChannelWithinZeroToOne) {
    AudioClip* clip = Effect();
    clip->SetLoop(true);
    const ChannelHandle channel = device_.Play(clip);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float group, channel, applied;
    };
    const Case cases[] = {{1, 1, 1},     {0.5f, 1, 0.5f},  {0.5f, 0.5f, 0.25f},
                          {10, 1, 1},    {10, 0.5f, 0.5f}, {1, 2, 1},
                          {-1, 1, 0},    {nan, 1, 0},      {1, nan, 0},
                          {1, -0.5f, 0}, {0, 1, 0}};
    for (const Case& c : cases) {
        device_.SetGroupVolume(effects_, c.group);
        device_.SetVolume(channel, c.channel);
        EXPECT_FLOAT_EQ(device_.GetAppliedGain(channel), c.applied)
            << c.group << " x " << c.channel;
    }
}

TEST_F(AudioDeviceTest, GroupVolumesReachPlayingChannels) {
    AudioClip* effect = Effect(440.0f);
    effect->SetLoop(true);
    effect->Set3D(false);
    AudioClip* music = Stream(SineOgg(330.0f, 3.0f, 2));
    device_.Play(effect);
    const ChannelHandle musicChannel = device_.Play(music);
    const double both = Measure(device_).Total();

    device_.SetGroupVolume(effects_, 0.0f);
    const double musicAlone = Measure(device_).Total();
    device_.SetGroupVolume(effects_, 1.0f);
    device_.SetGroupVolume(music_, 0.0f);
    const double effectAlone = Measure(device_).Total();
    EXPECT_GT(musicAlone, 0.1);
    EXPECT_GT(effectAlone, 0.1);
    EXPECT_NEAR(both * both, musicAlone * musicAlone + effectAlone * effectAlone,
                0.05 * both * both);

    // Silent music keeps playing and is heard again when restored.
    EXPECT_TRUE(device_.IsPlaying(musicChannel));
    device_.SetGroupVolume(effects_, 0.5f);
    EXPECT_NEAR(Measure(device_).Total(), 0.5 * effectAlone, 0.03 * effectAlone);
    device_.SetGroupVolume(effects_, 0.0f);
    device_.SetGroupVolume(music_, 10.0f);
    EXPECT_NEAR(Measure(device_).Total(), musicAlone, 0.05 * musicAlone);
    EXPECT_TRUE(device_.IsPlaying(musicChannel));

    // Stopping a group leaves the other one playing.
    device_.SetGroupVolume(effects_, 1.0f);
    device_.StopGroup(music_);
    EXPECT_FALSE(device_.IsPlaying(musicChannel));
    EXPECT_NEAR(Measure(device_).Total(), effectAlone, 0.05 * effectAlone);
    EXPECT_EQ(device_.CountPlaying(), 1);
}

TEST_F(AudioDeviceTest, PastAllChannelsTheOldestEffectGivesWayAndItsHandleGoesStale) {
    AudioClip* music = Stream(SineOgg(330.0f, 2.0f, 2));
    AudioClip* effect = Effect(440.0f, 2.0f);
    effect->Set3D(false);
    const ChannelHandle musicChannel = device_.Play(music);
    std::vector<ChannelHandle> effects;
    for (int i = 0; i < 31; ++i) effects.push_back(device_.Play(effect));
    EXPECT_EQ(device_.CountPlaying(), 32);

    const ChannelHandle extra = device_.Play(effect);
    ASSERT_FALSE(extra.IsNone());
    EXPECT_EQ(extra.index, effects[0].index);
    EXPECT_FALSE(device_.IsPlaying(effects[0]));
    EXPECT_TRUE(device_.IsPlaying(extra));
    EXPECT_TRUE(device_.IsPlaying(musicChannel));
    // The stale handle changes nothing on the channel that took its slot.
    device_.SetVolume(effects[0], 0.0f);
    device_.SetPosition(effects[0], Vector3(1000, 0, 0));
    device_.Stop(effects[0]);
    EXPECT_TRUE(device_.IsPlaying(extra));
    EXPECT_FLOAT_EQ(device_.GetVolume(extra), 1.0f);
    EXPECT_EQ(device_.CountPlaying(), 32);

    // A handle of a sound that ended is stale too.
    device_.Stop(extra);
    EXPECT_FALSE(device_.IsPlaying(extra));
    device_.SetVolume(extra, 0.5f);
    EXPECT_EQ(device_.GetVolume(extra), 0.0f);
}

TEST_F(AudioDeviceTest, LoopingStreamWrapsWithoutAGapOrJump) {
    // 441 Hz at 44.1 kHz: exactly 100 samples a period, 441 periods a file.
    AudioClip* music = Stream(SineOgg(441.0f, 1.0f, 2));
    music->SetLoop(true);
    const ChannelHandle channel = device_.Play(music);
    const std::vector<float> out = RenderFrames(device_, kTestRate * 3);
    EXPECT_TRUE(device_.IsPlaying(channel));
    float largestStep = 0.0f;
    int longestQuiet = 0, quiet = 0;
    for (size_t i = 2 * 256; i + 2 < out.size(); i += 2) {
        largestStep = std::max(largestStep, std::fabs(out[i + 2] - out[i]));
        quiet = std::fabs(out[i]) < 0.01f ? quiet + 1 : 0;
        longestQuiet = std::max(longestQuiet, quiet);
    }
    // A sine of amplitude 0.5 moves at most 0.031 a sample.
    EXPECT_LT(largestStep, 0.06f);
    EXPECT_LT(longestQuiet, 5);
}

TEST_F(AudioDeviceTest, StreamEndsAndReadsFinished) {
    const ChannelHandle channel = device_.Play(Stream(SineOgg(441.0f, 0.5f, 2)));
    EXPECT_TRUE(device_.IsPlaying(channel));
    RenderFrames(device_, kTestRate / 4);
    EXPECT_TRUE(device_.IsPlaying(channel));
    RenderFrames(device_, kTestRate / 2);
    EXPECT_FALSE(device_.IsPlaying(channel));
    EXPECT_EQ(Measure(device_).Total(), 0.0);
}

TEST_F(AudioDeviceTest, StreamResumesAfterAStallAndPlaysToItsEnd) {
    AudioClip* music = Stream(SineOgg(441.0f, 3.0f, 2));
    const ChannelHandle channel = device_.Play(music);
    RenderFrames(device_, kTestRate / 2);
    // Two seconds without an update: the queued second runs out.
    const std::vector<float> stalled = RenderFrames(device_, kTestRate * 2, false);
    EXPECT_EQ(Levels(std::vector<float>(stalled.end() - 2000, stalled.end())).Total(), 0.0);
    EXPECT_TRUE(device_.IsPlaying(channel));
    device_.Update();
    EXPECT_TRUE(device_.IsPlaying(channel));
    EXPECT_GT(Levels(RenderFrames(device_, kTestRate / 10)).Total(), 0.1);
    // Heard: 0.5 s, about 1 s before running dry, 0.1 s; about 1.4 s remain.
    RenderFrames(device_, kTestRate);
    EXPECT_TRUE(device_.IsPlaying(channel));
    RenderFrames(device_, kTestRate);
    EXPECT_FALSE(device_.IsPlaying(channel));
}

TEST_F(AudioDeviceTest, PlayingAStreamAgainStartsItOver) {
    AudioClip* music = Stream(SineOgg(441.0f, 1.0f, 2));
    const ChannelHandle first = device_.Play(music);
    RenderFrames(device_, kTestRate / 2);
    const ChannelHandle second = device_.Play(music);
    EXPECT_FALSE(device_.IsPlaying(first));
    EXPECT_TRUE(device_.IsPlaying(second));
    RenderFrames(device_, kTestRate * 3 / 4);
    EXPECT_TRUE(device_.IsPlaying(second));
    EXPECT_EQ(device_.CountPlaying(), 1);
}

TEST_F(AudioDeviceTest, RefusesBrokenFilesWithTheirReason) {
    const std::string good = SineOgg(440.0f, 4.0f, 1);
    const std::string corrupt = CorruptMiddlePage(good);
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", "", "empty"},
        {"text", "This is not a sound.\n", "cut short"},
        {"truncated", good.substr(0, good.size() * 2 / 3), "cut short"},
        {"headers only", good.substr(0, 60), "cut short"},
        {"corrupt", corrupt, ""},
        // A forged length: beyond a day, and a believable one the file does
        // not hold (neither may be taken at its word for memory).
        {"claims too much", WithLastGranule(good, uint64_t(1) << 62), "claims more samples"},
        {"claims an hour", WithLastGranule(good, uint64_t(kTestRate) * 3600), "lasts 3600 s"},
        {"claims 30 s", WithLastGranule(good, uint64_t(kTestRate) * 30), "missing or corrupt"},
    };
    for (const Case& c : cases) {
        std::string reason;
        const std::string path = folder_.Write(std::string(c.name) + ".ogg", c.bytes);
        EXPECT_EQ(device_.LoadSound(path, effects_, &reason), nullptr) << c.name;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
        EXPECT_FALSE(reason.empty()) << c.name;
    }
    std::string reason;
    EXPECT_EQ(device_.LoadSound(folder_.Path("missing.ogg"), effects_, &reason), nullptr);
    EXPECT_FALSE(reason.empty());
    // A stream is refused its forged length at opening too.
    const std::string forged =
        folder_.Write("forged.ogg", WithLastGranule(SineOgg(441.0f, 2.0f, 2), uint64_t(1) << 62));
    EXPECT_EQ(device_.OpenStream(forged, effects_, &reason), nullptr);
    EXPECT_NE(reason.find("claims more samples"), std::string::npos) << reason;
    // The same file with its own length written back reads whole: the
    // checksum is made right, so only the claim is refused.
    const std::string rewritten =
        folder_.Write("rewritten.ogg", WithLastGranule(good, uint64_t(kTestRate) * 4));
    EXPECT_NE(device_.LoadSound(rewritten, effects_, &reason), nullptr) << reason;
}

// Effects are decoded whole into memory, so one lasts a minute at most.
// Silence encodes to almost nothing, and a small file can hold far more: it
// is refused by the length its last page gives, or, where that page
// understates it, as soon as decoding passes the limit. Stereo is mixed to
// mono as it is decoded.
TEST_F(AudioDeviceTest, AnEffectLastsAMinuteAtMost) {
    constexpr int kRate = 8000;
    const int64_t most = int64_t(AudioDevice::kMostEffectSeconds) * kRate;
    ASSERT_EQ(AudioDevice::kMostEffectSeconds, 60);
    const std::string tenMinutes = SilenceOgg(most * 10, 1, kRate);
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;  // null: it loads
    };
    const Case cases[] = {
        {"a minute of stereo", SilenceOgg(most, 2, kRate), nullptr},
        {"a frame past the minute", SilenceOgg(most + 1, 1, kRate),
         "it lasts 60.0001 s, longer than the 60 s"},
        {"ten minutes", tenMinutes, "it lasts 600 s, longer than the 60 s"},
        {"ten minutes claiming 30 s", WithLastGranule(tenMinutes, 30 * kRate),
         "it lasts longer than the 60 s"},
    };
    for (const Case& c : cases) {
        std::string reason;
        const std::string path = folder_.Write(std::string(c.what) + ".ogg", c.bytes);
        AudioClip* clip = device_.LoadSound(path, effects_, &reason);
        if (c.reason == nullptr) {
            ASSERT_NE(clip, nullptr) << c.what << ": " << reason;
            EXPECT_EQ(clip->GetFrames(), most) << c.what;
            EXPECT_EQ(clip->GetChannels(), 1) << c.what;
        } else {
            EXPECT_EQ(clip, nullptr) << c.what;
            EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
        }
    }
    // A stream has no such limit.
    EXPECT_NE(Stream(tenMinutes), nullptr);
}

TEST_F(AudioDeviceTest, StreamThatBreaksMidPlayEndsItsChannelWithAReport) {
    AudioClip* music = Stream(CorruptMiddlePage(SineOgg(441.0f, 3.0f, 2)));
    AssertRecorder reports;
    const ChannelHandle channel = device_.Play(music);
    RenderFrames(device_, kTestRate * 3);
    EXPECT_FALSE(device_.IsPlaying(channel));
    EXPECT_TRUE(reports.Saw("broke off"));
}

// A header's rate is taken for nothing beyond the highest any sound is
// recorded at: a stream's buffers hold a quarter second each, so a forged
// rate of two billion would make each of them gigabytes, filled from the
// whole file at once. Streams and effects alike are refused it, with the
// rate in the reason.
TEST_F(AudioDeviceTest, ARateAboveAnyRecordedSoundsIsRefused) {
    const std::string mono = SineOgg(441.0f, 1.0f, 1);
    const std::string stereo = SineOgg(441.0f, 1.0f, 2);
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;  // null: it loads
    };
    const Case cases[] = {
        {"192 kHz", WithRate(stereo, 192000), nullptr},
        {"a frame a second more", WithRate(mono, 192001), "192001 Hz"},
        {"the largest rate a header can give", WithRate(stereo, 2147483647u), "2147483647 Hz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder_.Write(std::string(c.what) + ".ogg", c.bytes);
        std::string streamReason, effectReason;
        AudioClip* stream = device_.OpenStream(path, music_, &streamReason);
        AudioClip* effect = device_.LoadSound(path, effects_, &effectReason);
        if (c.reason == nullptr) {
            ASSERT_NE(stream, nullptr) << streamReason;
            EXPECT_NE(effect, nullptr) << effectReason;
            EXPECT_NEAR(stream->GetLengthSeconds(), double(kTestRate) / 192000.0, 1e-3);
            const ChannelHandle channel = device_.Play(stream);
            RenderFrames(device_, kTestRate / 10);
            EXPECT_TRUE(device_.IsPlaying(channel));
            device_.Stop(channel);
        } else {
            EXPECT_EQ(stream, nullptr);
            EXPECT_EQ(effect, nullptr);
            EXPECT_NE(streamReason.find(c.reason), std::string::npos) << streamReason;
            EXPECT_NE(effectReason.find(c.reason), std::string::npos) << effectReason;
        }
    }
}

// The decoder refuses to start on a book it cannot build, but keeps what it
// half built and decodes with it when asked again: each start of such a
// stream must read the file afresh and break off the same way, never crash.
TEST_F(AudioDeviceTest, StreamWhoseDecoderCannotStartBreaksOffEachTimeItPlays) {
    const std::string broken = WithImpossibleCodebook(SineOgg(441.0f, 1.0f, 2));
    ASSERT_FALSE(broken.empty());
    std::string reason;
    EXPECT_EQ(device_.LoadSound(folder_.Write("effect.ogg", broken), effects_, &reason), nullptr);
    EXPECT_FALSE(reason.empty());
    AudioClip* music = Stream(broken);
    ASSERT_NE(music, nullptr);
    for (int play = 0; play < 3; ++play) {
        AssertRecorder reports;
        const ChannelHandle channel = device_.Play(music);
        RenderFrames(device_, kTestRate / 2);
        EXPECT_FALSE(device_.IsPlaying(channel)) << play;
        EXPECT_TRUE(reports.Saw("broke off")) << play;
    }
}

TEST(AudioDeviceMutedTest, ChannelsLastTheirLengthInRealTime) {
    FakeClock clock;
    TempFolder folder;
    AudioDevice device(AudioOutput::None);
    EXPECT_TRUE(device.IsMuted());
    const int group = device.CreateGroup("effects");
    std::string reason;
    AudioClip* effect =
        device.LoadSound(folder.Write("a.ogg", SineOgg(440, 0.5f, 1)), group, &reason);
    AudioClip* music =
        device.OpenStream(folder.Write("b.ogg", SineOgg(440, 2.0f, 2)), group, &reason);
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(effect->GetLengthMs(), 500u);
    const ChannelHandle once = device.Play(effect);
    effect->SetLoop(true);
    const ChannelHandle looping = device.Play(effect);
    const ChannelHandle stream = device.Play(music);
    clock.Advance(0.45);
    device.Update();
    EXPECT_TRUE(device.IsPlaying(once));
    clock.Advance(0.1);
    EXPECT_FALSE(device.IsPlaying(once));
    EXPECT_TRUE(device.IsPlaying(stream));
    clock.Advance(1.5);
    EXPECT_FALSE(device.IsPlaying(stream));
    EXPECT_TRUE(device.IsPlaying(looping));
    device.Stop(looping);
    EXPECT_FALSE(device.IsPlaying(looping));
}

// A player's OpenAL configuration may allow fewer sources than the device has
// channels: the device runs muted, says so, and gives back the sources it had
// made, so all of them can be had again. OpenAL reads its configuration once,
// at its first use, hence a process of its own.
TEST(AudioDeviceFewSourcesDeathTest, RunsMutedAndGivesBackTheSourcesItMade) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int failures = 0;
            const auto fail = [&failures](const char* what) {
                std::fprintf(stderr, "%s\n", what);
                ++failures;
            };
            {
                TempFolder folder;
                const std::string config = folder.Write("alsoft.conf", "sources = 4\n");
                setenv("ALSOFT_CONF", config.c_str(), 1);
                AssertRecorder reports;
                AudioDevice device(AudioOutput::Loopback, 8);
                if (!device.IsMuted()) fail("not muted");
                if (reports.Logged("fewer than 8 sound channels") != 1) fail("not reported once");
                ALuint sources[4] = {};
                alGetError();
                alGenSources(4, sources);
                if (alGetError() != AL_NO_ERROR)
                    fail("the sources it made are still held");
                else
                    alDeleteSources(4, sources);
            }
            std::exit(failures);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace Vantorin
