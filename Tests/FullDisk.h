#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace Vantorin {

// A file-size limit of 0 while it lasts: every byte written is refused, as
// on a full disk, and that holds for root too. `Holds` says whether the
// limit could be set; `End` lifts it before the scope does.
class FullDisk {
public:
    FullDisk() {
        if (getrlimit(RLIMIT_FSIZE, &previous_) != 0) return;
        rlimit none = previous_;
        none.rlim_cur = 0;
        previousHandler_ = signal(SIGXFSZ, SIG_IGN);
        holds_ = setrlimit(RLIMIT_FSIZE, &none) == 0;
        if (!holds_) signal(SIGXFSZ, previousHandler_);
    }
    ~FullDisk() { End(); }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool Holds() const { return holds_; }
    void End() {
        if (!holds_) return;
        setrlimit(RLIMIT_FSIZE, &previous_);
        signal(SIGXFSZ, previousHandler_);
        holds_ = false;
    }

private:
    rlimit previous_ = {};
    sighandler_t previousHandler_ = SIG_DFL;
    bool holds_ = false;
};

}  // namespace Vantorin
