#include "core/Entry.h"

#include "core/Core.h"
#include "core/CoreTweakEntries.h"
#include "core/DataManager.h"
#include "core/Events.h"
#include "core/Factory.h"
#include "core/Input.h"
#include "core/NetworkMemory.h"
#include "core/PRNG.h"
#include "core/Settings.h"
#include "core/Sound.h"
#include "core/Stopwatch.h"
#include "core/TweakBar.h"
#include "flow/GameLogic.h"
#include "flow/MusicPlaylist.h"
#include "flow/TestScreen.h"
#include "physics/PhysicsWorld.h"
#include "platform/Window.h"
#include "rendering/Graphics.h"

namespace Vantorin {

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
    Window window(settings.GetWindowWidth(), settings.GetWindowHeight());
    // 9. Graphics (it also makes the engine's tweak bar).
    Graphics graphics;
    // 10. Show the window.
    window.Show();
    // 11. PhysicsWorld.
    PhysicsWorld physicsWorld;
    // 12. Sound, with the music and effects volumes from the settings.
    Sound sound(settings.GetMusicVolume(), settings.GetEffectsVolume());
    // 13. Input.
    Input input;
    // 14. GameLogic; its constructor registers the engine's component creators.
    GameLogic gameLogic;
    // 15. The network layer's arena.
    NetworkMemory networkMemory;
    // 16. MessageSerializer, Network, NetworkTestingState, MessageRouter.

    // The sounds, loaded here until the introduction's asset loading does it,
    // and the main level's music: its tracks played in turn from the start.
    sound.LoadAll();
    MusicPlaylist playlist;
    playlist.Add("MajesticSpace");
    playlist.Add("Quorvel");
    const Handle<Event> music =
        events.Create([] { return true; }, [&] { playlist.Update(sound); }, false, false, false);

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

    // Until the introduction exists the program opens on the test screen.
    TestScreen testScreen;
    gameLogic.RequestPushState(&testScreen);

    // 18. The main loop.
    core.Run();

    // 19. Every game object goes while every system still exists.
    factory.DestroyAll();
    events.Remove(music);
    // 20. Systems leave the list before their destructors run.
    core.RemoveAllSystems();
#if VANTORIN_DEVELOPMENT
    Core::SetTweaks(nullptr);
#endif
    // 21. Destruction in reverse order of construction (the locals' own order).
    return 0;
}

}  // namespace Vantorin
