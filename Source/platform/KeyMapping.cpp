/*
 * Turns the symbol and scancode of an SDL key into the game's key code. The symbol is tried first,
 * through ranges for letters, digits and function keys and then the kKeys table. Only when that
 * finds nothing does the scancode, the key's physical place, decide by US layout. The tables are
 * constant and no state is kept between calls.
 */
#include "platform/KeyMapping.h"

#include <SDL.h>

#include <utility>

#include "core/KeyCodes.h"

namespace Vantorin {

namespace {

struct KeyPair {
    SDL_Keycode symbol;
    uint8_t key;
};

// Several symbols may share one code, as left and right Shift or the three Return keys do, so a
// code cannot be turned back into a single symbol.
const KeyPair kKeys[] = {
    {SDLK_BACKSPACE, KeyCode::Backspace},
    {SDLK_TAB, KeyCode::Tab},
    {SDLK_RETURN, KeyCode::Return},
    {SDLK_KP_ENTER, KeyCode::Return},
    {SDLK_RETURN2, KeyCode::Return},
    {SDLK_LSHIFT, KeyCode::Shift},
    {SDLK_RSHIFT, KeyCode::Shift},
    {SDLK_LCTRL, KeyCode::Control},
    {SDLK_RCTRL, KeyCode::Control},
    {SDLK_LALT, KeyCode::Alt},
    {SDLK_RALT, KeyCode::Alt},
    {SDLK_PAUSE, KeyCode::Pause},
    {SDLK_CAPSLOCK, KeyCode::CapsLock},
    {SDLK_ESCAPE, KeyCode::Escape},
    {SDLK_SPACE, KeyCode::Space},
    {SDLK_PAGEUP, KeyCode::PageUp},
    {SDLK_PAGEDOWN, KeyCode::PageDown},
    {SDLK_END, KeyCode::End},
    {SDLK_HOME, KeyCode::Home},
    {SDLK_LEFT, KeyCode::Left},
    {SDLK_UP, KeyCode::Up},
    {SDLK_RIGHT, KeyCode::Right},
    {SDLK_DOWN, KeyCode::Down},
    {SDLK_PRINTSCREEN, KeyCode::PrintScreen},
    {SDLK_INSERT, KeyCode::Insert},
    {SDLK_DELETE, KeyCode::Delete},
    {SDLK_KP_0, KeyCode::Numpad0},
    {SDLK_KP_1, KeyCode::Numpad0 + 1},
    {SDLK_KP_2, KeyCode::Numpad0 + 2},
    {SDLK_KP_3, KeyCode::Numpad0 + 3},
    {SDLK_KP_4, KeyCode::Numpad0 + 4},
    {SDLK_KP_5, KeyCode::Numpad0 + 5},
    {SDLK_KP_6, KeyCode::Numpad0 + 6},
    {SDLK_KP_7, KeyCode::Numpad0 + 7},
    {SDLK_KP_8, KeyCode::Numpad0 + 8},
    {SDLK_KP_9, KeyCode::Numpad0 + 9},
    {SDLK_KP_MULTIPLY, KeyCode::NumpadMultiply},
    {SDLK_KP_PLUS, KeyCode::NumpadAdd},
    {SDLK_KP_MINUS, KeyCode::NumpadSubtract},
    {SDLK_KP_PERIOD, KeyCode::NumpadDecimal},
    {SDLK_KP_DIVIDE, KeyCode::NumpadDivide},
    {SDLK_NUMLOCKCLEAR, KeyCode::NumLock},
    {SDLK_SCROLLLOCK, KeyCode::ScrollLock},
    {SDLK_SEMICOLON, KeyCode::Semicolon},
    {SDLK_EQUALS, KeyCode::Equals},
    {SDLK_COMMA, KeyCode::Comma},
    {SDLK_MINUS, KeyCode::Minus},
    {SDLK_PERIOD, KeyCode::Period},
    {SDLK_SLASH, KeyCode::Slash},
    {SDLK_BACKQUOTE, KeyCode::Grave},
    {SDLK_LEFTBRACKET, KeyCode::LeftBracket},
    {SDLK_BACKSLASH, KeyCode::Backslash},
    {SDLK_RIGHTBRACKET, KeyCode::RightBracket},
    {SDLK_QUOTE, KeyCode::Apostrophe},
};

// The places of the punctuation keys on a US keyboard.
const std::pair<int, uint8_t> kPunctuationPlaces[] = {
    {SDL_SCANCODE_SEMICOLON, KeyCode::Semicolon},
    {SDL_SCANCODE_EQUALS, KeyCode::Equals},
    {SDL_SCANCODE_COMMA, KeyCode::Comma},
    {SDL_SCANCODE_MINUS, KeyCode::Minus},
    {SDL_SCANCODE_PERIOD, KeyCode::Period},
    {SDL_SCANCODE_SLASH, KeyCode::Slash},
    {SDL_SCANCODE_GRAVE, KeyCode::Grave},
    {SDL_SCANCODE_LEFTBRACKET, KeyCode::LeftBracket},
    {SDL_SCANCODE_BACKSLASH, KeyCode::Backslash},
    {SDL_SCANCODE_RIGHTBRACKET, KeyCode::RightBracket},
    {SDL_SCANCODE_APOSTROPHE, KeyCode::Apostrophe},
};

uint8_t FromSymbol(SDL_Keycode symbol) {
    // SDL names letter keys by their lowercase character, so SDLK_c, 2 past SDLK_a, gives the
    // letter C.
    if (symbol >= SDLK_a && symbol <= SDLK_z) return KeyCode::Letter('A' + (symbol - SDLK_a));
    if (symbol >= SDLK_0 && symbol <= SDLK_9) return KeyCode::Digit(symbol - SDLK_0);
    if (symbol >= SDLK_F1 && symbol <= SDLK_F12) return KeyCode::Function(1 + (symbol - SDLK_F1));
    // F13 to F24 need their own range because SDL's values do not run on from F12. SDLK_F15 gives
    // 13 + 2 = 15.
    if (symbol >= SDLK_F13 && symbol <= SDLK_F24)
        return KeyCode::Function(13 + (symbol - SDLK_F13));
    for (const KeyPair& pair : kKeys)
        if (pair.symbol == symbol) return pair.key;
    // Zero stands for no match and sends the caller on to the scancode, so no table entry may use
    // it as a code.
    return 0;
}

}  // namespace

uint8_t KeyCodeFromSdl(int32_t keySymbol, int scancode) {
    // The symbol goes first so that the player's layout counts: on a French keyboard the key in
    // the US Q place writes A and is reported as A.
    if (const uint8_t key = FromSymbol(keySymbol)) return key;
    // Keys that write letters of other alphabets keep the code of their place.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return KeyCode::Letter('A' + (scancode - SDL_SCANCODE_A));
    // Scancodes run from 1 to 9 and then 0, unlike the symbols, so zero is handled apart. A French
    // top-row key that writes an ampersand has no symbol match and becomes digit 1 here.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return KeyCode::Digit(1 + (scancode - SDL_SCANCODE_1));
    if (scancode == SDL_SCANCODE_0) return KeyCode::Digit(0);
    // Reached by keys such as the Russian letter in the left bracket's place, which then acts as
    // the left bracket.
    for (const auto& [place, key] : kPunctuationPlaces)
        if (place == scancode) return key;
    return 0;
}

}  // namespace Vantorin
