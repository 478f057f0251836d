/*
 * Reads a skeleton from a model stream and links its bones into a tree. Load fills in the stored
 * values only; BuildHierarchy has to follow it to set the indices, links and matrices.
 */
#include "rendering/Skel.h"

#include "rendering/ModelStream.h"

namespace Vantorin {

namespace {

// Name length byte, parent, two positions and two rotations.
constexpr size_t kSmallestBoneRecord = 1 + 4 + 12 + 16 + 12 + 16;

Matrix RotationAndTranslation(const Quaternion& rotation, const Vector3& position) {
    Matrix matrix = MatrixRotationQuaternion(rotation);
    matrix.SetTranslation(position);
    return matrix;
}

}  // namespace

Skel::~Skel() = default;

bool Skel::Load(ModelStream& stream) {
    stream.SetContext("skeleton");
    uint32_t count = 0;
    if (!stream.ReadU32(count)) return false;
    // The smallest record is 61 bytes, so 20 bones need at least 1220 remaining. Testing before
    // the resize keeps a damaged count from causing a huge allocation, and the 64-bit product
    // cannot wrap.
    if (uint64_t(count) * kSmallestBoneRecord > stream.GetRemaining())
        return stream.Fail(std::to_string(count) + " bones do not fit in the file");
    bones_.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        Bone& bone = bones_[i];
        stream.SetContext("skeleton: bone " + std::to_string(i));
        uint8_t length = 0;
        if (!stream.ReadU8(length)) return false;
        bone.name.resize(length);
        // A length of 0 is fine: element 0 of an empty string is its terminator, and no bytes are
        // asked for.
        if (!stream.Read(&bone.name[0], length)) return false;
        if (!stream.ReadI32(bone.parent) || !stream.ReadVector3(bone.bindPosition) ||
            !stream.ReadQuaternion(bone.bindRotation) || !stream.ReadVector3(bone.offsetPosition) ||
            !stream.ReadQuaternion(bone.offsetRotation))
            return false;
        // Bone matrices are built parents first in one pass, so a parent
        // must come earlier; anything else would also name bones that do
        // not exist.
        if (bone.parent < -1 || bone.parent >= int32_t(i))
            return stream.Fail("parent " + std::to_string(bone.parent) + " is not an earlier bone");
    }
    return true;
}

void Skel::BuildHierarchy() {
    // Old links are dropped first, so a second call adds no duplicates. The new ones point into
    // bones_, so resizing that vector afterwards would leave them dangling.
    roots_.clear();
    for (Bone& bone : bones_) bone.children.clear();
    for (size_t i = 0; i < bones_.size(); ++i) {
        Bone& bone = bones_[i];
        bone.index = uint32_t(i);
        if (bone.parent == -1)
            roots_.push_back(&bone);
        else if (bone.parent >= 0 && size_t(bone.parent) < i)
            bones_[size_t(bone.parent)].children.push_back(&bone);
        bone.offsetMatrix = RotationAndTranslation(bone.offsetRotation, bone.offsetPosition);
        bone.bindMatrix = RotationAndTranslation(bone.bindRotation, bone.bindPosition);
    }
}

}  // namespace Vantorin
