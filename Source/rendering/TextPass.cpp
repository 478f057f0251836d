#include "rendering/Graphics.h"
#include "rendering/TextManager.h"

namespace Vantorin {

// The text manager's texts, over the sprites.
void Graphics::DrawText() {
    TextManager::Instance().DrawAll();
}

}  // namespace Vantorin
