#include <gtest/gtest.h>

#include "AssertRecorder.h"
#include "FakeClock.h"
#include "SoundFiles.h"
#include "core/TempFolder.h"
#include "flow/MusicPlaylist.h"
#include "sound/Sound.h"

namespace Vantorin {
namespace {

// The main level's two tracks, muted, so they last their length on the
// test's clock: "MajesticSpace" 1.5 s, "Quorvel" 1 s.
class MusicPlaylistTest : public ::testing::Test {
protected:
    MusicPlaylistTest() : folder_(true) {
        folder_.Write("Assets/Sounds/Music/MajesticSpace.ogg", SineOgg(220.0f, 1.5f, 2));
        folder_.Write("Assets/Sounds/Music/Quorvel.ogg", SineOgg(330.0f, 1.0f, 2));
        sound_.LoadAll();
        playlist_.Add("MajesticSpace");
        playlist_.Add("Quorvel");
    }

    // Steps the playlist every 1/60 s for `seconds` and lists the track
    // names as they start.
    std::vector<std::string> Run(double seconds) {
        std::vector<std::string> started;
        for (int i = 0; i < int(seconds * 60.0); ++i) {
            const size_t before = playlist_.GetCurrent();
            playlist_.Update(sound_);
            if (playlist_.GetCurrent() != before)
                started.push_back(playlist_.GetTracks()[playlist_.GetCurrent()]);
            clock_.Advance(1.0 / 60.0);
        }
        return started;
    }

    FakeClock clock_;
    TempFolder folder_;
    Sound sound_{1.0f, 1.0f, AudioOutput::None};
    MusicPlaylist playlist_;
};

TEST_F(MusicPlaylistTest, StartsWithTheSecondTrackAndAlternates) {
    EXPECT_EQ(Run(0.1), std::vector<std::string>{"Quorvel"});
    EXPECT_TRUE(sound_.IsPlaying("Quorvel"));
    EXPECT_TRUE(sound_.GetDevice().Is2D(sound_.Find("Quorvel")->channel_));
    // Quorvel ends at 1 s, MajesticSpace plays 1.5 s, then Quorvel again.
    EXPECT_EQ(Run(3.0), (std::vector<std::string>{"MajesticSpace", "Quorvel"}));
}

TEST_F(MusicPlaylistTest, SkipsTracksThatCannotPlayAndWaitsForNone) {
    MusicPlaylist list;
    list.Update(sound_);  // empty: nothing happens
    EXPECT_EQ(sound_.GetDevice().CountPlaying(), 0);
    list.Add("Missing");
    list.Add("Quorvel");
    list.Update(sound_);
    EXPECT_TRUE(sound_.IsPlaying("Quorvel"));
    // While it plays, the list stays on it.
    list.Update(sound_);
    EXPECT_EQ(list.GetCurrent(), 1u);
}

// Tracks whose streams break off as they start (a codebook the decoder
// cannot build), on a device that decodes them.
class BrokenTracksTest : public ::testing::Test {
protected:
    BrokenTracksTest() : folder_(true) {}
    void Write(const std::string& name, float seconds, bool broken) {
        const std::string sine = SineOgg(330.0f, seconds, 2);
        folder_.Write("Assets/Sounds/Music/" + name + ".ogg",
                      broken ? WithImpossibleCodebook(sine) : sine);
        playlist_.Add(name);
    }
    // Steps the playlist and the sound 1/60 s at a time, counting the
    // reports that contain `text`, and the starts of `track`.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            const bool was = sound_.IsPlaying(good_);
            playlist_.Update(sound_);
            if (!was && sound_.IsPlaying(good_)) ++starts_;
            RenderFrames(sound_.GetDevice(), kTestRate / 60);
        }
    }
    size_t Count(const std::string& text) const {
        size_t count = 0;
        for (const AssertInfo& report : recorder_.Reports())
            if (report.message.find(text) != std::string::npos) ++count;
        return count;
    }

    TempFolder folder_;
    Sound sound_{1.0f, 1.0f, AudioOutput::Loopback};
    MusicPlaylist playlist_;
    AssertRecorder recorder_;
    std::string good_ = "Good";
    int starts_ = 0;
};

TEST_F(BrokenTracksTest, AllBrokenAreReportedOnceEachAndTheListRests) {
    Write("First", 1.0f, true);
    Write("Second", 1.0f, true);
    sound_.LoadAll();
    ASSERT_NE(sound_.Find("First"), nullptr);
    Run(120);
    EXPECT_EQ(Count("broke off"), 2u);
    EXPECT_EQ(Count("\"First\" cannot be played"), 1u);
    EXPECT_EQ(Count("\"Second\" cannot be played"), 1u);
    // A changed list tries them again, once.
    playlist_.Add("Missing");
    Run(120);
    EXPECT_EQ(Count("broke off"), 4u);
    EXPECT_EQ(Count("\"Missing\" cannot be played"), 1u);
}

TEST_F(BrokenTracksTest, OneBrokenIsSkippedWhileTheOtherPlaysOnAndOn) {
    Write("Broken", 1.0f, true);
    Write(good_, 0.25f, false);
    sound_.LoadAll();
    Run(120);
    EXPECT_EQ(Count("broke off"), 1u);
    EXPECT_EQ(Count("cannot be played"), 1u);
    // A quarter-second track over two seconds, started again each time it ends.
    EXPECT_GE(starts_, 6);
}

}  // namespace
}  // namespace Vantorin
