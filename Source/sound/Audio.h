#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Component.h"

namespace Vantorin {

class SoundEntry;

// The sounds an object plays, by name, with their 3D distances. The sound
// system's sounds are shared: the distances read last apply to every object
// that uses the name.
//
// Data file: "[NumberOfSounds]" count, then per sound "[SoundName]" name,
// "[MinDistance]" and "[MaxDistance]". Written as the count, then for each
// sound its name and the sound's current distances. A name the sound system
// does not know is reported and plays nothing, but is written back as read.
// Names are free texts (Stream::WriteText).
class Audio : public Component {
public:
    static constexpr const char* kTypeName = "Audio";

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    void Initialize() override {}

    // Plays the named sound at the owner object, following it. Never with
    // only-if-not-playing. Null when the name is not one of this object's
    // (reported once for the data file).
    SoundEntry* Play(const std::string& name, bool loop);
    // Plays the named sound without a position.
    SoundEntry* Play2D(const std::string& name, bool loop, bool onlyIfNotPlaying);
    // Stops the last play of the named sound; nothing for a name that is not
    // one of this object's.
    void Stop(const std::string& name);

    // Null for a name read from the file that the sound system does not know.
    std::unordered_map<std::string, SoundEntry*> sounds_;
    int32_t numberOfSounds_ = 0;

private:
    // The listed sound of that name, while there is a sound system; null
    // otherwise.
    const SoundEntry* ToPlay(const std::string& name) const;

    struct Written {
        std::string name;
        float minDistance;
        float maxDistance;
    };
    // The names in file order, with the distances read (written back for
    // names without a sound).
    std::vector<Written> order_;
};

}  // namespace Vantorin
