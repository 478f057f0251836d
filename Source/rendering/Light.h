#pragma once

#include <cstdint>
#include <string>

#include "core/Component.h"
#include "core/IntrusiveList.h"
#include "core/Vector3.h"

namespace Vantorin {

class Texture;
class Transform;
class VertexBuffer;

// One light of the deferred light pass: a point light (a sphere of reach),
// a directional light (over the whole screen) or a spot light (a cone). It
// is a component of an object, whose transform places point and spot
// lights, or a free light Graphics makes (the default directional light).
//
// Data values, no labels, in this order: the kind's name ("POINT",
// "DIRECTIONAL", any other name a spot light; any letter case), radius,
// intensity, colour r, g, b. The spot's angles, fall-off and cone are not
// stored.
//
// Graphics keeps each light in the list of its kind. A kind changed while
// listed (the level editor writes kind_ directly) is noticed by the next
// frame's light pass, which moves the light to its new kind's list; the
// destructor takes it out of whichever list it is in.
class Light : public Component, public IntrusiveList<Light>::Node {
public:
    static constexpr const char* kTypeName = "Light";

    enum Kind : int32_t { Point = 0, Directional = 1, Spot = 2 };

    // What the factory makes: a white point light at the origin.
    Light();
    Light(const Vector3& positionOrDirection, const Vector3& colour, int32_t kind);
    ~Light() override;

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    // Finds the owner's transform and joins Graphics' list of its kind.
    void Initialize() override;

    // "POINT" 0, "DIRECTIONAL" 1, anything else 2, in any letter case; and
    // the name of a kind ("SPOT" for any kind but 0 and 1).
    static int32_t KindFromName(const std::string& name);
    static const char* KindName(int32_t kind);

    Transform* GetTransform() const { return transform_; }

    // World position of a point or spot light; direction of a directional one.
    Vector3 position_;
    Vector3 colour_ = Vector3(1.0f, 1.0f, 1.0f);
    // Written by Graphics before the light is drawn: the camera and half a
    // pixel of the back buffer as it is that frame.
    Vector3 cameraPosition_;
    float halfPixel_[2] = {0.0f, 0.0f};
    Texture* colourTexture_ = nullptr;
    Texture* normalTexture_ = nullptr;
    Texture* depthTexture_ = nullptr;
    VertexBuffer* quad_ = nullptr;
    float radius_ = 1.0f;
    float intensity_ = 1.0f;
    uint32_t quadStride_ = 0;
    int32_t kind_ = Point;
    float spotFallOff_ = 1.0f;
    float c0_ = 1.0f;
    float c1_ = 0.1f;
    float c2_ = 0.0f;
    float spotInner_ = 0.2617994f;
    float spotOuter_ = 0.5235988f;
    float spotDirection_[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 coneScale_;
    // Set once the spot pass reported the light has no transform.
    bool unrotatedReported_ = false;

private:
    Transform* transform_ = nullptr;
};

// The per-light passes of the light pass: a directional light over the
// whole screen, a spot light's cone and a single point light's sphere.
// Graphics has written the frame's fields into the light.
void DirectionalLightPass(Light& light);
void SpotLightPass(Light& light);
void PointLightSinglePass(Light& light);

}  // namespace Vantorin
