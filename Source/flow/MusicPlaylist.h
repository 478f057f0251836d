#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Vantorin {

class Sound;

// Music tracks played in turn, each once as a 2D sound: while the current
// track plays nothing happens; once it has ended (or never started) the next
// one starts, the first after the last. The current track starts as the
// first, so a playlist whose first track is not playing at its first update
// begins with the second.
//
// A track that cannot start (not loaded, or its stream breaks off at once)
// is reported once and skipped until the list changes (Add, Clear); with no
// track left that can start, the playlist rests.
class MusicPlaylist {
public:
    void Add(const std::string& name);
    void Clear();
    // Back to the first track as the current one (not played by this).
    void Rewind() { current_ = 0; }
    const std::vector<std::string>& GetTracks() const { return tracks_; }
    // The position of the track playing or last started.
    size_t GetCurrent() const { return current_; }

    // One frame's step.
    void Update(Sound& sound);

private:
    std::vector<std::string> tracks_;
    // Per track: it could not start since the list last changed.
    std::vector<bool> failed_;
    size_t current_ = 0;
};

}  // namespace Vantorin
