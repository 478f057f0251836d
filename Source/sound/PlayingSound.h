#pragma once

#include "core/GameObject.h"
#include "core/Handle.h"
#include "core/Vector3.h"
#include "platform/ChannelHandle.h"

namespace Vantorin {

class SoundEntry;

// A positional sound in flight: the entry it plays, the channel it plays on
// (its own, not the entry's latest), its length, the object it follows and
// the object's last known position, kept when the object goes.
struct PlayingSound {
    SoundEntry* entry_ = nullptr;
    ChannelHandle channel_;
    float length_ = 0.0f;  // milliseconds
    Handle<GameObject> object_;
    Vector3 lastPosition_;
};

}  // namespace Vantorin
