#include "game/Entry.h"

int main(int argc, char** argv) {
    return Vantorin::RunEngine(argc, argv);
}
