/*
 * Frees, shares and animates a loaded model: records made by ShareCopy hold the same mesh by
 * reference count, while each owns and deletes its own animator.
 */
#include "rendering/ModelData.h"

#include "rendering/Mesh.h"
#include "rendering/SkeletonAnimator.h"

namespace Vantorin {

ModelData::~ModelData() {
    if (mesh_ != nullptr) mesh_->Release();
    delete animator_;
}

std::unique_ptr<ModelData> ModelData::ShareCopy() const {
    std::unique_ptr<ModelData> copy = std::make_unique<ModelData>();
    if (mesh_ != nullptr) {
        // Each record's destructor releases the mesh once, so the copy must hold a reference of
        // its own.
        mesh_->AddRef();
        copy->mesh_ = mesh_;
    }
    copy->skinned_ = skinned_;
    if (animator_ != nullptr) {
        copy->animator_ = new SkeletonAnimator();
        if (animator_->skeleton_ != nullptr) copy->animator_->SetSkeleton(animator_->skeleton_);
        for (Animation* animation : animator_->animations_)
            copy->animator_->AddAnimation(animation);
    }
    return copy;
}

void ModelData::Animate(float frameTime, bool advance) {
    if (animator_ == nullptr) return;
    if (advance) animator_->Update(frameTime);
    animator_->ComputeBoneMatrices();
}

}  // namespace Vantorin
