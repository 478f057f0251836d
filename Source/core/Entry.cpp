#include "core/Entry.h"

#include "core/Core.h"
#include "core/DataManager.h"
#include "core/Events.h"
#include "core/Factory.h"
#include "core/Input.h"
#include "core/Message.h"
#include "core/NetworkMemory.h"
#include "core/PRNG.h"
#include "core/Settings.h"
#include "core/Stopwatch.h"
#include "core/System.h"
#include "platform/QuitSignals.h"

namespace Vantorin {

namespace {

// Stands in for the window system's message pump, which is where a quit
// normally comes from: it turns SIGINT and SIGTERM into the quit broadcast so
// a run without a window still ends on Ctrl-C. Goes once the window system
// pumps the platform's events (they carry the same signals as a quit event).
class QuitSignalSystem : public System {
public:
    QuitSignalSystem() { QuitSignals::Install(); }
    ~QuitSignalSystem() override { QuitSignals::Uninstall(); }
    const char* GetName() const override { return "QuitSignal"; }
    void HandleMessage(Message*) override {}
    void Update() override {
        if (!QuitSignals::IsRaised()) return;
        QuitSignals::Clear();
        Message quit(MessageType::Quit);
        Singleton<Core>::Instance()->Broadcast(&quit);
    }
};

}  // namespace

// Every engine object is a local of this function, built in a fixed order:
// each constructor may rely on the ones before it through their singletons,
// and the locals are destroyed in reverse order on the way out.
int RunEngine(int, char**) {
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
    // 9. Graphics.
    // 10. Show the window.
    // 11. PhysicsWorld.
    // 12. Sound, with the music and effects volumes from the settings.
    // 13. Input.
    Input input;
    // 14. GameLogic.
    // 15. The network layer's arena.
    NetworkMemory networkMemory;
    // 16. MessageSerializer, Network, NetworkTestingState, MessageRouter.
    QuitSignalSystem quitSignals;

    // 17. The systems; this order is the update order of every frame:
    // Input, Window, PhysicsWorld, GameLogic, Events, Graphics, Sound,
    // Factory, Network.
    core.AddSystem(&input);
    core.AddSystem(&quitSignals);
    core.AddSystem(&events);
    core.AddSystem(&factory);

    // 18. The main loop.
    core.Run();

    // 19. Every game object goes while every system still exists.
    factory.DestroyAll();
    // 20. Systems leave the list before their destructors run.
    core.RemoveAllSystems();
    // 21. Destruction in reverse order of construction (the locals' own order).
    return 0;
}

}  // namespace Vantorin
