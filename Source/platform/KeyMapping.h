#pragma once

#include <cstdint>

namespace Vantorin {

// The key code (core/KeyCodes.h) of an SDL key: by its key symbol, or, for
// symbols outside the table (letters of other alphabets), by the position of
// the key. 0 for keys the game has no code for.
uint8_t KeyCodeFromSdl(int32_t keySymbol, int scancode);

}  // namespace Vantorin
