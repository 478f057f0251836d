/*
 * Plays an animation on a skeleton and yields one model-space matrix per bone. Update advances the
 * time, and ComputeBoneMatrices then samples the tracks at that time. The animator holds a counted
 * reference to its skeleton and to each animation added.
 */
#include "rendering/SkeletonAnimator.h"

#include <algorithm>

#include "rendering/Animation.h"
#include "rendering/Skel.h"

namespace Vantorin {

SkeletonAnimator::~SkeletonAnimator() {
    for (Animation* animation : animations_) animation->Release();
    if (skeleton_ != nullptr) skeleton_->Release();
}

void SkeletonAnimator::SetSkeleton(Skel* skeleton) {
    // The new reference is taken before the old one is released, so setting the same skeleton
    // again cannot destroy it.
    if (skeleton != nullptr) skeleton->AddRef();
    if (skeleton_ != nullptr) skeleton_->Release();
    skeleton_ = skeleton;
    const size_t count = skeleton != nullptr ? skeleton->bones_.size() : 0;
    cursors_.assign(count, 0);
    boneMatrices_.assign(count, Matrix());
}

void SkeletonAnimator::AddAnimation(Animation* animation) {
    if (animation == nullptr) return;
    animation->AddRef();
    animations_.push_back(animation);
    current_ = animation;
}

void SkeletonAnimator::Update(float frameTime) {
    if (paused_ || current_ == nullptr) return;
    time_ += frameTime * speed_;
    // Playback restarts at exactly 0 and drops the excess: with a length of 2, a time of 2.03
    // becomes 0. The cursors go back with it, as they belong to the later time.
    if (time_ > current_->length_) {
        time_ = 0.0f;
        std::fill(cursors_.begin(), cursors_.end(), 0u);
    }
}

void SkeletonAnimator::ComputeBoneMatrices(const Animation* animation, float time,
                                           const Skel& skeleton, std::vector<uint32_t>& cursors,
                                           std::vector<Matrix>& matrices) {
    const size_t count = skeleton.bones_.size();
    cursors.resize(count, 0);
    matrices.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const Bone& bone = skeleton.bones_[i];
        if (animation == nullptr || i >= animation->tracks_.size()) {
            // A bone without a track takes its bind pose, the inverse of the offset matrix;
            // skinning multiplies the two, so its vertices stay where they were modelled.
            matrices[i] = MatrixInverse(bone.offsetMatrix);
            continue;
        }
        BonePose pose;
        animation->SampleTrack(uint32_t(i), time, pose, cursors[i]);
        Matrix local = MatrixRotationQuaternion(pose.rotation);
        local.SetTranslation(pose.position);
        // Parents come first, so a parent's matrix is already this pass's.
        const bool root = bone.parent < 0 || size_t(bone.parent) >= i;
        matrices[i] = root ? local : MatrixMultiply(local, matrices[size_t(bone.parent)]);
    }
}

void SkeletonAnimator::ComputeBoneMatrices() {
    if (skeleton_ == nullptr) return;
    ComputeBoneMatrices(current_, time_, *skeleton_, cursors_, boneMatrices_);
}

}  // namespace Vantorin
