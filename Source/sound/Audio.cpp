/*
 * Connects an object's list of sound names with the shared sound system. Deserialize reads the
 * names and distances, looks each name up and fills two collections: sounds_ maps a name to its
 * shared entry, or null, and order_ keeps the file order and the distances for Serialize. Playing
 * goes through ToPlay, which checks the list before the sound system is asked to start anything.
 * The entries belong to the sound system; this component just points at them.
 */
#include "sound/Audio.h"

#include "core/Assert.h"
#include "core/DataManager.h"
#include "core/GameObject.h"
#include "core/Stream.h"
#include "sound/Sound.h"

namespace Vantorin {

void Audio::Serialize(Stream& stream) {
    stream.Write(numberOfSounds_).Write("\n");
    for (size_t i = 0; i < order_.size(); ++i) {
        const Written& written = order_[i];
        float minDistance = written.minDistance, maxDistance = written.maxDistance;
        auto found = sounds_.find(written.name);
        // The shared sound's current distances win over those read, as another object may have
        // changed them since. A name without a sound keeps its own.
        if (found != sounds_.end() && found->second != nullptr &&
            found->second->sound_ != nullptr) {
            minDistance = found->second->sound_->GetMinDistance();
            maxDistance = found->second->sound_->GetMaxDistance();
        }
        stream.Write("[SoundName]").WriteText(written.name).Write("\n");
        stream.Write("[MinDistance]").Write(minDistance).Write("\n");
        stream.Write("[MaxDistance]").Write(maxDistance);
        // No line feed follows the last sound; what comes next is left to the caller.
        if (i + 1 < order_.size()) stream.Write("\n");
    }
}

void Audio::Deserialize(Stream& stream) {
    sounds_.clear();
    order_.clear();
    int32_t count = 0;
    // Taken before the read, this is the index the count will have among the record's integers,
    // needed below to correct it.
    const size_t countAt = stream.record_ != nullptr ? stream.record_->ints_.size() : 0;
    stream.ReadChecked(count, "[NumberOfSounds]", kNotNegative);
    // Without a sound system the names are still read and kept, with null entries, so they can be
    // written back.
    Sound* sound = Sound::Exists() ? Sound::Instance() : nullptr;
    int32_t read = 0;
    for (; read < count && stream.IsGood(); ++read) {
        Written written{std::string(), 0.0f, 0.0f};
        stream.ReadText(written.name)
            .ReadChecked(written.minDistance, "[MinDistance]", kNotNegative)
            .ReadChecked(written.maxDistance, "[MaxDistance]", kNotNegative);
        SoundEntry* entry = sound != nullptr ? sound->Find(written.name) : nullptr;
        if (entry == nullptr || entry->sound_ == nullptr) {
            LogError("Audio data file \"%s\" names the sound \"%s\", which is not loaded.",
                     stream.GetName().c_str(), written.name.c_str());
            entry = nullptr;
        } else {
            entry->sound_->SetMinMaxDistance(written.minDistance, written.maxDistance);
        }
        // A repeated name is listed once, with the distances of its first mention, though the
        // shared sound has taken those of the last.
        if (sounds_.count(written.name) == 0) order_.push_back(written);
        sounds_[written.name] = entry;
    }
    if (read < count) {
        LogError("The data file \"%s\": [NumberOfSounds] %d, but it holds %d sounds.",
                 stream.GetName().c_str(), int(count), int(read));
        // Copies from the cache take the sounds there are without the report.
        if (stream.record_ != nullptr && countAt < stream.record_->ints_.size())
            stream.record_->ints_[countAt] = read;
    }
    // Counts distinct names, so three sounds with one repeat give 2, matching what Serialize
    // writes.
    numberOfSounds_ = int32_t(order_.size());
}

SoundEntry* Audio::Play(const std::string& name, bool loop) {
    const SoundEntry* sound = ToPlay(name);
    if (sound == nullptr) return nullptr;
    SoundEntry* entry = Sound::Instance()->Play(sound->path_.name_, loop, false);
    // Must follow Play: attaching records the channel that Play has just stored in the entry, and
    // the position updates steer that channel.
    if (entry != nullptr && owner_ != nullptr) entry->AttachToObject(owner_->GetId(), owner_);
    return entry;
}

SoundEntry* Audio::Play2D(const std::string& name, bool loop, bool onlyIfNotPlaying) {
    const SoundEntry* sound = ToPlay(name);
    if (sound == nullptr) return nullptr;
    // Null also when onlyIfNotPlaying is set and the sound is already playing, so null does not
    // always mean a missing name.
    return Sound::Instance()->Play2D(sound->path_.name_, loop, onlyIfNotPlaying);
}

// A name the data file does not list is played by code of its own (a weapon,
// a train): the file lacks it, and silence would hide that, so it is
// reported once for the data file.
const SoundEntry* Audio::ToPlay(const std::string& name) const {
    if (!Sound::Exists()) return nullptr;
    auto found = sounds_.find(name);
    // May be null for a listed name that was not loaded; Deserialize has already reported that
    // one.
    if (found != sounds_.end()) return found->second;
    // The key joins file and name, so the same name missing from two data files is reported for
    // both.
    if (Sound::Instance()->FirstReport(GetDataFile() + '\n' + name))
        LogError(
            "The Audio data file \"%s\" does not list the sound \"%s\" played for it: it stays "
            "silent.",
            GetDataFile().c_str(), name.c_str());
    return nullptr;
}

void Audio::Stop(const std::string& name) {
    auto found = sounds_.find(name);
    if (found == sounds_.end() || found->second == nullptr || !Sound::Exists()) return;
    // The entry is shared and holds its latest channel, so if another object played the sound
    // afterwards, that play is the one that stops.
    Sound::Instance()->Stop(found->second->path_.name_);
}

}  // namespace Vantorin
