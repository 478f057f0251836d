#include <gtest/gtest.h>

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

}  // namespace
}  // namespace Vantorin
