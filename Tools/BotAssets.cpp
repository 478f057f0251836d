// Writes the fighters' model and texture: bot_assets <assets folder> writes
// Models/Bot.bin and Textures/bot.dds.
//
// The bot is a small robot of boxes standing along +y, its feet at y -1.1
// and the top of its head at 1.85, facing -z (the camera). Five bones: the
// pelvis (torso and head), two legs from the hips and two arms from the
// shoulders. Its one animation is a one-second walk: legs and arms swing
// about z, against each other, in the plane the camera sees. Each box takes
// its colours from one quarter of the texture: the torso the top left, the
// head the top right, the limbs the bottom left.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "AssetFolder.h"
#include "DdsWriter.h"
#include "ModelWriter.h"
#include "Procedural.h"
#include "SkinnedBoxes.h"

namespace {

using namespace Procedural;
using ModelWriter::SkinnedVertex;

enum BoneIndex { Pelvis = 0, LeftLeg, RightLeg, LeftArm, RightArm, BoneCount };

// Where each bone turns, in model space.
const float kPivots[BoneCount][3] = {
    {0, 0, 0}, {-0.3f, 0, 0}, {0.3f, 0, 0}, {-0.75f, 1.1f, 0}, {0.75f, 1.1f, 0}};

const SkinnedBox kBoxes[] = {
    {{0, 0.65f, 0}, {0.55f, 0.6f, 0.35f}, Pelvis, 0.0f, 0.0f},         // torso
    {{0, 1.55f, 0}, {0.38f, 0.3f, 0.33f}, Pelvis, 0.5f, 0.0f},         // head
    {{-0.3f, -0.55f, 0}, {0.16f, 0.55f, 0.18f}, LeftLeg, 0.0f, 0.5f},  // legs
    {{0.3f, -0.55f, 0}, {0.16f, 0.55f, 0.18f}, RightLeg, 0.0f, 0.5f},  //
    {{-0.75f, 0.7f, 0}, {0.13f, 0.45f, 0.15f}, LeftArm, 0.0f, 0.5f},   // arms
    {{0.75f, 0.7f, 0}, {0.13f, 0.45f, 0.15f}, RightArm, 0.0f, 0.5f},   //
};

ModelWriter::Bytes Bot() {
    std::vector<SkinnedVertex> vertices;
    std::vector<uint32_t> indices;
    for (const SkinnedBox& box : kBoxes) AddSkinnedBox(box, vertices, indices);

    const char* names[BoneCount] = {"Pelvis", "LeftLeg", "RightLeg", "LeftArm", "RightArm"};
    std::vector<ModelWriter::Bone> skeleton;
    for (int b = 0; b < BoneCount; ++b) {
        const float* p = kPivots[b];
        // Relative to the pelvis, which sits at the origin; the offset takes
        // model space into the bone's.
        skeleton.push_back({names[b],
                            b == Pelvis ? -1 : Pelvis,
                            {p[0], p[1], p[2]},
                            {0, 0, 0, 1},
                            {-p[0], -p[1], -p[2]},
                            {0, 0, 0, 1}});
    }

    // Legs swing 30 degrees each way and the arms 25, the left side ahead of
    // the right, the arms against the legs.
    const float swing[BoneCount] = {0, 1, -1, -0.8333f, 0.8333f};
    ModelWriter::Animation walk{1.0f, {}};
    for (int b = 0; b < BoneCount; ++b) {
        std::vector<ModelWriter::Key> track;
        for (int k = 0; k <= 8; ++k) {
            const float time = float(k) / 8.0f;
            const float angle = swing[b] * std::sin(2.0f * kPi * time) * kPi / 6.0f;
            const float* p = kPivots[b];
            track.push_back(
                {time, {p[0], p[1], p[2]}, {0, 0, std::sin(angle / 2), std::cos(angle / 2)}});
        }
        walk.tracks.push_back(track);
    }
    return ModelWriter::File(
        {ModelWriter::Chunk(ModelWriter::kMeshTag, ModelWriter::MeshData(indices, vertices)),
         ModelWriter::Chunk(ModelWriter::kSkeletonTag, ModelWriter::SkeletonData(skeleton)),
         ModelWriter::Chunk(ModelWriter::kAnimationTag, ModelWriter::AnimationData(walk))});
}

// Steel plates with a bright chest lamp, a pale face with two cyan eyes,
// and dark jointed limbs. No texel is red above green and blue together,
// which the geometry pass would make pulse.
Pixels BotTexture(uint32_t size) {
    Pixels pixels(size_t(size) * size * 4);
    const Colour steel = {0.42f, 0.55f, 0.72f, 1}, seam = {0.25f, 0.32f, 0.42f, 1},
                 lamp = {1.0f, 0.9f, 0.35f, 1}, face = {0.85f, 0.88f, 0.9f, 1},
                 eye = {0.1f, 0.85f, 0.95f, 1}, limb = {0.22f, 0.24f, 0.28f, 1},
                 joint = {0.45f, 0.47f, 0.5f, 1};
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            // Position within the quarter, 0 to 1.
            float qx = 0.0f, qy = 0.0f;
            QuarterPosition(x, y, size, qx, qy);
            const bool right = x >= size / 2, bottom = y >= size / 2;
            Colour c = steel;
            if (!right && !bottom) {
                const bool edge = qx < 0.08f || qx > 0.92f || qy < 0.08f || qy > 0.92f;
                const float dx = qx - 0.5f, dy = qy - 0.4f;
                c = edge ? seam : dx * dx + dy * dy < 0.02f ? lamp : steel;
            } else if (right && !bottom) {
                const float left = (qx - 0.32f) * (qx - 0.32f) + (qy - 0.45f) * (qy - 0.45f);
                const float rightEye = (qx - 0.68f) * (qx - 0.68f) + (qy - 0.45f) * (qy - 0.45f);
                c = std::min(left, rightEye) < 0.012f ? eye : face;
            } else {
                c = std::fabs(qy - 0.5f) < 0.06f ? joint : limb;
            }
            Put(pixels, size, x, y, c);
        }
    return pixels;
}

}  // namespace

int main(int argc, char** argv) {
    const AssetFolder folder("bot_assets", argc, argv, {"Models", "Textures"});
    if (!folder.IsOpen()) return 2;
    bool ok = folder.Write("Models/Bot.bin", Bot());
    ok = folder.WriteTexture("Textures/bot.dds", 64, 64, BotTexture(64)) && ok;
    return ok ? 0 : 1;
}
