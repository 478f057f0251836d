#include "platform/Window.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/Assert.h"
#include "core/Core.h"
#include "core/Settings.h"
#include "core/WindowMessages.h"
#include "platform/KeyMapping.h"
#include "platform/QuitSignals.h"
#include "platform/TweakScreen.h"

namespace Vantorin {

namespace {

void Broadcast(Message& message) {
    Singleton<Core>::Instance()->Broadcast(&message);
}

void BroadcastQuit() {
    Message quit(MessageType::Quit);
    Broadcast(quit);
}

// Window coordinates as the messages carry them: never negative (SDL reports
// positions left of or above the window while a button holds the pointer).
float Coordinate(int value) {
    return static_cast<float>(std::clamp(value, 0, 65535));
}

// A pointer position in a window of shownWidth x shownHeight taken to the
// pixels of the picture of width x height stretched over it.
void ToPicture(int& x, int& y, int shownWidth, int shownHeight, int width, int height) {
    if (shownWidth <= 0 || shownHeight <= 0 || width <= 0 || height <= 0) return;
    if (shownWidth != width) x = static_cast<int>(static_cast<int64_t>(x) * width / shownWidth);
    if (shownHeight != height) y = static_cast<int>(static_cast<int64_t>(y) * height / shownHeight);
}

// The wheel in notches, positive away from the user whatever the system's
// scrolling direction.
float WheelNotches(const SDL_MouseWheelEvent& wheel) {
    const float notches = wheel.preciseY;
    return wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -notches : notches;
}

// Keeps the OpenGL libraries and the driver they loaded until the process
// ends. SDL unloads them with the last OpenGL window, which gains nothing at
// exit and turns whatever they leaked into reports from unknown modules that
// no suppression can name.
void KeepGraphicsLibrariesLoaded() {
    std::vector<std::string> libraries;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            const char* name = info->dlpi_name;
            if (name && (std::strstr(name, "libEGL") || std::strstr(name, "libGL") ||
                         std::strstr(name, "_dri.so") || std::strstr(name, "libgallium") ||
                         std::strstr(name, "libglapi")))
                static_cast<std::vector<std::string>*>(out)->push_back(name);
            return 0;
        },
        &libraries);
    for (const std::string& library : libraries)
        dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

#if VANTORIN_DEVELOPMENT
int TweakModifiers(uint16_t modifiers) {
    int result = TW_KMOD_NONE;
    if (modifiers & KMOD_SHIFT) result |= TW_KMOD_SHIFT;
    if (modifiers & KMOD_CTRL) result |= TW_KMOD_CTRL;
    if (modifiers & KMOD_ALT) result |= TW_KMOD_ALT;
    return result;
}

// True when the tweak bars keep the event from the game.
bool OfferToTweakBars(const SDL_Event& event) {
    TwInputEvent tweak;
    tweak.modifiers = TweakModifiers(static_cast<uint16_t>(SDL_GetModState()));
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            tweak.kind = event.type == SDL_KEYDOWN ? TwInputEvent::KeyDown : TwInputEvent::KeyUp;
            tweak.key = KeyCodeFromSdl(event.key.keysym.sym, event.key.keysym.scancode);
            tweak.modifiers = TweakModifiers(event.key.keysym.mod);
            if (tweak.key == 0) return false;
            break;
        case SDL_TEXTINPUT:
            tweak.kind = TwInputEvent::Text;
            tweak.text = event.text.text;
            break;
        case SDL_MOUSEMOTION:
            tweak.kind = TwInputEvent::MouseMove;
            tweak.x = event.motion.x;
            tweak.y = event.motion.y;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            tweak.kind = event.type == SDL_MOUSEBUTTONDOWN ? TwInputEvent::MouseButtonDown
                                                           : TwInputEvent::MouseButtonUp;
            tweak.x = event.button.x;
            tweak.y = event.button.y;
            if (event.button.button == SDL_BUTTON_LEFT)
                tweak.button = 0;
            else if (event.button.button == SDL_BUTTON_RIGHT)
                tweak.button = 1;
            else if (event.button.button == SDL_BUTTON_MIDDLE)
                tweak.button = 2;
            else
                return false;
            break;
        case SDL_MOUSEWHEEL:
            tweak.kind = TwInputEvent::MouseWheel;
            tweak.wheel = WheelNotches(event.wheel);
            break;
        default:
            return false;
    }
    return TwEventInput(tweak) != 0;
}
#endif

// The game's window, hidden, ready for an OpenGL context; null when the
// window system refuses it.
SDL_Window* MakeHiddenWindow(int width, int height) {
    const char* title = Singleton<Settings>::Exists()
                            ? Singleton<Settings>::Instance()->GetGameTitle().c_str()
                            : "Quorvel";
    return SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                            SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
}

}  // namespace

Window::Window(int width, int height) : width_(width), height_(height) {
    // Quit signals come through QuitSignals, which works without a window
    // too; closing the window asks to quit through the same broadcast.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        LogError("The window system could not start: %s", SDL_GetError());
    } else {
        videoReady_ = true;
        // The graphics system makes its OpenGL context on this window.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window_ = MakeHiddenWindow(width, height);
        if (!window_) {
            const std::string reason = SDL_GetError();
            if (!FallBackToDefaultSize(reason.c_str()))
                LogError("The window could not be made: %s", reason.c_str());
        }
        KeepGraphicsLibrariesLoaded();
        // The game draws its own pointer.
        SDL_ShowCursor(SDL_DISABLE);
    }
    QuitSignals::Install();
}

Window::~Window() {
    QuitSignals::Uninstall();
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    if (videoReady_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::Show() {
    if (window_) SDL_ShowWindow(static_cast<SDL_Window*>(window_));
    // The graphics system has made its context by now, with the driver.
    KeepGraphicsLibrariesLoaded();
}

void Window::SetSize(int width, int height) {
    width_ = width;
    height_ = height;
    if (window_) SDL_SetWindowSize(static_cast<SDL_Window*>(window_), width, height);
}

bool Window::FallBackToDefaultSize(const char* reason) {
    const int width = Settings::kDefaultWidth;
    const int height = Settings::kDefaultHeight;
    if (!videoReady_ || fellBack_ || (width_ == width && height_ == height)) return false;
    fellBack_ = true;
    LogError("A window of %d x %d could not be made: %s; %d x %d is used.", width_, height_, reason,
             width, height);
    // As with a size out of range in the file: the game runs at the default
    // and the file is left for the player to mend.
    if (Singleton<Settings>::Exists()) {
        Singleton<Settings>::Instance()->SetWindowWidth(width);
        Singleton<Settings>::Instance()->SetWindowHeight(height);
    }
    // Made anew rather than resized: what was refused may be the drawable
    // the window system made for it at that size.
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    width_ = width;
    height_ = height;
    window_ = MakeHiddenWindow(width, height);
    if (!window_)
        LogError("The window could not be made at %d x %d either: %s", width, height,
                 SDL_GetError());
    return true;
}

void Window::SendHeldRelease(bool key, int32_t code) {
    for (auto it = heldReleases_.begin(); it != heldReleases_.end(); ++it) {
        if (it->key != key || it->code != code) continue;
        heldReleases_.erase(it);
        if (key) {
            VirtualKey message(static_cast<uint8_t>(code), false);
            Broadcast(message);
        } else {
            MouseButton message(code, MouseButton::Released);
            Broadcast(message);
        }
        return;
    }
}

void Window::Update() {
    if (!Singleton<Core>::Exists()) {
        // Nobody to tell: the report names the missing core; the events wait.
        Singleton<Core>::Instance();
        return;
    }
    // The releases held back by the last pump go first, in their order.
    while (!heldReleases_.empty())
        SendHeldRelease(heldReleases_.front().key, heldReleases_.front().code);
    // Keys (not their repeats) and mouse buttons pressed during this pump:
    // their releases wait for the next one. A later event of the same key or
    // button sends a held release first, so the order stays as it came.
    std::bitset<256> keysPressed;
    bool buttonsPressed[2] = {false, false};
    // A wheel message went out during this pump.
    bool wheelMoved = false;
    SDL_Event event;
    while (videoReady_ && SDL_PollEvent(&event)) {
        // The game draws a picture of width_ x height_, which the window
        // shows stretched over the size the window system gave it (it may
        // keep a window from growing past the desktop's free space).
        int shownWidth = width_, shownHeight = height_;
        if (window_)
            SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &shownWidth, &shownHeight);
        if (event.type == SDL_MOUSEMOTION)
            ToPicture(event.motion.x, event.motion.y, shownWidth, shownHeight, width_, height_);
        else if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP)
            ToPicture(event.button.x, event.button.y, shownWidth, shownHeight, width_, height_);
#if VANTORIN_DEVELOPMENT
        if (OfferToTweakBars(event)) continue;
#endif
        switch (event.type) {
            case SDL_QUIT:
                // Ends the main loop after this frame; the pump goes on.
                BroadcastQuit();
                break;
            case SDL_WINDOWEVENT:
                // Closing the window is the way out, as a quit event is.
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) BroadcastQuit();
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // Held keys repeat their key-down messages.
                const uint8_t key = KeyCodeFromSdl(event.key.keysym.sym, event.key.keysym.scancode);
                if (key == 0) break;
                SendHeldRelease(true, key);
                const bool down = event.type == SDL_KEYDOWN;
                if (!down && keysPressed[key]) {
                    keysPressed[key] = false;
                    heldReleases_.push_back({true, key});
                    break;
                }
                if (down && !event.key.repeat) keysPressed[key] = true;
                VirtualKey message(key, down);
                Broadcast(message);
                break;
            }
            case SDL_MOUSEMOTION: {
                MouseMove message(Coordinate(event.motion.x), Coordinate(event.motion.y));
                Broadcast(message);
                break;
            }
            case SDL_MOUSEBUTTONDOWN: {
                // Every second click of a series is a double click: the left
                // button reports it as such, the right one not at all.
                const bool doubleClick = event.button.clicks % 2 == 0;
                if (event.button.button == SDL_BUTTON_LEFT) {
                    SendHeldRelease(false, MouseButton::Left);
                    buttonsPressed[MouseButton::Left] = true;
                    MouseButton message(MouseButton::Left, doubleClick ? MouseButton::DoubleClick
                                                                       : MouseButton::Pressed);
                    Broadcast(message);
                } else if (event.button.button == SDL_BUTTON_RIGHT) {
                    SendHeldRelease(false, MouseButton::Right);
                    if (doubleClick) break;
                    buttonsPressed[MouseButton::Right] = true;
                    MouseButton message(MouseButton::Right, MouseButton::Pressed);
                    Broadcast(message);
                }
                break;
            }
            case SDL_MOUSEBUTTONUP: {
                if (event.button.button == SDL_BUTTON_LEFT ||
                    event.button.button == SDL_BUTTON_RIGHT) {
                    const int32_t button = event.button.button == SDL_BUTTON_LEFT
                                               ? MouseButton::Left
                                               : MouseButton::Right;
                    SendHeldRelease(false, button);
                    if (buttonsPressed[button]) {
                        buttonsPressed[button] = false;
                        heldReleases_.push_back({false, button});
                        break;
                    }
                    MouseButton message(button, MouseButton::Released);
                    Broadcast(message);
                }
                break;
            }
            case SDL_MOUSEWHEEL: {
                const int32_t delta = static_cast<int32_t>(
                    std::lround(WheelNotches(event.wheel) * MouseWheel::kNotch));
                if (delta == 0) break;  // sideways only
                MouseWheel message(delta);
                Broadcast(message);
                wheelActive_ = true;
                wheelMoved = true;
                break;
            }
            default:
                break;
        }
    }

    if (QuitSignals::IsRaised()) {
        QuitSignals::Clear();
        BroadcastQuit();
    }

    // One pump after the last wheel movement everybody hears that the wheel
    // is idle, so controls bound to it fall back to 0.
    if (!wheelMoved && wheelActive_) {
        MouseWheel idle(0);
        Broadcast(idle);
        wheelActive_ = false;
    }
}

}  // namespace Vantorin
