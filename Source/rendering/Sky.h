#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Matrix.h"
#include "core/Vector3.h"

namespace Vantorin {

class CubeTexture;
class Effect;
class IndexBuffer;
class RenderDevice;
class VertexBuffer;

// The sky: a small sphere (radius 1, 5 slices and 5 stacks) centred on the
// active camera showing a cube map, drawn first in every geometry pass. Its
// effect puts it on the far plane, so the near plane never cuts it and
// everything drawn later covers it, and marks its pixels as no surface, so
// the light passes leave them alone and the combine pass shows them at the
// cube map's own colour.
class Sky {
public:
    Sky();
    ~Sky();
    Sky(const Sky&) = delete;
    Sky& operator=(const Sky&) = delete;

    // Makes the sphere and loads the cube map; a cube map that cannot be
    // read is reported and a plain fallback cube takes its place.
    void Create(RenderDevice& device);
    // Draws with the effect "Sky" (technique "SkyTech") around the eye.
    void Draw(RenderDevice& device, Effect& effect, const Vector3& eye,
              const Matrix& viewProjection, uint32_t& drawCalls);

    // The sphere the sky is drawn on: radius 1, rings from the top pole to
    // the bottom one (the poles are rings of one repeated point, which keeps
    // the indexing plain); three floats a vertex, three indices a triangle.
    struct Sphere {
        std::vector<float> positions;
        std::vector<uint32_t> indices;
    };
    static Sphere MakeSphere();

    const CubeTexture* GetCubeMap() const { return cubeMap_.get(); }

    float radius_ = 10.0f;
    // Turn about y, in radians.
    float angle_ = 0.0f;
    std::string fileName_;

private:
    std::unique_ptr<VertexBuffer> vertices_;
    std::unique_ptr<IndexBuffer> indices_;
    uint32_t vertexCount_ = 0;
    uint32_t triangleCount_ = 0;
    std::unique_ptr<CubeTexture> cubeMap_;
};

}  // namespace Vantorin
