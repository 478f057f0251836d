/*
 * Builds a unit sphere once, uploads it to a vertex and an index buffer, and draws it around the
 * eye with a cube map. Create comes first: it fills the buffers, the two counts and the cube map
 * that Draw uses, and it reads fileName_, so the name has to be set before the call. Draw does
 * nothing while either buffer is missing.
 */
#include "rendering/Sky.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/Assert.h"
#include "core/Math.h"
#include "platform/CubeTexture.h"
#include "platform/Effect.h"
#include "platform/GpuBuffer.h"
#include "platform/RenderDevice.h"

namespace Vantorin {

namespace {

constexpr int kSlices = 5;
constexpr int kStacks = 5;

}  // namespace

Sky::Sky() = default;
Sky::~Sky() = default;

Sky::Sphere Sky::MakeSphere() {
    Sphere sphere;
    for (int stack = 0; stack <= kStacks; ++stack) {
        const float polar = kPi * float(stack) / float(kStacks);
        // The loop runs to kSlices inclusive, so a ring ends with a repeat of its first point: 6
        // points a ring, 36 vertices in all. That seam lets the index code use a + 1 without
        // wrapping round.
        for (int slice = 0; slice <= kSlices; ++slice) {
            const float azimuth = kTwoPi * float(slice) / float(kSlices);
            sphere.positions.push_back(std::sin(polar) * std::cos(azimuth));
            sphere.positions.push_back(std::cos(polar));
            sphere.positions.push_back(std::sin(polar) * std::sin(azimuth));
        }
    }
    const uint32_t row = kSlices + 1;
    for (uint32_t stack = 0; stack < uint32_t(kStacks); ++stack)
        for (uint32_t slice = 0; slice < uint32_t(kSlices); ++slice) {
            // a and b lie on one ring, c and d below them on the next. With 6 points a ring, stack
            // 1 and slice 2 give a = 8, b = 9, c = 14, d = 15.
            const uint32_t a = stack * row + slice, b = a + 1, c = a + row, d = c + 1;
            // In the top stack a and b are both the pole, and in the bottom stack c and d are, so
            // one triangle of the pair would have no area and is left out. That leaves 5 * (1 + 2
            // + 2 + 2 + 1) = 40 triangles.
            if (stack != 0) sphere.indices.insert(sphere.indices.end(), {a, b, c});
            if (stack + 1 != uint32_t(kStacks))
                sphere.indices.insert(sphere.indices.end(), {b, d, c});
        }
    return sphere;
}

void Sky::Create(RenderDevice& device) {
    const Sphere sphere = MakeSphere();
    const std::vector<float>& positions = sphere.positions;
    const std::vector<uint32_t>& indices = sphere.indices;
    vertexCount_ = uint32_t(positions.size() / 3);
    triangleCount_ = uint32_t(indices.size() / 3);
    vertices_ = device.CreateVertexBuffer(uint32_t(positions.size() * sizeof(float)));
    if (vertices_ != nullptr) {
        if (void* target = vertices_->Lock(0, 0, LockNone))
            std::memcpy(target, positions.data(), positions.size() * sizeof(float));
        vertices_->Unlock();
    }
    indices_ =
        device.CreateIndexBuffer(uint32_t(indices.size() * sizeof(uint32_t)), IndexFormat::Index32);
    if (indices_ != nullptr) {
        if (void* target = indices_->Lock(0, 0, LockNone))
            std::memcpy(target, indices.data(), indices.size() * sizeof(uint32_t));
        indices_->Unlock();
    }

    std::string error;
    cubeMap_ = device.CreateCubeTextureFromFile(fileName_, &error);
    if (cubeMap_ == nullptr) {
        LogError("The sky's cube map %s could not be loaded: %s", fileName_.c_str(), error.c_str());
        cubeMap_ = device.CreateFallbackCubeTexture();
    }
}

void Sky::Draw(RenderDevice& device, Effect& effect, const Vector3& eye,
               const Matrix& viewProjection, uint32_t& drawCalls) {
    if (vertices_ == nullptr || indices_ == nullptr) return;
    effect.SetTechnique("SkyTech");
    effect.SetTexture("gEnvMap", cubeMap_.get());
    // Turn first, then move: the sphere spins about its own centre. The other order would swing it
    // around the world's origin, away from the eye.
    const Matrix world = MatrixRotationY(angle_) * MatrixTranslation(eye);
    effect.SetMatrix("gWVP", world * viewProjection);
    device.SetFixedLayout(FixedPosition);
    device.SetStreamSource(0, vertices_.get(), 0, 12);
    device.SetIndices(indices_.get());
    const unsigned passes = effect.Begin();
    for (unsigned pass = 0; pass < passes; ++pass) {
        effect.BeginPass(pass);
        ++drawCalls;
        device.DrawIndexedPrimitive(PrimitiveKind::TriangleList, 0, 0, vertexCount_, 0,
                                    triangleCount_);
        effect.EndPass();
    }
    effect.End();
}

}  // namespace Vantorin
