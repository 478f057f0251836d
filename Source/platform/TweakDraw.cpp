/*
 * Draws the tweak bars as Dear ImGui windows and feeds input events to them. HandleEvent writes
 * events into ImGui's input state between frames and returns whether the bars, rather than the
 * game, should have the event. Draw then runs one frame: it takes in that input, draws each
 * visible bar through DrawBar, DrawItems and DrawValue, and runs the clicked buttons last.
 * Everything kept between calls is in one DrawState, created empty and reset by Shutdown.
 * Initialize must succeed and SetWindowSize must give a positive size before Draw does anything.
 */
#include "platform/TweakDraw.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/KeyCodes.h"
#include "core/TwBar.h"

namespace Vantorin {

namespace {

// What the drawing remembers of one bar between frames.
struct BarState {
    // Far enough in the past that the first frame of a bar counts as due for a refresh.
    double lastRefresh = -1.0e9;
    // Read-only values as last read: they are read again only every
    // `refresh` seconds, so fast-changing numbers stay readable.
    std::map<std::string, std::string> shown;
    // The "opened" changes of each group already applied; later changes
    // come from the user's clicks.
    std::map<std::string, unsigned> openedVersions;
    // The window's rectangle when it was last drawn, which OverBar tests the pointer against; it
    // means something only while `drawn` is set.
    ImVec2 min{0.0f, 0.0f};
    ImVec2 max{0.0f, 0.0f};
    bool drawn = false;
};

// Holds names rather than pointers, because a bar or variable may be gone by the time the click is
// carried out.
struct Click {
    std::string bar;
    std::string var;
};

struct DrawState {
    bool active = false;
    TwGraphAPI graphAPI = TW_NO_RENDERER;
    int width = 0;
    int height = 0;
    int64_t lastTicks = 0;
    std::map<std::string, BarState> bars;
    // The user interface reads buttons once per frame: a press and its
    // release inside one frame would be lost, so a release waits for the
    // frame that saw the press.
    bool mousePressUnseen[3] = {};
    bool mouseReleaseWaiting[3] = {};
    bool mousePressUsed[3] = {};
    // A drag that began outside the bars stays the game's over a bar too.
    bool mouseHeldByGame[3] = {};
    bool keyPressUnseen[256] = {};
    bool keyReleaseWaiting[256] = {};
    // Whether a key is down, and whether the user interface had its press:
    // its release goes to the same side (a repeat changes neither), so a
    // key held in the game and let go while a field types is let go there.
    bool keyHeld[256] = {};
    bool keyPressUsed[256] = {};
    // Buttons clicked during a frame run after it: their actions may delete
    // the very bars being drawn.
    std::vector<Click> clicks;
};

// The single state shared by all functions here. Nothing locks it, so drawing and event handling
// must not run at the same time.
DrawState& State() {
    static DrawState state;
    return state;
}

// Exactly one of `var` and `group` is set; DrawItems tells the two apart by testing `group`.
struct Item {
    uint64_t order;
    TwVar* var;
    TwGroup* group;
};

// Collects the direct children of `parent`, null meaning the top level of the bar, and merges
// variables and groups into one sequence by `order`. The items point into the bar, so they are
// valid only while it keeps those variables and groups.
std::vector<Item> Children(const TwBar& bar, const TwGroup* parent) {
    std::vector<Item> items;
    for (const auto& var : bar.GetVars())
        if (var->group == parent) items.push_back({var->order, var.get(), nullptr});
    for (const auto& group : bar.GetGroups())
        if (group->parent == parent) items.push_back({group->order, nullptr, group.get()});
    std::sort(items.begin(), items.end(),
              [](const Item& a, const Item& b) { return a.order < b.order; });
    return items;
}

// Draws the label on the left and the editor or text on the right of one row. The editors share
// the ID "##value", so the caller must have pushed an ID unique to the variable. Values are
// written back only when a widget reports a change.
void DrawValue(TwVar& var, const TwBar& bar, BarState& state, bool refresh) {
    const float available = ImGui::GetContentRegionAvail().x;
    // A fixed width is capped at three quarters of the row so that the label keeps some room: with
    // 300 available, a width of 280 becomes 225, and no set width gives 150.
    const float valueWidth = bar.valuesWidth_ > 0
                                 ? std::min(static_cast<float>(bar.valuesWidth_), available * 0.75f)
                                 : available * 0.5f;
    const float startX = ImGui::GetCursorPosX();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(var.label.c_str());
    ImGui::SameLine(startX + available - valueWidth);
    ImGui::SetNextItemWidth(valueWidth);

    if (var.readOnly) {
        // A variable not seen before is formatted at once, even between refreshes, so it never
        // shows up blank.
        auto shown = state.shown.find(var.name);
        if (refresh || shown == state.shown.end())
            shown = state.shown.insert_or_assign(var.name, var.Format()).first;
        ImGui::TextUnformatted(shown->second.c_str());
        return;
    }

    char format[16];
    // Builds a printf format at run time: precision 2 gives "%.2f", and a negative precision falls
    // back to three decimals.
    std::snprintf(format, sizeof(format), "%%.%df", var.precision >= 0 ? var.precision : 3);
    if (var.type == TW_TYPE_BOOLCPP) {
        bool value = var.GetBool();
        if (ImGui::Checkbox("##value", &value)) var.SetBool(value);
    } else if (var.type == TW_TYPE_FLOAT) {
        float value = static_cast<float>(var.GetNumber());
        const float step = static_cast<float>(var.GetStep());
        if (ImGui::InputFloat("##value", &value, step, step * 10.0f, format)) var.SetNumber(value);
    } else if (var.type == TW_TYPE_INT32 || var.type == TW_TYPE_UINT32) {
        const bool isSigned = var.type == TW_TYPE_INT32;
        const ImGuiDataType dataType = isSigned ? ImGuiDataType_S32 : ImGuiDataType_U32;
        const double number = var.GetNumber();
        // Only the variable of the matching type receives the number; the other gets 0. Converting
        // a double outside the target's range is undefined, as 3000000000 would be for int32_t.
        int32_t signedValue = static_cast<int32_t>(isSigned ? number : 0);
        uint32_t unsignedValue = static_cast<uint32_t>(isSigned ? 0 : number);
        void* value = isSigned ? static_cast<void*>(&signedValue) : &unsignedValue;
        // Whole numbers need a step of at least 1: a step of 0.25 would be cut to 0 and the
        // buttons would do nothing.
        const uint32_t step = static_cast<uint32_t>(std::max(1.0, var.GetStep()));
        const uint32_t fastStep = step * 10;
        if (ImGui::InputScalar("##value", dataType, value, &step, &fastStep))
            var.SetNumber(isSigned ? double(signedValue) : double(unsignedValue));
    } else if (var.type == TW_TYPE_DIR3F) {
        float values[3];
        var.GetFloats(values);
        const float speed = var.step > 0.0 ? static_cast<float>(var.step) : 0.01f;
        const float low = var.hasMin ? static_cast<float>(var.min) : 0.0f;
        const float high = var.hasMax ? static_cast<float>(var.max) : 0.0f;  // equal: no clamp
        if (ImGui::DragFloat3("##value", values, speed, low, high, format)) var.SetFloats(values);
    } else if (var.IsString()) {
        // The buffer has one byte more than the string size, and the copy stops short of that
        // byte, so the text always ends in a zero even when it has to be cut.
        std::vector<char> buffer(static_cast<size_t>(var.GetStringSize()) + 1, '\0');
        const std::string text = var.GetText();
        std::copy(text.begin(), text.begin() + std::min(text.size(), buffer.size() - 1),
                  buffer.begin());
        if (ImGui::InputText("##value", buffer.data(), buffer.size())) var.SetText(buffer.data());
    } else if (var.IsEnum()) {
        const std::string current = var.Format();
        if (ImGui::BeginCombo("##value", current.c_str())) {
            // Reached only while the list is open, so the raw value is read just then. EndCombo
            // belongs inside this branch as well, since ImGui allows it only after BeginCombo
            // returned true.
            int32_t selected;
            var.Read(&selected);
            int index = 0;
            for (const auto& [number, label] : var.GetEnumValues()) {
                // The running index keeps entries with the same label apart, as ImGui would
                // otherwise derive one ID for both.
                ImGui::PushID(index++);
                if (ImGui::Selectable(label.c_str(), number == selected)) {
                    const int32_t chosen = number;
                    var.Write(&chosen);
                }
                ImGui::PopID();
            }
            ImGui::EndCombo();
        }
    }
}

// Draws one level of the bar and calls itself for each open group. Button clicks are only recorded
// here; Draw runs them once the frame is finished.
void DrawItems(TwBar& bar, BarState& state, const TwGroup* parent, bool refresh) {
    DrawState& drawState = State();
    for (const Item& item : Children(bar, parent)) {
        if (item.group) {
            TwGroup& group = *item.group;
            // The prefixes "group:" and "var:" keep a group and a variable of the same name from
            // sharing an ID.
            ImGui::PushID(("group:" + group.name).c_str());
            auto applied = state.openedVersions.find(group.name);
            // The program's setting is forced only when its version differs from the one applied
            // last. Forcing it in every frame would undo the user's clicks. SetNextItemOpen acts
            // on the next item, so it has to stand before TreeNodeEx.
            if (applied == state.openedVersions.end() || applied->second != group.openedVersion) {
                ImGui::SetNextItemOpen(group.opened, ImGuiCond_Always);
                state.openedVersions[group.name] = group.openedVersion;
            }
            // Stores what the user sees back into the group, so a click on its header becomes the
            // group's state.
            group.opened =
                ImGui::TreeNodeEx("##group", ImGuiTreeNodeFlags_Framed, "%s", group.label.c_str());
            if (group.opened) {
                DrawItems(bar, state, &group, refresh);
                ImGui::TreePop();
            }
            ImGui::PopID();
            continue;
        }
        TwVar& var = *item.var;
        if (var.kind == TwVar::Separator) {
            ImGui::Separator();
            continue;
        }
        ImGui::PushID(("var:" + var.name).c_str());
        if (var.kind == TwVar::Button) {
            // A width of -FLT_MIN makes ImGui stretch the button to the right edge of the content
            // area.
            if (ImGui::Button(var.label.c_str(), ImVec2(-FLT_MIN, 0.0f)))
                drawState.clicks.push_back({bar.GetName(), var.name});
        } else {
            DrawValue(var, bar, state, refresh);
        }
        ImGui::PopID();
    }
}

void DrawBar(TwBar& bar, int index, double now) {
    BarState& state = State().bars[bar.GetName()];
    // One decision per bar and frame, so all its read-only values change together. With a refresh
    // of 0.5 and a last refresh at 10.0, the next comes in the first frame at or after 10.5.
    const bool refresh = now - state.lastRefresh >= bar.refresh_;
    if (refresh) state.lastRefresh = now;

    // Staggers the starting places so title bars do not cover one another: bars 0, 1 and 2 start
    // at 16, 40 and 64 on both axes. FirstUseEver leaves later moves by the user alone.
    const float offset = 16.0f + 24.0f * static_cast<float>(index);
    ImGui::SetNextWindowPos(ImVec2(offset, offset), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(
        ImVec2(static_cast<float>(bar.width_), static_cast<float>(bar.height_)),
        ImGuiCond_FirstUseEver);
    const float r = bar.color_[0] / 255.0f;
    const float g = bar.color_[1] / 255.0f;
    const float b = bar.color_[2] / 255.0f;
    const ImVec4 title(r, g, b, 1.0f);
    ImGui::PushStyleColor(ImGuiCol_TitleBg, title);
    ImGui::PushStyleColor(ImGuiCol_TitleBgActive, title);
    ImGui::PushStyleColor(ImGuiCol_TitleBgCollapsed, title);
    ImGui::PushStyleColor(ImGuiCol_WindowBg,
                          ImVec4(r * 0.3f, g * 0.3f, b * 0.3f, bar.alpha_ / 255.0f));
    // ImGui takes the window's identity from the part after "###", so a changed label keeps the
    // window's place and size.
    const std::string name = bar.label_ + "###" + bar.GetName();
    const bool expanded = ImGui::Begin(name.c_str(), nullptr, ImGuiWindowFlags_NoFocusOnAppearing);
    const ImVec2 position = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    state.min = position;
    state.max = ImVec2(position.x + size.x, position.y + size.y);
    state.drawn = true;
    // A collapsed window skips its items, but End must follow Begin whatever Begin returned. The
    // pop count below must match the four colours pushed above.
    if (expanded) DrawItems(bar, state, nullptr, refresh);
    ImGui::End();
    ImGui::PopStyleColor(4);
}

// Tests the rectangles of the last drawn frame. The right and bottom edges are outside: a bar from
// 16 to 216 contains 215 but not 216.
bool OverBar(float x, float y) {
    for (const auto& [name, state] : State().bars) {
        if (state.drawn && x >= state.min.x && x < state.max.x && y >= state.min.y &&
            y < state.max.y)
            return true;
    }
    return false;
}

// Tells ImGui which entry of KeysDown stands for each of its keys. HandleEvent fills KeysDown by
// event key, so both must use the same codes, and these must stay below 256.
void MapKeys(ImGuiIO& io) {
    io.KeyMap[ImGuiKey_Tab] = KeyCode::Tab;
    io.KeyMap[ImGuiKey_LeftArrow] = KeyCode::Left;
    io.KeyMap[ImGuiKey_RightArrow] = KeyCode::Right;
    io.KeyMap[ImGuiKey_UpArrow] = KeyCode::Up;
    io.KeyMap[ImGuiKey_DownArrow] = KeyCode::Down;
    io.KeyMap[ImGuiKey_PageUp] = KeyCode::PageUp;
    io.KeyMap[ImGuiKey_PageDown] = KeyCode::PageDown;
    io.KeyMap[ImGuiKey_Home] = KeyCode::Home;
    io.KeyMap[ImGuiKey_End] = KeyCode::End;
    io.KeyMap[ImGuiKey_Insert] = KeyCode::Insert;
    io.KeyMap[ImGuiKey_Delete] = KeyCode::Delete;
    io.KeyMap[ImGuiKey_Backspace] = KeyCode::Backspace;
    io.KeyMap[ImGuiKey_Space] = KeyCode::Space;
    io.KeyMap[ImGuiKey_Enter] = KeyCode::Return;
    io.KeyMap[ImGuiKey_Escape] = KeyCode::Escape;
    io.KeyMap[ImGuiKey_KeyPadEnter] = KeyCode::Return;
    io.KeyMap[ImGuiKey_A] = KeyCode::Letter('A');
    io.KeyMap[ImGuiKey_C] = KeyCode::Letter('C');
    io.KeyMap[ImGuiKey_V] = KeyCode::Letter('V');
    io.KeyMap[ImGuiKey_X] = KeyCode::Letter('X');
    io.KeyMap[ImGuiKey_Y] = KeyCode::Letter('Y');
    io.KeyMap[ImGuiKey_Z] = KeyCode::Letter('Z');
}

}  // namespace

// Returns false when already active, leaving the running context as it is. If the OpenGL backend
// fails, the context is destroyed and the state stays inactive, so a later call can try again.
bool TweakDraw::Initialize(TwGraphAPI graphAPI) {
    DrawState& state = State();
    if (state.active) return false;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Null names stop ImGui from writing its settings and log files, so window places last only as
    // long as the context.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    MapKeys(io);
    ImGui::StyleColorsDark();
    if (graphAPI == TW_OPENGL_CORE) {
        if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
            ImGui::DestroyContext();
            return false;
        }
    } else {
        // Without a renderer the font atlas is still needed to lay text out.
        unsigned char* pixels;
        int width, height;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    }
    state.active = true;
    state.graphAPI = graphAPI;
    // Starts the clock here so the first frame does not measure its length from tick 0.
    state.lastTicks = Clock::ReadMonotonic();
    return true;
}

void TweakDraw::Shutdown() {
    DrawState& state = State();
    if (!state.active) return;
    // The backend goes first because its shutdown still uses the ImGui context. Resetting the
    // state also clears the window size, so SetWindowSize is needed again after a new Initialize.
    if (state.graphAPI == TW_OPENGL_CORE) ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
    state = DrawState();
}

void TweakDraw::SetWindowSize(int width, int height) {
    DrawState& state = State();
    state.width = width;
    state.height = height;
    // A size of 0 announces that the device goes away for a while.
    if (state.active && state.graphAPI == TW_OPENGL_CORE && width == 0 && height == 0)
        ImGui_ImplOpenGL3_DestroyDeviceObjects();
}

bool TweakDraw::Draw() {
    DrawState& state = State();
    if (!state.active || state.width <= 0 || state.height <= 0) return false;

    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(state.width), static_cast<float>(state.height));
    const int64_t ticks = Clock::ReadMonotonic();
    // ImGui requires a positive frame time, and two frames can read the same tick, so the time is
    // held to at least 0.0001 seconds.
    io.DeltaTime = std::max(1.0e-4f, static_cast<float>(ticks - state.lastTicks) /
                                         static_cast<float>(Clock::kTicksPerSecond));
    state.lastTicks = ticks;
    const double now = static_cast<double>(ticks) / Clock::kTicksPerSecond;

    // The game hides the system's pointer and draws its own; over a bar the
    // user interface draws one.
    io.MouseDrawCursor = OverBar(io.MousePos.x, io.MousePos.y);
    // This also creates the OpenGL objects anew if SetWindowSize(0, 0) had them destroyed.
    if (state.graphAPI == TW_OPENGL_CORE) ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    // This frame saw every press; releases that waited for it go out next.
    for (int button = 0; button < 3; ++button) {
        state.mousePressUnseen[button] = false;
        // NewFrame has already copied the buttons, so the change shows in the next frame. A press
        // and release that both came before frame 5 give a button down in frame 5 and up in frame
        // 6.
        if (state.mouseReleaseWaiting[button]) io.MouseDown[button] = false;
        state.mouseReleaseWaiting[button] = false;
    }
    for (int key = 0; key < 256; ++key) {
        state.keyPressUnseen[key] = false;
        if (state.keyReleaseWaiting[key]) io.KeysDown[key] = false;
        state.keyReleaseWaiting[key] = false;
    }

    // Forget the bars that are gone.
    for (auto it = state.bars.begin(); it != state.bars.end();) {
        // Clearing `drawn` first means a bar that is hidden this frame no longer catches the
        // pointer; DrawBar sets it again for the visible ones.
        if (TwFindBar(it->first)) {
            it->second.drawn = false;
            ++it;
        } else {
            it = state.bars.erase(it);
        }
    }
    int index = 0;
    for (const auto& bar : TwGetBars()) {
        if (bar->visible_) DrawBar(*bar, index, now);
        // Hidden bars are counted too, so a bar's starting place does not depend on which others
        // are visible.
        ++index;
    }
    ImGui::Render();
    if (state.graphAPI == TW_OPENGL_CORE) ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

    std::vector<Click> clicks;
    // The list is moved out before any action runs, so an action that changes the shared state,
    // for instance through Shutdown, does not disturb this loop.
    clicks.swap(state.clicks);
    for (const Click& click : clicks) {
        // Looked up afresh for each click, since the action before it may have removed the bar or
        // put a variable of another kind under the same name.
        TwBar* bar = TwFindBar(click.bar);
        TwVar* var = bar ? bar->FindVar(click.var) : nullptr;
        if (var && var->kind == TwVar::Button) var->Press();
    }
    return true;
}

// Returns true when the bars take the event and the game should ignore it. ImGui is told of the
// event in either case. The WantCapture flags it consults were set by the last NewFrame, so they
// describe the previous frame.
bool TweakDraw::HandleEvent(const TwInputEvent& event) {
    DrawState& state = State();
    if (!state.active) return false;
    ImGuiIO& io = ImGui::GetIO();
    io.KeyShift = (event.modifiers & TW_KMOD_SHIFT) != 0;
    io.KeyCtrl = (event.modifiers & TW_KMOD_CTRL) != 0;
    io.KeyAlt = (event.modifiers & TW_KMOD_ALT) != 0;
    const bool validKey = event.key >= 0 && event.key < 256;
    const int button = event.button;
    const bool validButton = button >= 0 && button < 3;

    switch (event.kind) {
        case TwInputEvent::KeyDown:
            if (validKey) {
                io.KeysDown[event.key] = true;
                state.keyPressUnseen[event.key] = true;
                state.keyReleaseWaiting[event.key] = false;
                // Only the first press decides the owner. Repeats arrive with the key already held
                // and must not hand it to the other side midway.
                if (!state.keyHeld[event.key]) {
                    state.keyHeld[event.key] = true;
                    state.keyPressUsed[event.key] = io.WantCaptureKeyboard;
                }
            }
            return io.WantCaptureKeyboard;
        case TwInputEvent::KeyUp:
            if (validKey) {
                // If no frame has seen the press yet, the key stays down for ImGui until Draw has
                // run one. The return value does not wait for that.
                if (state.keyPressUnseen[event.key])
                    state.keyReleaseWaiting[event.key] = true;
                else
                    io.KeysDown[event.key] = false;
                const bool used = state.keyPressUsed[event.key];
                state.keyHeld[event.key] = false;
                state.keyPressUsed[event.key] = false;
                return used;
            }
            return io.WantCaptureKeyboard;
        case TwInputEvent::Text:
            if (event.text) io.AddInputCharactersUTF8(event.text);
            return io.WantTextInput;
        case TwInputEvent::MouseMove:
            io.MousePos = ImVec2(static_cast<float>(event.x), static_cast<float>(event.y));
            // While a button pressed outside the bars is held, each move goes to the game, even
            // with the pointer over a bar.
            for (bool held : state.mouseHeldByGame)
                if (held) return false;
            return OverBar(io.MousePos.x, io.MousePos.y) || io.WantCaptureMouse;
        case TwInputEvent::MouseButtonDown: {
            io.MousePos = ImVec2(static_cast<float>(event.x), static_cast<float>(event.y));
            if (!validButton) return false;
            io.MouseDown[button] = true;
            state.mousePressUnseen[button] = true;
            state.mouseReleaseWaiting[button] = false;
            // Settled once at the press: the bars own the button if the pointer is over one or
            // ImGui already wants the mouse. The matching release reads this value.
            state.mousePressUsed[button] =
                OverBar(io.MousePos.x, io.MousePos.y) || io.WantCaptureMouse;
            state.mouseHeldByGame[button] = !state.mousePressUsed[button];
            return state.mousePressUsed[button];
        }
        case TwInputEvent::MouseButtonUp: {
            io.MousePos = ImVec2(static_cast<float>(event.x), static_cast<float>(event.y));
            if (!validButton) return false;
            if (state.mousePressUnseen[button])
                state.mouseReleaseWaiting[button] = true;
            else
                io.MouseDown[button] = false;
            // A release belongs to whoever had the press.
            const bool used = state.mousePressUsed[button];
            state.mousePressUsed[button] = false;
            state.mouseHeldByGame[button] = false;
            return used;
        }
        case TwInputEvent::MouseWheel:
            // Added rather than assigned, so several wheel events before one frame sum up: 1, 1
            // and -1 scroll by 1.
            io.MouseWheel += event.wheel;
            return OverBar(io.MousePos.x, io.MousePos.y) || io.WantCaptureMouse;
    }
    return false;
}

}  // namespace Vantorin
