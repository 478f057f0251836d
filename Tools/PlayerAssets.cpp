// Writes the player's model and texture and the energy bar's picture:
// player_assets <assets folder> writes Models/Player.bin, Textures/player.dds
// and Textures/energybar.dds.
//
// The player is a spacefarer in a suit, standing along +y, feet at y -1.2
// and the top of the helmet at 1.9, facing -z (the camera), a jet pack on
// the back (+z). Eight bones: the pelvis (torso, helmet, pack), the thighs
// from the hips, the shins from the knees (children of the thighs) and the
// arms from the shoulders. Its one animation is a one-second walk: the legs
// swing about z against each other, each knee bends while its foot comes
// forward, the arms swing against the legs and the body bobs at each step.
// Each box takes its colours from one quarter of the texture: the suit the
// top left, the helmet the top right, the limbs the bottom left, the pack
// the bottom right.
//
// The energy bar is a pale rounded bar with a dark rim; its sprite is
// tinted by the value it shows, so the picture itself stays colourless.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "AssetFolder.h"
#include "DdsWriter.h"
#include "ModelWriter.h"
#include "Procedural.h"
#include "SkinnedBoxes.h"

namespace {

using namespace Procedural;
using ModelWriter::SkinnedVertex;

enum BoneIndex {
    Pelvis = 0,
    LeftThigh,
    LeftShin,
    RightThigh,
    RightShin,
    LeftArm,
    RightArm,
    BoneCount
};

const char* const kNames[BoneCount] = {"Pelvis",    "LeftThigh", "LeftShin", "RightThigh",
                                       "RightShin", "LeftArm",   "RightArm"};
const int kParents[BoneCount] = {-1, Pelvis, LeftThigh, Pelvis, RightThigh, Pelvis, Pelvis};

// Where each bone turns, in model space.
const float kPivots[BoneCount][3] = {{0, 0, 0},        {-0.28f, 0, 0},    {-0.28f, -0.6f, 0},
                                     {0.28f, 0, 0},    {0.28f, -0.6f, 0}, {-0.72f, 1.05f, 0},
                                     {0.72f, 1.05f, 0}};

const SkinnedBox kBoxes[] = {
    {{0, 0.6f, 0}, {0.5f, 0.62f, 0.34f}, Pelvis, 0.0f, 0.0f},               // suit
    {{0, 1.55f, -0.02f}, {0.4f, 0.35f, 0.38f}, Pelvis, 0.5f, 0.0f},         // helmet
    {{0, 0.75f, 0.5f}, {0.38f, 0.45f, 0.18f}, Pelvis, 0.5f, 0.5f},          // jet pack
    {{-0.28f, -0.3f, 0}, {0.17f, 0.32f, 0.19f}, LeftThigh, 0.0f, 0.5f},     // thighs
    {{0.28f, -0.3f, 0}, {0.17f, 0.32f, 0.19f}, RightThigh, 0.0f, 0.5f},     //
    {{-0.28f, -0.9f, -0.03f}, {0.16f, 0.3f, 0.22f}, LeftShin, 0.0f, 0.5f},  // shins and boots
    {{0.28f, -0.9f, -0.03f}, {0.16f, 0.3f, 0.22f}, RightShin, 0.0f, 0.5f},  //
    {{-0.72f, 0.65f, 0}, {0.13f, 0.45f, 0.15f}, LeftArm, 0.0f, 0.5f},       // arms
    {{0.72f, 0.65f, 0}, {0.13f, 0.45f, 0.15f}, RightArm, 0.0f, 0.5f},       //
};

// The bone's place relative to its parent (the bind pose turns nothing).
void LocalPivot(int bone, float out[3]) {
    const float* p = kPivots[bone];
    const int parent = kParents[bone];
    for (int k = 0; k < 3; ++k) out[k] = p[k] - (parent < 0 ? 0.0f : kPivots[parent][k]);
}

// The bone's turn about z at the time of the one-second walk, in radians.
float WalkAngle(int bone, float time) {
    const float phase = 2.0f * kPi * time;
    switch (bone) {
        case LeftThigh:
            return std::sin(phase) * kPi / 6.0f;
        case RightThigh:
            return -std::sin(phase) * kPi / 6.0f;
        // A knee only bends backwards, while its leg comes forward.
        case LeftShin:
            return -std::fmax(0.0f, std::cos(phase)) * kPi / 4.0f;
        case RightShin:
            return -std::fmax(0.0f, -std::cos(phase)) * kPi / 4.0f;
        case LeftArm:
            return -std::sin(phase) * kPi / 7.0f;
        case RightArm:
            return std::sin(phase) * kPi / 7.0f;
        default:
            return 0.0f;
    }
}

ModelWriter::Bytes Player() {
    std::vector<SkinnedVertex> vertices;
    std::vector<uint32_t> indices;
    for (const SkinnedBox& box : kBoxes) AddSkinnedBox(box, vertices, indices);

    std::vector<ModelWriter::Bone> skeleton;
    for (int b = 0; b < BoneCount; ++b) {
        const float* p = kPivots[b];
        float local[3];
        LocalPivot(b, local);
        // The offset takes model space into the bone's.
        skeleton.push_back({kNames[b],
                            kParents[b],
                            {local[0], local[1], local[2]},
                            {0, 0, 0, 1},
                            {-p[0], -p[1], -p[2]},
                            {0, 0, 0, 1}});
    }

    ModelWriter::Animation walk{1.0f, {}};
    for (int b = 0; b < BoneCount; ++b) {
        std::vector<ModelWriter::Key> track;
        for (int k = 0; k <= 16; ++k) {
            const float time = float(k) / 16.0f;
            const float angle = WalkAngle(b, time);
            float at[3];
            LocalPivot(b, at);
            // Two small bobs a stride, highest as the legs pass each other.
            if (b == Pelvis) at[1] += 0.06f * std::fabs(std::cos(2.0f * kPi * time));
            track.push_back(
                {time, {at[0], at[1], at[2]}, {0, 0, std::sin(angle / 2), std::cos(angle / 2)}});
        }
        walk.tracks.push_back(track);
    }
    return ModelWriter::File(
        {ModelWriter::Chunk(ModelWriter::kMeshTag, ModelWriter::MeshData(indices, vertices)),
         ModelWriter::Chunk(ModelWriter::kSkeletonTag, ModelWriter::SkeletonData(skeleton)),
         ModelWriter::Chunk(ModelWriter::kAnimationTag, ModelWriter::AnimationData(walk))});
}

// A white suit with teal bands, a gold visor in a white helmet rim, grey
// gloved and booted limbs, a steel pack with two nozzles. No texel is red
// above green and blue together, which the geometry pass would make pulse.
Pixels PlayerTexture(uint32_t size) {
    Pixels pixels(size_t(size) * size * 4);
    const Colour suit = {0.9f, 0.92f, 0.95f, 1}, band = {0.15f, 0.65f, 0.7f, 1},
                 seam = {0.55f, 0.6f, 0.66f, 1}, visor = {0.95f, 0.78f, 0.3f, 1},
                 glint = {1.0f, 0.97f, 0.85f, 1}, limb = {0.62f, 0.66f, 0.72f, 1},
                 joint = {0.3f, 0.33f, 0.38f, 1}, steel = {0.45f, 0.5f, 0.58f, 1},
                 nozzle = {0.18f, 0.2f, 0.24f, 1};
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            // Position within the quarter, 0 to 1.
            float qx = 0.0f, qy = 0.0f;
            QuarterPosition(x, y, size, qx, qy);
            const bool right = x >= size / 2, bottom = y >= size / 2;
            Colour c = suit;
            if (!right && !bottom) {
                const bool edge = qx < 0.06f || qx > 0.94f || qy < 0.06f || qy > 0.94f;
                c = edge ? seam : std::fabs(qy - 0.35f) < 0.07f ? band : suit;
            } else if (right && !bottom) {
                const float dx = (qx - 0.5f) / 0.36f, dy = (qy - 0.45f) / 0.26f;
                const bool inVisor = dx * dx + dy * dy < 1.0f;
                const bool shine =
                    inVisor && (qx - 0.38f) * (qx - 0.38f) + (qy - 0.36f) * (qy - 0.36f) < 0.004f;
                c = shine ? glint : inVisor ? visor : suit;
            } else if (!right) {
                c = std::fabs(qy - 0.5f) < 0.06f ? joint : limb;
            } else {
                const float left = (qx - 0.3f) * (qx - 0.3f) + (qy - 0.75f) * (qy - 0.75f);
                const float other = (qx - 0.7f) * (qx - 0.7f) + (qy - 0.75f) * (qy - 0.75f);
                c = std::min(left, other) < 0.015f ? nozzle : steel;
            }
            Put(pixels, size, x, y, c);
        }
    return pixels;
}

// Pale in the middle, lighter along the top, with a dark rim of two texels
// and rounded ends.
Pixels EnergyBarTexture(uint32_t width, uint32_t height) {
    Pixels pixels(size_t(width) * height * 4);
    const Colour rim = {0.12f, 0.12f, 0.14f, 1}, fill = {0.82f, 0.82f, 0.82f, 1},
                 light = {1.0f, 1.0f, 1.0f, 1}, clear = {0, 0, 0, 0};
    const float radius = float(height) / 2.0f;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            // Distance outside the rounded rectangle's core line.
            const float cx = std::clamp(px, radius, float(width) - radius);
            const float d = std::hypot(px - cx, py - radius);
            Colour c = clear;
            if (d <= radius) c = d > radius - 2.0f ? rim : Mix(light, fill, py / radius);
            Put(pixels, width, x, y, c);
        }
    return pixels;
}

}  // namespace

int main(int argc, char** argv) {
    const AssetFolder folder("player_assets", argc, argv, {"Models", "Textures"});
    if (!folder.IsOpen()) return 2;
    bool ok = folder.Write("Models/Player.bin", Player());
    ok = folder.WriteTexture("Textures/player.dds", 64, 64, PlayerTexture(64)) && ok;
    ok = folder.WriteTexture("Textures/energybar.dds", 64, 16, EnergyBarTexture(64, 16)) && ok;
    return ok ? 0 : 1;
}
