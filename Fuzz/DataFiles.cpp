// Feeds arbitrary bytes to the .kvd readers: as a level file, as an object
// file and as the data file of any component the game registers. Nothing
// may crash or read outside the file, whatever the bytes, and what a
// component holds after reading it writes so that it reads back as itself.
//
// A component's input is its kind's name on the first line, then the file
// (a first line naming no kind picks one by its first byte); the build
// seeds the corpus with every shipped data file so (DataFilesSeeds.cmake).
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "EveryComponent.h"
#include "core/Assert.h"
#include "core/ComponentCreator.h"
#include "core/Connector.h"
#include "core/DataManager.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/Stream.h"
#include "core/TextStream.h"
#include "core/Transform.h"
#include "core/Vector3.h"

namespace Vantorin {
namespace {

class Values : public Component {
public:
    static constexpr const char* kTypeName = "Values";
    void Serialize(Stream& stream) override {
        stream.Write("[Count]").Write(count_).Write("[Speed]").Write(speed_);
        stream.Write("[Label]").WriteText(label_).Write("[Where]").Write(where_);
    }
    void Deserialize(Stream& stream) override {
        stream.Read(count_).Read(speed_).ReadText(label_).Read(where_);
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

// The files are written in a folder of the process's own, removed when the
// process ends.
void SetUpFolder() {
    static const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("vantorin-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    });
    std::filesystem::current_path(root);
    WriteText("Components/Transforms/Ship.kvd", "[Position] 1 , 2 , 3 [Rotation] 0 , 0 , 0\n");
    WriteText("Components/Valuess/Ship.kvd",
              "[Count] 3 [Speed] 1.5 [Label] ship [Where] 1 , 1 , 1\n");
    WriteText("Objects/Ship.kvd", "Transform Ship.kvd\nValues Ship.kvd\n");
    WriteText("Objects/FuzzValues.kvd", "Values Fuzz.kvd\nTransform Ship.kvd\n");
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// What the component writes into `path`.
std::string Written(Component& component, const std::string& path) {
    {
        TextStream out;
        if (!out.Open(Stream::WRITE, path)) return std::string();
        component.Serialize(out);
    }
    return ReadFile(path);
}

// Reads the bytes as a data file of one registered kind, twice (the second
// from the cache); whatever the first holds must write, read into a
// component of the kind's defaults and write again as the same text.
void ReadComponent(Factory& factory, const uint8_t* data, size_t size) {
    const std::vector<std::string> kinds = factory.GetCreatorNames();
    const uint8_t* end = data + size;
    const uint8_t* line = std::find(data, end, uint8_t('\n'));
    std::string kind(data, line);
    if (std::find(kinds.begin(), kinds.end(), kind) != kinds.end()) {
        data = line == end ? end : line + 1;
    } else {
        kind = kinds[size == 0 ? 0 : data[0] % kinds.size()];
        if (size > 0) ++data;
    }
    const std::string file = "Components/" + kind + "s/Fuzz.kvd";
    WriteFile(file, data, size_t(end - data));
    using Owned = std::unique_ptr<Component>;
    Owned read(factory.CreateComponent(kind, file));
    Owned cached(factory.CreateComponent(kind, file));
    if (read == nullptr || cached == nullptr) std::abort();
    const std::string first = Written(*read, "Written.kvd");
    if (Written(*cached, "Written.kvd") != first) {
        std::fprintf(stderr, "%s reads otherwise from the cache:\n%s\n", kind.c_str(),
                     first.c_str());
        std::abort();
    }
    Owned back(factory.CreateDefaultComponent(kind));
    {
        TextStream in;
        if (!in.Open(Stream::READ, "Written.kvd")) std::abort();
        back->Deserialize(in);
    }
    if (Written(*back, "Written.kvd") != first) {
        std::fprintf(stderr, "%s writes what does not read back as itself:\n%s\n", kind.c_str(),
                     first.c_str());
        std::abort();
    }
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
    const uint8_t mode = data[0] % 4;
    ++data;
    --size;

    DataManager cache;
    Factory factory;
    RegisterEveryComponent(factory);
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
        case 2:
            WriteFile("Components/Valuess/Fuzz.kvd", data, size);
            factory.CreateObject("Objects/FuzzValues.kvd");
            factory.CreateObject("Objects/FuzzValues.kvd");
            break;
        default:
            ReadComponent(factory, data, size);
            break;
    }
    factory.DestroyAll();
    return 0;
}
