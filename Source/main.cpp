#include <cstdio>

#include "game/Entry.h"

int main(int argc, char** argv) {
    // The log goes out a line at a time, so a run that is killed or hangs
    // leaves everything it said before.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    return Vantorin::RunEngine(argc, argv);
}
