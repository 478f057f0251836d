#include "sound/Audio.h"

#include "core/Assert.h"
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
        if (found != sounds_.end() && found->second != nullptr &&
            found->second->sound_ != nullptr) {
            minDistance = found->second->sound_->GetMinDistance();
            maxDistance = found->second->sound_->GetMaxDistance();
        }
        stream.Write("[SoundName]").WriteText(written.name).Write("\n");
        stream.Write("[MinDistance]").Write(minDistance).Write("\n");
        stream.Write("[MaxDistance]").Write(maxDistance);
        if (i + 1 < order_.size()) stream.Write("\n");
    }
}

void Audio::Deserialize(Stream& stream) {
    sounds_.clear();
    order_.clear();
    stream.Read(numberOfSounds_);
    if (numberOfSounds_ < 0) {
        LogError("Audio data file \"%s\": a negative number of sounds (%d) reads as none.",
                 stream.GetName().c_str(), numberOfSounds_);
        numberOfSounds_ = 0;
    }
    Sound* sound = Sound::Exists() ? Sound::Instance() : nullptr;
    for (int32_t i = 0; i < numberOfSounds_ && stream.IsGood(); ++i) {
        Written written{std::string(), 0.0f, 0.0f};
        stream.ReadText(written.name).Read(written.minDistance).Read(written.maxDistance);
        SoundEntry* entry = sound != nullptr ? sound->Find(written.name) : nullptr;
        if (entry == nullptr || entry->sound_ == nullptr) {
            LogError("Audio data file \"%s\" names the sound \"%s\", which is not loaded.",
                     stream.GetName().c_str(), written.name.c_str());
            entry = nullptr;
        } else {
            entry->sound_->SetMinMaxDistance(written.minDistance, written.maxDistance);
        }
        if (sounds_.count(written.name) == 0) order_.push_back(written);
        sounds_[written.name] = entry;
    }
    numberOfSounds_ = int32_t(order_.size());
}

SoundEntry* Audio::Play(const std::string& name, bool loop) {
    auto found = sounds_.find(name);
    if (found == sounds_.end() || found->second == nullptr || !Sound::Exists()) return nullptr;
    SoundEntry* entry = Sound::Instance()->Play(found->second->path_.name_, loop, false);
    if (entry != nullptr && owner_ != nullptr) entry->AttachToObject(owner_->GetId(), owner_);
    return entry;
}

SoundEntry* Audio::Play2D(const std::string& name, bool loop, bool onlyIfNotPlaying) {
    auto found = sounds_.find(name);
    if (found == sounds_.end() || found->second == nullptr || !Sound::Exists()) return nullptr;
    return Sound::Instance()->Play2D(found->second->path_.name_, loop, onlyIfNotPlaying);
}

void Audio::Stop(const std::string& name) {
    auto found = sounds_.find(name);
    if (found == sounds_.end() || found->second == nullptr || !Sound::Exists()) return;
    Sound::Instance()->Stop(found->second->path_.name_);
}

}  // namespace Vantorin
