#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "AssertRecorder.h"
#include "core/Settings.h"

namespace Vantorin {
namespace {

namespace fs = std::filesystem;

// Points HOME and the XDG folders into a fresh temporary folder.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vantorin-settings-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        Remember("HOME");
        Remember("XDG_CONFIG_HOME");
        Remember("XDG_DATA_HOME");
        setenv("HOME", (root_ / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value.first)
                setenv(name.c_str(), value.second.c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        fs::remove_all(root_);
    }
    void Remember(const char* name) {
        const char* value = getenv(name);
        saved_.push_back({name, {value != nullptr, value ? value : ""}});
    }
    fs::path SettingsFile() const { return root_ / "config" / "Quorvel" / "Settings.txt"; }
    void WriteSettings(const std::string& text) {
        fs::create_directories(SettingsFile().parent_path());
        std::ofstream(SettingsFile()) << text;
    }
    std::string ReadSettings() const {
        std::ifstream file(SettingsFile());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    fs::path root_;
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved_;
};

const char* const kDefaultFile =
    "~~ Quorvel Settings ~~\n"
    "\n"
    "Window Width   = 1024\n"
    "Window Height  = 768\n"
    "Fullscreen     = 1\t(0 for FALSE, 1 for TRUE)\n"
    "Music Volume   = 1\t( Use values between 0.0 and 1.0 only. )\n"
    "Effects Volume = 1\t( Use values between 0.0 and 1.0 only. )\n"
    "Broadcast Port = 8000\t(Port that server/peer instances with bind to and client/peer "
    "instances will broadcast to)\n";

void ExpectDefaults(const Settings& settings) {
    EXPECT_EQ(settings.GetWindowWidth(), 1024);
    EXPECT_EQ(settings.GetWindowHeight(), 768);
    EXPECT_TRUE(settings.GetFullScreen());
    EXPECT_FLOAT_EQ(settings.GetMusicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(settings.GetEffectsVolume(), 1.0f);
    EXPECT_EQ(settings.GetBroadcastPort(), 8000);
}

TEST_F(SettingsTest, NoFileWritesDefaultsAndMarksFirstRun) {
    Settings settings;
    EXPECT_TRUE(settings.GetFirstRun());
    ExpectDefaults(settings);
    EXPECT_EQ(settings.GetGameTitle(), "Quorvel");
    EXPECT_EQ(settings.GetDocumentsFolder(), (root_ / "config" / "Quorvel").string());
    EXPECT_EQ(settings.GetApplicationsFolder(), (root_ / "data" / "Quorvel").string());
    EXPECT_TRUE(fs::is_directory(root_ / "data" / "Quorvel"));
    EXPECT_EQ(ReadSettings(), kDefaultFile);
}

TEST_F(SettingsTest, FoldersFallBackToHomeWithoutXdgVariables) {
    unsetenv("XDG_CONFIG_HOME");
    setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
    Settings settings;
    EXPECT_EQ(settings.GetDocumentsFolder(), (root_ / "home" / ".config" / "Quorvel").string());
    EXPECT_EQ(settings.GetApplicationsFolder(),
              (root_ / "home" / ".local" / "share" / "Quorvel").string());
    EXPECT_TRUE(fs::exists(root_ / "home" / ".config" / "Quorvel" / "Settings.txt"));
}

TEST_F(SettingsTest, HandWrittenFileWithOtherLabels) {
    WriteSettings(
        "my settings\nwidth=1280 height =  720\nfull= 0 music=0.5\n"
        "effects = 0.25 port=9001 and the rest is ignored");
    AssertRecorder recorder;
    Settings settings;
    EXPECT_FALSE(settings.GetFirstRun());
    EXPECT_EQ(settings.GetWindowWidth(), 1280);
    EXPECT_EQ(settings.GetWindowHeight(), 720);
    EXPECT_FALSE(settings.GetFullScreen());
    EXPECT_FLOAT_EQ(settings.GetMusicVolume(), 0.5f);
    EXPECT_FLOAT_EQ(settings.GetEffectsVolume(), 0.25f);
    EXPECT_EQ(settings.GetBroadcastPort(), 9001);
    EXPECT_EQ(recorder.Count(), 0u);
}

TEST_F(SettingsTest, VolumeRoundTripAndWholeNumbersWrittenPlain) {
    {
        Settings settings;
        settings.SetMusicVolume(0.5f);
        settings.SetEffectsVolume(1.0f);
        settings.SetWindowWidth(1920);
        settings.Save();
    }
    EXPECT_NE(ReadSettings().find("Music Volume   = 0.5\t"), std::string::npos);
    EXPECT_NE(ReadSettings().find("Effects Volume = 1\t"), std::string::npos);
    Settings settings;
    EXPECT_FALSE(settings.GetFirstRun());
    EXPECT_EQ(settings.GetMusicVolume(), 0.5f);
    EXPECT_EQ(settings.GetEffectsVolume(), 1.0f);
    EXPECT_EQ(settings.GetWindowWidth(), 1920);
}

// A value that cannot be read stops the reading: it and the later values take
// the defaults (never the old start value of 10 for the volumes), the values
// before it are kept, the player hears about it and the file is left alone.
TEST_F(SettingsTest, BrokenFilesUseDefaultsAndAreReported) {
    struct Case {
        const char* text;
        int width;
        int height;
        bool fullScreen;
        float music;
        float effects;
        int port;
        const char* reported;
    };
    const Case cases[] = {
        {"w = 800\nh = 600\nf = 2\nm = 0.5\ne = 0.5\np = 7000\n", 800, 600, true, 1, 1, 8000,
         "full-screen value"},
        {"w = 800\nh = 600\nf = 0\nm = 0.3\ne = loud\np = 7000\n", 800, 600, false, 0.3f, 1, 8000,
         "effects volume"},
        {"w = 800\nh = 600\n", 800, 600, true, 1, 1, 8000, "full-screen value"},
        {"\x01\x02 garbage \xff without any equals sign", 1024, 768, true, 1, 1, 8000,
         "window width"},
        {"", 1024, 768, true, 1, 1, 8000, "window width"},
        {"w = 800\nh = 600\nf = 0\nm = 0.5\ne = 0.5\np = 70000\n", 800, 600, false, 0.5f, 0.5f,
         8000, "broadcast port"},
    };
    for (const Case& c : cases) {
        WriteSettings(c.text);
        AssertRecorder recorder;
        {
            Settings settings;
            EXPECT_FALSE(settings.GetFirstRun()) << c.text;
            EXPECT_EQ(settings.GetWindowWidth(), c.width) << c.text;
            EXPECT_EQ(settings.GetWindowHeight(), c.height) << c.text;
            EXPECT_EQ(settings.GetFullScreen(), c.fullScreen) << c.text;
            EXPECT_FLOAT_EQ(settings.GetMusicVolume(), c.music) << c.text;
            EXPECT_FLOAT_EQ(settings.GetEffectsVolume(), c.effects) << c.text;
            EXPECT_EQ(settings.GetBroadcastPort(), c.port) << c.text;
        }
        EXPECT_TRUE(recorder.Saw(c.reported)) << c.text;
        EXPECT_EQ(ReadSettings(), c.text);
    }
}

TEST_F(SettingsTest, VolumesAreKeptWithinZeroAndOne) {
    WriteSettings("w = 800\nh = 600\nf = 0\nm = 10\ne = -3\np = 7000\n");
    AssertRecorder recorder;
    Settings settings;
    EXPECT_EQ(settings.GetMusicVolume(), 1.0f);
    EXPECT_EQ(settings.GetEffectsVolume(), 0.0f);
    EXPECT_EQ(settings.GetBroadcastPort(), 7000);
    EXPECT_TRUE(recorder.Saw("music volume 10"));
    EXPECT_TRUE(recorder.Saw("effects volume -3"));
}

TEST_F(SettingsTest, UnwritableFolderKeepsValuesInMemory) {
    // A file where the game's folder should be: nothing can be created or written.
    fs::create_directories(root_ / "config");
    std::ofstream(root_ / "config" / "Quorvel") << "in the way";
    AssertRecorder recorder;
    Settings settings;
    EXPECT_TRUE(settings.GetFirstRun());
    ExpectDefaults(settings);
    if (VANTORIN_DEVELOPMENT) {
        EXPECT_TRUE(recorder.Saw("Settings failed to open for write."));
    }
}

}  // namespace
}  // namespace Vantorin
