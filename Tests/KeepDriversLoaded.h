#pragma once

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>

namespace Vantorin {

// Mesa's driver and the EGL and GL libraries are unloaded when the last
// OpenGL window goes; what they leaked is then reported from an unknown
// module that no suppression can name. Call this once they are loaded: they
// stay until the process ends, so their leaks are reported by name (and
// suppressed in scripts/lsan.supp).
inline void KeepDriversLoaded() {
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            // Every library loaded so far: the driver and the EGL and GL
            // libraries that load it go together.
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
            return 0;
        },
        &drivers);
    for (const std::string& driver : drivers)
        dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace Vantorin
