#include "rendering/Graphics.h"
#include "rendering/ParticleManager.h"

namespace Vantorin {

// The particle manager's steps of the frame: moved before anything is
// drawn, drawn first of the overlays.
void Graphics::UpdateParticles() {
    if (particles_ != nullptr) particles_->Update();
}

void Graphics::DrawParticles() {
    if (particles_ != nullptr) particles_->Draw();
}

}  // namespace Vantorin
