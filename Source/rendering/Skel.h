#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Matrix.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "rendering/Asset.h"

namespace Vantorin {

class ModelStream;

// One bone of a skeleton.
struct Bone {
    std::string name;
    uint32_t index = 0;
    // -1 for a root; otherwise an earlier bone.
    int32_t parent = -1;
    Vector3 bindPosition;
    Quaternion bindRotation;
    Matrix bindMatrix;
    // Takes a vertex from model space into the bone's space (the inverse
    // bind pose); skinning puts it in front of the bone's animated matrix.
    Matrix offsetMatrix;
    Vector3 offsetPosition;
    Quaternion offsetRotation;
    std::vector<Bone*> children;
};

// The skeleton of a skinned model: its bones in file order, parents first.
class Skel : public Asset {
public:
    ~Skel() override;

    // Reads the data of a skeleton chunk (after its header). False, with the
    // reason in the stream, for counts the file cannot hold, a parent that
    // is not an earlier bone, or a number that is not finite.
    bool Load(ModelStream& stream);
    // Numbers the bones, links children to parents and builds the bind and
    // offset matrices.
    void BuildHierarchy();

    std::vector<Bone> bones_;
    std::vector<Bone*> roots_;
};

}  // namespace Vantorin
