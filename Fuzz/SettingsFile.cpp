// Feeds arbitrary bytes to the settings file's reader, as the game reads it
// at every start. Nothing may crash; whatever the reader takes is a window
// SDL can make and volumes of 0 to 1; and once saved, the file reads back
// as the values it was saved from.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "core/Assert.h"
#include "core/Settings.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void Fail(const char* what, const std::string& file) {
    std::fprintf(stderr, "%s:\n%s\n", what, file.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Vantorin;
    static const std::string path = [] {
        SetAssertPolicy(AssertPolicy::Continue);
        // Reports go to standard output; the fuzzer's own output is on standard error.
        std::freopen("/dev/null", "w", stdout);
        // A folder of the process's own, removed when the process ends.
        static const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                                  ("vantorin-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(root, ignored);
        });
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        std::filesystem::create_directories(root / "config" / "Quorvel");
        return (root / "config" / "Quorvel" / "Settings.txt").string();
    }();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));

    Settings settings;
    const auto usable = [&settings] {
        const auto side = [](int pixels) {
            return pixels >= 1 && pixels <= Settings::kMaxWindowSide;
        };
        const auto volume = [](float value) { return value >= 0.0f && value <= 1.0f; };
        return side(settings.GetWindowWidth()) && side(settings.GetWindowHeight()) &&
               volume(settings.GetMusicVolume()) && volume(settings.GetEffectsVolume());
    };
    if (!usable()) Fail("The settings take what the game cannot use", ReadFile(path));
    settings.Save();
    const std::string saved = ReadFile(path);
    settings.Load();
    if (!usable()) Fail("The saved settings read back as what the game cannot use", saved);
    settings.Save();
    if (ReadFile(path) != saved) Fail("The saved settings do not read back as saved", saved);
    return 0;
}
