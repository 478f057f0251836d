#include "game/Entry.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Assert.h"
#include "core/Console.h"
#include "core/Core.h"
#include "core/CoreTweakEntries.h"
#include "core/DataManager.h"
#include "core/Events.h"
#include "core/Factory.h"
#include "core/NetworkMemory.h"
#include "core/PRNG.h"
#include "core/Settings.h"
#include "core/Stopwatch.h"
#include "core/TweakBar.h"
#include "flow/GameLogic.h"
#include "flow/NetworkTestingState.h"
#include "flow/Openings.h"
#include "game/DataFolders.h"
#include "input/Input.h"
#include "network/BaseSocket.h"
#include "network/MessageRouter.h"
#include "network/MessageSerializer.h"
#include "network/Network.h"
#include "physics/PhysicsWorld.h"
#include "platform/MessageBox.h"
#include "platform/RenderDevice.h"
#include "platform/Window.h"
#include "rendering/Graphics.h"
#include "sound/Sound.h"

namespace Vantorin {

namespace {

// VANTORIN_QUIT_AT=<seconds>: the program ends once the game time has run
// that long, so VANTORIN_SCREENSHOT keeps that moment of any screen. Game
// time, not the wall clock: a loaded machine reaches the same moment later.
// A frame in which step mode holds the world (the level editor, the pause
// menu) runs no game time: it counts one default frame, so a run that opens
// on a held world ends as well.
class QuitAt : public System {
public:
    // Below 0: never.
    explicit QuitAt(float seconds) : seconds_(seconds) {}
    const char* GetName() const override { return "QuitAt"; }
    void HandleMessage(Message*) override {}
    void Update() override {
        if (seconds_ < 0.0f || !Core::Exists()) return;
        const Core& core = *Core::Instance();
        const float dt = core.GetDt();
        elapsed_ += core.GetStepMode() && dt == 0.0f ? Core::GetDefaultFrameTime() : dt;
        if (elapsed_ < seconds_) return;
        seconds_ = -1.0f;
        Message quit(MessageType::Quit);
        Core::Instance()->Broadcast(&quit);
    }

private:
    float seconds_;
    // The game time of the frames so far, held frames counted as above.
    float elapsed_ = 0.0f;
};

// The seconds of a quit variable (VANTORIN_QUIT_AT, or the Economy
// screen's VANTORIN_ECONOMY_QUIT_AT, passed on to that screen): -1
// (never) when it is unset or empty; false (after a report) for anything but
// a number of seconds from 0 up, so a mistyped value does not leave an
// automated run going for ever.
bool ReadQuitSeconds(const char* variable, float& seconds) {
    seconds = -1.0f;
    const char* text = std::getenv(variable);
    if (text == nullptr || *text == '\0') return true;
    char* end = nullptr;
    const float value = std::strtof(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value) || value < 0.0f) {
        std::fprintf(stderr,
                     "%s is \"%s\": it takes the game time in seconds (0 or more) "
                     "after which the program ends.\n",
                     variable, text);
        return false;
    }
    seconds = value;
    return true;
}

// False (after a report naming the known values) for a VANTORIN_ASSERT value
// that chooses no answer; unset or empty, the run's own choice stands.
bool KnownAssertPolicy() {
    const char* value = std::getenv("VANTORIN_ASSERT");
    AssertPolicy policy;
    if (value == nullptr || *value == '\0' || ParseAssertPolicy(value, policy)) return true;
    std::fprintf(stderr,
                 "Unknown VANTORIN_ASSERT value \"%s\"; the known values are: dialog continue "
                 "abort\n",
                 value);
    return false;
}

const char* const kUsage =
    "Usage: Vantorin [--server] [--wait SECONDS] [--offline] [--discovery-port PORT]\n"
    "                [--discovery-address A.B.C.D]\n"
    "  --server          run the game server: clients on the local network join it\n"
    "  --wait SECONDS    look for a server at most this long at start (default 10; 0: for ever)\n"
    "  --offline         do not look for a server\n"
    "  --discovery-port PORT       the discovery port (default: the settings file's)\n"
    "  --discovery-address A.B.C.D where hellos are broadcast (default 255.255.255.255;\n"
    "                              127.255.255.255 stays on this machine)\n";

// False (after a report naming the known values) for a VANTORIN_START value
// it does not know, so a misspelt name is not taken for the introduction.
bool KnownOpening(const std::string& value) {
    if (Openings::IsKnown(value)) return true;
    std::string names;
    for (const std::string& known : Openings::Names()) names += " " + known;
    std::fprintf(stderr, "Unknown VANTORIN_START value \"%s\"; the known values are:%s\n",
                 value.c_str(), names.c_str());
    return false;
}

// False (after the report) when the working folder lacks the game's data.
bool DataFoldersPresent() {
    std::error_code error;
    const std::string root = std::filesystem::current_path(error).string();
    const std::vector<std::string> missing = DataFolders::MissingBelow(root.empty() ? "." : root);
    if (missing.empty()) return true;
    std::fputs(DataFolders::Report(root.empty() ? "the working folder" : root, missing).c_str(),
               stderr);
    return false;
}

struct StartOptions {
    bool server = false;
    bool offline = false;
    double waitSeconds = 10.0;
    int discoveryPort = -1;
    uint32_t discoveryAddress = 0xFFFFFFFFu;
};

// "a.b.c.d" with each part 0..255.
bool ParseAddress(const char* text, uint32_t& address) {
    unsigned parts[4];
    char tail;
    if (std::sscanf(text, "%3u.%3u.%3u.%3u%c", &parts[0], &parts[1], &parts[2], &parts[3], &tail) !=
        4)
        return false;
    address = 0;
    for (unsigned part : parts) {
        if (part > 255) return false;
        address = address << 8 | part;
    }
    return true;
}

// False (after the usage) for anything it does not know.
bool ParseStartOptions(int argc, char** argv, StartOptions& options) {
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        const bool last = i + 1 == argc;
        if (last && (std::strcmp(argument, "--wait") == 0 ||
                     std::strcmp(argument, "--discovery-port") == 0 ||
                     std::strcmp(argument, "--discovery-address") == 0)) {
            std::fprintf(stderr, "%s needs a value.\n%s", argument, kUsage);
            return false;
        }
        if (std::strcmp(argument, "--server") == 0) {
            options.server = true;
        } else if (std::strcmp(argument, "--offline") == 0) {
            options.offline = true;
        } else if (std::strcmp(argument, "--wait") == 0) {
            char* end = nullptr;
            const double seconds = std::strtod(argv[++i], &end);
            if (end == argv[i] || *end != '\0' || !(seconds >= 0.0) || seconds > 1e6) {
                std::fprintf(stderr, "Not a number of seconds: %s\n%s", argv[i], kUsage);
                return false;
            }
            options.waitSeconds = seconds;
        } else if (std::strcmp(argument, "--discovery-port") == 0) {
            char* end = nullptr;
            const long port = std::strtol(argv[++i], &end, 10);
            if (end == argv[i] || *end != '\0' || port < 1 || port > 65535) {
                std::fprintf(stderr, "Not a port: %s\n%s", argv[i], kUsage);
                return false;
            }
            options.discoveryPort = static_cast<int>(port);
        } else if (std::strcmp(argument, "--discovery-address") == 0) {
            if (!ParseAddress(argv[++i], options.discoveryAddress)) {
                std::fprintf(stderr, "Not an address: %s\n%s", argv[i], kUsage);
                return false;
            }
        } else {
            std::fprintf(stderr, "Unknown option: %s\n%s", argument, kUsage);
            return false;
        }
    }
    return true;
}

}  // namespace

// Every engine object is a local of this function, built in a fixed order:
// each constructor may rely on the ones before it through their singletons,
// and the locals are destroyed in reverse order on the way out.
int RunEngine(int argc, char** argv, const EngineHooks& hooks) {
    StartOptions start;
    if (!ParseStartOptions(argc, argv, start)) return 2;
    const char* opening = std::getenv("VANTORIN_START");
    const std::string openingName = opening != nullptr ? opening : "";
    if (!KnownOpening(openingName)) return 2;
    float quitAtSeconds = -1.0f;
    float economyQuitAtSeconds = -1.0f;
    if (!ReadQuitSeconds("VANTORIN_QUIT_AT", quitAtSeconds) ||
        !ReadQuitSeconds("VANTORIN_ECONOMY_QUIT_AT", economyQuitAtSeconds) || !KnownAssertPolicy())
        return 2;
    SetServerConsole(start.server);
    // Before anything is made or written, and before any window opens.
    if (!DataFoldersPresent()) return 1;
    // Assertion reports ask through the platform's message box.
    SetAssertDialog([](const char* title, const char* text) {
        return static_cast<int>(ShowAbortRetryIgnore(title, text));
    });
    // 1. The settings file is read (or written with the defaults).
    Settings settings;
    // 2. The cache of data files.
    DataManager dataManager;
    // 3. The clock frequency, right after the data-file cache.
    Stopwatch::SetUpCounters();
    // 4. The shared random sequence.
    PRNG::GlobalPRNG globalPrng;
    // 5. The core.
    Core core;
    // 6. Events.
    Events events;
    // 7. Factory.
    Factory factory;
    // 8. Window, sized from the settings.
    Window window(settings.GetWindowWidth(), settings.GetWindowHeight());
    // 9. Graphics (it also makes the engine's tweak bar).
    Graphics graphics;
    // The settings' size was refused and the default could not be shown
    // either: there is nothing to play in.
    if (window.HasFallenBack() && !graphics.GetDevice()->IsCreated()) {
        LogError("No window could be shown at %d x %d either; the game ends.", window.GetWidth(),
                 window.GetHeight());
        return 1;
    }
    // 10. Show the window.
    window.Show();
    // 11. PhysicsWorld.
    PhysicsWorld physicsWorld;
    // 12. Sound, with the music and effects volumes from the settings.
    Sound sound(settings.GetMusicVolume(), settings.GetEffectsVolume());
    // 13. Input.
    Input input;
    // The mouse ray is seen through the last frame the renderer drew.
    input.SetViewSource([&graphics](Input::View& view) {
        view.projection = graphics.projection_;
        view.view = graphics.view_;
        view.width = float(graphics.presentParams_.backBufferWidth);
        view.height = float(graphics.presentParams_.backBufferHeight);
        return true;
    });
    // 14. GameLogic; its constructor registers the engine's component creators.
    GameLogic gameLogic;
    // 15. The network layer's arena.
    NetworkMemory networkMemory;
    // 16. MessageSerializer, Network, NetworkTestingState, MessageRouter.
    MessageSerializer messageSerializer;
    SetBroadcastPort(start.discoveryPort > 0 ? static_cast<uint16_t>(start.discoveryPort)
                                             : settings.GetBroadcastPort());
    SetBroadcastAddress(start.discoveryAddress);
    NetworkOptions networkOptions;
    networkOptions.server = start.server;
    // The development build looks for a server first; the final one starts
    // offline (its network thread idles).
    networkOptions.searchForServer = VANTORIN_DEVELOPMENT && !start.server && !start.offline;
    networkOptions.waitSeconds = start.waitSeconds;
    // Closing the window or Ctrl-C while waiting ends the wait (and the run).
    networkOptions.keepWaiting = [&window, &core] {
        window.Update();
        return core.IsRunning();
    };
    Network network(networkOptions);
    NetworkTestingState networkTesting;
    // A test holds the frame: the window is still heard while it runs, so
    // closing it or Ctrl-C ends the test, and then the run.
    Stopwatch sinceWindowPump;
    sinceWindowPump.Start();
    networkTesting.SetPassHook([&window, &core, &sinceWindowPump] {
        if (sinceWindowPump.HasElapsed(0.05)) window.Update();
        return core.IsRunning();
    });
    MessageRouter messageRouter;

#if VANTORIN_DEVELOPMENT
    // The core loop's entries in the engine's tweak bar.
    CoreTweakEntries coreTweaks;
    Core::SetTweaks(&coreTweaks);
#endif
    // 17. The systems; this order is the update order of every frame:
    // Input, Window, PhysicsWorld, GameLogic, Events, Graphics, Sound,
    // Factory, Network.
    core.AddSystem(&input);
    core.AddSystem(&window);
    core.AddSystem(&physicsWorld);
    core.AddSystem(&gameLogic);
    core.AddSystem(&events);
    core.AddSystem(&graphics);
    core.AddSystem(&sound);
    core.AddSystem(&factory);
    core.AddSystem(&network);
    QuitAt quitAt(quitAtSeconds);
    core.AddSystem(&quitAt);
    if (hooks.systems) hooks.systems(core);

    // The game starts with the introduction, which loads every asset behind
    // its logos and then changes to the main level. VANTORIN_START opens
    // another screen instead (Openings; the README's table lists them).
    Openings openings(networkTesting);
    openings.SetEconomyQuitAt(economyQuitAtSeconds);
    openings.Open(openingName, gameLogic, sound, events);

    // 18. The main loop.
    core.Run();

    // 19. Every game object goes while every system still exists.
    factory.DestroyAll();
    // 20. Systems leave the list before their destructors run.
    core.RemoveAllSystems();
#if VANTORIN_DEVELOPMENT
    Core::SetTweaks(nullptr);
#endif
    // 21. The last frame as a picture, when asked for: a picture that could
    // not be saved fails the run, so a script waiting for it hears of it.
    const bool pictureSaved = graphics.SaveScreenshot();
    // 22. Destruction in reverse order of construction (the locals' own order).
    return pictureSaved ? 0 : 1;
}

}  // namespace Vantorin
