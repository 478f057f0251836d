#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/TweakLibrary.h"

namespace Vantorin {

// The model behind the tweak-bar library, apart from any drawing: what the
// drawing shows, what the key shortcuts change, what the tests look at.

using TwEnumValues = std::vector<std::pair<int, std::string>>;

// A key and the modifiers that must be held with it ("F4", "CTRL+s").
struct TwShortcut {
    int key = 0;
    int modifiers = 0;

    bool Matches(int pressedKey, int pressedModifiers) const {
        return key != 0 && key == pressedKey && modifiers == pressedModifiers;
    }
    // Reads a key name; false (and unchanged) when the name is unknown.
    bool Parse(const std::string& text);
};

// A collapsible group of entries; groups nest.
struct TwGroup {
    std::string name;
    std::string label;
    TwGroup* parent = nullptr;
    bool opened = true;
    // Counts changes of `opened` made by definitions, so that the drawing
    // applies each one once and otherwise leaves the group as the user left it.
    unsigned openedVersion = 0;
    uint64_t order = 0;
};

// One entry of a bar: a value, a button or a separator.
struct TwVar {
    enum Kind { Value, Button, Separator };

    Kind kind = Value;
    std::string name;
    std::string label;
    TwType type = TW_TYPE_UNDEF;
    bool readOnly = false;
    // A value lives either behind `pointer` or behind the two callbacks.
    void* pointer = nullptr;
    TwSetVarCallback setCallback = nullptr;
    TwGetVarCallback getCallback = nullptr;
    TwButtonCallback buttonCallback = nullptr;
    void* clientData = nullptr;
    TwGroup* group = nullptr;
    uint64_t order = 0;

    int precision = -1;  // digits after the point; -1 for the default
    double step = 0.0;   // 0 for the default of the type
    bool hasMin = false;
    bool hasMax = false;
    double min = 0.0;
    double max = 0.0;
    TwShortcut key;  // presses a button, flips a bool
    TwShortcut keyIncrement;
    TwShortcut keyDecrement;
    bool hasOwnEnum = false;  // set by "enum=": replaces the type's values
    TwEnumValues ownEnum;

    bool IsNumber() const;
    bool IsEnum() const;
    bool IsString() const;
    int GetStringSize() const;
    // The value's size in bytes for the type; 0 for an unknown type.
    size_t GetValueSize() const;

    double GetNumber() const;
    // Clamps to min and max (and to the type's range), then writes.
    void SetNumber(double value);
    double GetStep() const;
    // One step up (+1) or down (-1), clamped.
    void StepBy(int direction);
    bool GetBool() const;
    void SetBool(bool value);
    void GetFloats(float out[3]) const;
    void SetFloats(const float in[3]);
    std::string GetText() const;
    void SetText(const std::string& text);
    const TwEnumValues& GetEnumValues() const;
    // Presses a button; flips a bool value.
    void Press();
    // The value as shown in the bar: numbers with the entry's precision,
    // enumerations by their label.
    std::string Format() const;

    void Read(void* out) const;
    void Write(const void* in);
};

class TwBar {
public:
    explicit TwBar(const std::string& name);

    const std::string& GetName() const { return name_; }

    // Adds an entry, then applies its definition. Returns 0 when the name is
    // taken (the entry is not added) or the definition is wrong (the entry
    // stays, with what could be applied).
    int Add(std::unique_ptr<TwVar> var, const char* def);
    // Applies "key=value" parameters to the bar (target empty) or to the
    // entry or group named by target. Returns 0 when something was wrong.
    int Define(const std::string& target, const std::string& params);
    // One parameter with its value as text.
    int SetParam(const std::string& target, const std::string& key, const std::string& value);
    void RemoveAllVars();

    TwVar* FindVar(const std::string& name);
    TwGroup* FindGroup(const std::string& name);
    TwGroup* GetOrAddGroup(const std::string& name);
    const std::vector<std::unique_ptr<TwVar>>& GetVars() const { return vars_; }
    const std::vector<std::unique_ptr<TwGroup>>& GetGroups() const { return groups_; }

    std::string label_;
    uint8_t color_[3] = {17, 109, 143};
    uint8_t alpha_ = 220;
    int width_ = 200;
    int height_ = 320;
    float refresh_ = 0.2f;  // seconds between two readings of read-only values
    int valuesWidth_ = 0;   // pixels; 0 for the default
    bool visible_ = true;

private:
    // Applies every parameter to the entry, else the group, else the bar.
    int Apply(const std::string& params, TwVar* var, TwGroup* group);
    int ApplyToBar(const std::string& key, const std::string& value);
    int ApplyToVar(TwVar& var, const std::string& key, const std::string& value);
    int ApplyToGroup(TwGroup& group, const std::string& key, const std::string& value);
    uint64_t NextOrder() { return ++lastOrder_; }

    std::string name_;
    std::vector<std::unique_ptr<TwVar>> vars_;
    std::vector<std::unique_ptr<TwGroup>> groups_;
    uint64_t lastOrder_ = 0;
};

// Splits "key=value key='quoted value' ..." into pairs. False when a token
// has no '=' or a quote is not closed (the pairs before it are kept).
bool TwParseParams(const std::string& text, std::vector<std::pair<std::string, std::string>>* out);
// Reads "0 {First}, 1 {Second}" into values. False when it is malformed.
bool TwParseEnum(const std::string& text, TwEnumValues* out);

// The library's registries (TweakLibrary.cpp).
const std::vector<std::unique_ptr<TwBar>>& TwGetBars();
TwBar* TwFindBar(const std::string& name);
// The values of an enumeration type; null for a type that is not one.
const TwEnumValues* TwGetEnumValues(TwType type);

}  // namespace Vantorin
