// Model files come from outside: no input may make the model reader crash,
// read past the end of the data or allocate what the file cannot hold, and
// whatever it accepts must animate without faults.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "rendering/ModelData.h"
#include "rendering/ModelFile.h"
#include "rendering/SkeletonAnimator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    std::unique_ptr<Vantorin::ModelData> record =
        Vantorin::ModelFile::Read(data, size, nullptr, error);
    if (record == nullptr || record->animator_ == nullptr) return 0;
    // Frames of uneven length, past the end of the clip and round again.
    for (float frameTime : {0.0f, 0.3f, 0.01f, 2.5f, 100.0f, 0.7f})
        record->Animate(frameTime, true);
    return 0;
}
