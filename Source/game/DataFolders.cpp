/*
 * Checks a root folder for the data folders the game needs and words the message about those not
 * found. Required holds the one list, which MissingBelow filters by what is on disk. Report only
 * builds text from that result and prints nothing itself.
 */
#include "game/DataFolders.h"

#include <filesystem>

namespace Vantorin::DataFolders {

const std::vector<std::string>& Required() {
    // Built on the first call and kept afterwards, so callers may hold on to the returned
    // reference.
    static const std::vector<std::string> folders = {
        "Shaders/",         "Objects/",       "Components/",    "Levels/",
        "Assets/Textures/", "Assets/Models/", "Assets/Sounds/",
    };
    return folders;
}

std::vector<std::string> MissingBelow(const std::string& root) {
    std::vector<std::string> missing;
    for (const std::string& folder : Required()) {
        std::error_code error;
        // The overload with an error code does not throw on a file system error: a folder that
        // cannot be examined counts as missing.
        if (!std::filesystem::is_directory(std::filesystem::path(root) / folder, error))
            missing.push_back(folder);
    }
    return missing;
}

std::string Report(const std::string& root, const std::vector<std::string>& missing) {
    std::string report = "Vantorin cannot start: the game's data folders are not in " + root +
                         ", the folder it was started from.\nMissing:";
    bool assets = false;
    for (const std::string& folder : missing) {
        report += " " + folder;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. One folder under Assets/ is enough to add the build hint.
        assets = assets || folder.rfind("Assets/", 0) == 0;
    }
    report +=
        "\nStart the game with scripts/play.sh, or run the program from the project's root "
        "folder (the one holding Shaders/ and Levels/).\n";
    if (assets)
        report +=
            "The build writes Assets/: build the program first (scripts/play.sh does, or "
            "cmake --build --preset final --target Vantorin).\n";
    return report;
}

}  // namespace Vantorin::DataFolders
