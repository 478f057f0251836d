#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AssertRecorder.h"
#include "EveryComponent.h"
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
class ComponentDataTest : public FrontScreenFixture {
protected:
    ComponentDataTest() : sound_(0.0f, 0.0f, AudioOutput::None) {
        sound_.LoadAll();
        if (!factory_.HasCreator(NetworkIdComponent::kTypeName))
            factory_.AddCreator<NetworkIdComponent>();
    }
    // The objects some components make as they read (a connector's parts)
    // go before the network and the sounds.
    ~ComponentDataTest() override { factory_.DestroyAll(); }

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
TEST_F(ComponentDataTest, EveryComponentReadsBackWhatItWrites) {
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

// The data-file fuzz target reads every kind through RegisterEveryComponent,
// which must register what the game registers.
TEST_F(ComponentDataTest, TheFuzzTargetsListIsTheGames) {
    const std::vector<std::string> names = factory_.GetCreatorNames();
    RenewFactory();
    RegisterEveryComponent(factory_);
    EXPECT_EQ(factory_.GetCreatorNames(), names);
}

// The data-file cache keeps the numbers a file gave, but not that some
// text stood where a number goes: a connector whose record is misread makes
// no object from the file, and must make none from the cache either.
TEST_F(ComponentDataTest, AMisreadFileReadsAlikeEveryTime) {
    const std::string file =
        out_.Write("Misread.kvd",
                   "[NumberOfObjects] 1 [ObjectName] TestCube.kvd [OffsetPosition] 0 , abc , 0 "
                   "[OffsetRotation] 0 , 0 , 0\n");
    const std::string expected = "[NumberOfObjects] 0 \n";
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        Owned read(factory_.CreateComponent("Connector", file));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(Written(*read, "Misread.out"), expected);
    }
}

// A value a component cannot use (no number, not finite, beyond any the
// game holds, below 0 for a time, size or count, past what the component
// can show) is refused with a report naming the file and the key, and the
// component keeps its default: it writes what it writes when the file gives
// that default. A second object made from the same file gets the same:
// through the data-file cache without a second report, or, where the file
// holds text for a number, which the cache cannot hold, from the file again.
TEST_F(ComponentDataTest, UnusableValuesAreRefusedAndTheDefaultKept) {
    struct Case {
        const char* type;
        // The file, with % where the value goes.
        std::string text;
        const char* key;
        // The component's default, as the file would give it.
        const char* kept;
        std::vector<const char*> bad;
    };
    const std::string body =
        " [Restitution] 0 [Friction] 0 [Resistance] 1 [IsRigid] 0 [IsPassable] 0 [Attenuate] 0 "
        "[ID] 0 [ShapeType] SPHERE [Radius] ";
    const std::string camera =
        "[IsActive] 0 [CameraSpeed] 30 [Map] Color [ViewportXPosition] % [ViewportYPosition] 0 "
        "[ViewportWidth] 160 [ViewportHeight] 120 [MaxSpeed] 400 [MaxZSpeed] 30 [MinZ] 500 "
        "[MaxZ] ";
    const std::string colours = " [Color] 1 , 1 , 1 , 1 [GlowColor] 0 , 0 , 0 , 1 ";
    const Case cases[] = {
        {"AssaultRifle",
         "[WeaponCooldown] % [PlayerCooldown] 0 [Knockback] 0 [Ammo] 0 [WeaponSpeed] 0",
         "[WeaponCooldown]",
         "0.5",
         {"nan", "-5", "abc", "inf"}},
        {"RocketLauncher",
         "[WeaponCooldown] 0.5 [PlayerCooldown] 0 [Knockback] 0 [Ammo] 0 [InitialWeaponSpeed] 400 "
         "[RocketChargeLength] %",
         "[RocketChargeLength]",
         "0",
         {"-1.5", "nan"}},
        {"VectorBullet",
         "[Damage] 10 [ForcePerFrame] 400 [DeathTime] % [ExplodeTime] 0.5 [ExplosionSize] 20",
         "[DeathTime]",
         "0",
         {"inf", "-2"}},
        {"Rocket",
         "[Damage] 30 [ForcePerFrame] 500 [Knockback] % [ExplodeTime] 0.2 [ExplodeRadius] 40",
         "[Knockback]",
         "0",
         {"nan", "1e39"}},
        // A negative damage would heal what the shot hits.
        {"VectorBullet",
         "[Damage] % [ForcePerFrame] 400 [DeathTime] 2 [ExplodeTime] 0.5 [ExplosionSize] 20",
         "[Damage]",
         "0",
         {"-10"}},
        {"Rocket",
         "[Damage] % [ForcePerFrame] 500 [Knockback] 3 [ExplodeTime] 0.2 [ExplodeRadius] 40",
         "[Damage]",
         "0",
         {"-30"}},
        {"GrabArm",
         "[Damage] % [ForcePerFrame] 600 [Knockback] 3 [GrabLength] 250",
         "[Damage]",
         "0",
         {"-1"}},
        {"MedicBullet", "[Damage] % [ForcePerFrame] 0 [Knockback] 0", "[Damage]", "0", {"-1"}},
        {"Transform",
         "[Position] % [Rotation] 0 , 0 , 0",
         "[Position]",
         "0 , 0 , 0",
         {"nan , 1 , 2", "1 , inf , 2", "3e38 , 0 , 0", "1 , 2 , abc"}},
        {"Transform",
         "[Position] 1 , 2 , 3 [Rotation] %",
         "[Rotation]",
         "0 , 0 , 0",
         {"0 , 0 , nan", "0 , -inf , 0"}},
        {"Body", "[Mass] %" + body + "5", "[Mass]", "1", {"nan", "-1", "3e38"}},
        {"Body", "[Mass] 1" + body + "%", "[Radius]", "0", {"inf", "-5"}},
        {"Model",
         "[ModelName] Crate [TextureName] rock [Size] %" + colours +
             "[GlowFrequency] 0 [Deformable] 0",
         "[Size]",
         "0 , 0 , 0",
         {"nan , 28 , 28", "-28 , 28 , 28", "28 , 3e38 , 28"}},
        {"Model",
         "[ModelName] Crate [TextureName] rock [Size] 28 , 28 , 28 [Color] % "
         "[GlowColor] 0 , 0 , 0 , 1 [GlowFrequency] 0 [Deformable] 0",
         "[Color]",
         "1 , 1 , 1 , 1",
         {"1 , nan , 1 , 1"}},
        {"Camera", camera + "800", "[ViewportXPosition]", "0", {"100000", "-3"}},
        {"Camera",
         std::string(camera).replace(camera.find('%'), 1, "0") + "%",
         "[MaxZ]",
         "800",
         {"1e30", "20000", "-800", "400"}},
        {"Audio",
         "[NumberOfSounds] % [SoundName] pistol [MinDistance] 100 [MaxDistance] 2000",
         "[NumberOfSounds]",
         "0",
         {"-1"}},
        {"Audio",
         "[NumberOfSounds] % [SoundName] pistol [MinDistance] 100 [MaxDistance] 2000",
         "[NumberOfSounds]",
         "1",
         {"7"}},
        {"Health", "[Health] % [InvulnTime] 0.5", "[Health]", "0", {"-5", "abc"}},
        {"Turret", "[Cooldown] %", "[Cooldown]", "2", {"nan", "-1"}},
        {"Worker", "[RestingTime] % [MakingTime] 5", "[RestingTime]", "5", {"-1"}},
        {"Train",
         "[DefaultSpeed] % [MinimumSpeed] 20 [MaximumSpeed] 150 [SpeedLossPerCart] 5",
         "[DefaultSpeed]",
         "100",
         {"inf"}},
        {"AnnouncerList", "[DisplayTime] %", "[DisplayTime]", "0", {"nan"}},
        {"Light", "POINT % 1.8 1 , 0.5 , 0.25", "radius", "1", {"-1", "nan"}},
        {"Sprite", "loading\n%\n1 , 1 , 1 , 1\n1\n", "size", "0 , 0", {"-4 , 2", "4 , inf"}},
        {"Animation2D", "[Rows] % [Columns] 4 [FramesPerRow] 4 4", "[Rows]", "0", {"1e30", "-2"}},
        {"Text", "Hi font % -0.5 1 , 1 , 1 , 1", "size", "0", {"nan"}},
        {"Sparkle", "sparkle 60 25 360 % 5 0", "lifetime", "1", {"-1"}},
        {"Backdrop",
         "[TextureName] starfield [Tiles] % [Parallax] 0.2",
         "[Tiles]",
         "1",
         {"0", "inf"}},
        {"Slider", "[MaxDistance] 150 [Intervals] %", "[Intervals]", "0", {"-3", "abc"}},
        {"Controller", "[MouseWheelSensitivity] %", "[MouseWheelSensitivity]", "1.5", {"nan"}},
        {"ViewCircle", "[ViewSize] %", "[ViewSize]", "0", {"1e9", "5000", "-1"}},
    };
    const auto with = [](std::string text, const char* value) {
        return text.replace(text.find('%'), 1, value);
    };
    int index = 0;
    for (const Case& c : cases) {
        for (const char* bad : c.bad) {
            SCOPED_TRACE(std::string(c.type) + " " + c.key + " " + bad);
            const std::string prefix = "bad" + std::to_string(index++);
            const std::string good = out_.Write(prefix + "-good.kvd", with(c.text, c.kept));
            const std::string file = out_.Write(prefix + ".kvd", with(c.text, bad));
            AssertRecorder recorder;
            Owned expected(factory_.CreateComponent(c.type, good));
            ASSERT_NE(expected, nullptr);
            EXPECT_EQ(recorder.Count(), 0u) << recorder.Reports()[0].message;
            recorder.Clear();

            Owned read(factory_.CreateComponent(c.type, file));
            ASSERT_NE(read, nullptr);
            bool named = false;
            for (const AssertInfo& report : recorder.Reports())
                named = named || (report.message.find(file) != std::string::npos &&
                                  report.message.find(c.key) != std::string::npos);
            EXPECT_TRUE(named) << (recorder.Count() ? recorder.Reports()[0].message : "no report");
            const std::string written = Written(*expected, prefix + "-expected.out");
            EXPECT_EQ(Written(*read, prefix + "-read.out"), written);

            recorder.Clear();
            Owned again(factory_.CreateComponent(c.type, file));
            EXPECT_EQ(Written(*again, prefix + "-again.out"), written);
            const bool text = std::string(bad).find("abc") != std::string::npos;
            EXPECT_EQ(recorder.Count() != 0, text);
        }
    }
}

}  // namespace
}  // namespace Vantorin
