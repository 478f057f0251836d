#include "rendering/Graphics.h"

namespace Vantorin {

// The text manager's texts, over the sprites. Texts come with their
// manager.
void Graphics::DrawText() {}

}  // namespace Vantorin
