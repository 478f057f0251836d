#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace Vantorin {

// A fresh folder for data-file fixtures, removed with everything in it.
// With `enter` set it is also the working directory while it lives, so the
// relative paths of object files ("Objects/...", "Components/...") land in it.
class TempFolder {
public:
    explicit TempFolder(bool enter = false) {
        static std::atomic<int> counter{0};
        root_ = std::filesystem::temp_directory_path() /
                ("vantorin-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(root_);
        if (enter) Enter();
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!previous_.empty()) std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(root_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Makes it the working directory from now on, while it lives.
    void Enter() {
        if (previous_.empty()) previous_ = std::filesystem::current_path();
        std::filesystem::current_path(root_);
    }

    // Writes the text as it is (binary, no line-end translation).
    std::string Write(const std::string& relative, const std::string& text) const {
        const std::filesystem::path path = root_ / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    std::string Read(const std::string& relative) const {
        std::ifstream in(root_ / relative, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string Path(const std::string& relative) const { return (root_ / relative).string(); }

private:
    std::filesystem::path root_;
    std::filesystem::path previous_;
};

}  // namespace Vantorin
