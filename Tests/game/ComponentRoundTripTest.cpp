#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AssertRecorder.h"
#include "OfflineNetwork.h"
#include "core/Component.h"
#include "core/DataStream.h"
#include "core/TempFolder.h"
#include "core/TextStream.h"
#include "flow/FrontScreenFixture.h"
#include "network/NetworkIdComponent.h"
#include "sound/Sound.h"

namespace Vantorin {
namespace {

// Every component type the running game registers: the layers' own (game
// logic) and the systems' (graphics, physics, sound, input, and the network
// while it connects), over the shipped data files and sounds.
class ComponentRoundTripTest : public FrontScreenFixture {
protected:
    ComponentRoundTripTest() : sound_(0.0f, 0.0f, AudioOutput::None) {
        sound_.LoadAll();
        if (!factory_.HasCreator(NetworkIdComponent::kTypeName))
            factory_.AddCreator<NetworkIdComponent>();
    }
    // The objects some components make as they read (a connector's parts)
    // go before the network and the sounds.
    ~ComponentRoundTripTest() override { factory_.DestroyAll(); }

    struct Case {
        std::string type;
        // The shipped data file the component is made from; empty for a
        // type that has none (its defaults are written).
        std::string file;
    };
    // One case for every shipped file of every registered type, and one for
    // each type without a file.
    std::vector<Case> Cases() const {
        std::vector<Case> cases;
        for (const std::string& type : factory_.GetCreatorNames()) {
            const std::filesystem::path folder = "Components/" + type + "s";
            std::vector<std::string> files;
            if (std::filesystem::is_directory(folder))
                for (const auto& entry : std::filesystem::directory_iterator(folder))
                    if (entry.path().extension() == ".kvd") files.push_back(entry.path().string());
            std::sort(files.begin(), files.end());
            if (files.empty()) files.push_back("");
            for (const std::string& file : files) cases.push_back({type, file});
        }
        return cases;
    }

    using Owned = std::unique_ptr<Component>;
    Owned Make(const Case& c) {
        return Owned(c.file.empty() ? factory_.CreateDefaultComponent(c.type)
                                    : factory_.CreateComponent(c.type, c.file));
    }
    // What the component writes into a file of its own.
    std::string Written(Component& component, const std::string& name) {
        {
            TextStream out;
            EXPECT_TRUE(out.Open(Stream::WRITE, out_.Path(name)));
            component.Serialize(out);
        }
        return out_.Read(name);
    }
    // The values read into a component of the type's defaults, as a level's
    // override is read; false when they were not all read as written.
    static bool ReadBack(Stream& in, Component& into) {
        into.Deserialize(in);
        return !in.HasFailed() && !in.IsGood();
    }

    Sound sound_;
    OfflineNetwork offline_;
    TempFolder out_;
};

// A level saves each changed component as it writes itself and loads it by
// reading those values back; a clone copies it the same way through the
// data-file cache. Whatever a component writes must read back as itself,
// with nothing left over or missing: the next write gives the same bytes.
TEST_F(ComponentRoundTripTest, EveryComponentReadsBackWhatItWrites) {
    const std::vector<Case> cases = Cases();
    ASSERT_GT(cases.size(), 60u);
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type + " " + c.file);
        AssertRecorder recorder;
        Owned original = Make(c);
        ASSERT_NE(original, nullptr);
        const std::string prefix = std::to_string(index++);
        const std::string first = Written(*original, prefix + "-first.kvd");

        Owned fromText(factory_.CreateDefaultComponent(c.type));
        {
            TextStream in;
            ASSERT_TRUE(in.Open(Stream::READ, out_.Path(prefix + "-first.kvd")));
            EXPECT_TRUE(ReadBack(in, *fromText)) << first;
        }
        EXPECT_EQ(Written(*fromText, prefix + "-second.kvd"), first);

        const std::string cached = "RoundTrip" + prefix;
        {
            DataStream out;
            ASSERT_TRUE(out.Open(Stream::CREATE, cached));
            original->Serialize(out);
        }
        Owned fromCache(factory_.CreateDefaultComponent(c.type));
        {
            DataStream in;
            ASSERT_TRUE(in.Open(Stream::READ, cached));
            EXPECT_TRUE(ReadBack(in, *fromCache)) << first;
        }
        EXPECT_EQ(Written(*fromCache, prefix + "-cached.kvd"), first);
        cache_.DeleteFile(cached);

        for (const AssertInfo& report : recorder.Reports()) ADD_FAILURE() << report.message;
    }
}

}  // namespace
}  // namespace Vantorin
