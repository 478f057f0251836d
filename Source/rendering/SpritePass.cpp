#include "rendering/Graphics.h"

namespace Vantorin {

// Sprites over the lit scene in ascending z of their transforms (equal z
// keeps the list's order): the world-space ones, then the screen-space
// ones. Sprites come with their component.
void Graphics::SortSprites() {}

void Graphics::DrawSprites() {
    SortSprites();
    spriteCount_ = uint32_t(sprites_.size());
}

// The game state's overlay object ("Sprite" of overlay_), drawn last.
void Graphics::DrawOverlaySprite() {}

}  // namespace Vantorin
