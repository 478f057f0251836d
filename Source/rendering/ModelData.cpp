#include "rendering/ModelData.h"

#include "rendering/Mesh.h"
#include "rendering/SkeletonAnimator.h"

namespace Vantorin {

ModelData::~ModelData() {
    if (mesh_ != nullptr) mesh_->Release();
    delete animator_;
}

void ModelData::Animate(float frameTime, bool advance) {
    if (animator_ == nullptr) return;
    if (advance) animator_->Update(frameTime);
    animator_->ComputeBoneMatrices();
}

}  // namespace Vantorin
