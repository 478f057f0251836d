#pragma once

namespace Vantorin {

// The developer hot keys: keys bound to controls of the input system's
// debug controller (Input::GetDebugController), and one repeating event per
// key whose condition tests that control there (threshold 0; triggered: the
// first frame of a press) and whose action does the work. The conditions
// test controls, not keys, so every key bound to a control fires every event
// on that control. With the debug-input mode at "Game Only" the debug
// controller takes no change and no hot key acts.
//
// A state that offers the keys calls this from its Initialize. Only the
// events of the latest call act, so no key acts twice whether or not the
// events were cleared in between; the key bindings stay for the whole run. Without the input or the
// events system (a test of a level alone) nothing is bound.
//
// In the development build it first adds, once for the run, the "GENERAL"
// entries of the engine's bar: "Step Mode : Turn On/Off (F1)", "Step Mode :
// Advance (F2)" (through the bar's own shortcuts) and "Reload Data Files".
//
// The keys, in the order their events are registered (control, test):
//   T   (9, first frame)   shows or hides the engine's bar (development build only);
//   B   (5, first frame)   mutes the music, or gives it back its volume from before;
//   numeric-pad + (6)      a turret cart, then a booster cart, in turn, for the
//                          first player's queue of objects to place;
//   End (3, first frame)   a comet;
//   numeric-pad - (7)      an industry, a housing, a bridge, in turn, for that queue;
//   numeric-pad 1 (8)      flips the orthographic view;
//   Q   (0, every frame)   takes out and deletes the first player's view circle,
//                          or gives it the test one;
//   P   (1, every frame)   starts the main level's cell-circle test;
//   arrows (20-23, every frame) move the active camera along its axes;
//   C   (0, every frame)   free look while held, off in every other frame;
//   L   (2, first frame)   opens the level editor over the running state, or closes it;
//   ]   (3, first frame)   selects the editor's next object, wrapping;
//   [   (4, first frame)   selects its previous object, wrapping to the last.
// Without the first player or its "PlayerHud" the spawns report and make nothing.
void SetupDebugHotKeys();

}  // namespace Vantorin
