#pragma once

#include <cstdint>
#include <string>

#include "core/IntrusiveList.h"
#include "core/Matrix.h"
#include "core/Vector2.h"
#include "core/Vector4.h"
#include "rendering/Renderable.h"

namespace Vantorin {

class Transform;

// A textured, tinted rectangle at the owner's Transform: in the world
// through the camera (billboards, markers) or on the screen in clip-space
// units (menus, the heads-up display, the loading picture). Graphics keeps
// every initialized sprite in its sprite list, sorts it by the Transform's z
// and draws the world sprites, then the screen sprites, then the texts,
// layer by layer: a picture of a higher layer is drawn over every picture of
// a lower one, world or screen, sprite or text (a menu over a running level,
// whose screen-space pictures and texts would otherwise cover the menu's
// world-space frame). The layer is not a data value: whoever makes the
// sprite sets it.
//
// The rectangle shows the texture rectangle (left u, right u, top v,
// bottom v; swapping the u pair mirrors the picture), or, when the owner has
// an Animation2D, that animation's current cell.
//
// Data values, in order: texture name, width , height, colour r , g , b , a,
// screen space (an integer; non-zero is true). The texture name is a free
// text (Stream::WriteText).
class Sprite : public Renderable, public IntrusiveList<Sprite>::Node {
public:
    static constexpr const char* kTypeName = "Sprite";

    Sprite() = default;
    ~Sprite() override;

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    // Finds the owner's Transform and joins Graphics' sprite list.
    void Initialize() override;

    // Draws the sprite with its effect; nothing when it is fully transparent,
    // has no Transform or (in the world) lies outside the view.
    void Draw();

    // The extra transform: multiplied in front of the sprite's own matrix in
    // its next drawn frame, then reset to the identity. `ApplyExtraTransform`
    // appends `matrix` (applied after what is already there).
    void ApplyExtraTransform(const Matrix& matrix) { extraTransform_ = extraTransform_ * matrix; }
    const Matrix& GetExtraTransform() const { return extraTransform_; }

    // The matrix Draw hands the effect, and the box it tests against the
    // view (world space only).
    Matrix WorldMatrix() const;

    Vector2 size_;
    Transform* transform_ = nullptr;
    // Left u, right u, top v, bottom v.
    Vector4 textureRect_{0.0f, 1.0f, 0.0f, 1.0f};
    std::string textureName_;
    std::string effectName_ = "Sprite";
    Vector4 color_{1.0f, 1.0f, 1.0f, 1.0f};
    bool screenSpace_ = false;
    // 0 for the world and everything over it; see above.
    int32_t layer_ = 0;
    bool inView_ = false;

private:
    Matrix extraTransform_;
    bool reportedTransform_ = false;
};

}  // namespace Vantorin
