/*
 * Checks that a binary model file is turned into a mesh, a skeleton and clips, that a damaged one
 * is refused with a reason, and that the result plays back and draws. Most tests start from Parts,
 * a small arm model built in memory, which is written to bytes and parsed again through Read
 * without a device. The corrupt cases spoil either a field of Parts before it is written or a few
 * bytes afterwards. The playback tests drive the animator of a parsed record and compare bone
 * positions worked out by hand, while the animation tests sample clips filled in directly. The
 * mesh drawing test passes a real device, so it is the one that sees GPU buffers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "../../Tools/ModelWriter.h"
#include "core/Math.h"
#include "core/Matrix.h"
#include "platform/DeviceFixture.h"
#include "rendering/Animation.h"
#include "rendering/Mesh.h"
#include "rendering/ModelData.h"
#include "rendering/ModelFile.h"
#include "rendering/Skel.h"
#include "rendering/SkeletonAnimator.h"

namespace Vantorin {
namespace {

namespace MW = ModelWriter;

// Takes degrees so that expected angles can be read off the tests; the axis rotation itself works
// in radians. TurnZ(90) is about (0, 0, 0.7071, 0.7071), since a quaternion holds the sine and
// cosine of half the angle.
Quaternion TurnZ(float degrees) {
    return QuaternionRotationAxis(Vector3(0, 0, 1), degrees * kPi / 180.0f);
}

// Spreads the engine's vector and quaternion into the writer's plain arrays, with w last. A
// rotation given as {} is the engine's default quaternion, which has to mean no rotation: the
// playback test expects 45 degrees halfway from it to TurnZ(90).
MW::Key Key(float time, Vector3 p, Quaternion q) {
    return {time, {p.x, p.y, p.z}, {q.x, q.y, q.z, q.w}};
}

// A two-bone arm: the root at the origin, the tip a unit up; three skinned
// vertices and three clips, the last of which turns the root 90 degrees
// about z in one second.
struct Parts {
    // One triangle. The count of three also fixes where the vertex count lies in the written file,
    // so kVertexCountAt must change with it.
    std::vector<uint32_t> indices{0, 1, 2};
    // Each row is position, normal, texture coordinates, four weights and four bone indices. The
    // third vertex blends 0.25 of the root with 0.75 of the tip; unused slots have weight 0 but
    // must still name an existing bone.
    std::vector<MW::SkinnedVertex> vertices{
        {{0, 0, 0}, {0, 0, -1}, {0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}},
        {{1, 0, 0}, {0, 0, -1}, {1, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}},
        {{0, 2, 0.5f}, {0, 0, -1}, {0, 1}, {0.25f, 0.75f, 0, 0}, {0, 1, 0, 0}}};
    // Each row is name, parent, bind position and rotation, then offset position and rotation. A
    // parent must come earlier in the list, so the root is first. The tip's offset of -1 in y
    // undoes its bind position of +1, which the unposed skinning test relies on.
    std::vector<MW::Bone> bones{{"Root", -1, {0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0}, {0, 0, 0, 1}},
                                {"Tip", 0, {0, 1, 0}, {0, 0, 0, 1}, {0, -1, 0}, {0, 0, 0, 1}}};
    // Each clip is a length and one list of keys per bone. The last clip has three tracks for two
    // bones: a surplus track is accepted, while a missing one is refused.
    std::vector<MW::Animation> animations{
        {3.0f, {{Key(0, {}, {})}, {Key(0, {0, 1, 0}, {})}}},
        {4.0f, {{Key(0, {}, {})}, {Key(0, {0, 1, 0}, {})}}},
        {1.0f,
         {{Key(0, {}, {}), Key(1, {}, TurnZ(90))}, {Key(0, {0, 1, 0}, {})}, {Key(0, {}, {})}}}};
    // Chunks written between the mesh and the skeleton.
    std::vector<MW::Bytes> between;

    // Fixes the chunk order the reader needs: clips are checked against the bones, so the skeleton
    // precedes them. Whatever is in `between` lands ahead of the skeleton, which lets a test add a
    // duplicate or misplaced chunk.
    std::vector<MW::Bytes> Chunks() const {
        std::vector<MW::Bytes> chunks{MW::Chunk(MW::kMeshTag, MW::MeshData(indices, vertices))};
        chunks.insert(chunks.end(), between.begin(), between.end());
        chunks.push_back(MW::Chunk(MW::kSkeletonTag, MW::SkeletonData(bones)));
        for (const MW::Animation& animation : animations)
            chunks.push_back(MW::Chunk(MW::kAnimationTag, MW::AnimationData(animation)));
        return chunks;
    }
    MW::Bytes File() const { return MW::File(Chunks()); }
};

// Passes no device, so the mesh keeps its data in memory and makes no buffers. The reason is
// copied out only when the caller asks for it.
std::unique_ptr<ModelData> Read(const MW::Bytes& bytes, std::string* error = nullptr) {
    std::string reason;
    std::unique_ptr<ModelData> record =
        ModelFile::Read(bytes.data(), bytes.size(), nullptr, reason);
    if (error != nullptr) *error = reason;
    return record;
}

// Overwrites four bytes, lowest first, leaving the length alone: 5000 (0x1388) becomes 88 13 00
// 00. The caller must make sure that offset + 3 is inside the buffer.
void PutAt(MW::Bytes& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = uint8_t(value >> (8 * i));
}

// Where the mesh chunk's fields are in Parts' file: the file header and the
// chunk header come first.
constexpr size_t kFormatAt = 16, kIndexCountAt = 20, kVertexCountAt = 24 + 3 * 4;

// Compares each component on its own to within 1e-5, for positions that have been through
// trigonometry and so cannot be compared exactly.
void ExpectNear(const Vector3& a, const Vector3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

TEST(ModelFileTest, AWrittenModelReadsBackExactly) {
    Parts parts;
    // An unknown chunk between mesh and skeleton is skipped by its size.
    parts.between.push_back(MW::Chunk(0x12345678, MW::Bytes(13, 0xEE)));
    std::string error;
    std::unique_ptr<ModelData> record = Read(parts.File(), &error);
    ASSERT_NE(record, nullptr) << error;
    EXPECT_EQ(record->skinned_, 1);
    EXPECT_TRUE(record->name_.empty());

    const Mesh& mesh = *record->mesh_;
    // A new asset starts with a count of 1, so this shows that the record took over that reference
    // without adding another.
    EXPECT_EQ(mesh.GetReferenceCount(), 1);
    EXPECT_EQ(mesh.format_, Mesh::kSkinnedFormat);
    // Twelve floats (position 3, normal 3, texture coordinates 2, weights 4) make 48 bytes, and
    // the four bone indices take one byte each.
    EXPECT_EQ(mesh.stride_, 52u);
    EXPECT_EQ(mesh.indexData_, parts.indices);
    EXPECT_EQ(mesh.indexCount_, 3u);
    EXPECT_EQ(mesh.triangleCount_, 1u);
    ASSERT_EQ(mesh.vertexCount_, 3u);
    // The expected bytes are encoded again by the writer, so the comparison covers every field of
    // every vertex, weights and bone indices included.
    MW::Bytes vertices;
    for (const MW::SkinnedVertex& v : parts.vertices) MW::PutVertex(vertices, v);
    EXPECT_EQ(mesh.vertexData_, vertices);
    EXPECT_EQ(mesh.bounds_.minimum, Vector3(0, 0, 0));
    // The maximum is taken per axis, so no single vertex has it: x = 1 comes from the second
    // vertex, y = 2 and z = 0.5 from the third.
    EXPECT_EQ(mesh.bounds_.maximum, Vector3(1, 2, 0.5f));
    EXPECT_EQ(mesh.vertexBuffer_, nullptr);  // no device

    const SkeletonAnimator& animator = *record->animator_;
    const Skel& skeleton = *animator.skeleton_;
    EXPECT_EQ(skeleton.GetReferenceCount(), 1);
    ASSERT_EQ(skeleton.bones_.size(), 2u);
    const Bone& tip = skeleton.bones_[1];
    EXPECT_EQ(tip.name, "Tip");
    EXPECT_EQ(tip.index, 1u);
    EXPECT_EQ(tip.parent, 0);
    EXPECT_EQ(tip.bindPosition, Vector3(0, 1, 0));
    EXPECT_EQ(tip.offsetMatrix, MatrixTranslation(0, -1, 0));
    EXPECT_EQ(tip.bindMatrix, MatrixTranslation(0, 1, 0));
    ASSERT_EQ(skeleton.roots_.size(), 1u);
    // Roots and children are pointers to the elements of bones_ themselves, so they hold only
    // while those elements stay where they are.
    EXPECT_EQ(skeleton.roots_[0], &skeleton.bones_[0]);
    ASSERT_EQ(skeleton.bones_[0].children.size(), 1u);
    EXPECT_EQ(skeleton.bones_[0].children[0], &tip);

    // Every clip is kept; the last one plays.
    ASSERT_EQ(animator.animations_.size(), 3u);
    EXPECT_EQ(animator.current_, animator.animations_[2]);
    // Cursors and matrices are counted by bone, not by track: the playing clip has three tracks,
    // yet there are two of each.
    EXPECT_EQ(animator.cursors_.size(), 2u);
    EXPECT_EQ(animator.boneMatrices_.size(), 2u);
    const Animation& clip = *animator.current_;
    // The clip is reachable from both animations_ and current_, but its count is 1, so one of the
    // two pointers holds no reference of its own.
    EXPECT_EQ(clip.GetReferenceCount(), 1);
    EXPECT_EQ(clip.length_, 1.0f);
    ASSERT_EQ(clip.tracks_.size(), 3u);
    ASSERT_EQ(clip.tracks_[0].size(), 2u);
    const Quaternion turned = TurnZ(90);
    EXPECT_EQ(clip.tracks_[0][1].time, 1.0f);
    // Exact equality is meant here: the rotation is stored as floats and must come back without
    // being normalized or recomputed.
    EXPECT_EQ(clip.tracks_[0][1].rotation, turned);
    EXPECT_EQ(clip.tracks_[1][0].position, Vector3(0, 1, 0));
    EXPECT_EQ(animator.animations_[1]->length_, 4.0f);
}

TEST(ModelFileTest, EmptyFilesAndStaticModels) {
    // The end of the file and a lone zero tag both end the chunk list.
    const MW::Bytes headerOnly = {0x32, 0x6D, 0x70, 0x64, 8, 0, 0, 0};
    // Four zero bytes are a tag with no size after it, so the reader has to stop at the tag before
    // it asks for a whole chunk header.
    MW::Bytes zeroTag = headerOnly;
    zeroTag.insert(zeroTag.end(), 4, 0);
    for (const MW::Bytes& bytes : {headerOnly, zeroTag, MW::File({})}) {
        // A file without chunks is a valid model with nothing in it. Callers therefore have to
        // check mesh_ and animator_ even when the record itself is not null.
        std::unique_ptr<ModelData> record = Read(bytes);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->mesh_, nullptr);
        EXPECT_EQ(record->animator_, nullptr);
        EXPECT_EQ(record->skinned_, 0);
    }

    const std::vector<MW::StaticVertex> square = {{{-1, -1, 0}, {0, 0, -1}, {0, 1}},
                                                  {{-1, 1, 0}, {0, 0, -1}, {0, 0}},
                                                  {{1, -1, 0}, {0, 0, -1}, {1, 1}},
                                                  {{1, 1, 0}, {0, 0, -1}, {1, 0}}};
    std::unique_ptr<ModelData> record =
        Read(MW::File({MW::Chunk(MW::kMeshTag, MW::MeshData({0, 1, 2, 2, 1, 3}, square))}));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->animator_, nullptr);
    EXPECT_EQ(record->skinned_, 0);
    // Eight floats: the skinned layout without its weights and bone indices.
    EXPECT_EQ(record->mesh_->stride_, 32u);
    EXPECT_EQ(record->mesh_->triangleCount_, 2u);
    EXPECT_EQ(record->mesh_->bounds_.maximum, Vector3(1, 1, 0));
}

TEST(ModelFileTest, CorruptFilesAreRefusedWithTheirReason) {
    struct Case {
        const char* what;
        MW::Bytes bytes;
        // Looked for anywhere in the error, so a case may give just the telling part and leave out
        // details such as byte positions.
        const char* reason;
    };
    // Spoils a fresh Parts before it is written, so the headers, sizes and counts around the
    // damage stay consistent and one check alone should object.
    auto with = [](auto change) {
        Parts parts;
        change(parts);
        return parts.File();
    };
    // Spoils the finished file, for fields the writer would otherwise fill in correctly. Offsets
    // count from the start of the file. The index count 0x80000000 is chosen with care: at four
    // bytes each the total is 2^33, which is 0 in 32-bit arithmetic and would seem to fit.
    auto patched = [](size_t offset, uint32_t value) {
        MW::Bytes bytes = Parts().File();
        PutAt(bytes, offset, value);
        return bytes;
    };
    // Mesh and skeleton, then a chunk whose data has a count patched.
    auto lying = [](uint32_t tag, MW::Bytes data, size_t offset, uint32_t count) {
        Parts p;
        // The offset counts from the start of the chunk's data, and the patch is made before the
        // chunk is wrapped, so the chunk's own size stays right and only the inner count lies. In
        // a clip the track count is at 4, after the length, and the first track's key count is at
        // 8.
        PutAt(data, offset, count);
        std::vector<MW::Bytes> chunks{MW::Chunk(MW::kMeshTag, MW::MeshData(p.indices, p.vertices))};
        // When the skeleton itself is the patched chunk, a good one must not go first, or the file
        // would be refused for having two skeletons before the count is looked at.
        if (tag != MW::kSkeletonTag)
            chunks.push_back(MW::Chunk(MW::kSkeletonTag, MW::SkeletonData(p.bones)));
        chunks.push_back(MW::Chunk(tag, data));
        return MW::File(chunks);
    };
    const Parts sample;
    const float nan = std::nanf("");
    MW::Bytes shortHeader = MW::File({});
    // The end chunk is 8 bytes, so this leaves just the file header.
    shortHeader.resize(shortHeader.size() - 8);
    // Three bytes of a tag that are not zero. Zero bytes would not do, because a tag cut short in
    // the end chunk is read as the end of the list.
    shortHeader.insert(shortHeader.end(), {0x68, 0x73, 0x65});

    const Case cases[] = {
        {"empty", {}, "not a model file"},
        {"wrong tag", {'P', 'K', 3, 4, 0, 0, 0, 0}, "not a model file"},
        {"vertex format 2", patched(kFormatAt, 2), "mesh: unknown vertex format 2"},
        {"vertex format -1", patched(kFormatAt, 0xFFFFFFFF), "mesh: unknown vertex format -1"},
        {"index count past the end", patched(kIndexCountAt, 1000000),
         "mesh: 1000000 indices do not fit in the file"},
        {"negative index count", patched(kIndexCountAt, 0x80000000), "indices do not fit"},
        {"vertex count past the end", patched(kVertexCountAt, 0x7FFFFFFF),
         "mesh: 2147483647 vertices of 52 bytes do not fit in the file"},
        {"index past the vertices", with([](Parts& p) {
             // Valid indices are 0 to 2, so 3 is the smallest one out of range and catches a check
             // that is off by one.
             p.indices = {0, 1, 3};
         }),
         "mesh: index 2 names vertex 3 of only 3"},
        {"not-a-number position", with([&](Parts& p) { p.vertices[1].position[1] = nan; }),
         "(vertex 1) is not finite"},
        {"infinite weight", with([](Parts& p) { p.vertices[2].weights[3] = INFINITY; }),
         "(vertex 2) is not finite"},
        {"bone index out of range", with([](Parts& p) { p.vertices[0].bones[3] = 2; }),
         "mesh: vertex 0 names bone 2 of only 2"},
        {"second mesh",
         with([](Parts& p) { p.between.push_back(MW::Chunk(MW::kMeshTag, MW::Bytes(12, 0))); }),
         "a second mesh chunk"},
        {"parent after the bone", with([](Parts& p) { p.bones[0].parent = 1; }),
         "skeleton: bone 0: parent 1 is not an earlier bone"},
        {"parent out of range", with([](Parts& p) { p.bones[1].parent = 7; }),
         "skeleton: bone 1: parent 7 is not an earlier bone"},
        {"parent below -1", with([](Parts& p) { p.bones[1].parent = -2; }),
         "parent -2 is not an earlier bone"},
        {"not-a-number bone rotation", with([&](Parts& p) { p.bones[1].offsetRotation[2] = nan; }),
         "skeleton: bone 1: the number"},
        {"bone count past the end", lying(MW::kSkeletonTag, MW::SkeletonData(sample.bones), 0, 200),
         "skeleton: 200 bones do not fit in the file"},
        {"second skeleton", with([](Parts& p) {
             // This copy is written first and is accepted; it is the regular skeleton following it
             // that is refused.
             p.between.push_back(MW::Chunk(MW::kSkeletonTag, MW::SkeletonData(p.bones)));
         }),
         "a second skeleton chunk"},
        {"animation before the skeleton", with([](Parts& p) {
             p.between.push_back(MW::Chunk(MW::kAnimationTag, MW::AnimationData(p.animations[0])));
         }),
         "an animation chunk before the skeleton"},
        {"fewer tracks than bones", with([](Parts& p) { p.animations[1].tracks.resize(1); }),
         "animation: 1 tracks for 2 bones"},
        {"track without keys", with([](Parts& p) { p.animations[2].tracks[1].clear(); }),
         "animation: track 1: no keys"},
        {"keys out of order", with([](Parts& p) { p.animations[2].tracks[0][1].time = 0; }),
         "animation: track 0: key 1 is not later than the one before"},
        {"not-a-number key time", with([&](Parts& p) { p.animations[2].tracks[0][0].time = nan; }),
         "animation: track 0: the number"},
        {"infinite length", with([](Parts& p) { p.animations[0].length = -INFINITY; }),
         "animation: the number"},
        {"track count past the end",
         lying(MW::kAnimationTag, MW::AnimationData(sample.animations[2]), 4, 5000),
         "animation: 5000 tracks do not fit"},
        {"key count past the end",
         lying(MW::kAnimationTag, MW::AnimationData(sample.animations[2]), 8, 0x10000000),
         "animation: track 0: 268435456 keys do not fit"},
        {"unknown chunk past the end", with([](Parts& p) {
             MW::Bytes chunk = MW::Chunk(0x41414141, {});
             // The size field follows the four-byte tag. Added to a position in 32 bits,
             // 0xFFFFFFF0 wraps round to 16 bytes earlier, so a check made by such a sum would let
             // the chunk through and step backwards.
             PutAt(chunk, 4, 0xFFFFFFF0);
             p.between.push_back(chunk);
         }),
         "chunk 0x41414141 at byte"},
        {"cut inside a chunk header", shortHeader,
         "the file ends inside the chunk header at byte 8"},
    };
    for (const Case& c : cases) {
        std::string error;
        // A refused file gives no record at all, not one that is filled in up to the damage.
        EXPECT_EQ(Read(c.bytes, &error), nullptr) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

TEST(ModelFileTest, EveryCutOfAFileIsReadOrRefusedSafely) {
    // A cut at a chunk boundary is a complete file of fewer chunks; anywhere
    // else the file is refused. Either way nothing is read past the end.
    const MW::Bytes whole = Parts().File();
    // Counts the cuts that still read: 1 after the file header, 5 after the chunks of Parts and 7
    // inside the 8-byte end chunk make 13. A change in the number of chunks in Parts changes this
    // total.
    size_t accepted = 0;
    for (size_t size = 0; size < whole.size(); ++size) {
        // Copies the cut into a vector of its own, so the bytes after it are not simply the rest
        // of the valid file and an overrun has a chance to show.
        MW::Bytes cut(whole.begin(), whole.begin() + long(size));
        std::string error;
        std::unique_ptr<ModelData> record = Read(cut, &error);
        if (record != nullptr)
            ++accepted;
        else
            EXPECT_FALSE(error.empty()) << size;
    }
    // The header alone, after each of the five chunks, and every cut inside
    // the end chunk (whose tag bytes read as 0).
    EXPECT_EQ(accepted, 13u);
}

TEST(AnimationTest, SamplingAtAndBetweenKeys) {
    Animation clip;
    clip.length_ = 2.0f;
    // The first track moves and turns in its first second, then only moves along z, so position
    // and rotation can be told apart in each span. The second has a single key, away from time 0.
    clip.tracks_ = {{{0.0f, Vector3(0, 0, 0), TurnZ(0)},
                     {1.0f, Vector3(2, 4, 0), TurnZ(90)},
                     {2.0f, Vector3(2, 4, 8), TurnZ(90)}},
                    {{0.5f, Vector3(1, 1, 1), TurnZ(10)}}};
    struct Case {
        float time;
        Vector3 position;
        float degrees;
        // The key at which the sampled span starts, as left behind by a search that began at key
        // 0.
        uint32_t cursor;
    };
    // Worked through: at 0.25 a quarter of (2, 4, 0) is (0.5, 1, 0) and a quarter of 90 is 22.5
    // degrees. At -0.5 the same span is carried on backwards with a factor of -0.5, giving (-1,
    // -2, 0) and -45 degrees.
    const Case cases[] = {
        {0.0f, {0, 0, 0}, 0, 0},
        // At a key: u = 1 of the span before it.
        {1.0f, {2, 4, 0}, 90, 0},
        {0.5f, {1, 2, 0}, 45, 0},
        {0.25f, {0.5f, 1, 0}, 22.5f, 0},
        {1.5f, {2, 4, 4}, 90, 1},
        {2.0f, {2, 4, 8}, 90, 1},      // the last key: u = 1 after key 1
        {3.0f, {2, 4, 8}, 90, 2},      // after the end: the last key
        {-0.5f, {-1, -2, 0}, -45, 0},  // before the start: extrapolated
    };
    for (const Case& c : cases) {
        // From a stale cursor at either end of the track, and past it.
        for (uint32_t start : {0u, 2u, 7u}) {
            BonePose pose;
            // SampleTrack writes the key it found back into the cursor, so each run needs its own
            // copy. A start of 7 is beyond the last key, 2, and must be coped with, as a cursor
            // may come from a longer track.
            uint32_t cursor = start;
            clip.SampleTrack(0, c.time, pose, cursor);
            ExpectNear(pose.position, c.position, "position");
            const Quaternion expected = TurnZ(c.degrees);
            // A quaternion and its negative are the same rotation, hence the absolute value. The
            // dot product changes slowly near 1, so this tolerance lets through about half a
            // degree.
            EXPECT_NEAR(std::fabs(QuaternionDot(pose.rotation, expected)), 1.0f, 1e-5f)
                << c.time << " from " << start;
            // The pose is the same from anywhere; the key found may differ
            // (at a key's time, the span before or after it).
            if (start == 0) {
                EXPECT_EQ(cursor, c.cursor) << c.time;
            }
        }
    }
    // A track of one key always gives that key.
    for (float time : {-1.0f, 0.0f, 0.5f, 5.0f}) {
        BonePose pose;
        // Out of range for a track of one key, so the sampler must set it to 0 and not index with
        // it.
        uint32_t cursor = 3;
        clip.SampleTrack(1, time, pose, cursor);
        EXPECT_EQ(pose.position, Vector3(1, 1, 1));
        EXPECT_EQ(pose.rotation, TurnZ(10));
        EXPECT_EQ(cursor, 0u);
    }
}

TEST(AnimationTest, SlerpTakesTheShortPathAndBlendsCloseRotationsLinearly) {
    Quaternion out;
    // Negated ends are the same rotation: the second weight is negated.
    const Quaternion q = TurnZ(40);
    // The two ends have a dot product of -1. With the second weight negated the sum is 0.5q + 0.5q
    // = q; without that the halves would cancel to zero.
    Animation::QuaternionSlerp(out, q, -q, 0.5f);
    EXPECT_NEAR(out.z, q.z, 1e-6f);
    EXPECT_NEAR(out.w, q.w, 1e-6f);
    // 0 and 300 degrees: the short way is through 330, not 150.
    Animation::QuaternionSlerp(out, TurnZ(0), TurnZ(300), 0.5f);
    // The result may come out as either sign of the -30 degree rotation, which is the same as 330,
    // so only the size of the dot product counts.
    EXPECT_NEAR(std::fabs(QuaternionDot(out, TurnZ(-30))), 1.0f, 1e-5f);
    // Within 1e-5: linear weights, no renormalization.
    const Quaternion a(0, 0, 0, 1), b(0.001f, 0, 0, 0.9999995f);
    // The ends have a dot product of 0.9999995. The general formula divides by the sine of the
    // angle between them, which goes to 0 as they meet, so close ends need the linear branch.
    Animation::QuaternionSlerp(out, a, b, 0.5f);
    EXPECT_FLOAT_EQ(out.x, 0.0005f);
    EXPECT_FLOAT_EQ(out.w, (1.0f + 0.9999995f) / 2.0f);
    // A longer arc at constant speed keeps unit length.
    Animation::QuaternionSlerp(out, TurnZ(0), TurnZ(120), 0.25f);
    // No absolute value here: sign, angle and length must all be right. A linear blend of the same
    // ends would be too short and point to about 27.8 degrees, not 30.
    EXPECT_NEAR(QuaternionDot(out, TurnZ(30)), 1.0f, 1e-5f);
}

TEST(SkeletonAnimatorTest, PlaybackLoopsAfterTheLength) {
    std::unique_ptr<ModelData> record = Read(Parts().File());
    ASSERT_NE(record, nullptr);
    SkeletonAnimator& animator = *record->animator_;
    // Values other than 0, so that a reset can be told from cursors that were never touched.
    animator.cursors_ = {1, 1};
    animator.Update(0.75f);
    EXPECT_FLOAT_EQ(animator.time_, 0.75f);
    animator.Update(0.25f);
    // Exactly the length is kept.
    EXPECT_FLOAT_EQ(animator.time_, 1.0f);
    EXPECT_EQ(animator.cursors_, (std::vector<uint32_t>{1, 1}));
    // Past it: back to 0, overshoot dropped, cursors reset.
    animator.Update(0.5f);
    // 1.0 + 0.5 gives 1.5, beyond the length of 1; the clip restarts at 0 and not at the remaining
    // 0.5.
    EXPECT_EQ(animator.time_, 0.0f);
    EXPECT_EQ(animator.cursors_, (std::vector<uint32_t>{0, 0}));

    animator.speed_ = 2.0f;
    animator.Update(0.25f);
    // Speed scales the step: 0.25 seconds at speed 2 move the clip by 0.5.
    EXPECT_FLOAT_EQ(animator.time_, 0.5f);
    animator.paused_ = true;
    animator.Update(0.25f);
    EXPECT_FLOAT_EQ(animator.time_, 0.5f);

    // A frame of the record without advancing still computes the matrices:
    // the root turned 45 degrees carries the tip with it.
    record->Animate(10.0f, false);
    EXPECT_FLOAT_EQ(animator.time_, 0.5f);
    const float s = std::sqrt(0.5f);
    // The tip sits at (0, 1, 0) from the root; turned 45 degrees about z that is (-sin 45, cos 45,
    // 0), about (-0.7071, 0.7071, 0).
    ExpectNear(animator.boneMatrices_[1].GetTranslation(), Vector3(-s, s, 0), "tip at 45");
    animator.paused_ = false;
    record->Animate(0.25f, true);
    // 0.5 plus 0.25 at speed 2 lands exactly on the length, so the last key's pose is shown and
    // the clip has not yet looped.
    EXPECT_FLOAT_EQ(animator.time_, 1.0f);
    ExpectNear(animator.boneMatrices_[1].GetTranslation(), Vector3(-1, 0, 0), "tip at 90");
    // Skinning (offset times bone matrix) moves the tip's vertex with it.
    const Matrix skin = animator.skeleton_->bones_[1].offsetMatrix * animator.boneMatrices_[1];
    ExpectNear(Vector3TransformCoord(Vector3(0, 2, 0), skin), Vector3(-2, 0, 0), "vertex");
}

TEST(SkeletonAnimatorTest, WithoutAClipTheSkeletonKeepsTheModelledPose) {
    Parts parts;
    // The skeleton chunk is still written, so there is an animator, but with no clip to play.
    parts.animations.clear();
    std::unique_ptr<ModelData> record = Read(parts.File());
    ASSERT_NE(record, nullptr);
    SkeletonAnimator& animator = *record->animator_;
    EXPECT_EQ(animator.current_, nullptr);
    animator.Update(5.0f);
    // Without a clip there is no length to loop at, so time must not advance.
    EXPECT_EQ(animator.time_, 0.0f);
    record->Animate(0.1f, true);
    for (size_t i = 0; i < 2; ++i) {
        const Matrix skin = animator.skeleton_->bones_[i].offsetMatrix * animator.boneMatrices_[i];
        // In the modelled pose each bone's matrix undoes its offset, so skinning leaves the
        // vertices where they were modelled. Whole-number translations cancel exactly, which is
        // why no tolerance is needed.
        EXPECT_EQ(skin, Matrix()) << i;
    }
}

using MeshDeviceTest = DeviceTest;

TEST_F(MeshDeviceTest, AMeshUploadsItsDataAndDrawsItsTriangles) {
    // A quad over the whole target, in clip space.
    const std::vector<MW::StaticVertex> quad = {{{-1, -1, 0.5f}, {0, 0, -1}, {0, 1}},
                                                {{-1, 1, 0.5f}, {0, 0, -1}, {0, 0}},
                                                {{1, -1, 0.5f}, {0, 0, -1}, {1, 1}},
                                                {{1, 1, 0.5f}, {0, 0, -1}, {1, 0}}};
    const MW::Bytes file =
        MW::File({MW::Chunk(MW::kMeshTag, MW::MeshData({0, 1, 2, 2, 1, 3}, quad))});
    std::string error;
    std::unique_ptr<ModelData> record = ModelFile::Read(file.data(), file.size(), &Device(), error);
    ASSERT_NE(record, nullptr) << error;
    const Mesh& mesh = *record->mesh_;
    ASSERT_NE(mesh.vertexBuffer_, nullptr);
    ASSERT_NE(mesh.indexBuffer_, nullptr);
    // Four vertices of 32 bytes; below, six indices of 4 bytes. The mesh keeps its own copy of
    // both after the upload.
    EXPECT_EQ(std::memcmp(mesh.vertexBuffer_->GetContents(), mesh.vertexData_.data(), 128), 0);
    EXPECT_EQ(std::memcmp(mesh.indexBuffer_->GetContents(), mesh.indexData_.data(), 24), 0);
    EXPECT_EQ(mesh.indexBuffer_->GetIndexSize(), 4u);
    // Compares addresses: the mesh points to the one layout shared by its format and does not own
    // a copy.
    ASSERT_EQ(mesh.declaration_, &Mesh::Layout(Mesh::kStaticFormat));
    EXPECT_EQ(mesh.declaration_->GetStreamSize(0), 32u);
    EXPECT_EQ(Mesh::Layout(Mesh::kSkinnedFormat).GetStreamSize(0), 52u);

    auto effect = MakeEffect(kWhiteShaders + "@technique T\n@pass vertex=V fragment=F cull=none\n");
    ASSERT_NE(effect, nullptr);
    // The layout and the vertex stream are set here by the caller, before the pass begins; the
    // index buffer is not, so that is left to Draw.
    Device().SetVertexLayout(mesh.declaration_);
    Device().SetStreamSource(0, mesh.vertexBuffer_.get(), 0, mesh.stride_);
    uint32_t drawCalls = 0;
    effect->Begin();
    effect->BeginPass(0);
    // Has to be between BeginPass and EndPass, and adds its draw to the caller's counter.
    mesh.Draw(Device(), drawCalls);
    effect->EndPass();
    effect->End();
    EXPECT_EQ(drawCalls, 1u);
    EXPECT_EQ(BackBufferPixel(0, 0), (std::vector<uint8_t>{255, 255, 255, 255}));
    // Together with the first pixel this checks opposite corners, so the quad must span the whole
    // target.
    EXPECT_EQ(BackBufferPixel(kWidth - 1, kHeight - 1), (std::vector<uint8_t>{255, 255, 255, 255}));
    EXPECT_EQ(Device().GetSkippedDrawCount(), 0u);
}

TEST(AssetTest, TheLastReleaseDeletes) {
    struct Counted : Asset {
        explicit Counted(bool& gone) : gone(gone) {}
        // Reports through a reference, because the object can no longer be asked once it is gone.
        // The test deletes through an Asset pointer, so reaching this destructor also depends on
        // the base's being virtual.
        ~Counted() override { gone = true; }
        bool& gone;
    };
    bool gone = false;
    // Created with a count of 1 that belongs to the test, which never calls delete; the last
    // Release does that.
    Asset* asset = new Counted(gone);
    EXPECT_EQ(asset->AddRef(), 2);
    EXPECT_EQ(asset->Release(), 1);
    EXPECT_FALSE(gone);
    // The object is destroyed during this call, so the returned 0 cannot be read from it
    // afterwards, and the pointer must not be used again.
    EXPECT_EQ(asset->Release(), 0);
    EXPECT_TRUE(gone);
}

}  // namespace
}  // namespace Vantorin
