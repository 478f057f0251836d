/*
 * Feeds made-up SDL events to a real Window and compares the messages that come out with expected
 * lines of text. The helpers push events into SDL's queue, Pump lets the window work through them
 * as one frame, and MessageLog, added to the Core as a system, writes down what it is sent. Some
 * messages depend on earlier pumps, such as a release held back by one frame, so the order of
 * pushes and pumps matters. The key table is checked without a window.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "KeepDriversLoaded.h"
#include "core/Core.h"
#include "core/KeyCodes.h"
#include "core/WindowMessages.h"
#include "platform/KeyMapping.h"
#include "platform/NativeWindow.h"
#include "platform/TweakScreen.h"

namespace Vantorin {
namespace {

// Writes every message it hears as a line of text.
class MessageLog : public System {
public:
    const char* GetName() const override { return "Log"; }
    void Update() override {}
    // Types without a case of their own are written as their number, so an unexpected message
    // shows up as an extra line. The type decides the cast, so each case must match its message
    // class.
    void HandleMessage(Message* message) override {
        switch (message->type_) {
            case MessageType::VirtualKey: {
                auto* key = static_cast<VirtualKey*>(message);
                lines_.push_back("key " + std::to_string(key->key_) + " " +
                                 std::to_string(key->down_));
                break;
            }
            case MessageType::MouseButton: {
                auto* button = static_cast<MouseButton*>(message);
                lines_.push_back("button " + std::to_string(button->button_) + " " +
                                 std::to_string(button->state_));
                break;
            }
            case MessageType::MouseWheel:
                lines_.push_back("wheel " +
                                 std::to_string(static_cast<MouseWheel*>(message)->delta_));
                break;
            case MessageType::MouseMove: {
                auto* move = static_cast<MouseMove*>(message);
                lines_.push_back("move " + std::to_string(int(move->x_)) + " " +
                                 std::to_string(int(move->y_)));
                break;
            }
            default:
                lines_.push_back("type " + std::to_string(message->type_));
        }
    }
    // Swapping leaves the log empty, so each call gives just the messages since the last one.
    std::vector<std::string> Take() {
        std::vector<std::string> lines;
        lines.swap(lines_);
        return lines;
    }
    std::vector<std::string> lines_;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The log listens before the window exists, so start-up messages are heard too. The Take
        // below throws them away; otherwise they would turn up in a test's first Pump.
        core_.AddSystem(&log_);
        window_ = std::make_unique<Window>(320, 240);
        KeepDriversLoaded();
        window_->Update();  // the window's own start-up events
        log_.Take();
    }
    void TearDown() override {
        // The window goes first, while the core and the log still live. The core was given a plain
        // pointer to log_, and members die in reverse order, log_ before core_, so the systems are
        // removed here before that pointer goes stale.
        window_.reset();
        core_.RemoveAllSystems();
        TwTerminate();
    }

    static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    static void Key(uint32_t type, SDL_Keycode symbol, uint8_t repeat = 0, uint16_t mod = 0) {
        SDL_Event event = {};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat;
        event.key.keysym.sym = symbol;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(symbol);
        event.key.keysym.mod = mod;
        Push(event);
    }
    static void Button(uint32_t type, uint8_t button, uint8_t clicks, int x = 5, int y = 5) {
        SDL_Event event = {};
        event.type = type;
        event.button.button = button;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = clicks;
        event.button.x = x;
        event.button.y = y;
        Push(event);
    }
    // event.wheel.y holds whole notches, cut toward zero, and preciseY the exact amount. Flipped
    // only marks the direction; the sign of the amount is sent as given.
    static void Wheel(float notches, bool flipped = false) {
        SDL_Event event = {};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.y = static_cast<int>(notches);
        event.wheel.preciseY = notches;
        event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
        Push(event);
    }
    static void Move(int x, int y) {
        SDL_Event event = {};
        event.type = SDL_MOUSEMOTION;
        event.motion.x = x;
        event.motion.y = y;
        Push(event);
    }
    std::vector<std::string> Pump() {
        window_->Update();
        return log_.Take();
    }

    Core core_;
    MessageLog log_;
    std::unique_ptr<Window> window_;
};

using Lines = std::vector<std::string>;

TEST_F(WindowTest, IsMadeHiddenForAnOpenGlContext) {
    SDL_Window* native = GetNativeWindow(*window_);
    ASSERT_NE(native, nullptr);
    EXPECT_STREQ(window_->GetName(), "Window");
    const uint32_t flags = SDL_GetWindowFlags(native);
    EXPECT_TRUE(flags & SDL_WINDOW_OPENGL);
    EXPECT_TRUE(flags & SDL_WINDOW_HIDDEN);
    EXPECT_STREQ(SDL_GetWindowTitle(native), "Quorvel");
    EXPECT_EQ(window_->GetWidth(), 320);
    EXPECT_EQ(window_->GetHeight(), 240);

    SDL_GLContext context = SDL_GL_CreateContext(native);
    ASSERT_NE(context, nullptr) << SDL_GetError();
    KeepDriversLoaded();
    int value = 0;
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &value);
    EXPECT_EQ(value, 3);
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &value);
    EXPECT_EQ(value, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_DeleteContext(context);

    window_->Show();
    EXPECT_FALSE(SDL_GetWindowFlags(native) & SDL_WINDOW_HIDDEN);
}

TEST_F(WindowTest, HeldKeysRepeatThenRelease) {
    Key(SDL_KEYDOWN, SDLK_a);
    Key(SDL_KEYDOWN, SDLK_a, 1);
    Key(SDL_KEYDOWN, SDLK_a, 1);
    Key(SDL_KEYUP, SDLK_a);
    Key(SDL_KEYDOWN, SDLK_F4);
    Key(SDL_KEYDOWN, SDLK_KP_PLUS);
    Key(SDL_KEYDOWN, SDLK_RIGHTBRACKET);
    Key(SDL_KEYDOWN, SDLK_APPLICATION);  // no code: no message
    // A key let go in the pump that pressed it is let go at the start of the
    // next pump, so the frame between sees it held.
    EXPECT_EQ(Pump(),
              (Lines{"key 65 1", "key 65 1", "key 65 1", "key 115 1", "key 107 1", "key 221 1"}));
    EXPECT_EQ(Pump(), (Lines{"key 65 0"}));

    // A key pressed in an earlier pump is let go at once, as is one whose
    // only messages in the pump are repeats.
    Key(SDL_KEYUP, SDLK_F4);
    Key(SDL_KEYDOWN, SDLK_KP_PLUS, 1);
    Key(SDL_KEYUP, SDLK_KP_PLUS);
    EXPECT_EQ(Pump(), (Lines{"key 115 0", "key 107 1", "key 107 0"}));
    // A second press in the same pump sends the held release before it.
    Key(SDL_KEYDOWN, SDLK_a);
    Key(SDL_KEYUP, SDLK_a);
    Key(SDL_KEYDOWN, SDLK_a);
    Key(SDL_KEYUP, SDLK_a);
    // The first release is held, the second press sends it ahead of itself, and the second release
    // is held in turn, which leaves "key 65 0" for the next pump.
    EXPECT_EQ(Pump(), (Lines{"key 65 1", "key 65 0", "key 65 1"}));
    EXPECT_EQ(Pump(), (Lines{"key 65 0"}));
    EXPECT_EQ(Pump(), Lines{});
}

TEST_F(WindowTest, LeftDoubleClickAndRightDoubleClick) {
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1);
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1);
    // A click count of 2 marks the second press of a left double click, which is logged with state
    // 257 = 256 + 1 instead of 1.
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2);
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 2);
    // The last release was in the pump of its press: it waits for the next.
    EXPECT_EQ(Pump(), (Lines{"button 0 1", "button 0 0", "button 0 257"}));

    // The second press of a right double click says nothing; a third click
    // starts a new series.
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1);
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1);
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 2);
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 2);
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 3);
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1);
    // The first line is the left button's release from the pump before. The two right releases
    // stand next to each other because the press between them is silent, and the middle button
    // makes no message at all.
    EXPECT_EQ(Pump(),
              (Lines{"button 0 0", "button 1 1", "button 1 0", "button 1 0", "button 1 1"}));
}

TEST_F(WindowTest, WheelThenIdleInTheFirstQuietFrame) {
    Wheel(1.0f);  // away from the user: forward, zooming in
    EXPECT_EQ(Pump(), (Lines{"wheel 120"}));
    // One notch counts 120, so -2 notches give -240. The flipped notch of +1 has its sign turned
    // round and gives -120.
    Wheel(-2.0f);
    Wheel(1.0f, true);  // the system's reversed scrolling is undone
    EXPECT_EQ(Pump(), (Lines{"wheel -240", "wheel -120"}));
    EXPECT_EQ(Pump(), (Lines{"wheel 0"}));
    EXPECT_EQ(Pump(), Lines{});
    Wheel(0.0f);  // sideways only
    EXPECT_EQ(Pump(), Lines{});
}

TEST_F(WindowTest, PointerMovesInWindowCoordinates) {
    Move(10, 20);
    // A negative coordinate is raised to 0, but 300 passes although the window is 240 high:
    // nothing is cut at the lower edge.
    Move(-5, 300);
    EXPECT_EQ(Pump(), (Lines{"move 10 20", "move 0 300"}));
}

// The window system may give the window another size than the one asked for
// (a desktop-sized window made to fit between the panels): the picture is
// shown stretched over it, and the pointer is taken to the picture's pixels.
TEST_F(WindowTest, APointerInAWindowSizedOtherwiseIsInThePicturesPixels) {
    SDL_Window* native = GetNativeWindow(*window_);
    ASSERT_NE(native, nullptr);
    // This goes past the Window class, so its own size stays 320 by 240. The horizontal scale is
    // then 320 / 160 = 2 and the vertical one 240 / 480 = 0.5, which takes (80, 240) to (160,
    // 120).
    SDL_SetWindowSize(native, 160, 480);  // the window system's size, not ours
    Pump();
    Move(80, 240);
    Move(160, 480);
    EXPECT_EQ(Pump(), (Lines{"move 160 120", "move 320 240"}));
    EXPECT_EQ(window_->GetWidth(), 320);

    // SetSize changes the real window along with the picture, so the scale is 1 again. Had the
    // window stayed 160 by 480, the point would come out as (320, 240).
    window_->SetSize(640, 480);
    Move(80, 240);
    EXPECT_EQ(Pump(), (Lines{"move 80 240"}));
}

TEST_F(WindowTest, QuitFromTheSystemClosingTheWindowAndSignals) {
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    Push(quit);
    Key(SDL_KEYDOWN, SDLK_b);  // the pump goes on after the quit
    EXPECT_EQ(Pump(), (Lines{"type 7", "key 66 1"}));
    // The quit message also stops the core, yet later pumps still deliver messages.
    EXPECT_FALSE(core_.IsRunning());

    SDL_Event close = {};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(GetNativeWindow(*window_));
    Push(close);
    EXPECT_EQ(Pump(), (Lines{"type 7"}));

    // raise returns after the handler has run, and the quit message comes with the next pump.
    // Without a handler the default action of SIGINT or SIGTERM would end the test program.
    raise(SIGINT);
    EXPECT_EQ(Pump(), (Lines{"type 7"}));
    raise(SIGTERM);
    EXPECT_EQ(Pump(), (Lines{"type 7"}));
    EXPECT_EQ(Pump(), Lines{});
}

// The scancode stands in for symbols that have no code of their own, such as accented letters.
// Keypad digits keep codes apart from the top row, 0x60 against 0x30 for zero, while both Enter
// keys share 0x0D. A result of 0 means the key has no code.
TEST(KeyMappingTest, SdlKeysToKeyCodes) {
    struct Case {
        SDL_Keycode symbol;
        SDL_Scancode scancode;
        int key;
    };
    const Case cases[] = {
        {SDLK_a, SDL_SCANCODE_A, 0x41},
        {SDLK_z, SDL_SCANCODE_Z, 0x5A},
        {SDLK_0, SDL_SCANCODE_0, 0x30},
        {SDLK_9, SDL_SCANCODE_9, 0x39},
        {SDLK_F1, SDL_SCANCODE_F1, 0x70},
        {SDLK_F12, SDL_SCANCODE_F12, 0x7B},
        {SDLK_UP, SDL_SCANCODE_UP, KeyCode::Up},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, KeyCode::Down},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, KeyCode::Left},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, KeyCode::Right},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, 0x0D},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0x0D},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0x08},
        {SDLK_TAB, SDL_SCANCODE_TAB, 0x09},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0x1B},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, 0x20},
        {SDLK_HOME, SDL_SCANCODE_HOME, 0x24},
        {SDLK_END, SDL_SCANCODE_END, 0x23},
        {SDLK_KP_0, SDL_SCANCODE_KP_0, 0x60},
        {SDLK_KP_1, SDL_SCANCODE_KP_1, 0x61},
        {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 0x6B},
        {SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, 0x6D},
        {SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, 0xDB},
        {SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, 0xDD},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 0x10},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 0x11},
        // Keys of other layouts keep the code of their place.
        {0xE9 /* é */, SDL_SCANCODE_2, 0x32},
        {0xFC /* ü */, SDL_SCANCODE_LEFTBRACKET, 0xDB},
        {0x3B1 /* α */, SDL_SCANCODE_A, 0x41},
        {SDLK_APPLICATION, SDL_SCANCODE_APPLICATION, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyCodeFromSdl(c.symbol, c.scancode), c.key) << SDL_GetKeyName(c.symbol);
}

#if VANTORIN_DEVELOPMENT
TEST_F(WindowTest, TweakBarsKeepWhatTheyUse) {
    TwBar* bar = TwNewBar("Quorvel");
    float multiplier = 1.0f;
    TwAddVarRW(bar, "Frame Time Multiplier", TW_TYPE_FLOAT, &multiplier,
               "step=0.25 min=0.0 max=10.0 keydecr=F3 keyincr=F4");
    // Shortcuts work before TwInit and without a drawn bar. F4 takes the multiplier from 1.0 to
    // 1.25 and both its events are kept, so the one line in the log is the press with shift held.
    Key(SDL_KEYDOWN, SDLK_F4);
    Key(SDL_KEYUP, SDLK_F4);
    Key(SDL_KEYDOWN, SDLK_F4, 0, KMOD_LSHIFT);  // not the shortcut
    EXPECT_EQ(Pump(), (Lines{"key 115 1"}));
    EXPECT_FLOAT_EQ(multiplier, 1.25f);

    // With the bars on screen the pointer over a bar is theirs.
    ASSERT_EQ(TwInit(TW_NO_RENDERER, nullptr), 1);
    TwWindowSize(320, 240);
    TwDraw();
    // (30, 30) lies on the bar, so the move, both button events and the wheel are kept there.
    // (300, 230) is outside it, and from that move on the events reach the log again.
    Move(30, 30);
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 30, 30);
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 30, 30);
    Wheel(1.0f);
    Move(300, 230);
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 300, 230);
    EXPECT_EQ(Pump(), (Lines{"move 300 230", "button 1 1"}));
}
#endif

}  // namespace
}  // namespace Vantorin
