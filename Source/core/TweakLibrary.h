#pragma once

#include <cstdint>

namespace Vantorin {

// The engine's tweak-bar library: bars of named entries (values, buttons,
// separators) in collapsible groups, configured by definition strings such as
// "group=GENERAL precision=2 step=0.25 min=0.0 keyincr=F4". The bars, their
// entries and key shortcuts are this model alone and work without any
// drawing; the platform's TwInit/TwDraw (platform/TweakScreen.h) show them
// with Dear ImGui and TwEventInput hands them input. Main thread only.

class TwBar;

// Value types of entries. Types made by TwDefineEnum come on top.
using TwType = int;
constexpr TwType TW_TYPE_UNDEF = 0;
constexpr TwType TW_TYPE_BOOLCPP = 1;  // bool
constexpr TwType TW_TYPE_INT32 = 10;   // int32_t
constexpr TwType TW_TYPE_UINT32 = 11;  // uint32_t
constexpr TwType TW_TYPE_FLOAT = 12;   // float
constexpr TwType TW_TYPE_DIR3F = 21;   // three floats (a direction or a colour)
// A character array of `size` bytes; the text ends at the first zero byte or
// after `size` characters.
constexpr TwType TW_TYPE_CSSTRING(int size) {
    return 0x30000000 + size;
}

// One value of an enumeration: entries of an enumeration type hold an int.
struct TwEnumVal {
    int value;
    const char* label;
};

// Callbacks of TwAddVarCB and TwAddButton. `value` points to a value of the
// entry's type.
using TwSetVarCallback = void (*)(const void* value, void* clientData);
using TwGetVarCallback = void (*)(void* value, void* clientData);
using TwButtonCallback = void (*)(void* clientData);

enum TwParamValueType { TW_PARAM_INT32, TW_PARAM_FLOAT, TW_PARAM_CSTRING };

// Modifier bits of TwInputEvent.
enum TwModifier { TW_KMOD_NONE = 0, TW_KMOD_SHIFT = 1, TW_KMOD_CTRL = 2, TW_KMOD_ALT = 4 };

// An input event offered to the bars before the game sees it.
struct TwInputEvent {
    enum Kind { KeyDown, KeyUp, Text, MouseMove, MouseButtonDown, MouseButtonUp, MouseWheel };
    Kind kind = KeyDown;
    int key = 0;                 // key events: the key code (core/KeyCodes.h)
    int modifiers = 0;           // TwModifier bits held during the event
    int x = 0, y = 0;            // mouse events: window coordinates
    int button = 0;              // 0 left, 1 right, 2 middle
    float wheel = 0.0f;          // notches, positive away from the user
    const char* text = nullptr;  // Text: UTF-8 characters typed
};

// Deletes every bar and forgets the keys held by shortcuts (TwTerminate).
void TwDeleteAllBars();
// Offers an event the drawing has seen to the key shortcuts; `usedByDrawing`
// says whether the drawing kept it. Returns 1 when the bars used it (the
// drawing's, a shortcut's press, or the release of a key a shortcut used).
int TwHandleEvent(const TwInputEvent& event, bool usedByDrawing);

TwBar* TwNewBar(const char* name);
int TwDeleteBar(TwBar* bar);
// Removes every entry and group of the bar.
int TwRemoveAllVars(TwBar* bar);
int TwAddVarRW(TwBar* bar, const char* name, TwType type, void* var, const char* def);
int TwAddVarRO(TwBar* bar, const char* name, TwType type, const void* var, const char* def);
// Without a set callback the entry is read-only.
int TwAddVarCB(TwBar* bar, const char* name, TwType type, TwSetVarCallback setCallback,
               TwGetVarCallback getCallback, void* clientData, const char* def);
int TwAddButton(TwBar* bar, const char* name, TwButtonCallback callback, void* clientData,
                const char* def);
int TwAddSeparator(TwBar* bar, const char* name, const char* def);
// "Bar params" or "Bar/Entry params" (an entry or a group); names with
// blanks are quoted with ', " or `.
int TwDefine(const char* def);
// Defines (or redefines) an enumeration type; values may be null when count is 0.
TwType TwDefineEnum(const char* name, const TwEnumVal* values, unsigned int count);
// Sets one parameter of a bar (varName null) or of an entry or group.
int TwSetParam(TwBar* bar, const char* varName, const char* paramName,
               TwParamValueType paramValueType, unsigned int inValueCount, const void* inValues);

}  // namespace Vantorin
