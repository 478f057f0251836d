/*
 * Keeps the registries of tweak bars and enumeration types behind a C-style interface, and routes
 * key presses to entries. The registry owns the bars; callers hold plain pointers, which are
 * looked up there before use. The add functions fill in a TwVar and hand it to the bar together
 * with its definition text, while TwDefine and TwSetParam pass later changes to the bar as text.
 * TwHandleEvent finds the entry for a key press, acts on it and remembers the key so that its
 * release is withheld too.
 */
#include "core/TweakLibrary.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "core/TwBar.h"

namespace Vantorin {

namespace {

// The vector holds pointers, so a bar's address, which is its handle, stays the same when the
// vector grows. Being a local static, it is built on the first call, whichever file makes it.
std::vector<std::unique_ptr<TwBar>>& Bars() {
    static std::vector<std::unique_ptr<TwBar>> bars;
    return bars;
}

struct EnumType {
    std::string name;
    TwEnumValues values;
};

// Enumeration types get the codes from kFirstEnumType on, in definition order.
constexpr TwType kFirstEnumType = 0x100;

std::vector<EnumType>& EnumTypes() {
    static std::vector<EnumType> types;
    return types;
}

// Keys whose press a shortcut used: their release is kept from the game too.
bool swallowedKeys[256];

// The bar behind a handle, or null when the handle names no live bar (a bar
// deleted already, or by TwTerminate).
TwBar* Live(TwBar* bar) {
    if (!bar) return nullptr;
    // Only addresses are compared; the handle is not dereferenced, since its bar may already be
    // freed.
    for (const auto& live : Bars())
        if (live.get() == bar) return bar;
    return nullptr;
}

std::unique_ptr<TwVar> MakeVar(TwVar::Kind kind, const char* name) {
    auto var = std::make_unique<TwVar>();
    var->kind = kind;
    var->name = name ? name : "";
    return var;
}

// Reads a bar or entry name of a definition: quoted, or up to a blank or '/'.
bool ReadName(const std::string& text, size_t* i, std::string* name) {
    const size_t n = text.size();
    // A quoted name may hold blanks and '/': `'My Bar'/speed min=0` gives the name My Bar and
    // leaves *i on the '/'. It may also be empty, while a bare name may not.
    if (*i < n && (text[*i] == '\'' || text[*i] == '"' || text[*i] == '`')) {
        const char quote = text[(*i)++];
        const size_t close = text.find(quote, *i);
        if (close == std::string::npos) return false;
        *name = text.substr(*i, close - *i);
        *i = close + 1;
        return true;
    }
    const size_t start = *i;
    while (*i < n && text[*i] != '/' && !std::isspace(static_cast<unsigned char>(text[*i]))) ++*i;
    *name = text.substr(start, *i - start);
    return !name->empty();
}

// The entry a key shortcut acts on, with the direction of a step (0 for a
// press). Only the first match counts.
TwVar* FindShortcut(int key, int modifiers, int* direction) {
    for (const auto& bar : Bars()) {
        for (const auto& var : bar->GetVars()) {
            if (var->key.Matches(key, modifiers)) {
                *direction = 0;
                return var.get();
            }
            // A read-only entry can be found by `key` but not by its step keys; for those the
            // search goes on to later entries.
            if (var->readOnly) continue;
            if (var->keyIncrement.Matches(key, modifiers)) {
                *direction = 1;
                return var.get();
            }
            if (var->keyDecrement.Matches(key, modifiers)) {
                *direction = -1;
                return var.get();
            }
        }
    }
    return nullptr;
}

}  // namespace

const std::vector<std::unique_ptr<TwBar>>& TwGetBars() {
    return Bars();
}

TwBar* TwFindBar(const std::string& name) {
    for (const auto& bar : Bars())
        if (bar->GetName() == name) return bar.get();
    return nullptr;
}

const TwEnumValues* TwGetEnumValues(TwType type) {
    const std::vector<EnumType>& types = EnumTypes();
    if (type < kFirstEnumType || type >= kFirstEnumType + static_cast<TwType>(types.size()))
        return nullptr;
    // Points into the vector: defining another type may move the storage and leave this pointer
    // dangling, so look it up again instead of keeping it.
    return &types[static_cast<size_t>(type - kFirstEnumType)].values;
}

void TwDeleteAllBars() {
    // Enumeration types stay, so their codes remain valid for bars made afterwards.
    Bars().clear();
    std::fill(std::begin(swallowedKeys), std::end(swallowedKeys), false);
}

int TwHandleEvent(const TwInputEvent& event, bool usedByDrawing) {
    // Tested before usedByDrawing so that the flag is cleared even when the drawing took the
    // release. Modifiers don't matter here: for CTRL+s, letting go of CTRL first still withholds
    // the release of s.
    if (event.kind == TwInputEvent::KeyUp && event.key >= 0 && event.key < 256 &&
        swallowedKeys[event.key]) {
        swallowedKeys[event.key] = false;
        return 1;
    }
    if (usedByDrawing) return 1;
    if (event.kind != TwInputEvent::KeyDown) return 0;

    int direction = 0;
    TwVar* var = FindShortcut(event.key, event.modifiers, &direction);
    if (!var) {
        // The game has this press, so it gets the release as well.
        if (event.key >= 0 && event.key < 256) swallowedKeys[event.key] = false;
        return 0;
    }
    if (event.key >= 0 && event.key < 256) swallowedKeys[event.key] = true;
    // A button may delete bars and entries (the var among them): nothing is
    // looked at after the call.
    if (direction == 0)
        var->Press();
    else
        var->StepBy(direction);
    return 1;
}

TwBar* TwNewBar(const char* name) {
    // Names must be unique because TwDefine addresses a bar by name alone.
    if (!name || !*name || TwFindBar(name)) return nullptr;
    Bars().push_back(std::make_unique<TwBar>(name));
    return Bars().back().get();
}

int TwDeleteBar(TwBar* bar) {
    auto& bars = Bars();
    for (auto it = bars.begin(); it != bars.end(); ++it) {
        if (it->get() == bar) {
            bars.erase(it);
            return 1;
        }
    }
    return 0;
}

int TwRemoveAllVars(TwBar* bar) {
    if (!Live(bar)) return 0;
    bar->RemoveAllVars();
    return 1;
}

int TwAddVarRW(TwBar* bar, const char* name, TwType type, void* var, const char* def) {
    if (!Live(bar) || !var) return 0;
    auto entry = MakeVar(TwVar::Value, name);
    entry->type = type;
    // The pointer is borrowed: the variable must live as long as the entry does.
    entry->pointer = var;
    // A size of 0 means an unknown type, refused before the bar sees the entry; the unique_ptr
    // then frees it.
    if (entry->GetValueSize() == 0) return 0;
    return bar->Add(std::move(entry), def);
}

int TwAddVarRO(TwBar* bar, const char* name, TwType type, const void* var, const char* def) {
    if (!Live(bar) || !var) return 0;
    auto entry = MakeVar(TwVar::Value, name);
    entry->type = type;
    // Never written through: the entry is read-only.
    entry->pointer = const_cast<void*>(var);
    entry->readOnly = true;
    if (entry->GetValueSize() == 0) return 0;
    return bar->Add(std::move(entry), def);
}

int TwAddVarCB(TwBar* bar, const char* name, TwType type, TwSetVarCallback setCallback,
               TwGetVarCallback getCallback, void* clientData, const char* def) {
    if (!Live(bar) || !getCallback) return 0;
    auto entry = MakeVar(TwVar::Value, name);
    entry->type = type;
    entry->setCallback = setCallback;
    entry->getCallback = getCallback;
    entry->clientData = clientData;
    entry->readOnly = setCallback == nullptr;
    if (entry->GetValueSize() == 0) return 0;
    return bar->Add(std::move(entry), def);
}

int TwAddButton(TwBar* bar, const char* name, TwButtonCallback callback, void* clientData,
                const char* def) {
    if (!Live(bar)) return 0;
    auto entry = MakeVar(TwVar::Button, name);
    entry->buttonCallback = callback;
    entry->clientData = clientData;
    return bar->Add(std::move(entry), def);
}

int TwAddSeparator(TwBar* bar, const char* name, const char* def) {
    if (!Live(bar)) return 0;
    return bar->Add(MakeVar(TwVar::Separator, name), def);
}

int TwDefine(const char* def) {
    if (!def) return 0;
    const std::string text = def;
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    std::string barName;
    std::string target;
    // For `main/speed step=2` this reads main, the block below reads speed, and ` step=2` goes to
    // Define. Without a '/' the target stays empty and the parameters apply to the bar itself.
    if (!ReadName(text, &i, &barName)) return 0;
    if (i < text.size() && text[i] == '/') {
        ++i;
        if (!ReadName(text, &i, &target)) return 0;
    }
    TwBar* bar = TwFindBar(barName);
    if (!bar) return 0;
    return bar->Define(target, text.substr(i));
}

TwType TwDefineEnum(const char* name, const TwEnumVal* values, unsigned int count) {
    if (!name || !*name || (count > 0 && !values)) return TW_TYPE_UNDEF;
    TwEnumValues list;
    for (unsigned int i = 0; i < count; ++i)
        list.emplace_back(values[i].value, values[i].label ? values[i].label : "");
    std::vector<EnumType>& types = EnumTypes();
    // A known name keeps its position and so its code; a code handed out earlier then finds the
    // new values through TwGetEnumValues.
    for (size_t i = 0; i < types.size(); ++i) {
        if (types[i].name == name) {
            types[i].values = std::move(list);
            return kFirstEnumType + static_cast<TwType>(i);
        }
    }
    types.push_back({name, std::move(list)});
    return kFirstEnumType + static_cast<TwType>(types.size() - 1);
}

int TwSetParam(TwBar* bar, const char* varName, const char* paramName,
               TwParamValueType paramValueType, unsigned int inValueCount, const void* inValues) {
    if (!Live(bar) || !paramName || inValueCount == 0 || !inValues) return 0;
    std::string value;
    char number[32];
    // Several values become one text with blanks between them: the integers 17, 109 and 143 give
    // "17 109 143".
    for (unsigned int i = 0; i < inValueCount; ++i) {
        if (i > 0) value += ' ';
        switch (paramValueType) {
            case TW_PARAM_INT32:
                std::snprintf(number, sizeof(number), "%d",
                              static_cast<const int32_t*>(inValues)[i]);
                value += number;
                break;
            case TW_PARAM_FLOAT:
                // Nine significant digits are enough to read back the same float.
                std::snprintf(number, sizeof(number), "%.9g",
                              static_cast<const float*>(inValues)[i]);
                value += number;
                break;
            case TW_PARAM_CSTRING:
                // One text holds the whole value.
                value = static_cast<const char*>(inValues);
                // Ends the loop after this pass. For this type inValues is the text itself, not an
                // array of texts, so the count only has to be non-zero.
                i = inValueCount;
                break;
        }
    }
    return bar->SetParam(varName ? varName : "", paramName, value);
}

}  // namespace Vantorin
