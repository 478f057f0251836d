#pragma once

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>

namespace Vantorin {

// Mesa's driver is unloaded when the last OpenGL window goes; what it leaked
// is then reported from an unknown module that no suppression can name. Call
// this once a driver is loaded: it stays until the process ends, so its
// leaks are reported by name (and suppressed in scripts/lsan.supp).
inline void KeepDriversLoaded() {
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
                static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
            return 0;
        },
        &drivers);
    for (const std::string& driver : drivers)
        dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace Vantorin
