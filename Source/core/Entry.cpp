#include "core/Entry.h"

namespace Vantorin {

int RunEngine(int, char**) { return 0; }

}  // namespace Vantorin
