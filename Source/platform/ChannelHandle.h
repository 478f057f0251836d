#pragma once

#include <cstdint>

namespace Vantorin {

// A playing sound of the audio device: a slot of its channel pool and the
// generation the slot had when the sound started. Once the sound ends or its
// slot starts another sound the generation differs, so an old handle reads
// "not playing" and changes nothing. Generation 0 is no channel.
struct ChannelHandle {
    uint32_t index = 0;
    uint32_t generation = 0;

    bool IsNone() const { return generation == 0; }
    bool operator==(const ChannelHandle& other) const {
        return index == other.index && generation == other.generation;
    }
    bool operator!=(const ChannelHandle& other) const { return !(*this == other); }
};

}  // namespace Vantorin
