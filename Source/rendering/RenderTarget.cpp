/*
 * Defines constructor and destructor here, where the unique_ptr sees a complete Texture.
 */
#include "rendering/RenderTarget.h"

#include "platform/Texture.h"

namespace Vantorin {

RenderTarget::RenderTarget() = default;

RenderTarget::~RenderTarget() = default;

}  // namespace Vantorin
