#include "flow/MusicPlaylist.h"

#include "core/Assert.h"
#include "sound/Sound.h"

namespace Vantorin {

void MusicPlaylist::Update(Sound& sound) {
    if (tracks_.empty()) return;
    if (current_ >= tracks_.size()) current_ = 0;
    if (sound.IsPlaying(tracks_[current_])) return;
    current_ = (current_ + 1) % tracks_.size();
    if (sound.PlayOnce2D(tracks_[current_]) != nullptr)
        VANTORIN_LOG("Music: %s", tracks_[current_].c_str());
}

}  // namespace Vantorin
