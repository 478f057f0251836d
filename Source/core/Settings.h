#pragma once

#include <cstdint>
#include <string>

#include "core/Singleton.h"

namespace Vantorin {

// The values a player may change outside the game, kept in Settings.txt in
// the game's folder below the user's configuration folder. Built first by the
// entry point; the file is read once, here, and written by Save.
class Settings : public Singleton<Settings> {
public:
    // Finds and creates the per-user folders, then loads the file (writing
    // one with the defaults when there is none).
    Settings();

    void Load();
    // Writes the file beside the old one and puts it in place once whole; a
    // save that fails is reported and leaves the old file as it was.
    void Save();

    int GetWindowWidth() const { return windowWidth_; }
    void SetWindowWidth(int width) { windowWidth_ = width; }
    int GetWindowHeight() const { return windowHeight_; }
    void SetWindowHeight(int height) { windowHeight_ = height; }
    bool GetFullScreen() const { return fullScreen_; }
    void SetFullScreen(bool fullScreen) { fullScreen_ = fullScreen; }
    float GetMusicVolume() const { return musicVolume_; }
    void SetMusicVolume(float volume) { musicVolume_ = volume; }
    float GetEffectsVolume() const { return effectsVolume_; }
    void SetEffectsVolume(float volume) { effectsVolume_ = volume; }
    uint16_t GetBroadcastPort() const { return broadcastPort_; }
    // True when the load found no settings file and wrote the defaults.
    bool GetFirstRun() const { return firstRun_; }

    const std::string& GetGameTitle() const { return gameTitle_; }
    // The game's folder below the user's data folder ($XDG_DATA_HOME).
    const std::string& GetApplicationsFolder() const { return applications_; }
    // The game's folder below the user's configuration folder
    // ($XDG_CONFIG_HOME), which plays the part of the documents folder.
    const std::string& GetDocumentsFolder() const { return documents_; }
    std::string GetSettingsFile() const { return documents_ + "/Settings.txt"; }

    static const int kDefaultWidth = 1024;
    static const int kDefaultHeight = 768;
    static const bool kDefaultFullScreen = true;
    static constexpr float kDefaultVolume = 1.0f;
    static const uint16_t kDefaultBroadcastPort = 8000;
    // The largest window side SDL makes ("Window is too large" past it).
    static const int kMaxWindowSide = 16384;

private:
    void SetDefaults();

    int windowWidth_;
    int windowHeight_;
    bool fullScreen_;
    float musicVolume_;
    float effectsVolume_;
    uint16_t broadcastPort_;
    std::string gameTitle_;
    std::string applications_;
    std::string documents_;
    bool firstRun_ = false;
};

}  // namespace Vantorin
