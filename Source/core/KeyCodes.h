#pragma once

#include <cstdint>

namespace Vantorin {

// Key codes carried by key messages (type 0): the 8-bit virtual-key codes the
// game's bindings and data were made with. Letters and digits are their
// upper-case ASCII codes ('A' = 0x41, '0' = 0x30).
namespace KeyCode {
constexpr uint8_t Backspace = 0x08;
constexpr uint8_t Tab = 0x09;
constexpr uint8_t Return = 0x0D;
constexpr uint8_t Shift = 0x10;
constexpr uint8_t Control = 0x11;
constexpr uint8_t Alt = 0x12;
constexpr uint8_t Pause = 0x13;
constexpr uint8_t CapsLock = 0x14;
constexpr uint8_t Escape = 0x1B;
constexpr uint8_t Space = 0x20;
constexpr uint8_t PageUp = 0x21;
constexpr uint8_t PageDown = 0x22;
constexpr uint8_t End = 0x23;
constexpr uint8_t Home = 0x24;
constexpr uint8_t Left = 0x25;
constexpr uint8_t Up = 0x26;
constexpr uint8_t Right = 0x27;
constexpr uint8_t Down = 0x28;
constexpr uint8_t PrintScreen = 0x2C;
constexpr uint8_t Insert = 0x2D;
constexpr uint8_t Delete = 0x2E;
constexpr uint8_t Digit0 = 0x30;   // to Digit0 + 9
constexpr uint8_t LetterA = 0x41;  // to LetterA + 25
constexpr uint8_t Numpad0 = 0x60;  // to Numpad0 + 9
constexpr uint8_t NumpadMultiply = 0x6A;
constexpr uint8_t NumpadAdd = 0x6B;
constexpr uint8_t NumpadSubtract = 0x6D;
constexpr uint8_t NumpadDecimal = 0x6E;
constexpr uint8_t NumpadDivide = 0x6F;
constexpr uint8_t F1 = 0x70;  // to F1 + 23 (F24)
constexpr uint8_t NumLock = 0x90;
constexpr uint8_t ScrollLock = 0x91;
constexpr uint8_t Semicolon = 0xBA;
constexpr uint8_t Equals = 0xBB;
constexpr uint8_t Comma = 0xBC;
constexpr uint8_t Minus = 0xBD;
constexpr uint8_t Period = 0xBE;
constexpr uint8_t Slash = 0xBF;
constexpr uint8_t Grave = 0xC0;
constexpr uint8_t LeftBracket = 0xDB;
constexpr uint8_t Backslash = 0xDC;
constexpr uint8_t RightBracket = 0xDD;
constexpr uint8_t Apostrophe = 0xDE;

constexpr uint8_t Letter(char upper) {
    return static_cast<uint8_t>(upper);
}
constexpr uint8_t Digit(int digit) {
    return static_cast<uint8_t>(Digit0 + digit);
}
constexpr uint8_t Function(int number) {
    return static_cast<uint8_t>(F1 + number - 1);
}
}  // namespace KeyCode

}  // namespace Vantorin
