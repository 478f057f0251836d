#include "sound/Sound.h"

#include <algorithm>
#include <limits>

#include "core/Assert.h"
#include "core/ComponentCreator.h"
#include "core/Core.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "platform/FileSearch.h"
#include "rendering/Camera.h"
#include "rendering/Graphics.h"
#include "sound/Audio.h"

namespace Vantorin {

namespace {

const char* const kMusicFolder = "Assets/Sounds/Music/";
const char* const kEffectsFolder = "Assets/Sounds/Effects/";

}  // namespace

void SoundEntry::AttachToObject(uint32_t objectId, GameObject* object) {
    if (Sound::Exists()) Sound::Instance()->Follow(*this, objectId, object);
}

Sound::Sound(float musicVolume, float effectsVolume, AudioOutput output, int channels)
    : effectsVolume_(std::min(effectsVolume, 1.0f)), musicVolume_(std::min(musicVolume, 1.0f)) {
    if (Factory::Exists()) Factory::Instance()->AddCreator<Audio>();
    device_ = std::make_unique<AudioDevice>(output, channels);
    musicGroup_ = device_->CreateGroup("music");
    effectsGroup_ = device_->CreateGroup("effects");
    // The groups take the volumes as given: a volume of 10 reaches the group
    // as 10 (it plays at full) while the stored value is limited to 1.
    device_->SetGroupVolume(musicGroup_, musicVolume);
    device_->SetGroupVolume(effectsGroup_, effectsVolume);
    device_->Set3DSettings(1.0f, 3.28f, 3.0f);
}

Sound::~Sound() {
    playing_.clear();
    sounds_.clear();
    music_.clear();
    device_.reset();
}

void Sound::LoadAll() {
    // Sorted by name: every system lists a folder in its own order, and the
    // music list keeps the loading order.
    for (const std::string& name : FileSearch::FilesWithExtension(kMusicFolder, ".ogg"))
        LoadFile(kMusicFolder + name, true);
    for (const std::string& name : FileSearch::FilesWithExtension(kEffectsFolder, ".ogg"))
        LoadFile(kEffectsFolder + name, false);
}

bool Sound::LoadFile(const std::string& path, bool isMusic) {
    FilePath split(path);
    std::string reason;
    AudioClip* clip = isMusic ? device_->OpenStream(path, musicGroup_, &reason)
                              : device_->LoadSound(path, effectsGroup_, &reason);
    if (clip == nullptr) {
        LogError("The sound %s could not be loaded: %s.", path.c_str(), reason.c_str());
        return false;
    }
    if (isMusic) {
        clip->Set3D(false);
        music_.push_back(clip);
    } else {
        clip->Set3D(true);
        clip->SetMinMaxDistance(3.0f, 10000.0f);
    }
    SoundEntry entry(split);
    entry.sound_ = clip;
    entry.finished_ = true;
    entry.isStream_ = isMusic;
    // A replaced entry keeps its address: positional sounds still playing
    // keep their own channels.
    auto found = sounds_.find(split.name_);
    if (found != sounds_.end())
        found->second = entry;
    else
        sounds_.emplace(split.name_, entry);
    return true;
}

SoundEntry* Sound::Find(const std::string& name) {
    auto found = sounds_.find(name);
    return found != sounds_.end() ? &found->second : nullptr;
}

bool Sound::IsPlaying(SoundEntry& entry) {
    if (entry.channel_.IsNone() || entry.finished_) return false;
    entry.finished_ = !device_->IsPlaying(entry.channel_);
    return !entry.finished_;
}

bool Sound::IsPlaying(const std::string& name) {
    SoundEntry* entry = Find(name);
    return entry != nullptr && IsPlaying(*entry);
}

bool Sound::FirstReport(const std::string& key) {
    return reported_.insert(key).second;
}

void Sound::ReportNotLoaded(const std::string& name) {
    if (!FirstReport(name)) return;
    LogError(
        "The sound \"%s\" is played but was not loaded (no %s%s.ogg or %s%s.ogg that could be "
        "read): it stays silent.",
        name.c_str(), kEffectsFolder, name.c_str(), kMusicFolder, name.c_str());
}

SoundEntry* Sound::Play(const std::string& name, bool loop, bool onlyIfNotPlaying) {
    SoundEntry* entry = Find(name);
    if (entry == nullptr || entry->sound_ == nullptr) {
        ReportNotLoaded(name);
        return nullptr;
    }
    if (onlyIfNotPlaying && IsPlaying(*entry)) return nullptr;
    entry->sound_->SetLoop(loop);
    const ChannelHandle channel = device_->Play(entry->sound_);
    if (channel.IsNone()) return nullptr;
    entry->channel_ = channel;
    entry->finished_ = false;
    ++entry->starts_;
    return entry;
}

SoundEntry* Sound::Play2D(const std::string& name, bool loop, bool onlyIfNotPlaying) {
    SoundEntry* entry = Find(name);
    if (entry == nullptr || entry->sound_ == nullptr) {
        ReportNotLoaded(name);
        return nullptr;
    }
    // The channel takes the mode when it starts; the sound gets its own back.
    const bool was3D = entry->sound_->Is3D();
    entry->sound_->Set3D(false);
    SoundEntry* played = Play(name, loop, onlyIfNotPlaying);
    entry->sound_->Set3D(was3D);
    return played;
}

void Sound::Stop(const std::string& name) {
    SoundEntry* entry = Find(name);
    if (entry == nullptr) return;
    device_->Stop(entry->channel_);
    entry->finished_ = true;
}

void Sound::SetChannelVolume(const std::string& name, float volume) {
    if (SoundEntry* entry = Find(name)) device_->SetVolume(entry->channel_, volume);
}

void Sound::StopGroup(Group group) {
    device_->StopGroup(GroupId(group));
}

void Sound::SetMusicVolume(float volume) {
    musicVolume_ = volume;
    device_->SetGroupVolume(musicGroup_, volume);
}

void Sound::SetEffectsVolume(float volume) {
    effectsVolume_ = volume;
    device_->SetGroupVolume(effectsGroup_, volume);
}

std::vector<std::string> Sound::GetMusicNames() const {
    std::vector<std::string> names;
    for (const AudioClip* clip : music_) names.push_back(FilePath(clip->GetPath()).name_);
    return names;
}

void Sound::Follow(SoundEntry& entry, uint32_t objectId, GameObject* object) {
    if (entry.sound_ == nullptr || entry.channel_.IsNone()) return;
    PlayingSound record;
    record.entry_ = &entry;
    record.channel_ = entry.channel_;
    record.length_ = float(entry.sound_->GetLengthMs());
    record.object_ = Handle<GameObject>(objectId, object);
    const Transform* transform = object != nullptr ? object->GetComponent<Transform>() : nullptr;
    if (transform != nullptr) {
        record.lastPosition_ = transform->position_;
    } else {
        LogError(
            "The sound %s follows an object (id %u) that has no \"Transform\": it plays at "
            "the origin.",
            entry.path_.name_.c_str(), objectId);
    }
    device_->SetPosition(record.channel_, record.lastPosition_);
    // A looping sound has no end of its own: its record stays for as long as
    // its channel plays, or it would stop following after one length.
    const double end = device_->IsLooping(record.channel_) ? std::numeric_limits<double>::infinity()
                                                           : time_ + record.length_ * 0.001;
    playing_.emplace(end, record);
}

void Sound::Update() {
    Update(Core::Exists() ? Core::Instance()->GetDt() : 0.0f);
}

void Sound::Update(float frameTime) {
    if (Graphics::Exists()) {
        const Camera* camera = Graphics::Instance()->GetActiveCamera();
        if (camera != nullptr && camera->GetTransform() != nullptr)
            device_->SetListener(camera->GetTransform()->position_, camera->forward_, camera->up_);
    }
    device_->Update();

    time_ += frameTime;
    // Keys are end times, so the ended records are the first ones.
    while (!playing_.empty() && playing_.begin()->first < time_) playing_.erase(playing_.begin());
    for (auto it = playing_.begin(); it != playing_.end();) {
        PlayingSound& record = it->second;
        // A channel stopped, taken by another sound or (looping) stopped by
        // its owner leaves nothing to steer.
        if (!device_->IsPlaying(record.channel_)) {
            it = playing_.erase(it);
            continue;
        }
        GameObject* object = record.object_.Get();
        const Transform* transform =
            object != nullptr ? object->GetComponent<Transform>() : nullptr;
        if (transform != nullptr) {
            device_->SetPosition(record.channel_, transform->position_);
            // An object exactly at the origin is remembered just beside it,
            // so a sound left behind there is not taken for one never placed.
            record.lastPosition_ = transform->position_ == Vector3(0.0f, 0.0f, 0.0f)
                                       ? Vector3(10.0f, 0.0f, 0.0f)
                                       : transform->position_;
        } else {
            device_->SetPosition(record.channel_, record.lastPosition_);
        }
        ++it;
    }
}

}  // namespace Vantorin
