#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Vantorin {

class Mesh;
class SkeletonAnimator;

// What one model file holds: its mesh and, for a skinned model, the
// animator with the skeleton and the animations. Owns one reference to the
// mesh and the animator itself.
class ModelData {
public:
    ModelData() = default;
    ~ModelData();
    ModelData(const ModelData&) = delete;
    ModelData& operator=(const ModelData&) = delete;

    // A frame's animation of the record: advances the animator's time when
    // `advance` is set, then always recomputes the bone matrices. Does
    // nothing for a record without an animator.
    void Animate(float frameTime, bool advance);

    // A record like one read from the same file: the same mesh, skeleton and
    // animations by reference count, an animator of its own (at time 0,
    // playing the last animation); no name.
    std::unique_ptr<ModelData> ShareCopy() const;

    // Null when the file has no mesh chunk.
    Mesh* mesh_ = nullptr;
    // Null when the file has no skeleton.
    SkeletonAnimator* animator_ = nullptr;
    // 1 once a skeleton was read.
    int32_t skinned_ = 0;
    // The file name without folder and extension; set only for the records
    // of Graphics' model table.
    std::string name_;
    // Set once a draw reported more bones than the effect holds.
    bool bonesReported_ = false;
};

}  // namespace Vantorin
