/*
 * Measures how many seconds of audio the engine mixes or decodes per second of processor time.
 * Both benchmarks synthesise the same music track and write it to a temporary folder before timing
 * starts. The mixing one starts its looping voices once, then in each iteration moves the
 * listener, renders a sixtieth of a second and updates the sound layer. The decoding one opens the
 * track and reads it to the end in each iteration.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "SoundFiles.h"
#include "core/DataManager.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/TempFolder.h"
#include "core/Transform.h"
#include "platform/OggReader.h"
#include "sound/Audio.h"
#include "sound/Sound.h"

namespace Vantorin {
namespace {

// A music track of a minute: stereo, a chord that changes every second.
std::string MusicOgg() {
    std::vector<float> samples(size_t(kTestRate) * 60 * 2);
    for (size_t i = 0; i < samples.size() / 2; ++i) {
        const double t = double(i) / kTestRate;
        // The root climbs a semitone a second and starts over after five: at t = 7.3, 7 % 5 = 2
        // gives 110 * 2^(2/12), about 123.5 Hz.
        const double root = 110.0 * std::pow(2.0, double(int(t) % 5) / 12.0);
        // Root, fifth and octave at 0.2 each sum to at most 0.6, so the samples stay within -1 to
        // 1.
        const float v =
            float(0.2 * (std::sin(2 * M_PI * root * t) + std::sin(2 * M_PI * root * 1.5 * t) +
                         std::sin(2 * M_PI * root * 2.0 * t)));
        samples[2 * i] = v;
        samples[2 * i + 1] = v * 0.8f;
    }
    const OggWriter::Bytes bytes = OggWriter::Encode(samples, 2, kTestRate);
    return std::string(bytes.begin(), bytes.end());
}

// The game's mix: `channels` channels in use of a layer set up with 64 -- one
// looping music stream and looping 3D effects on objects at seeded positions, heard
// by a listener circling among them, with Sound::Update every 1/60 s.
void BM_Mix3D(benchmark::State& state) {
    const int channels = int(state.range(0));
    TempFolder folder(true);
    folder.Write("Assets/Sounds/Music/Theme.ogg", MusicOgg());
    for (int k = 0; k < 4; ++k)
        folder.Write("Assets/Sounds/Effects/loop" + std::to_string(k) + ".ogg",
                     SineOgg(220.0f * float(k + 1), 1.0f, 1, 0.3f));
    DataManager data;
    Factory factory;
    const std::string empty = "Objects/BenchEmpty.kvd";
    data.CreateFile(empty);
    {
        // The inner block ends the Sound's life before DestroyAll below destroys the objects.
        Sound sound(1.0f, 1.0f, AudioOutput::Loopback, 64);
        sound.LoadAll();
        folder.Write("Components/Audios/Bench.kvd",
                     "[NumberOfSounds] 4\n"
                     "[SoundName] loop0 [MinDistance] 100 [MaxDistance] 3000\n"
                     "[SoundName] loop1 [MinDistance] 100 [MaxDistance] 3000\n"
                     "[SoundName] loop2 [MinDistance] 100 [MaxDistance] 3000\n"
                     "[SoundName] loop3 [MinDistance] 100 [MaxDistance] 3000\n");
        std::mt19937 random(1);
        std::uniform_real_distribution<float> place(-2000.0f, 2000.0f);
        sound.Play2D("Theme", true, false);
        // The music already holds one channel, so an argument of 32 adds 31 effects.
        for (int i = 0; i < channels - 1; ++i) {
            GameObject* object = factory.CreateObject(empty, false).Get();
            auto* transform = new Transform();
            transform->position_ = Vector3(place(random), place(random), 0.0f);
            object->AddComponent("Transform", transform);
            auto* audio = static_cast<Audio*>(
                factory.CreateComponent("Audio", "Components/Audios/Bench.kvd"));
            object->AddComponent("Audio", audio);
            audio->SetOwner(object);
            audio->Play("loop" + std::to_string(i % 4), true);
        }
        const int frame = kTestRate / 60;
        std::vector<float> out(size_t(frame) * 2);
        double angle = 0.0;
        int64_t rendered = 0;
        for (auto _ : state) {
            angle += 0.01;
            // The listener stays 1000 in z from the effects, so none comes within MinDistance,
            // while one in a far corner can be almost 4000 away, past MaxDistance. At 0.01 radians
            // an iteration, a round takes about 628 iterations.
            sound.GetDevice().SetListener(
                Vector3(float(1000.0 * std::cos(angle)), float(1000.0 * std::sin(angle)), -1000.0f),
                Vector3(0, 0, 1), Vector3(0, 1, 0));
            sound.GetDevice().Render(out.data(), frame);
            sound.Update(1.0f / 60.0f);
            rendered += frame;
        }
        state.counters["playing"] = double(sound.GetDevice().CountPlaying());
        // Audio rendered over processor time: if an iteration took 100 microseconds for its
        // sixtieth of a second, this would show about 167.
        state.counters["audio_s_per_cpu_s"] =
            benchmark::Counter(double(rendered) / kTestRate, benchmark::Counter::kIsRate);
    }
    factory.DestroyAll();
}
BENCHMARK(BM_Mix3D)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);

// Decoding a minute of stereo music whole, as a stream is read while it plays.
void BM_DecodeMusic(benchmark::State& state) {
    TempFolder folder;
    const std::string path = folder.Write("Theme.ogg", MusicOgg());
    double seconds = 0.0;
    for (auto _ : state) {
        // A new reader each time puts the cost of opening the file inside the timing.
        OggReader reader;
        std::string reason;
        if (!reader.Open(path, &reason)) {
            state.SkipWithError(reason.c_str());
            // SkipWithError does not leave the loop by itself, so the break is needed.
            break;
        }
        std::vector<int16_t> chunk(4096 * 2);
        int64_t frames = 0;
        // Each read overwrites the same chunk, so memory stays constant whatever the track's
        // length.
        for (int got; (got = reader.Read(chunk.data(), 4096, &reason)) > 0;) frames += got;
        benchmark::DoNotOptimize(chunk.data());
        seconds += double(frames) / reader.GetRate();
    }
    state.counters["audio_s_per_cpu_s"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeMusic)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Vantorin
