#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "core/Math.h"
#include "core/Matrix.h"
#include "core/Vector3.h"
#include "platform/DdsFile.h"
#include "rendering/Mesh.h"
#include "rendering/ModelData.h"
#include "rendering/ModelFile.h"
#include "rendering/Skel.h"
#include "rendering/SkeletonAnimator.h"

namespace Vantorin {
namespace {

// Three floats of a vertex from float `first` on (0 position, 3 normal).
Vector3 Vertex(const Mesh& mesh, uint32_t index, int first) {
    float values[3];
    std::memcpy(values, &mesh.vertexData_[size_t(index) * mesh.stride_ + size_t(first) * 4],
                sizeof(values));
    return Vector3(values[0], values[1], values[2]);
}

// The build writes these into Assets/ (the tests run in the source folder).
TEST(GeneratedAssetsTest, TheTexturesTheRendererNeedsAreThereAndReadable) {
    struct Case {
        const char* path;
        bool cube;
        uint32_t width;
    };
    const Case cases[] = {{"Assets/Textures/loading.dds", false, 256},
                          {"Assets/Textures/damage.dds", false, 256},
                          {"Assets/Textures/toonshader.dds", false, 64},
                          {"Assets/Textures/grassenvmap1024.dds", true, 256}};
    for (const Case& c : cases) {
        DecodedImage image;
        std::string error;
        ASSERT_TRUE(DdsFile::Load(c.path, image, error)) << c.path << ": " << error;
        EXPECT_EQ(image.cube, c.cube) << c.path;
        EXPECT_EQ(image.width, c.width) << c.path;
    }
    // The sky is blue straight up and green straight down.
    DecodedImage sky;
    std::string error;
    ASSERT_TRUE(DdsFile::Load("Assets/Textures/grassenvmap1024.dds", sky, error));
    const std::vector<uint8_t>& up = sky.Level(2, 0);
    const std::vector<uint8_t>& down = sky.Level(3, 0);
    size_t middle = (128 * 256 + 128) * 4;
    EXPECT_GT(up[middle + 2], up[middle + 1]);
    EXPECT_GT(down[middle + 1], down[middle + 2]);
}

// The light volumes must face outwards: with the default culling the drawn
// side of a triangle is the one it runs clockwise on, which in this
// left-handed space is where (b - a) x (c - a) points.
TEST(GeneratedAssetsTest, TheLightVolumesHaveTheirSizeAndFaceOutwards) {
    struct Case {
        const char* path;
        Vector3 minimum, maximum;
    };
    // The cone's base polygon is drawn around a circle of 4 tan 30 degrees.
    const float cone = 2.30940108f / std::cos(kPi / 24.0f);
    const Case cases[] = {{"Assets/Models/Sphere.bin", {-1, -1, -1}, {1, 1, 1}},
                          {"Assets/Models/Cone.bin", {-cone, -cone, 0}, {cone, cone, 1}}};
    for (const Case& shape : cases) {
        std::string error;
        std::unique_ptr<ModelData> record = ModelFile::Load(shape.path, nullptr, error);
        ASSERT_NE(record, nullptr) << shape.path << ": " << error;
        ASSERT_NE(record->mesh_, nullptr) << shape.path;
        EXPECT_EQ(record->animator_, nullptr) << shape.path;
        const Mesh& mesh = *record->mesh_;
        EXPECT_EQ(mesh.format_, Mesh::kStaticFormat) << shape.path;
        const Vector3 low = mesh.bounds_.minimum - shape.minimum,
                      high = mesh.bounds_.maximum - shape.maximum;
        EXPECT_LT(Dot(low, low) + Dot(high, high), 1e-9f) << shape.path;
        size_t faces = 0;
        for (uint32_t t = 0; t < mesh.triangleCount_; ++t) {
            const uint32_t* corner = &mesh.indexData_[t * 3];
            const Vector3 a = Vertex(mesh, corner[0], 0), b = Vertex(mesh, corner[1], 0),
                          c = Vertex(mesh, corner[2], 0);
            const Vector3 face = Cross(b - a, c - a);
            // The sphere's poles have triangles of no area.
            if (Dot(face, face) < 1e-12f) continue;
            ++faces;
            const Vector3 normals = Vertex(mesh, corner[0], 3) + Vertex(mesh, corner[1], 3) +
                                    Vertex(mesh, corner[2], 3);
            EXPECT_GT(Dot(face, normals), 0.0f) << shape.path << " triangle " << t;
        }
        EXPECT_GT(faces, 40u) << shape.path;
    }
    // The cone's tip is the origin, and scaled as a spotlight scales it
    // (250, 250, 1000) every point up to 30 degrees off its axis lies
    // inside it: the flats of its side are that far out.
    std::string error;
    std::unique_ptr<ModelData> volume = ModelFile::Load("Assets/Models/Cone.bin", nullptr, error);
    ASSERT_NE(volume, nullptr);
    const Mesh& mesh = *volume->mesh_;
    EXPECT_EQ(Vertex(mesh, 0, 0), Vector3(0, 0, 0));
    const float scale[3] = {250.0f, 250.0f, 1000.0f};
    for (uint32_t t = 0; t < mesh.triangleCount_; ++t) {
        const uint32_t* corner = &mesh.indexData_[t * 3];
        Vector3 p[3];
        for (int k = 0; k < 3; ++k) {
            const Vector3 v = Vertex(mesh, corner[k], 0);
            p[k] = Vector3(v.x * scale[0], v.y * scale[1], v.z * scale[2]);
        }
        const Vector3 face = Cross(p[1] - p[0], p[2] - p[0]);
        if (Dot(face, face) < 1e-6f || p[0].z == p[1].z) continue;
        // A side triangle's plane, seen from its outward normal, lies at
        // least 30 degrees from the axis: every ray at 30 degrees is inside.
        const Vector3 outward = face.GetNormalized();
        for (float azimuth = 0.0f; azimuth < kTwoPi; azimuth += 0.05f) {
            const Vector3 ray(std::sin(kPi / 6.0f) * std::cos(azimuth),
                              std::sin(kPi / 6.0f) * std::sin(azimuth), std::cos(kPi / 6.0f));
            EXPECT_LE(Dot(ray, outward), 1e-4f) << "triangle " << t;
        }
    }
}

// At the start of its clip the worm stands as modelled: every bone's offset
// matrix undoes its animated matrix, so skinning leaves each vertex in place.
TEST(GeneratedAssetsTest, TheWormSkinsToItsModelledShapeAtRest) {
    std::string error;
    std::unique_ptr<ModelData> worm = ModelFile::Load("Assets/Models/Worm.bin", nullptr, error);
    ASSERT_NE(worm, nullptr) << error;
    ASSERT_NE(worm->animator_, nullptr);
    const Mesh& mesh = *worm->mesh_;
    ASSERT_EQ(mesh.format_, Mesh::kSkinnedFormat);
    worm->Animate(0.0f, true);
    const SkeletonAnimator& animator = *worm->animator_;
    for (uint32_t v = 0; v < mesh.vertexCount_; ++v) {
        const Vector3 modelled = Vertex(mesh, v, 0);
        const uint8_t* bones = &mesh.vertexData_[size_t(v) * mesh.stride_ + Mesh::kBoneIndexOffset];
        Vector3 skinned(0, 0, 0);
        float total = 0.0f;
        for (int i = 0; i < 4; ++i) {
            float weight;
            std::memcpy(&weight, &mesh.vertexData_[size_t(v) * mesh.stride_ + 32 + 4 * i], 4);
            const Matrix skin = animator.skeleton_->bones_[bones[i]].offsetMatrix *
                                animator.boneMatrices_[bones[i]];
            skinned = skinned + weight * Vector3TransformCoord(modelled, skin);
            total += weight;
        }
        EXPECT_NEAR(total, 1.0f, 1e-6f) << v;
        EXPECT_NEAR(Dot(skinned - modelled, skinned - modelled), 0.0f, 1e-10f) << v;
    }
}

}  // namespace
}  // namespace Vantorin
