#include "core/Settings.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/Assert.h"
#include "core/FileReplacement.h"

namespace Vantorin {

namespace {

// The user's home: $HOME, or the password database when it is unset.
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    if (const passwd* entry = getpwuid(getuid())) {
        if (entry->pw_dir && *entry->pw_dir) return entry->pw_dir;
    }
    return "";
}

// An XDG base folder: the variable when it holds an absolute path (relative
// ones are to be ignored), otherwise the given folder below the home.
std::string BaseFolder(const char* variable, const char* belowHome) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return value;
    const std::string home = HomeFolder();
    if (home.empty()) return "";
    return home + "/" + belowHome;
}

// The title folder below a base folder, created with every missing parent.
std::string GameFolder(const char* variable, const char* belowHome, const std::string& title) {
    const std::string base = BaseFolder(variable, belowHome);
    VANTORIN_ASSERT(AssertError, base.empty(), "HRESULT Error: %s",
                    "no home folder ($HOME is not set and the user has no password entry)");
    const std::string folder = base.empty() ? title : base + "/" + title;
    std::error_code error;
    std::filesystem::create_directories(folder, error);  // an existing folder is fine
    return folder;
}

bool ValidWindowSide(int pixels) {
    return pixels >= 1 && pixels <= Settings::kMaxWindowSide;
}

// Keeps a volume within 0.0 to 1.0; NaN becomes the default.
float ClampVolume(float volume) {
    if (std::isnan(volume)) return Settings::kDefaultVolume;
    if (volume < 0.0f) return 0.0f;
    if (volume > 1.0f) return 1.0f;
    return volume;
}

}  // namespace

Settings::Settings() : gameTitle_("Quorvel") {
    SetDefaults();
    applications_ = GameFolder("XDG_DATA_HOME", ".local/share", gameTitle_);
    documents_ = GameFolder("XDG_CONFIG_HOME", ".config", gameTitle_);
    Load();
}

void Settings::SetDefaults() {
    windowWidth_ = kDefaultWidth;
    windowHeight_ = kDefaultHeight;
    fullScreen_ = kDefaultFullScreen;
    musicVolume_ = kDefaultVolume;
    effectsVolume_ = kDefaultVolume;
    broadcastPort_ = kDefaultBroadcastPort;
}

void Settings::Load() {
    const std::string path = GetSettingsFile();
    std::ifstream file(path);
    if (!file.is_open()) {
        SetDefaults();
        firstRun_ = true;
        Save();
        return;
    }
    firstRun_ = false;

    // Values are read in a fixed order, each after the next '='; whatever
    // lies between (labels, comments, line ends) is not looked at. A value
    // that cannot be read ends the reading: it and the later ones take the
    // defaults, and the file is left as it is for the player to mend.
    int width = kDefaultWidth;
    int height = kDefaultHeight;
    bool fullScreen = kDefaultFullScreen;
    float musicVolume = kDefaultVolume;
    float effectsVolume = kDefaultVolume;
    // Wider than a port, so a negative or too large number is seen as what
    // it is instead of wrapping into the range.
    long port = kDefaultBroadcastPort;
    const char* names[] = {"window width", "window height",  "full-screen value",
                           "music volume", "effects volume", "broadcast port"};
    int read = 0;
    auto next = [&file]() -> std::istream& { return file.ignore(512, '='); };
    if (next() >> width) ++read;
    if (read == 1 && next() >> height) ++read;
    if (read == 2 && next() >> fullScreen) ++read;
    if (read == 3 && next() >> musicVolume) ++read;
    if (read == 4 && next() >> effectsVolume) ++read;
    if (read == 5 && next() >> port) ++read;

    SetDefaults();
    if (read > 0) windowWidth_ = width;
    if (read > 1) windowHeight_ = height;
    // A size the window cannot take would leave the game without a window
    // (and without anything drawn) at every start: both sides go back to
    // the default, together, so the window keeps the default's shape.
    if (read > 1 && !(ValidWindowSide(width) && ValidWindowSide(height))) {
        windowWidth_ = kDefaultWidth;
        windowHeight_ = kDefaultHeight;
        LogError(
            "Settings file \"%s\": a window of %d x %d is not possible (1 to %d a side); "
            "%d x %d is used.",
            path.c_str(), width, height, kMaxWindowSide, windowWidth_, windowHeight_);
    } else if (read == 1 && !ValidWindowSide(width)) {
        windowWidth_ = kDefaultWidth;
        LogError(
            "Settings file \"%s\": a window width of %d is not possible (1 to %d); %d is "
            "used.",
            path.c_str(), width, kMaxWindowSide, windowWidth_);
    }
    if (read > 2) fullScreen_ = fullScreen;
    if (read > 3) musicVolume_ = ClampVolume(musicVolume);
    if (read > 4) effectsVolume_ = ClampVolume(effectsVolume);
    if (read > 5) {
        // A port is 1 to 65535, as the command line takes it. Port 0 names
        // no port: a server would listen on one the system picks, and a
        // client's hellos could not be sent at all.
        const bool isPort = port >= 1 && port <= 65535;
        broadcastPort_ = isPort ? static_cast<uint16_t>(port) : kDefaultBroadcastPort;
        if (!isPort)
            LogError(
                "Settings file \"%s\": broadcast port %ld is not a port (1 to 65535); %d is "
                "used.",
                path.c_str(), port, int(broadcastPort_));
    }

    if (read < 6) {
        LogError(
            "Settings file \"%s\": the %s could not be read; it and the values after it "
            "use their defaults.",
            path.c_str(), names[read]);
    }
    if (read > 3 && musicVolume_ != musicVolume) {
        LogError("Settings file \"%s\": music volume %g is outside 0.0 to 1.0; %g is used.",
                 path.c_str(), musicVolume, musicVolume_);
    }
    if (read > 4 && effectsVolume_ != effectsVolume) {
        LogError("Settings file \"%s\": effects volume %g is outside 0.0 to 1.0; %g is used.",
                 path.c_str(), effectsVolume, effectsVolume_);
    }
}

void Settings::Save() {
    // Formatted first, so the file is written in one go and a failure at any
    // point is seen.
    std::ostringstream text;
    text << "~~ " << gameTitle_ << " Settings ~~" << '\n'
         << '\n'
         << "Window Width   = " << windowWidth_ << '\n'
         << "Window Height  = " << windowHeight_ << '\n'
         << "Fullscreen     = " << (fullScreen_ ? 1 : 0) << "\t(0 for FALSE, 1 for TRUE)" << '\n'
         << "Music Volume   = " << musicVolume_ << "\t( Use values between 0.0 and 1.0 only. )"
         << '\n'
         << "Effects Volume = " << effectsVolume_ << "\t( Use values between 0.0 and 1.0 only. )"
         << '\n'
         << "Broadcast Port = " << broadcastPort_
         << "\t(Port that server/peer instances with bind to and client/peer instances will "
            "broadcast to)"
         << '\n';
    const std::string contents = text.str();

    FileReplacement replacement(GetSettingsFile());
    std::FILE* file = std::fopen(replacement.GetPartialPath().c_str(), "wb");
    if (file == nullptr) {
        LogError(
            "Settings failed to open for write. \"%s\": %s; the settings file keeps its "
            "old values.",
            replacement.GetPartialPath().c_str(), std::strerror(errno));
        return;
    }
    bool written = std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
    int error = written ? 0 : errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && !replacement.Commit()) {
        written = false;
        error = errno;
    }
    if (!written) {
        LogError("Settings could not be written to \"%s\": %s; it keeps its old values.",
                 replacement.GetPath().c_str(), std::strerror(error));
    }
}

}  // namespace Vantorin
