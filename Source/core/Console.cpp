#include "core/Console.h"

#include <cstdio>

namespace Vantorin {

void CreateConsole() {
    static bool created = false;
    if (created) return;
    created = true;
    std::setvbuf(stdout, nullptr, _IONBF, 0);
}

}  // namespace Vantorin
