#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Vantorin {

class ModelData;
class RenderDevice;

// Reads the engine's binary model files: a header ("2mpd" and a size), then
// chunks (tag, size, data) of one mesh, at most one skeleton and the
// skeleton's animations, up to a chunk of tag 0 or the end of the file.
// Chunks of other tags are skipped by their size. Everything is
// little-endian.
//
// Model files come from outside: a file that is short, names counts it
// cannot hold, uses an unknown vertex format, refers to vertices or bones
// that do not exist or holds numbers that are not finite is refused as a
// whole, with the reason.
class ModelFile {
public:
    // Loads a file; the buffers are made on `device` (none without one).
    // Null with the reason in `error` when the file cannot be read or is
    // refused.
    static std::unique_ptr<ModelData> Load(const std::string& path, RenderDevice* device,
                                           std::string& error);
    // The same for a file's bytes in memory.
    static std::unique_ptr<ModelData> Read(const uint8_t* data, size_t size, RenderDevice* device,
                                           std::string& error);

    static constexpr uint32_t kFileTag = 0x64706D32;  // "2mpd" in file order
    static constexpr uint32_t kMeshTag = 0x6D657368;
    static constexpr uint32_t kSkeletonTag = 0x736B656C;
    static constexpr uint32_t kAnimationTag = 0x616E696D;
};

}  // namespace Vantorin
