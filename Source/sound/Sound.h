#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Singleton.h"
#include "core/System.h"
#include "platform/AudioDevice.h"
#include "sound/PlayingSound.h"
#include "sound/SoundEntry.h"

namespace Vantorin {

// The sound system: plays the game's music and effects by name. LoadAll
// reads every Ogg Vorbis file of "Assets/Sounds/Music/" (streamed, group
// "music") and "Assets/Sounds/Effects/" (decoded whole, 3D, group
// "effects"; a file longer than AudioDevice::kMostEffectSeconds is refused
// with a report) into a registry by base name ("spaceShipFire.ogg" plays as
// "spaceShipFire"). Effects played through an object's Audio component
// follow the object; the listener is the active camera. Registers the
// component "Audio". Without a sound device it runs muted, with sounds
// still lasting their length.
//
// Unknown names play nothing and are never added to the registry (the first
// play of each is reported); a file that cannot be loaded is reported and
// leaves no entry.
class Sound : public Singleton<Sound>, public System {
public:
    enum Group { MusicGroup = 0, EffectsGroup = 1 };
    using SoundMap = std::unordered_map<std::string, SoundEntry>;
    // Keyed by the sound time at which the sound ends, smallest first; a
    // looping sound's key is infinite, and any record leaves once its channel
    // no longer plays.
    using PlayingMap = std::multimap<double, PlayingSound>;

    Sound(float musicVolume, float effectsVolume, AudioOutput output = AudioOutput::Default,
          int channels = AudioDevice::kDefaultChannels);
    ~Sound() override;

    const char* GetName() const override { return "Sound"; }
    void HandleMessage(Message*) override {}
    // Listener on the active camera, streams refilled, positional sounds
    // moved with their objects or dropped once ended.
    void Update() override;
    // The same with the frame time given (Update passes the core's).
    void Update(float frameTime);

    // Music first, then effects, each folder in name order.
    void LoadAll();
    // False, with a report naming the file and the reason, when it cannot be
    // loaded; a later file with the same base name replaces the entry.
    bool LoadFile(const std::string& path, bool isMusic);

    // Plays the named sound on a new channel with the loop flag. With
    // onlyIfNotPlaying, nothing happens while its last channel still plays.
    // Returns the entry, or null when nothing was started.
    SoundEntry* Play(const std::string& name, bool loop, bool onlyIfNotPlaying);
    // The same with the sound switched to 2D for this play only.
    SoundEntry* Play2D(const std::string& name, bool loop, bool onlyIfNotPlaying);
    // Once, without a loop, as a 2D sound: the menus' and playlists' call.
    SoundEntry* PlayOnce2D(const std::string& name) { return Play2D(name, false, false); }

    // The entry of the name, or null; creates nothing.
    SoundEntry* Find(const std::string& name);
    // Whether the entry's last channel plays; stores the answer in finished_.
    bool IsPlaying(SoundEntry& entry);
    bool IsPlaying(const std::string& name);
    // Stops the last channel of the name and marks it finished.
    void Stop(const std::string& name);
    // The volume of the last channel of the name.
    void SetChannelVolume(const std::string& name, float volume);
    void StopGroup(Group group);

    // Stored as given and applied to the group (a group above 1 plays at full).
    void SetMusicVolume(float volume);
    void SetEffectsVolume(float volume);
    float GetMusicVolume() const { return musicVolume_; }
    float GetEffectsVolume() const { return effectsVolume_; }

    // The music streams' base names in loading order.
    std::vector<std::string> GetMusicNames() const;
    const std::vector<AudioClip*>& GetMusic() const { return music_; }
    const SoundMap& GetSounds() const { return sounds_; }
    const PlayingMap& GetPlaying() const { return playing_; }
    AudioDevice& GetDevice() { return *device_; }

    // Starts following the object with the entry's last channel, for the
    // sound's length, or while it plays when it loops.
    void Follow(SoundEntry& entry, uint32_t objectId, GameObject* object);
    // True the first time the key is given: reports of missing sounds are
    // made once each.
    bool FirstReport(const std::string& key);

private:
    int GroupId(Group group) const { return group == MusicGroup ? musicGroup_ : effectsGroup_; }
    // Names, once, a sound asked to play that has no entry.
    void ReportNotLoaded(const std::string& name);

    std::unique_ptr<AudioDevice> device_;
    int musicGroup_ = 0;
    int effectsGroup_ = 0;
    SoundMap sounds_;
    std::vector<AudioClip*> music_;
    std::set<std::string> reported_;
    PlayingMap playing_;
    float effectsVolume_;
    float musicVolume_;
    // Seconds of frame time since start: the clock of playing_'s keys.
    double time_ = 0.0;
};

}  // namespace Vantorin
