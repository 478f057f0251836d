#pragma once

namespace Vantorin {

class Vector3;

// Frame-time helpers for moving values smoothly. Each reads the core's frame
// time (or game time) and reports when there is no core.

// The core's frame time and game time in seconds; 0 without a core.
float CoreFrameTime();
float CoreGameTime();
// True while the core's frame time is 0: in a frame that takes no game time
// (the game paused), or before the first frame has run. Whatever acts once
// a frame rather than by the frame time (a shot on a cooldown, a step of a
// spin, a new object) must do nothing in it, so that a paused game stands
// still and plays on after the pause as it would have.
bool IsStillFrame();

// Raises *value towards target by rate x dt, landing exactly on it; nothing
// when target is not above *value.
void IncreaseTowards(float* value, float target, float rate);
// Lowers *value towards target by rate x dt, landing exactly on it; nothing
// when target is not below *value.
void DecreaseTowards(float* value, float target, float rate);
// Increases or decreases towards target; nothing when equal.
void MoveTowards(float* value, float target, float rate);
// Moves *current straight towards *target at 10 units per second, landing
// exactly on it when less than one step remains.
void MoveVectorTowards(Vector3* current, const Vector3* target);
// Swings *out smoothly from a to b and back, `frequency` cycles per second of
// game time counted from `start`, shifted by `phase` cycles.
void Oscillate(float* out, float a, float b, float frequency, float start, float phase);

}  // namespace Vantorin
