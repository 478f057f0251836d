#pragma once

#include <cstdint>
#include <vector>

#include "core/Singleton.h"
#include "core/System.h"

namespace Vantorin {

class Message;

// The program's one window and the pump of its events. Each update turns
// the platform's keyboard, mouse and quit events into the engine's messages
// (types 0 to 3 and 7, core/WindowMessages.h), broadcast through the core;
// in the development configuration the tweak bars see every event first and
// keep what they use. The window is made hidden, ready for an OpenGL 3.3
// core context; the entry point shows it once the graphics system is built.
class Window : public Singleton<Window>, public System {
public:
    Window(int width, int height);
    ~Window() override;

    const char* GetName() const override { return "Window"; }
    void HandleMessage(Message*) override {}
    // The event pump.
    void Update() override;

    void Show();
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    // Resizes the window (the graphics system sizes it to the desktop).
    void SetSize(int width, int height);
    // A size the window system or the driver refused (`reason`) gives way,
    // once, to the default size (Settings::kDefaultWidth x kDefaultHeight):
    // reported, the window made anew, and the settings in memory
    // changed while their file keeps the refused size. False, doing nothing,
    // when the window is already at the default size, has fallen back
    // before, or there is no window system.
    bool FallBackToDefaultSize(const char* reason);
    // Whether the size was refused and the default taken instead.
    bool HasFallenBack() const { return fellBack_; }
    // The platform's window, opaque outside Source/platform/ (see
    // platform/NativeWindow.h); null when it could not be made.
    void* GetHandle() const { return window_; }

private:
    // A key or mouse button let go in the pump that pressed it.
    struct HeldRelease {
        bool key;
        // The key code, or the mouse button.
        int32_t code;
    };
    // Sends the held release of this key or button, if there is one.
    void SendHeldRelease(bool key, int32_t code);

    void* window_ = nullptr;
    // Releases held back to the next pump, in the order they came: the
    // frame between sees the press, which a tap shorter than a frame would
    // otherwise never show.
    std::vector<HeldRelease> heldReleases_;
    int width_;
    int height_;
    // A wheel message went out and the wheel has not been reported idle yet.
    bool wheelActive_ = false;
    bool videoReady_ = false;
    bool fellBack_ = false;
};

}  // namespace Vantorin
