/*
 * Keeps a bar's variables and groups and lets text parameters configure them. Add and Define pass
 * a parameter text to Apply, which splits it with TwParseParams and hands each pair, its key in
 * lower case, to the handler for the bar, a variable or a group; SetParam does the same for a
 * single pair. A variable's value is reached through TwVar::Read and TwVar::Write, by pointer or
 * by callback, and the typed getters and setters build on those two. Functions that return int
 * give 1 for success and 0 when something was refused.
 */
#include "core/TwBar.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/KeyCodes.h"

namespace Vantorin {

namespace {

std::string Lower(std::string text) {
    // tolower is undefined for negative values, which a plain char can hold, hence the cast to
    // unsigned char.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool ParseNumber(const std::string& text, double* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The number must reach the end of the text: "1.5x" is refused. "inf" passes, so callers that
    // need a bounded value check the range themselves.
    if (end != text.c_str() + text.size() || std::isnan(value)) return false;
    *out = value;
    return true;
}

bool ParseInt(const std::string& text, long minimum, long maximum, long* out) {
    double value;
    // Parsing as a double first means "2.0" and "1e1" count as the whole numbers 2 and 10.
    if (!ParseNumber(text, &value) || value != std::floor(value)) return false;
    // This must precede the cast: infinity equals its own floor and is stopped only here.
    if (value < minimum || value > maximum) return false;
    *out = static_cast<long>(value);
    return true;
}

// Letter case does not matter. Any other text leaves *out as it was, so callers may pass a live
// field.
bool ParseBool(const std::string& text, bool* out) {
    const std::string value = Lower(text);
    if (value == "true" || value == "1")
        *out = true;
    else if (value == "false" || value == "0")
        *out = false;
    else
        return false;
    return true;
}

// Reads exactly `count` whitespace-separated integers within 0 to maximum.
bool ParseInts(const std::string& text, int count, long maximum, long* out) {
    const char* cursor = text.c_str();
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        const long value = std::strtol(cursor, &end, 10);
        // No digits means too few numbers. A number too long for strtol comes back as the largest
        // long, which the maximum refuses where it is smaller.
        if (end == cursor || value < 0 || value > maximum) return false;
        // A later failure leaves the earlier numbers in out, so callers parse into a local array
        // and copy on success.
        out[i] = value;
        cursor = end;
    }
    while (std::isspace(static_cast<unsigned char>(*cursor))) ++cursor;
    // Anything left over fails: "1 2 3 4" is refused for a count of 3.
    return *cursor == '\0';
}

struct KeyName {
    const char* name;
    int key;
};

// Several spellings may share one key. Names must be in lower case here, because KeyFromName
// lowers its input before comparing.
const KeyName kKeyNames[] = {
    {"backspace", KeyCode::Backspace},
    {"bs", KeyCode::Backspace},
    {"tab", KeyCode::Tab},
    {"return", KeyCode::Return},
    {"enter", KeyCode::Return},
    {"ret", KeyCode::Return},
    {"pause", KeyCode::Pause},
    {"esc", KeyCode::Escape},
    {"escape", KeyCode::Escape},
    {"space", KeyCode::Space},
    {"sp", KeyCode::Space},
    {"pgup", KeyCode::PageUp},
    {"pageup", KeyCode::PageUp},
    {"pgdown", KeyCode::PageDown},
    {"pagedown", KeyCode::PageDown},
    {"end", KeyCode::End},
    {"home", KeyCode::Home},
    {"left", KeyCode::Left},
    {"up", KeyCode::Up},
    {"right", KeyCode::Right},
    {"down", KeyCode::Down},
    {"insert", KeyCode::Insert},
    {"ins", KeyCode::Insert},
    {"delete", KeyCode::Delete},
    {"del", KeyCode::Delete},
    {"[", KeyCode::LeftBracket},
    {"]", KeyCode::RightBracket},
    {";", KeyCode::Semicolon},
    {"=", KeyCode::Equals},
    {",", KeyCode::Comma},
    {"-", KeyCode::Minus},
    {".", KeyCode::Period},
    {"/", KeyCode::Slash},
    {"`", KeyCode::Grave},
    {"\\", KeyCode::Backslash},
    {"'", KeyCode::Apostrophe},
};

// Tries a single letter or digit, then a function key, then the table; 0 means that no key has
// this name.
int KeyFromName(const std::string& text) {
    const std::string name = Lower(text);
    if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0])))
        return KeyCode::Letter(static_cast<char>(std::toupper(name[0])));
    if (name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0])))
        return KeyCode::Digit(name[0] - '0');
    // A lone "f" was already taken as the letter. "f12" gives function key 12, while "f25" is out
    // of range and falls through to the table.
    if (name.size() >= 2 && name[0] == 'f') {
        long number;
        if (ParseInt(name.substr(1), 1, 24, &number)) return KeyCode::Function(number);
    }
    for (const KeyName& entry : kKeyNames)
        if (name == entry.name) return entry.key;
    return 0;
}

}  // namespace

// Takes modifiers off the front until only the key name is left: "Ctrl+Shift+F5" gives both
// modifier bits and F5. An unknown modifier refuses the whole text.
bool TwShortcut::Parse(const std::string& text) {
    int foundModifiers = 0;
    std::string rest = text;
    for (;;) {
        // "+" alone (or a trailing "+") is no separator.
        const size_t plus = rest.find('+');
        if (plus == std::string::npos || plus == 0 || plus + 1 >= rest.size()) break;
        const std::string modifier = Lower(rest.substr(0, plus));
        if (modifier == "ctrl")
            foundModifiers |= TW_KMOD_CTRL;
        else if (modifier == "alt")
            foundModifiers |= TW_KMOD_ALT;
        else if (modifier == "shift")
            foundModifiers |= TW_KMOD_SHIFT;
        else
            return false;
        rest = rest.substr(plus + 1);
    }
    const int found = KeyFromName(rest);
    if (found == 0) return false;
    // Both fields are stored only after everything parsed, so a refused text leaves the previous
    // shortcut in place.
    key = found;
    modifiers = foundModifiers;
    return true;
}

bool TwVar::IsNumber() const {
    return type == TW_TYPE_INT32 || type == TW_TYPE_UINT32 || type == TW_TYPE_FLOAT;
}

bool TwVar::IsEnum() const {
    return TwGetEnumValues(type) != nullptr;
}

bool TwVar::IsString() const {
    return GetStringSize() > 0;
}

// The buffer size is carried in the type number itself: a type 32 above the base is a buffer of 32
// bytes, terminator included. Types outside that range give 0, which IsString takes as not a
// string.
int TwVar::GetStringSize() const {
    const TwType base = TW_TYPE_CSSTRING(0);
    return (type > base && type < base + 0x10000000) ? type - base : 0;
}

// The number of bytes Read and Write move through the pointer. An unknown type gives 0, so nothing
// is copied for it.
size_t TwVar::GetValueSize() const {
    switch (type) {
        case TW_TYPE_BOOLCPP:
            return sizeof(bool);
        case TW_TYPE_INT32:
            return sizeof(int32_t);
        case TW_TYPE_UINT32:
            return sizeof(uint32_t);
        case TW_TYPE_FLOAT:
            return sizeof(float);
        case TW_TYPE_DIR3F:
            return 3 * sizeof(float);
        default:
            break;
    }
    // String and enum types are no fixed constants that the switch could list, so they are tested
    // afterwards.
    if (IsString()) return static_cast<size_t>(GetStringSize());
    if (IsEnum()) return sizeof(int32_t);
    return 0;
}

// out must have room for GetValueSize() bytes. They are zeroed first, so a variable with neither a
// pointer nor a callback reads as 0. With both, the pointer wins.
void TwVar::Read(void* out) const {
    const size_t size = GetValueSize();
    std::memset(out, 0, size);
    if (pointer)
        std::memcpy(out, pointer, size);
    else if (getCallback)
        getCallback(out, clientData);
}

void TwVar::Write(const void* in) {
    // The setters all end in Write, so this one test protects a read-only variable from them, and
    // its set callback is not called either.
    if (readOnly) return;
    if (pointer)
        std::memcpy(pointer, in, GetValueSize());
    else if (setCallback)
        setCallback(in, clientData);
}

// Read copies raw bytes, so each case needs a local of exactly the stored type. A double holds
// every value of these three types without loss.
double TwVar::GetNumber() const {
    switch (type) {
        case TW_TYPE_INT32: {
            int32_t value;
            Read(&value);
            return value;
        }
        case TW_TYPE_UINT32: {
            uint32_t value;
            Read(&value);
            return value;
        }
        case TW_TYPE_FLOAT: {
            float value;
            Read(&value);
            return value;
        }
        default:
            return 0.0;
    }
}

void TwVar::SetNumber(double value) {
    // A NaN would pass through the limits and has no integer value to convert to.
    if (std::isnan(value)) return;
    // The minimum is applied first, so the maximum wins if the two contradict each other.
    if (hasMin) value = std::max(value, min);
    if (hasMax) value = std::min(value, max);
    switch (type) {
        case TW_TYPE_INT32: {
            // Converting a double outside the integer's range is undefined, so it is rounded and
            // clamped before the cast: 2.6 is stored as 3.
            value = std::clamp(std::round(value), double(std::numeric_limits<int32_t>::min()),
                               double(std::numeric_limits<int32_t>::max()));
            const int32_t stored = static_cast<int32_t>(value);
            Write(&stored);
            break;
        }
        case TW_TYPE_UINT32: {
            // The same for the unsigned range, where -5 becomes 0.
            value =
                std::clamp(std::round(value), 0.0, double(std::numeric_limits<uint32_t>::max()));
            const uint32_t stored = static_cast<uint32_t>(value);
            Write(&stored);
            break;
        }
        case TW_TYPE_FLOAT: {
            const float stored = static_cast<float>(value);
            Write(&stored);
            break;
        }
        default:
            break;
    }
}

// A step of 0 or less counts as unset and gives 0.1 for floats and 1 for integers.
double TwVar::GetStep() const {
    if (step > 0.0) return step;
    return type == TW_TYPE_FLOAT ? 0.1 : 1.0;
}

void TwVar::StepBy(int direction) {
    if (!IsNumber()) return;
    // The sign of direction chooses up or down, and SetNumber applies the limits: 0.95 stepped up
    // by 0.1 with a maximum of 1 ends at 1.
    SetNumber(GetNumber() + direction * GetStep());
}

bool TwVar::GetBool() const {
    // The type test must come before Read, which would otherwise write a value of another size
    // into a single bool.
    if (type != TW_TYPE_BOOLCPP) return false;
    bool value;
    Read(&value);
    return value;
}

void TwVar::SetBool(bool value) {
    if (type == TW_TYPE_BOOLCPP) Write(&value);
}

void TwVar::GetFloats(float out[3]) const {
    // Other types leave the three zeros.
    out[0] = out[1] = out[2] = 0.0f;
    if (type == TW_TYPE_DIR3F) Read(out);
}

void TwVar::SetFloats(const float in[3]) {
    if (type != TW_TYPE_DIR3F) return;
    float clamped[3];
    // Each component is limited by itself: with limits -1 and 1, (2, 0.5, -3) becomes (1, 0.5,
    // -1).
    for (int i = 0; i < 3; ++i) {
        double value = in[i];
        if (hasMin) value = std::max(value, min);
        if (hasMax) value = std::min(value, max);
        clamped[i] = static_cast<float>(value);
    }
    Write(clamped);
}

std::string TwVar::GetText() const {
    const int size = GetStringSize();
    if (size <= 0) return "";
    std::vector<char> buffer(static_cast<size_t>(size));
    Read(buffer.data());
    // strnlen stops at the buffer's end, so a stored text without a terminator does not run past
    // it.
    return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

void TwVar::SetText(const std::string& text) {
    const int size = GetStringSize();
    if (size <= 0) return;
    std::vector<char> buffer(static_cast<size_t>(size), '\0');
    // One byte is kept for the terminator: a buffer of 8 takes at most 7 characters. The rest
    // stays zero, so nothing of a longer old text remains.
    std::memcpy(buffer.data(), text.data(), std::min(text.size(), buffer.size() - 1));
    Write(buffer.data());
}

// The variable's own list goes before the list of its type. The static empty list gives the
// reference something to refer to when there is neither.
const TwEnumValues& TwVar::GetEnumValues() const {
    static const TwEnumValues none;
    if (hasOwnEnum) return ownEnum;
    const TwEnumValues* values = TwGetEnumValues(type);
    return values ? *values : none;
}

// A button runs its callback and a bool value is flipped through SetBool, so a read-only one stays
// as it is. Other variables ignore the press.
void TwVar::Press() {
    if (kind == Button) {
        if (buttonCallback) buttonCallback(clientData);
    } else if (kind == Value && type == TW_TYPE_BOOLCPP) {
        SetBool(!GetBool());
    }
}

std::string TwVar::Format() const {
    char text[64];
    if (type == TW_TYPE_FLOAT) {
        // A negative precision means three decimals: 3.14159 is shown as "3.142".
        std::snprintf(text, sizeof(text), "%.*f", precision >= 0 ? precision : 3, GetNumber());
        return text;
    }
    if (IsNumber()) {
        // One format serves signed and unsigned alike, since the double holds both exactly.
        std::snprintf(text, sizeof(text), "%.0f", GetNumber());
        return text;
    }
    if (type == TW_TYPE_BOOLCPP) return GetBool() ? "true" : "false";
    if (type == TW_TYPE_DIR3F) {
        float values[3];
        GetFloats(values);
        const int digits = precision >= 0 ? precision : 3;
        // snprintf cuts the text at 63 characters, so three very large components may be shown
        // shortened.
        std::snprintf(text, sizeof(text), "%.*f %.*f %.*f", digits, values[0], digits, values[1],
                      digits, values[2]);
        return text;
    }
    if (IsString()) return GetText();
    if (IsEnum()) {
        int32_t value;
        Read(&value);
        // The first entry with the number gives the label; a number without an entry is shown as
        // digits.
        for (const auto& [number, label] : GetEnumValues())
            if (number == value) return label;
        return std::to_string(value);
    }
    return "";
}

TwBar::TwBar(const std::string& name) : label_(name), name_(name) {}

TwVar* TwBar::FindVar(const std::string& name) {
    // Separators may have no name. Finding nothing for an empty name lets Add accept several of
    // them.
    if (name.empty()) return nullptr;
    for (const auto& var : vars_)
        if (var->name == name) return var.get();
    return nullptr;
}

TwGroup* TwBar::FindGroup(const std::string& name) {
    for (const auto& group : groups_)
        if (group->name == name) return group.get();
    return nullptr;
}

// A group comes into being when it is first named and shows its name until it is given a label.
// The returned pointer survives later additions, as the list holds pointers and not the groups
// themselves.
TwGroup* TwBar::GetOrAddGroup(const std::string& name) {
    if (TwGroup* group = FindGroup(name)) return group;
    auto group = std::make_unique<TwGroup>();
    group->name = name;
    group->label = name;
    group->order = NextOrder();
    groups_.push_back(std::move(group));
    return groups_.back().get();
}

// Takes ownership of var, which must not be null. A missing or repeated name returns 0 and drops
// it. A refused parameter in def also returns 0, but the variable then stays in the bar.
int TwBar::Add(std::unique_ptr<TwVar> var, const char* def) {
    if (var->kind != TwVar::Separator && var->name.empty()) return 0;
    if (FindVar(var->name)) return 0;
    var->label = var->name;
    var->order = NextOrder();
    vars_.push_back(std::move(var));
    return Apply(def ? def : "", vars_.back().get(), nullptr);
}

// An empty target means the bar itself. A variable hides a group of the same name.
int TwBar::Define(const std::string& target, const std::string& params) {
    if (target.empty()) return Apply(params, nullptr, nullptr);
    if (TwVar* var = FindVar(target)) return Apply(params, var, nullptr);
    if (TwGroup* group = FindGroup(target)) return Apply(params, nullptr, group);
    return 0;
}

// The value is taken whole, without splitting, so it needs no quotes around white space.
int TwBar::SetParam(const std::string& target, const std::string& key, const std::string& value) {
    const std::string name = Lower(key);
    if (target.empty()) return ApplyToBar(name, value);
    if (TwVar* var = FindVar(target)) return ApplyToVar(*var, name, value);
    if (TwGroup* group = FindGroup(target)) return ApplyToGroup(*group, name, value);
    return 0;
}

int TwBar::Apply(const std::string& params, TwVar* var, TwGroup* group) {
    std::vector<std::pair<std::string, std::string>> pairs;
    // Pairs read before a syntax error are still applied, and a refused pair does not stop the
    // rest: "min=0 bogus=1 max=5" sets both limits and returns 0.
    int result = TwParseParams(params, &pairs) ? 1 : 0;
    for (const auto& [key, value] : pairs) {
        const std::string name = Lower(key);
        const int applied = var     ? ApplyToVar(*var, name, value)
                            : group ? ApplyToGroup(*group, name, value)
                                    : ApplyToBar(name, value);
        if (!applied) result = 0;
    }
    return result;
}

// Variables point to their groups, so both are cleared together. Pointers obtained from the find
// methods are invalid afterwards.
void TwBar::RemoveAllVars() {
    vars_.clear();
    groups_.clear();
}

int TwBar::ApplyToBar(const std::string& key, const std::string& value) {
    long numbers[3];
    double number;
    if (key == "label") {
        label_ = value;
    } else if (key == "color") {
        // The numbers go into locals first, so the colour changes as a whole or not at all.
        if (!ParseInts(value, 3, 255, numbers)) return 0;
        for (int i = 0; i < 3; ++i) color_[i] = static_cast<uint8_t>(numbers[i]);
    } else if (key == "alpha") {
        if (!ParseInts(value, 1, 255, numbers)) return 0;
        alpha_ = static_cast<uint8_t>(numbers[0]);
    } else if (key == "size") {
        if (!ParseInts(value, 2, 16384, numbers)) return 0;
        width_ = static_cast<int>(numbers[0]);
        height_ = static_cast<int>(numbers[1]);
    } else if (key == "refresh") {
        // 0 is accepted here, unlike for a variable's step.
        if (!ParseNumber(value, &number) || number < 0.0) return 0;
        refresh_ = static_cast<float>(number);
    } else if (key == "valueswidth") {
        if (!ParseInts(value, 1, 16384, numbers)) return 0;
        valuesWidth_ = static_cast<int>(numbers[0]);
    } else if (key == "visible") {
        return ParseBool(value, &visible_) ? 1 : 0;
    } else {
        return 0;
    }
    return 1;
}

int TwBar::ApplyToVar(TwVar& var, const std::string& key, const std::string& value) {
    double number;
    long whole;
    if (key == "group") {
        // An empty value takes the variable out of its group.
        TwGroup* group = value.empty() ? nullptr : GetOrAddGroup(value);
        // A new order number is drawn only on a real change, so naming the current group again
        // keeps the variable's place.
        if (group != var.group) {
            var.group = group;
            var.order = NextOrder();
        }
    } else if (key == "label") {
        var.label = value;
    } else if (key == "key") {
        return var.key.Parse(value) ? 1 : 0;
    } else if (key == "keyincr") {
        return var.keyIncrement.Parse(value) ? 1 : 0;
    } else if (key == "keydecr") {
        return var.keyDecrement.Parse(value) ? 1 : 0;
    } else if (key == "precision") {
        // -1 brings back the default number of decimals.
        if (!ParseInt(value, -1, 12, &whole)) return 0;
        var.precision = static_cast<int>(whole);
    } else if (key == "step") {
        if (!ParseNumber(value, &number) || number <= 0.0) return 0;
        var.step = number;
    } else if (key == "min") {
        if (!ParseNumber(value, &number)) return 0;
        // A limit does not touch the current value; SetNumber and SetFloats apply it to the next
        // one they store.
        var.hasMin = true;
        var.min = number;
    } else if (key == "max") {
        if (!ParseNumber(value, &number)) return 0;
        var.hasMax = true;
        var.max = number;
    } else if (key == "enum") {
        TwEnumValues values;
        // Parsing into a local list keeps the old labels when the text is refused.
        if (!var.IsEnum() || !TwParseEnum(value, &values)) return 0;
        var.hasOwnEnum = true;
        var.ownEnum = std::move(values);
    } else {
        return 0;
    }
    return 1;
}

int TwBar::ApplyToGroup(TwGroup& group, const std::string& key, const std::string& value) {
    if (key == "group") {
        // This may lengthen groups_, but the reference group stays valid because each group is
        // allocated on its own.
        TwGroup* parent = value.empty() ? nullptr : GetOrAddGroup(value);
        // A group cannot go inside itself or one of its own groups.
        for (TwGroup* up = parent; up; up = up->parent)
            if (up == &group) return 0;
        // Since a move that would close a circle was refused above, parent chains end at null and
        // the climb always finishes. With A inside B, moving B into A climbs from A to B and
        // returns 0.
        group.parent = parent;
        group.order = NextOrder();
    } else if (key == "label") {
        group.label = value;
    } else if (key == "opened") {
        if (!ParseBool(value, &group.opened)) return 0;
        // Counts each accepted value, even one equal to the current state.
        ++group.openedVersion;
    } else {
        return 0;
    }
    return 1;
}

// Splits key=value pairs: label='Wind speed' min=0 gives ("label", "Wind speed") and ("min", "0").
// On a syntax error the pairs found so far remain in out.
bool TwParseParams(const std::string& text, std::vector<std::pair<std::string, std::string>>* out) {
    size_t i = 0;
    const size_t n = text.size();
    for (;;) {
        while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        if (i >= n) return true;
        const size_t keyStart = i;
        while (i < n && text[i] != '=' && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        // The '=' must follow the key directly, without white space, and the key must not be
        // empty.
        if (i >= n || text[i] != '=' || i == keyStart) return false;
        std::string key = text.substr(keyStart, i - keyStart);
        ++i;
        std::string value;
        // There are no escapes; a value that contains one kind of quote is put between another
        // kind.
        if (i < n && (text[i] == '\'' || text[i] == '"' || text[i] == '`')) {
            const char quote = text[i++];
            const size_t close = text.find(quote, i);
            if (close == std::string::npos) return false;
            value = text.substr(i, close - i);
            i = close + 1;
        } else {
            // An unquoted value ends at white space and may be empty: "group=" yields "", which
            // the group parameter takes as no group.
            const size_t valueStart = i;
            while (i < n && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
            value = text.substr(valueStart, i - valueStart);
        }
        out->emplace_back(std::move(key), std::move(value));
    }
}

// Reads entries such as "0 {Low}, 1 {High}" into (0, "Low") and (1, "High"). out is replaced only
// when the whole text parses.
bool TwParseEnum(const std::string& text, TwEnumValues* out) {
    TwEnumValues values;
    const char* cursor = text.c_str();
    for (;;) {
        while (std::isspace(static_cast<unsigned char>(*cursor))) ++cursor;
        // The end is accepted wherever an entry could begin, so an empty text gives an empty list
        // and a trailing comma is allowed.
        if (*cursor == '\0') break;
        char* end = nullptr;
        const long value = std::strtol(cursor, &end, 10);
        // long can be wider than 32 bits, while enum values are stored as int32_t.
        if (end == cursor || value < std::numeric_limits<int32_t>::min() ||
            value > std::numeric_limits<int32_t>::max())
            return false;
        cursor = end;
        while (std::isspace(static_cast<unsigned char>(*cursor))) ++cursor;
        if (*cursor != '{') return false;
        // The label runs to the first closing brace, so it cannot contain one; it may be empty.
        const char* close = std::strchr(cursor + 1, '}');
        if (!close) return false;
        values.emplace_back(static_cast<int>(value), std::string(cursor + 1, close));
        cursor = close + 1;
        while (std::isspace(static_cast<unsigned char>(*cursor))) ++cursor;
        if (*cursor == ',')
            ++cursor;
        else if (*cursor != '\0')
            return false;
    }
    *out = std::move(values);
    return true;
}

}  // namespace Vantorin
