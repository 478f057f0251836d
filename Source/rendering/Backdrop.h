#pragma once

#include <string>

#include "core/Component.h"
#include "core/IntrusiveList.h"

namespace Vantorin {

class Camera;
class Effect;

// A picture far behind everything: repeated over the whole screen, drawn
// after the sky and before the models (unlit, as the sky is), and scrolled
// by a small part of the active camera's movement, so it seems very far
// away. A level's space behind its planets.
//
// Data file: "[TextureName]" (free text), "[Tiles]" the repeats across the
// screen's width (those down its height follow the screen's shape),
// "[Parallax]" the repeats it scrolls per 1000 units the camera moves.
class Backdrop : public Component, public IntrusiveList<Backdrop>::Node {
public:
    static constexpr const char* kTypeName = "Backdrop";

    Backdrop() = default;
    // Leaves Graphics' list.
    ~Backdrop() override;

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    // Joins Graphics' list of backdrops.
    void Initialize() override;

    // Draws over the whole screen with the effect "Backdrop", placed for
    // the camera, on a screen `aspect` times as wide as it is high.
    void Draw(Effect& effect, const Camera& camera, float aspect);
    // x, y: the repeats across and down the screen; z, w: the start, in
    // repeats, for the camera's position.
    static void Placement(float tiles, float parallax, float aspect, float cameraX, float cameraY,
                          float out[4]);

    std::string textureName_;
    float tiles_ = 1.0f;
    float parallax_ = 0.0f;
};

}  // namespace Vantorin
