#pragma once

#include <cstdint>

#include "core/FilePath.h"
#include "platform/ChannelHandle.h"

namespace Vantorin {

class AudioClip;
class GameObject;

// The sound system's record of one loaded sound, under its file's base name:
// the sound, the channel of its last play, its path, whether that channel is
// known to have stopped, whether it was loaded as music (a stream), and how
// many channels were started for it (a sound may end before anyone looks, on
// a busy machine or a muted one: the count tells that it was played).
class SoundEntry {
public:
    explicit SoundEntry(const FilePath& path) : path_(path) {}

    // Has the sound of the last play follow the object while it lasts: a
    // positional sound in flight, moved to the object's position every frame.
    void AttachToObject(uint32_t objectId, GameObject* object);

    AudioClip* sound_ = nullptr;
    ChannelHandle channel_;
    FilePath path_;
    bool finished_ = true;
    bool isStream_ = false;
    int starts_ = 0;
};

}  // namespace Vantorin
