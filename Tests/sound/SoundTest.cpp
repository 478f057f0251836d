/*
 * Checks how the sound system loads Ogg files, starts and stops them, and keeps positional sounds
 * on the objects that play them. The SoundTest fixture writes short tones of known length into a
 * working folder and builds a Sound, but leaves LoadAll to the tests, so that they can add files
 * of their own first. An Audio component looks its names up in that Sound when its text is read,
 * so LoadAll has to run before AudioFor as well. In the loopback tests time passes in Run, which
 * renders the device and then updates the system; the muted test moves a fake clock instead. The
 * last test uses the sounds of the build rather than written tones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "AssertRecorder.h"
#include "FakeClock.h"
#include "SoundFiles.h"
#include "core/EngineHarness.h"
#include "core/GameObject.h"
#include "core/TempFolder.h"
#include "core/TextStream.h"
#include "core/Transform.h"
#include "platform/OggReader.h"
#include "sound/Audio.h"
#include "sound/Sound.h"

namespace Vantorin {
namespace {

// A working folder with sounds in the game's folders, the factory, and the
// sound system on the loopback device (or muted).
class SoundTest : public ::testing::Test, protected EngineHarness {
protected:
    // The lengths matter to the tests: beep lasts 0.5 s, long 2.5 s and Quorvel 1.0 s, and the
    // runs below are timed to fall before or after those ends. The file stereo.ogg has two
    // channels so that loading it as an effect can be seen to give one.
    explicit SoundTest(AudioOutput output = AudioOutput::Loopback) {
        folder_.Write("Assets/Sounds/Music/Quorvel.ogg", SineOgg(330.0f, 1.0f, 2));
        folder_.Write("Assets/Sounds/Music/MajesticSpace.ogg", SineOgg(220.0f, 1.5f, 2));
        folder_.Write("Assets/Sounds/Effects/beep.ogg", SineOgg(440.0f, 0.5f, 1));
        folder_.Write("Assets/Sounds/Effects/long.ogg", SineOgg(550.0f, 2.5f, 1));
        folder_.Write("Assets/Sounds/Effects/stereo.ogg", SineOgg(660.0f, 0.5f, 2));
        cache_.CreateFile(emptyObject_);
        sound_ = std::make_unique<Sound>(1.0f, 1.0f, output);
    }
    ~SoundTest() override {
        // The objects go first, because their Audio components hold pointers to entries that
        // belong to the Sound.
        factory_.DestroyAll();
        sound_.reset();
    }

    // Makes an object that stands at the position. Without a transform it has no place at all, and
    // the position is ignored.
    GameObject* Object(const Vector3& position, bool withTransform = true) {
        GameObject* object = factory_.CreateObject(emptyObject_, false).Get();
        if (withTransform) {
            auto* transform = new Transform();
            transform->position_ = position;
            object->AddComponent("Transform", transform);
        }
        return object;
    }

    // An Audio component read from the text, added to the object.
    Audio* AudioFor(GameObject* object, const std::string& text) {
        // A new number for each file keeps the components of one test apart. The first is
        // Test0.kvd, the name some tests look for in the reports.
        const std::string path = "Components/Audios/Test" + std::to_string(files_++) + ".kvd";
        folder_.Write(path, text);
        auto* audio = static_cast<Audio*>(factory_.CreateComponent("Audio", path));
        // A component that could not be created comes back as null, for the test to assert on.
        if (audio != nullptr) {
            object->AddComponent("Audio", audio);
            audio->SetOwner(object);
        }
        return audio;
    }

    // Renders a stretch of audio while the game steps at 60 frames a second.
    void Run(double seconds) {
        // Rounds to the nearest frame, so 0.25 s is 15 frames and 0.6 s is 36, even if the product
        // lands just below the whole number.
        const int frames = int(seconds * 60.0 + 0.5);
        // Two floats for each sample frame, one for each ear.
        std::vector<float> out(size_t(kTestRate / 60) * 2);
        for (int i = 0; i < frames; ++i) {
            // Rendering comes first, so that Update sees the channels as they stand at the end of
            // the step.
            sound_->GetDevice().Render(out.data(), kTestRate / 60);
            sound_->Update(1.0f / 60.0f);
        }
    }

    std::unique_ptr<Sound> sound_;
    const std::string emptyObject_ = "Objects/SoundTestEmpty.kvd";
    // How many component files AudioFor has written in this test.
    int files_ = 0;
};

// Music at 10 reads back as 1 from the Sound while its group on the device really holds 10. The
// test needs volumes other than the fixture's, so it builds its own folder and Sound.
TEST(SoundSetUpTest, ConstructorStoresVolumesAndSetsUpTheLibrary) {
    TempFolder folder(true);
    folder.Write("Assets/Sounds/Music/Quorvel.ogg", SineOgg(330.0f, 1.0f, 2));
    Sound sound(10.0f, 0.5f, AudioOutput::Loopback);
    EXPECT_FLOAT_EQ(sound.GetMusicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(sound.GetEffectsVolume(), 0.5f);
    AudioDevice& device = sound.GetDevice();
    EXPECT_FLOAT_EQ(device.GetGroupVolume(Sound::MusicGroup), 10.0f);
    EXPECT_FLOAT_EQ(device.GetGroupVolume(Sound::EffectsGroup), 0.5f);
    EXPECT_FLOAT_EQ(device.GetDopplerScale(), 1.0f);
    EXPECT_FLOAT_EQ(device.GetDistanceFactor(), 3.28f);
    EXPECT_FLOAT_EQ(device.GetRollOffScale(), 3.0f);
    EXPECT_EQ(device.GetChannelCount(), 32);
    EXPECT_STREQ(sound.GetName(), "Sound");

    // A music group at 10 plays at full, not ten times louder.
    sound.LoadAll();
    SoundEntry* music = sound.PlayOnce2D("Quorvel");
    ASSERT_NE(music, nullptr);
    // The group stands at 10, but the gain that reaches the channel stops at 1.
    EXPECT_FLOAT_EQ(device.GetAppliedGain(music->channel_), 1.0f);
    const double full = Measure(device).Total();
    sound.SetMusicVolume(1.0f);
    // Lowering the group from 10 to 1 must leave the loudness within 5 percent, which shows that
    // the part above 1 was not heard before either.
    EXPECT_NEAR(Measure(device).Total(), full, 0.05 * full);
}

// The names come back sorted, although Quorvel was written before MajesticSpace, and the folder
// decides how a file is loaded: music as a 2D stream, effects as 3D sounds held in memory with one
// channel.
TEST_F(SoundTest, LoadsMusicFirstByNameAndEffectsAfter) {
    AssertRecorder reports;
    sound_->LoadAll();
    EXPECT_EQ(reports.Count(), 0u);
    EXPECT_EQ(sound_->GetMusicNames(), (std::vector<std::string>{"MajesticSpace", "Quorvel"}));
    ASSERT_EQ(sound_->GetSounds().size(), 5u);
    struct Case {
        const char* name;
        bool stream;
        bool is3D;
        int channels;
    };
    // The entry "stereo" is the telling one: its file has two channels and the loaded sound has
    // one.
    const Case cases[] = {{"Quorvel", true, false, 2},
                          {"MajesticSpace", true, false, 2},
                          {"beep", false, true, 1},
                          {"long", false, true, 1},
                          {"stereo", false, true, 1}};
    for (const Case& c : cases) {
        SoundEntry* entry = sound_->Find(c.name);
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(entry->isStream_, c.stream) << c.name;
        // An entry starts out finished and without a channel, so a first play that asks for "only
        // if not playing" is not refused.
        EXPECT_TRUE(entry->finished_) << c.name;
        EXPECT_TRUE(entry->channel_.IsNone()) << c.name;
        EXPECT_EQ(entry->sound_->Is3D(), c.is3D) << c.name;
        EXPECT_EQ(entry->sound_->GetChannels(), c.channels) << c.name;
        EXPECT_EQ(entry->path_.name_, c.name);
    }
    // These are the distances of a sound until an Audio component's text sets others.
    EXPECT_FLOAT_EQ(sound_->Find("beep")->sound_->GetMinDistance(), 3.0f);
    EXPECT_FLOAT_EQ(sound_->Find("beep")->sound_->GetMaxDistance(), 10000.0f);
    EXPECT_EQ(sound_->Find("beep")->sound_->GetLengthMs(), 500u);
}

// Entries are found by base name alone, and the effects are read after the music, so an effect
// called Quorvel takes the place of the music of that name.
TEST_F(SoundTest, LaterFileOfTheSameBaseNameReplacesTheEntry) {
    folder_.Write("Assets/Sounds/Effects/Quorvel.ogg", SineOgg(440.0f, 0.25f, 1));
    sound_->LoadAll();
    const SoundEntry* entry = sound_->Find("Quorvel");
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->isStream_);
    EXPECT_EQ(entry->path_.fullPath_, "Assets/Sounds/Effects/Quorvel.ogg");
    // The music list is kept apart from the entries: it still names both pieces, though the entry
    // Quorvel now leads to the effect.
    EXPECT_EQ(sound_->GetMusicNames().size(), 2u);
}

TEST_F(SoundTest, BrokenFilesAreReportedAndLeaveNoEntry) {
    // Four seconds long, so that half the file still holds a valid beginning and only the end is
    // missing.
    const std::string good = SineOgg(440.0f, 4.0f, 1);
    const std::string corrupt = CorruptMiddlePage(good);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // A file with no bytes, one that is not Ogg, one that stops halfway and one damaged in the
    // middle.
    const Case cases[] = {{"empty", ""},
                          {"text", "[NumberOfSounds] 1\n"},
                          {"truncated", good.substr(0, good.size() / 2)},
                          {"corrupt", corrupt}};
    for (const Case& c : cases)
        folder_.Write(std::string("Assets/Sounds/Effects/") + c.name + ".ogg", c.bytes);
    // The same cut, but in the music folder, since streams are loaded differently from effects.
    folder_.Write("Assets/Sounds/Music/cut.ogg", good.substr(0, good.size() / 2));

    AssertRecorder reports;
    sound_->LoadAll();
    // Four effects and one piece of music. The count is taken before the plays below, because
    // playing a name that was not loaded makes a report of its own.
    EXPECT_EQ(reports.Count(), 5u);
    for (const Case& c : cases) {
        EXPECT_EQ(sound_->Find(c.name), nullptr) << c.name;
        EXPECT_TRUE(reports.Saw(std::string("Assets/Sounds/Effects/") + c.name + ".ogg")) << c.name;
        EXPECT_EQ(sound_->Play(c.name, false, false), nullptr) << c.name;
    }
    EXPECT_TRUE(reports.Saw("Assets/Sounds/Music/cut.ogg could not be loaded: it is cut short"));
    EXPECT_EQ(sound_->Find("cut"), nullptr);
    // The good ones loaded all the same.
    EXPECT_EQ(sound_->GetSounds().size(), 5u);
    // The cut file must not appear among the music either.
    EXPECT_EQ(sound_->GetMusicNames().size(), 2u);
}

// The second argument asks for looping, the third for playing only if the sound is not playing
// already.
TEST_F(SoundTest, PlayFollowsItsFlags) {
    sound_->LoadAll();
    // Taken before the unknown names are used, to show that a failed lookup does not create an
    // entry.
    const size_t known = sound_->GetSounds().size();

    // Unknown names play nothing and add nothing, whichever call asks; the
    // first play of each names it once.
    AssertRecorder reports;
    // Three plays of "nothing" and one of "absent" make two reports in all; asking, stopping and
    // setting a volume for an unknown name make none.
    EXPECT_EQ(sound_->Play("nothing", false, false), nullptr);
    EXPECT_EQ(sound_->Play("nothing", false, true), nullptr);
    EXPECT_EQ(sound_->PlayOnce2D("nothing"), nullptr);
    EXPECT_EQ(sound_->PlayOnce2D("absent"), nullptr);
    EXPECT_FALSE(sound_->IsPlaying("nothing"));
    sound_->Stop("nothing");
    sound_->SetChannelVolume("nothing", 0.5f);
    EXPECT_EQ(sound_->GetSounds().size(), known);
    EXPECT_EQ(reports.Logged("The sound \"nothing\" is played but was not loaded"), 1);
    EXPECT_EQ(reports.Logged("The sound \"absent\" is played but was not loaded"), 1);
    EXPECT_EQ(reports.Count(), 2u);

    // Twice without the flag: two channels, the entry keeps the second.
    SoundEntry* entry = sound_->Play("beep", false, false);
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->finished_);
    // Copied now, because the next play overwrites the channel in the entry and this handle is
    // then the only way to the first one.
    const ChannelHandle first = entry->channel_;
    ASSERT_EQ(sound_->Play("beep", false, false), entry);
    EXPECT_NE(entry->channel_, first);
    EXPECT_TRUE(sound_->GetDevice().IsPlaying(first));
    EXPECT_EQ(sound_->GetDevice().CountPlaying(), 2);
    // Counts the plays that really started; the refused one below leaves it at 2.
    EXPECT_EQ(entry->starts_, 2);

    // Only if not playing: nothing while it plays, again once it has ended.
    EXPECT_EQ(sound_->Play("beep", false, true), nullptr);
    EXPECT_FALSE(entry->finished_);
    EXPECT_EQ(entry->starts_, 2);
    // Longer than the 0.5 s of the sound, so both channels have ended.
    Run(0.6);
    EXPECT_EQ(sound_->Play("beep", false, true), entry);
    EXPECT_FALSE(entry->finished_);
    EXPECT_EQ(entry->starts_, 3);

    // Stop ends the last channel and marks it finished; is-playing refreshes.
    sound_->Stop("beep");
    EXPECT_TRUE(entry->finished_);
    EXPECT_FALSE(sound_->IsPlaying("beep"));
    sound_->Play("beep", true, false);
    sound_->SetChannelVolume("beep", 0.25f);
    // The music and effects groups stand at 1 here, so the gain is the channel's own volume.
    EXPECT_FLOAT_EQ(sound_->GetDevice().GetAppliedGain(entry->channel_), 0.25f);
    EXPECT_TRUE(sound_->GetDevice().IsLooping(entry->channel_));
    // Past the 0.5 s length again, so only a sound that loops is still playing.
    Run(0.6);
    EXPECT_TRUE(sound_->IsPlaying("beep"));
}

// The effect is switched to 2D for this one start and back again, so a later positional play of
// the same sound is not affected.
TEST_F(SoundTest, PlayOnce2DLeavesTheEffect3D) {
    sound_->LoadAll();
    SoundEntry* entry = sound_->PlayOnce2D("beep");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(sound_->GetDevice().Is2D(entry->channel_));
    EXPECT_FALSE(sound_->GetDevice().IsLooping(entry->channel_));
    EXPECT_TRUE(entry->sound_->Is3D());
    // The channel stays 2D after the switch back.
    const EarLevels levels = Measure(sound_->GetDevice());
    EXPECT_NEAR(levels.left, levels.right, 1e-4);
    // Two silent ears would be equal as well, so the level has to be checked too.
    EXPECT_GT(levels.Total(), 0.1);
}

// A volume is stored as it was given, and the limit of 1 applies only to the gain that is heard.
TEST_F(SoundTest, VolumesAreStoredAndReachTheirGroups) {
    sound_->LoadAll();
    SoundEntry* music = sound_->PlayOnce2D("Quorvel");
    SoundEntry* effect = sound_->PlayOnce2D("beep");
    sound_->SetMusicVolume(0.0f);
    EXPECT_EQ(sound_->GetMusicVolume(), 0.0f);
    EXPECT_EQ(sound_->GetDevice().GetAppliedGain(music->channel_), 0.0f);
    // A volume of 0 silences the music but does not stop it.
    EXPECT_TRUE(sound_->IsPlaying("Quorvel"));
    sound_->SetMusicVolume(10.0f);
    EXPECT_EQ(sound_->GetMusicVolume(), 10.0f);
    EXPECT_EQ(sound_->GetDevice().GetAppliedGain(music->channel_), 1.0f);
    sound_->SetEffectsVolume(0.5f);
    EXPECT_EQ(sound_->GetDevice().GetAppliedGain(effect->channel_), 0.5f);

    // Stopping one group leaves the sounds of the other playing.
    sound_->StopGroup(Sound::MusicGroup);
    EXPECT_FALSE(sound_->IsPlaying("Quorvel"));
    EXPECT_TRUE(sound_->IsPlaying("beep"));
    sound_->StopGroup(Sound::EffectsGroup);
    EXPECT_FALSE(sound_->IsPlaying("beep"));
}

// The component's text lists names with their distances. Reading it finds the entry for a name and
// passes the distances on to the loaded sound, which all users of that name share, and writing it
// takes them from there again.
TEST_F(SoundTest, AudioReadsAndWritesItsExactText) {
    sound_->LoadAll();
    AssertRecorder reports;
    GameObject* object = Object(Vector3());
    Audio* audio = AudioFor(object,
                            "[NumberOfSounds] 2\n"
                            "[SoundName] beep\n[MinDistance] 100\n[MaxDistance] 2500.5\n"
                            "[SoundName] missing\n[MinDistance] 5\n[MaxDistance] 50\n");
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->numberOfSounds_, 2);
    EXPECT_EQ(audio->sounds_.at("beep"), sound_->Find("beep"));
    // A name that was not loaded stays in the list with a null entry, so it is not lost when the
    // component is written back.
    EXPECT_EQ(audio->sounds_.at("missing"), nullptr);
    EXPECT_TRUE(reports.Saw("Components/Audios/Test0.kvd"));
    EXPECT_TRUE(reports.Saw("\"missing\""));
    EXPECT_EQ(sound_->Find("missing"), nullptr);
    // The distances go to the shared sound.
    EXPECT_FLOAT_EQ(sound_->Find("beep")->sound_->GetMinDistance(), 100.0f);
    EXPECT_FLOAT_EQ(sound_->Find("beep")->sound_->GetMaxDistance(), 2500.5f);

    // Another object's file changes them for every user of the name.
    AudioFor(Object(Vector3()),
             "[NumberOfSounds] 1\n[SoundName] beep\n[MinDistance] 7\n"
             "[MaxDistance] 70\n");
    {
        // The inner block ends the stream before the file is read back.
        TextStream out;
        ASSERT_TRUE(out.Open(Stream::WRITE, "written.kvd"));
        audio->Serialize(out);
    }
    // For beep this writes 7 and 70, set by the other object's file, and not the 100 and 2500.5
    // that this component read. The name "missing" has no sound to share, so its own 5 and 50 come
    // back.
    EXPECT_EQ(folder_.Read("written.kvd"),
              "2 \n[SoundName] beep \n[MinDistance] 7 \n[MaxDistance] 70 \n"
              "[SoundName] missing \n[MinDistance] 5 \n[MaxDistance] 50 ");
    // A name with a space is read whole and written back quoted.
    Audio* spaced = AudioFor(Object(Vector3()),
                             "[NumberOfSounds] 1\n[SoundName] \"far away\"\n[MinDistance] 5\n"
                             "[MaxDistance] 50\n");
    ASSERT_NE(spaced, nullptr);
    EXPECT_EQ(spaced->sounds_.count("far away"), 1u);
    {
        TextStream out;
        ASSERT_TRUE(out.Open(Stream::WRITE, "spaced.kvd"));
        spaced->Serialize(out);
    }
    EXPECT_EQ(folder_.Read("spaced.kvd"),
              "1 \n[SoundName] \"far away\" \n[MinDistance] 5 \n[MaxDistance] 50 ");

    // Unknown names play nothing, with or without a position. A name the
    // file does not list is reported once for that file; one listed but not
    // loaded was reported when the file was read.
    AssertRecorder plays;
    // The recorder above starts from zero, so only reports made by these plays are counted.
    EXPECT_EQ(audio->Play("missing", false), nullptr);
    EXPECT_EQ(audio->Play("absent", false), nullptr);
    EXPECT_EQ(audio->Play2D("missing", false, false), nullptr);
    EXPECT_EQ(audio->Play2D("absent", false, false), nullptr);
    EXPECT_EQ(spaced->Play2D("absent", false, false), nullptr);
    EXPECT_TRUE(sound_->GetPlaying().empty());
    EXPECT_EQ(sound_->GetDevice().CountPlaying(), 0);
    EXPECT_EQ(plays.Logged("\"Components/Audios/Test0.kvd\" does not list the sound \"absent\""),
              1);
    // This counts both files: Test0.kvd, which asked for "absent" twice but is reported once, and
    // Test2.kvd of the component with the spaced name.
    EXPECT_EQ(plays.Logged("does not list the sound \"absent\""), 2);
    EXPECT_EQ(plays.Count(), 2u);
}

// Both objects play the same entry, which keeps only the channel of the last play. The records of
// GetPlaying are what tie each channel to its own object.
TEST_F(SoundTest, TwoObjectsPlayingOneEffectAreEachHeardAtTheirPlace) {
    sound_->LoadAll();
    const std::string text =
        "[NumberOfSounds] 1\n[SoundName] beep\n[MinDistance] 10\n"
        "[MaxDistance] 1000\n";
    GameObject* right = Object(Vector3(10, 0, 0));
    GameObject* left = Object(Vector3(-10, 0, 0));
    Audio* rightAudio = AudioFor(right, text);
    Audio* leftAudio = AudioFor(left, text);
    ASSERT_NE(rightAudio->Play("beep", true), nullptr);
    ASSERT_NE(leftAudio->Play("beep", true), nullptr);
    sound_->Update(1.0f / 60.0f);
    ASSERT_EQ(sound_->GetPlaying().size(), 2u);
    ChannelHandle channels[2];
    // The records are ordered by the time they end, which says nothing about who plays them, so
    // the object's id decides: index 0 is the right one, 1 the left.
    for (const auto& pair : sound_->GetPlaying())
        channels[pair.second.object_.GetId() == right->GetId() ? 0 : 1] = pair.second.channel_;
    ASSERT_NE(channels[0], channels[1]);

    AudioDevice& device = sound_->GetDevice();
    // Measure hears the whole mix, so one channel is silenced while the other is judged.
    device.SetVolume(channels[1], 0.0f);
    const EarLevels rightOnly = Measure(device);
    device.SetVolume(channels[1], 1.0f);
    device.SetVolume(channels[0], 0.0f);
    const EarLevels leftOnly = Measure(device);
    EXPECT_GT(rightOnly.right, 1.5 * rightOnly.left);
    EXPECT_GT(leftOnly.left, 1.5 * leftOnly.right);

    // The objects move; each sound moves with its own.
    right->GetComponent<Transform>()->position_ = Vector3(-10, 0, 0);
    left->GetComponent<Transform>()->position_ = Vector3(10, 0, 0);
    // Moving a transform changes nothing by itself; the update carries the new place to the
    // channel.
    sound_->Update(1.0f / 60.0f);
    device.SetVolume(channels[0], 1.0f);
    device.SetVolume(channels[1], 0.0f);
    const EarLevels moved = Measure(device);
    EXPECT_GT(moved.left, 1.5 * moved.right);
}

// The record keeps the last known position, so the sound can play to its end after the object is
// gone.
TEST_F(SoundTest, PositionalSoundOutlivesItsObjectAtItsLastPlace) {
    sound_->LoadAll();
    GameObject* object = Object(Vector3(10, 0, 0));
    Audio* audio = AudioFor(object,
                            "[NumberOfSounds] 1\n[SoundName] long\n[MinDistance] 10\n"
                            "[MaxDistance] 1000\n");
    SoundEntry* entry = audio->Play("long", false);
    ASSERT_NE(entry, nullptr);
    const ChannelHandle channel = entry->channel_;
    Run(1.0);
    factory_.Destroy(object);
    factory_.Update();
    // The sound is now 1.5 s into its 2.5 s, and a third of that was played without the object.
    Run(0.5);
    ASSERT_EQ(sound_->GetPlaying().size(), 1u);
    EXPECT_EQ(sound_->GetPlaying().begin()->second.lastPosition_, Vector3(10, 0, 0));
    EXPECT_TRUE(sound_->GetDevice().IsPlaying(channel));
    const EarLevels levels = Measure(sound_->GetDevice());
    EXPECT_GT(levels.right, 1.5 * levels.left);
    // The three runs add up to 2.5 s, the full length of the sound, so its record must have left.
    Run(1.0);
    EXPECT_TRUE(sound_->GetPlaying().empty());
    EXPECT_FALSE(sound_->IsPlaying("long"));
}

// A looping sound has no end of its own: it follows its object for as long
// as it plays, and leaves once stopped. A sound stopped before its end
// leaves too.
TEST_F(SoundTest, LoopingSoundFollowsItsObjectUntilStopped) {
    sound_->LoadAll();
    GameObject* object = Object(Vector3(10, 0, 0));
    Audio* audio = AudioFor(object,
                            "[NumberOfSounds] 2\n[SoundName] beep\n[MinDistance] 10\n"
                            "[MaxDistance] 1000\n[SoundName] long\n[MinDistance] 10\n"
                            "[MaxDistance] 1000\n");
    SoundEntry* entry = audio->Play("beep", true);
    ASSERT_NE(entry, nullptr);
    const ChannelHandle channel = entry->channel_;
    Run(2.2);  // over four lengths of the half-second sound
    // The record has to outlast the length of the sound: one that left after 0.5 s would have
    // stopped following the object by now.
    ASSERT_EQ(sound_->GetPlaying().size(), 1u);
    EXPECT_EQ(sound_->GetPlaying().begin()->second.channel_, channel);
    object->GetComponent<Transform>()->position_ = Vector3(-10, 0, 0);
    sound_->Update(1.0f / 60.0f);
    const EarLevels moved = Measure(sound_->GetDevice());
    EXPECT_GT(moved.left, 1.5 * moved.right);
    EXPECT_EQ(sound_->GetPlaying().begin()->second.lastPosition_, Vector3(-10, 0, 0));

    sound_->Stop("beep");
    // Stopping ends the channel, and the record is gone after the next update.
    sound_->Update(1.0f / 60.0f);
    EXPECT_TRUE(sound_->GetPlaying().empty());

    ASSERT_NE(audio->Play("long", false), nullptr);
    // Only a fifth of the 2.5 s has played, so the record leaves below because of the stop and not
    // because its time is up.
    Run(0.5);
    EXPECT_EQ(sound_->GetPlaying().size(), 1u);
    sound_->Stop("long");
    sound_->Update(1.0f / 60.0f);
    EXPECT_TRUE(sound_->GetPlaying().empty());
}

TEST_F(SoundTest, ObjectsAtTheOriginOrWithoutTransformsAreHandled) {
    sound_->LoadAll();
    GameObject* origin = Object(Vector3());
    Audio* audio = AudioFor(origin,
                            "[NumberOfSounds] 1\n[SoundName] beep\n[MinDistance] 10\n"
                            "[MaxDistance] 1000\n");
    ASSERT_NE(audio->Play("beep", false), nullptr);
    sound_->Update(1.0f / 60.0f);
    ASSERT_EQ(sound_->GetPlaying().size(), 1u);
    // An object exactly at the origin is not played there: its sound is placed at (10, 0, 0).
    EXPECT_EQ(sound_->GetPlaying().begin()->second.lastPosition_, Vector3(10, 0, 0));

    AssertRecorder reports;
    GameObject* bare = Object(Vector3(), false);
    Audio* bareAudio = AudioFor(bare,
                                "[NumberOfSounds] 1\n[SoundName] beep\n[MinDistance] 10\n"
                                "[MaxDistance] 1000\n");
    // A missing transform is reported, but the sound still starts and still gets a record.
    ASSERT_NE(bareAudio->Play("beep", false), nullptr);
    EXPECT_TRUE(reports.Saw("has no \"Transform\""));
    sound_->Update(1.0f / 60.0f);
    // The update must cope with a record whose object has no transform, and nothing has been
    // rendered, so the first beep is still there too.
    EXPECT_EQ(sound_->GetPlaying().size(), 2u);
}

// The records are sorted by their end and not by their start, so a short sound started later
// leaves before a long one started earlier.
TEST_F(SoundTest, RecordsLeaveInTheOrderTheyEnd) {
    sound_->LoadAll();
    GameObject* object = Object(Vector3(5, 0, 0));
    Audio* audio = AudioFor(object,
                            "[NumberOfSounds] 2\n[SoundName] long\n[MinDistance] 10\n"
                            "[MaxDistance] 1000\n[SoundName] beep\n[MinDistance] 10\n"
                            "[MaxDistance] 1000\n");
    audio->Play("long", false);  // ends at 2.5 s
    Run(0.25);
    audio->Play("beep", false);  // ends at 0.75 s
    Run(0.25);
    audio->Play("beep", false);  // ends at 1.0 s
    std::vector<double> ends;
    // The key of a record is the time it ends. Here that order is 0.75, 1.0 and 2.5 s, while the
    // starts came in the order 2.5, 0.75, 1.0.
    for (const auto& pair : sound_->GetPlaying()) ends.push_back(pair.first);
    EXPECT_TRUE(std::is_sorted(ends.begin(), ends.end()));
    // Now at 0.8 s: the first beep has ended at 0.75 s, the second has until 1.0 s.
    Run(0.3);
    EXPECT_EQ(sound_->GetPlaying().size(), 2u);
    // Now at 1.1 s, with only the long sound left.
    Run(0.3);
    EXPECT_EQ(sound_->GetPlaying().size(), 1u);
    // Now at 2.6 s, just past the end of the long sound.
    Run(1.5);
    EXPECT_TRUE(sound_->GetPlaying().empty());
}

// Without an output there is nothing to render, so the tests move time forward through the fake
// clock and do not call Run.
class MutedSoundTest : public SoundTest {
protected:
    MutedSoundTest() : SoundTest(AudioOutput::None) {}
    FakeClock clock_;
};

TEST_F(MutedSoundTest, SoundsLastTheirLengthWithoutADevice) {
    sound_->LoadAll();
    EXPECT_TRUE(sound_->GetDevice().IsMuted());
    EXPECT_EQ(sound_->GetSounds().size(), 5u);
    ASSERT_NE(sound_->PlayOnce2D("Quorvel"), nullptr);
    ASSERT_NE(sound_->Play("beep", false, true), nullptr);
    clock_.Advance(0.4);
    sound_->Update(0.4f);
    // At 0.4 s the beep of 0.5 s still counts as playing, though nothing is heard.
    EXPECT_EQ(sound_->Play("beep", false, true), nullptr);
    EXPECT_TRUE(sound_->IsPlaying("Quorvel"));
    clock_.Advance(0.2);
    // At 0.6 s the beep is over. No update ran since the clock moved, so the play itself has to
    // notice the end.
    EXPECT_NE(sound_->Play("beep", false, true), nullptr);
    clock_.Advance(0.5);
    // At 1.1 s the music of 1.0 s is over as well, again without an update.
    EXPECT_FALSE(sound_->IsPlaying("Quorvel"));
}

// The files the build generates: every name the game plays, loaded without
// a report, music in stereo for a minute or more, effects in mono, and the
// looping effects without a step at the wrap.
TEST(GeneratedSoundsTest, LoadAllFindsEveryNamedSound) {
    // The test reads the real folder below the current one, so it stops here with a hint when the
    // sounds were not built or it runs from elsewhere.
    ASSERT_TRUE(std::filesystem::exists("Assets/Sounds/Music/Quorvel.ogg"))
        << "run from the source folder after a build";
    AssertRecorder reports;
    Sound sound(1.0f, 1.0f, AudioOutput::None);
    sound.LoadAll();
    EXPECT_EQ(reports.Count(), 0u);
    EXPECT_EQ(sound.GetMusicNames(), (std::vector<std::string>{"MajesticSpace", "Quorvel"}));
    for (const AudioClip* music : sound.GetMusic()) {
        EXPECT_EQ(music->GetChannels(), 2) << music->GetPath();
        EXPECT_GE(music->GetLengthSeconds(), 60.0) << music->GetPath();
    }
    const char* effects[] = {
        "pop",         "Move",         "Back",          "ding",        "pistol",     "shotgunfire",
        "Explode",     "flame",        "spaceShipFire", "medicarmOut", "medicarmIn", "digging",
        "HeroWhistle", "TrainWhistle", "HeroEngine",    "TrainEngine", "jetpack",    "lifesuck"};
    for (const char* name : effects) {
        const SoundEntry* entry = sound.Find(name);
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_FALSE(entry->isStream_) << name;
        // The file itself is opened, because a loaded effect has one channel even when its file
        // has two.
        OggReader reader;
        std::string reason;
        ASSERT_TRUE(reader.Open(entry->path_.fullPath_, &reason)) << reason;
        EXPECT_EQ(reader.GetChannels(), 1) << name;
    }
    // Two pieces of music and the 18 effects above: an extra file would raise the count, and a
    // base name used twice would lower it.
    EXPECT_EQ(sound.GetSounds().size(), 20u);

    // A looping sound goes from its last sample straight back to its first, so a large jump
    // between the two would be heard as a click at each turn.
    for (const char* name : {"HeroEngine", "TrainEngine", "jetpack", "lifesuck"}) {
        std::vector<int16_t> samples;
        int channels = 0, rate = 0;
        std::string reason;
        ASSERT_TRUE(OggReader::DecodeFile(sound.Find(name)->path_.fullPath_, true,
                                          AudioDevice::kMostEffectSeconds, &samples, &channels,
                                          &rate, &reason))
            << reason;
        double sum = 0.0;
        // Adds up the squares of the steps between neighbouring samples, starting at 1 because
        // each step looks back by one.
        for (size_t i = 1; i < samples.size(); ++i) {
            const double step = double(samples[i]) - samples[i - 1];
            sum += step * step;
        }
        // The root mean square of the steps, the usual change from one sample to the next in this
        // sound. There is one step fewer than there are samples, so at least two samples are
        // needed.
        const double typical = std::sqrt(sum / double(samples.size() - 1));
        const double wrap = std::fabs(double(samples.front()) - samples.back());
        // The jump may be four usual steps plus 200: with a typical step of 50 the limit is 400.
        // The fixed part keeps a very smooth or quiet sound from failing over a tiny difference.
        EXPECT_LT(wrap, 4.0 * typical + 200.0) << name;
    }
}

}  // namespace
}  // namespace Vantorin
