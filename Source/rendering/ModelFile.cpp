/*
 * Turns a model file's bytes into a ModelData record or an error text. Load reads the whole file
 * into memory and hands it to Read, which checks the file tag, lets ReadChunks fill the record and
 * creates the mesh's device buffers last. The loaders and checks share one ModelStream: its
 * position moves from chunk to chunk, and its first failure becomes the caller's error. A failure
 * part-way drops the record, which frees what was attached to it.
 */
#include "rendering/ModelFile.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "rendering/Animation.h"
#include "rendering/Mesh.h"
#include "rendering/ModelData.h"
#include "rendering/ModelStream.h"
#include "rendering/Skel.h"
#include "rendering/SkeletonAnimator.h"

namespace Vantorin {

namespace {

constexpr size_t kHeaderSize = 8;

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X", value);
    return text;
}

// Refuses the file when a skinned vertex names a bone the skeleton lacks:
// the skinning shader would read outside its matrix array.
bool CheckBoneIndices(const Mesh& mesh, const Skel& skeleton, ModelStream& stream) {
    const size_t bones = skeleton.bones_.size();
    for (uint32_t v = 0; v < mesh.vertexCount_; ++v) {
        const uint8_t* indices =
            &mesh.vertexData_[size_t(v) * mesh.stride_ + Mesh::kBoneIndexOffset];
        // All four indices must pass: with 30 bones, 29 is accepted and 30 refuses the file.
        for (int i = 0; i < 4; ++i)
            if (indices[i] >= bones)
                return stream.Fail("mesh: vertex " + std::to_string(v) + " names bone " +
                                   std::to_string(indices[i]) + " of only " +
                                   std::to_string(bones));
    }
    return true;
}

// The chunk loop; false with the reason in the stream.
bool ReadChunks(ModelStream& stream, ModelData& record) {
    // Borrowed: the animator's reference keeps it alive. It is set whenever record.animator_ is,
    // which the animation branch relies on.
    Skel* skeleton = nullptr;
    for (;;) {
        stream.SetContext("");
        const size_t start = stream.GetPosition();
        // The end of the file reads as the end chunk, and so does a last
        // chunk that holds only its zero tag.
        if (stream.GetRemaining() == 0) break;
        // Zero-filled, so a tail shorter than a header still gives defined values: four zero bytes
        // end the file normally, while a lone byte 01 gives tag 1 and fails the length check
        // below.
        uint8_t header[kHeaderSize] = {};
        const size_t available = std::min(stream.GetRemaining(), kHeaderSize);
        stream.Read(header, available);
        // Built byte by byte, so the host's byte order does not matter: 68 73 65 6D in the file
        // give 0x6D657368, kMeshTag.
        const uint32_t tag = uint32_t(header[0]) | uint32_t(header[1]) << 8 |
                             uint32_t(header[2]) << 16 | uint32_t(header[3]) << 24;
        const uint32_t size = uint32_t(header[4]) | uint32_t(header[5]) << 8 |
                              uint32_t(header[6]) << 16 | uint32_t(header[7]) << 24;
        if (tag == 0) break;
        if (available < kHeaderSize)
            return stream.Fail("the file ends inside the chunk header at byte " +
                               std::to_string(start));

        if (tag == ModelFile::kMeshTag) {
            if (record.mesh_ != nullptr) return stream.Fail("a second mesh chunk");
            // Attached before loading, so a failed Load leaves the mesh to the record's
            // destructor.
            record.mesh_ = new Mesh();
            if (!record.mesh_->Load(stream)) return false;
        } else if (tag == ModelFile::kSkeletonTag) {
            if (record.animator_ != nullptr) return stream.Fail("a second skeleton chunk");
            record.skinned_ = 1;
            record.animator_ = new SkeletonAnimator();
            skeleton = new Skel();
            const bool loaded = skeleton->Load(stream);
            if (loaded) skeleton->BuildHierarchy();
            // Set even when loading failed, so that the skeleton belongs to the animator and goes
            // with the record.
            record.animator_->SetSkeleton(skeleton);
            // The animator's reference keeps the skeleton.
            skeleton->Release();
            if (!loaded) return false;
        } else if (tag == ModelFile::kAnimationTag) {
            if (record.animator_ == nullptr)
                return stream.Fail("an animation chunk before the skeleton");
            Animation* animation = new Animation();
            bool loaded = animation->Load(stream);
            const size_t bones = skeleton->bones_.size();
            if (loaded && animation->tracks_.size() < bones)
                loaded = stream.Fail("animation: " + std::to_string(animation->tracks_.size()) +
                                     " tracks for " + std::to_string(bones) + " bones");
            if (loaded) record.animator_->AddAnimation(animation);
            animation->Release();
            if (!loaded) return false;
        } else {
            // Checked first because the result of Seek is not looked at. The size excludes the
            // header: a chunk at byte 100 with size 20 has its data at 108 and the next header at
            // 128.
            if (uint64_t(size) > stream.GetRemaining())
                return stream.Fail("chunk " + Hex(tag) + " at byte " + std::to_string(start) +
                                   " of " + std::to_string(size) + " bytes runs past the end");
            stream.Seek(stream.GetPosition() + size);
        }
    }
    // Waits for the end of the loop because the mesh and the skeleton may come in either order.
    if (record.mesh_ != nullptr && skeleton != nullptr &&
        record.mesh_->format_ == Mesh::kSkinnedFormat)
        return CheckBoneIndices(*record.mesh_, *skeleton, stream);
    return true;
}

}  // namespace

std::unique_ptr<ModelData> ModelFile::Load(const std::string& path, RenderDevice* device,
                                           std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "the file cannot be opened";
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    uint8_t block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof(block), file)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    // fread returns 0 both at the end and on an error; ferror tells them apart and must be asked
    // before fclose.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        error = "the file cannot be read";
        return nullptr;
    }
    return Read(bytes.data(), bytes.size(), device, error);
}

std::unique_ptr<ModelData> ModelFile::Read(const uint8_t* data, size_t size, RenderDevice* device,
                                           std::string& error) {
    ModelStream stream(data, size);
    uint32_t tag = 0, fileSize = 0;
    if (!stream.ReadU32(tag) || !stream.ReadU32(fileSize) || tag != kFileTag) {
        error = "not a model file (it does not begin with \"2mpd\")";
        return nullptr;
    }
    auto record = std::make_unique<ModelData>();
    if (!ReadChunks(stream, *record)) {
        error = stream.GetError();
        return nullptr;
    }
    // Comes last, so a refused file never creates device buffers.
    if (device != nullptr && record->mesh_ != nullptr) record->mesh_->CreateBuffers(*device);
    return record;
}

}  // namespace Vantorin
