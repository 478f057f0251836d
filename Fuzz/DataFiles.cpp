// Feeds arbitrary bytes to the .kvd readers: as a level file, as an object
// file and as a component's data file. Nothing may crash or read outside the
// file, whatever the bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/Assert.h"
#include "core/ComponentCreator.h"
#include "core/Connector.h"
#include "core/DataManager.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/Stream.h"
#include "core/Transform.h"
#include "core/Vector3.h"

namespace Vantorin {
namespace {

class Values : public Component {
public:
    static constexpr const char* kTypeName = "Values";
    void Serialize(Stream& stream) override {
        stream.Write("[Count]").Write(count_).Write("[Speed]").Write(speed_);
        stream.Write("[Label]").Write(label_).Write("[Where]").Write(where_);
    }
    void Deserialize(Stream& stream) override {
        stream.Read(count_).Read(speed_).Read(label_).Read(where_);
    }
    void Initialize() override {}
    void HandleMessage(Message*) override {}
    int count_ = 0;
    float speed_ = 0.0f;
    std::string label_;
    Vector3 where_;
};

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), size);
}

void WriteText(const std::string& path, const std::string& text) {
    WriteFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void SetUpFolder() {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("vantorin-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    std::filesystem::current_path(root);
    WriteText("Components/Transforms/Ship.kvd", "[Position] 1 , 2 , 3 [Rotation] 0 , 0 , 0\n");
    WriteText("Components/Valuess/Ship.kvd",
              "[Count] 3 [Speed] 1.5 [Label] ship [Where] 1 , 1 , 1\n");
    WriteText("Objects/Ship.kvd", "Transform Ship.kvd\nValues Ship.kvd\n");
    WriteText("Objects/FuzzValues.kvd", "Values Fuzz.kvd\nTransform Ship.kvd\n");
}

}  // namespace
}  // namespace Vantorin

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Vantorin;
    static const bool ready = [] {
        SetAssertPolicy(AssertPolicy::Continue);
        // Reports go to standard output; the fuzzer's own output is on standard error.
        std::freopen("/dev/null", "w", stdout);
        SetUpFolder();
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;
    const uint8_t mode = data[0] % 3;
    ++data;
    --size;

    DataManager cache;
    Factory factory;
    factory.AddCreator<Transform>();
    factory.AddCreator<Connector>();
    factory.AddCreator<Values>();
    switch (mode) {
        case 0:
            WriteFile("Levels/Fuzz/GameObjects.kvd", data, size);
            factory.LoadLevel("Levels/Fuzz/GameObjects.kvd");
            break;
        case 1:
            WriteFile("Objects/Fuzz.kvd", data, size);
            factory.CreateObject("Objects/Fuzz.kvd");
            factory.CreateObject("Objects/Fuzz.kvd");  // the second comes from the cache
            break;
        default:
            WriteFile("Components/Valuess/Fuzz.kvd", data, size);
            factory.CreateObject("Objects/FuzzValues.kvd");
            factory.CreateObject("Objects/FuzzValues.kvd");
            break;
    }
    factory.DestroyAll();
    return 0;
}
