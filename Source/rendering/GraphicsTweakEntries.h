#pragma once

namespace Vantorin {

class Graphics;
class TweakBar;

// The rendering entries of the engine's tweak bar: the "GRAPHICS" group with
// its "LIGHTING" and "POSTPROCESS" subgroups, all closed. Graphics adds them
// when it makes the bar (development configuration only).
void AddGraphicsTweakEntries(Graphics& graphics, TweakBar& bar);

}  // namespace Vantorin
