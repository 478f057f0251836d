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
// The keys, in the order their events are registered:
//   L  (control 2)  opens the level editor over the running state, or closes it;
//   ]  (control 3)  selects the editor's next object, wrapping;
//   [  (control 4)  selects its previous object, wrapping to the last.
void SetupDebugHotKeys();

}  // namespace Vantorin
