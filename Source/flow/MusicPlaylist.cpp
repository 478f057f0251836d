#include "flow/MusicPlaylist.h"

#include "core/Assert.h"
#include "sound/Sound.h"

namespace Vantorin {

void MusicPlaylist::Add(const std::string& name) {
    tracks_.push_back(name);
    // A changed list may play what could not play before.
    failed_.assign(tracks_.size(), false);
}

void MusicPlaylist::Clear() {
    tracks_.clear();
    failed_.clear();
    current_ = 0;
}

void MusicPlaylist::Update(Sound& sound) {
    if (tracks_.empty()) return;
    if (current_ >= tracks_.size()) current_ = 0;
    if (!failed_[current_] && sound.IsPlaying(tracks_[current_])) return;
    // Each track is tried at most once a frame, and one that failed not at all.
    for (size_t tried = 0; tried < tracks_.size(); ++tried) {
        current_ = (current_ + 1) % tracks_.size();
        if (failed_[current_]) continue;
        if (sound.PlayOnce2D(tracks_[current_]) != nullptr) {
            VANTORIN_LOG("Music: %s", tracks_[current_].c_str());
            return;
        }
        failed_[current_] = true;
        LogError("The music track \"%s\" cannot be played: it is skipped.",
                 tracks_[current_].c_str());
    }
}

}  // namespace Vantorin
