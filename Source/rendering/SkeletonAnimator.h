#pragma once

#include <cstdint>
#include <vector>

#include "core/Matrix.h"

namespace Vantorin {

class Animation;
class Skel;

// Plays the animations of one skinned model record: the playback time, a
// key cursor per bone and the animated model-space matrix of every bone.
class SkeletonAnimator {
public:
    SkeletonAnimator() = default;
    ~SkeletonAnimator();
    SkeletonAnimator(const SkeletonAnimator&) = delete;
    SkeletonAnimator& operator=(const SkeletonAnimator&) = delete;

    // Holds a reference to the skeleton and sizes the cursors and matrices.
    void SetSkeleton(Skel* skeleton);
    // Holds a reference and makes it the current animation.
    void AddAnimation(Animation* animation);

    // Advances the time by the frame time times the speed; past the current
    // animation's length the clip restarts at 0 (the overshoot is dropped).
    void Update(float frameTime);

    // The matrix of every bone at `time`: its sampled pose times its
    // parent's matrix. Without an animation, or for a bone the animation has
    // no track for, the bone stays where the mesh was modelled (the inverse
    // of its offset matrix).
    static void ComputeBoneMatrices(const Animation* animation, float time, const Skel& skeleton,
                                    std::vector<uint32_t>& cursors, std::vector<Matrix>& matrices);
    // The same for this animator's current animation and time.
    void ComputeBoneMatrices();

    bool paused_ = false;
    float time_ = 0.0f;
    float speed_ = 1.0f;
    Skel* skeleton_ = nullptr;
    Animation* current_ = nullptr;
    std::vector<uint32_t> cursors_;
    std::vector<Matrix> boneMatrices_;
    std::vector<Animation*> animations_;
};

}  // namespace Vantorin
