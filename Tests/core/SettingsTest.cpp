#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "AssertRecorder.h"
#include "FullDisk.h"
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
        // Port 0 names no port: a server would listen on one the system
        // picks, and a client's hellos could not be sent at all.
        {"w = 800\nh = 600\nf = 0\nm = 0.5\ne = 0.5\np = 0\n", 800, 600, false, 0.5f, 0.5f, 8000,
         "broadcast port 0"},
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
    EXPECT_TRUE(recorder.Saw("Settings failed to open for write."));
}

// A size no window can take (SDL makes sides of 1 to 16384) would leave the
// game without a window at every start: the default size is used, with a
// report, and the file is left for the player to mend. The values after the
// size are still read.
TEST_F(SettingsTest, WindowSizesNoWindowCanTakeFallBackToTheDefault) {
    struct Case {
        const char* width;
        const char* height;
        int expectedWidth;
        int expectedHeight;
    };
    const Case cases[] = {
        {"-640", "0", 1024, 768},  {"100000", "100000", 1024, 768},  {"0", "768", 1024, 768},
        {"1280", "-1", 1024, 768}, {"16385", "720", 1024, 768},      {"1280", "16385", 1024, 768},
        {"1", "1", 1, 1},          {"16384", "16384", 16384, 16384},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("w = ") + c.width + "\nh = " + c.height +
                                 "\nf = 0\nm = 0.5\ne = 0.5\np = 7000\n";
        WriteSettings(text);
        AssertRecorder recorder;
        {
            Settings settings;
            EXPECT_EQ(settings.GetWindowWidth(), c.expectedWidth) << text;
            EXPECT_EQ(settings.GetWindowHeight(), c.expectedHeight) << text;
            EXPECT_FALSE(settings.GetFullScreen()) << text;
            EXPECT_EQ(settings.GetBroadcastPort(), 7000) << text;
        }
        const bool fallsBack = c.expectedWidth == 1024;
        EXPECT_EQ(recorder.Saw(std::string("a window of ") + c.width + " x " + c.height +
                               " is not possible"),
                  fallsBack)
            << text;
        EXPECT_EQ(recorder.Count(), fallsBack ? 1u : 0u) << text;
        EXPECT_EQ(ReadSettings(), text);
    }
}

// A broadcast port is 1 to 65535 (the command line's --discovery-port
// takes the same): anything else is reported and the default is used, never
// a port it wraps to, and the file is left for the player to mend. A text
// that is no number stops the reading as any unreadable value does.
TEST_F(SettingsTest, BroadcastPortsOutsideOneTo65535FallBackToTheDefault) {
    struct Case {
        const char* port;
        int expected;
        const char* reported;
    };
    const Case cases[] = {
        {"1", 1, nullptr},
        {"65535", 65535, nullptr},
        {"7000", 7000, nullptr},
        {"-1", 8000, "broadcast port -1 is not a port (1 to 65535); 8000 is used."},
        {"-65535", 8000, "broadcast port -65535 is not a port (1 to 65535); 8000 is used."},
        {"0", 8000, "broadcast port 0 is not a port (1 to 65535); 8000 is used."},
        {"65536", 8000, "broadcast port 65536 is not a port (1 to 65535); 8000 is used."},
        {"70000", 8000, "broadcast port 70000 is not a port (1 to 65535); 8000 is used."},
        {"99999999999999999999", 8000, "the broadcast port could not be read"},
        {"port", 8000, "the broadcast port could not be read"},
    };
    for (const Case& c : cases) {
        const std::string text =
            std::string("w = 800\nh = 600\nf = 0\nm = 0.5\ne = 0.5\np = ") + c.port + "\n";
        WriteSettings(text);
        AssertRecorder recorder;
        {
            Settings settings;
            EXPECT_EQ(settings.GetBroadcastPort(), c.expected) << c.port;
            EXPECT_FLOAT_EQ(settings.GetEffectsVolume(), 0.5f) << c.port;
        }
        EXPECT_EQ(recorder.Count(), c.reported ? 1u : 0u) << c.port;
        EXPECT_TRUE(c.reported == nullptr || recorder.Saw(c.reported)) << c.port;
        EXPECT_EQ(ReadSettings(), text);
    }
}

// The defaults written, then a save of a changed value made to fail: it is
// reported and the old file stays whole, with nothing left beside it.
class SettingsSaveTest : public SettingsTest {
protected:
    void ExpectRefusedSave(const std::function<void(Settings&)>& saveAgainstObstacle,
                           const char* report) {
        { Settings first; }
        ASSERT_EQ(ReadSettings(), kDefaultFile);
        Settings settings;
        settings.SetWindowWidth(1280);
        AssertRecorder recorder;
        saveAgainstObstacle(settings);
        if (HasFatalFailure() || IsSkipped()) return;
        EXPECT_EQ(ReadSettings(), kDefaultFile);
        EXPECT_TRUE(recorder.Saw(report));
        for (const auto& entry : fs::directory_iterator(SettingsFile().parent_path()))
            EXPECT_EQ(entry.path(), SettingsFile());
    }
};

// A file-size limit of 0 refuses every byte written, as a full disk does,
// and holds for root too.
TEST_F(SettingsSaveTest, ASaveOnAFullDiskIsReportedAndKeepsTheOldFile) {
    ExpectRefusedSave(
        [](Settings& settings) {
            FullDisk full;
            ASSERT_TRUE(full.Holds());
            settings.Save();
        },
        "Settings could not be written to");
}

// Only the folder is read-only; the file itself stays writable. Root writes
// through permissions, so as root the save runs as the user "nobody", to
// whom the file is handed.
TEST_F(SettingsSaveTest, ASaveIntoAReadOnlyFolderIsReportedAndKeepsTheOldFile) {
    ExpectRefusedSave(
        [this](Settings& settings) {
            const uid_t nobody = 65534;
            const bool root = geteuid() == 0;
            const fs::path folder = SettingsFile().parent_path();
            if (root) {
                fs::permissions(root_, fs::perms::group_exec | fs::perms::others_exec,
                                fs::perm_options::add);
                ASSERT_EQ(chown(SettingsFile().c_str(), nobody, nobody), 0);
            }
            fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove);
            if (root && seteuid(nobody) != 0) {
                fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
                GTEST_SKIP() << "running as root without the right to act as another user: "
                                "permissions cannot stop a write";
            }
            settings.Save();
            if (root) {
                ASSERT_EQ(seteuid(0), 0);
            }
            fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
        },
        "Settings failed to open for write.");
}

}  // namespace
}  // namespace Vantorin
