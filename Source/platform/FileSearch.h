#pragma once

#include <string>
#include <vector>

namespace Vantorin {

// Lists the asset folders the engine loads at start-up.
class FileSearch {
public:
    // The names (without the folder) of the regular files in `folder` whose
    // names end in `extension` (".dds"), compared without regard to case as
    // the asset names were given on a system that ignores it. Sorted, so
    // every run loads in the same order. A missing folder gives none.
    static std::vector<std::string> FilesWithExtension(const std::string& folder,
                                                       const std::string& extension);

    // The name cut at its first '.': "ship.normal.dds" is "ship".
    static std::string NameBeforeFirstDot(const std::string& fileName);
};

}  // namespace Vantorin
