#include "rendering/Graphics.h"

namespace Vantorin {

// The particle manager's steps of the frame: moved before anything is
// drawn, drawn first of the overlays. Particles come with their manager.
void Graphics::UpdateParticles() {}

void Graphics::DrawParticles() {}

}  // namespace Vantorin
