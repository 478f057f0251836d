// Writes the game's music and sound effects as Ogg Vorbis files. Run by the
// build: sound_generator <assets folder>, which gets Sounds/Music/ (stereo
// tunes of a minute or more, each ending softly) and Sounds/Effects/ (mono
// effects; the engine loops and the jetpack and life-suction hums loop
// without a click: whole periods and no fades). Everything is synthesised
// from fixed notes and a fixed noise hash, so every run writes the same bytes.

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "OggWriter.h"

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<float>;

// Repeatable white noise in -1..1.
float Noise(uint32_t index, uint32_t seed) {
    uint32_t h = index * 374761393u + seed * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return float(h & 0xFFFFFF) / float(0x7FFFFF) - 1.0f;
}

size_t Frames(double seconds) {
    return size_t(std::lround(seconds * kRate));
}

// A one-pole low-pass run twice around the buffer, so its state at the end
// matches the start and a looped buffer has no step at the wrap.
void LowPassCircular(Samples& samples, float cutoff) {
    const float a = float(1.0 - std::exp(-2.0 * kPi * cutoff / kRate));
    const Samples input = samples;
    float state = 0.0f;
    // The first pass only settles the state; the second writes.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < input.size(); ++i) {
            state += a * (input[i] - state);
            if (pass == 1) samples[i] = state;
        }
}

void LowPass(Samples& samples, float cutoff) {
    const float a = float(1.0 - std::exp(-2.0 * kPi * cutoff / kRate));
    float state = 0.0f;
    for (float& s : samples) s = state += a * (s - state);
}

void Normalize(Samples& samples, float peak) {
    float largest = 0.0f;
    for (float s : samples) largest = std::max(largest, std::fabs(s));
    if (largest > 0.0f)
        for (float& s : samples) s *= peak / largest;
}

// A one-shot effect of `seconds`: f(t, i) per sample.
Samples Effect(double seconds, const std::function<float(double, size_t)>& f) {
    Samples out(Frames(seconds));
    for (size_t i = 0; i < out.size(); ++i) out[i] = f(double(i) / kRate, i);
    return out;
}

// Sine of a frequency that changes over time: the phase is accumulated.
struct Sweep {
    double phase = 0.0;
    float Next(double frequency) {
        phase += 2.0 * kPi * frequency / kRate;
        return float(std::sin(phase));
    }
};

float Decay(double t, double rate) {
    return float(std::exp(-t * rate));
}

// Attack at the start and a short release at the end, so a one-shot effect
// neither clicks in nor out.
void Edges(Samples& samples, double attack, double release) {
    const size_t a = Frames(attack), r = Frames(release);
    for (size_t i = 0; i < a && i < samples.size(); ++i) samples[i] *= float(i) / float(a);
    for (size_t i = 0; i < r && i < samples.size(); ++i)
        samples[samples.size() - 1 - i] *= float(i) / float(r);
}

std::vector<std::pair<std::string, Samples>> MakeEffects() {
    std::vector<std::pair<std::string, Samples>> effects;
    auto add = [&](const char* name, Samples samples, bool looped) {
        if (!looped) Edges(samples, 0.002, 0.01);
        Normalize(samples, 0.8f);
        effects.emplace_back(name, std::move(samples));
    };

    {  // A short round blip falling in pitch.
        Sweep s;
        add("pop",
            Effect(0.12,
                   [&](double t, size_t) { return s.Next(650.0 - 3000.0 * t) * Decay(t, 30.0); }),
            false);
    }
    {  // A light tick for the pointer moving onto an item.
        Sweep s;
        add("Move", Effect(0.07, [&](double t, size_t) { return s.Next(1400.0) * Decay(t, 60.0); }),
            false);
    }
    {  // Two falling tones.
        Sweep s;
        add("Back",
            Effect(0.22,
                   [&](double t, size_t) {
                       return s.Next(t < 0.1 ? 880.0 : 587.0) * Decay(std::fmod(t, 0.1), 18.0);
                   }),
            false);
    }
    {  // A bell: inharmonic partials dying away at their own rates.
        add("ding",
            Effect(1.4,
                   [&](double t, size_t) {
                       const double f = 1318.5;
                       return float(std::sin(2 * kPi * f * t) * std::exp(-t * 3.0) +
                                    0.5 * std::sin(2 * kPi * f * 2.76 * t) * std::exp(-t * 6.0) +
                                    0.25 * std::sin(2 * kPi * f * 5.4 * t) * std::exp(-t * 10.0));
                   }),
            false);
    }
    {  // A sharp crack with a low thump under it.
        Samples s = Effect(0.3, [&](double t, size_t i) {
            return Noise(uint32_t(i), 1) * Decay(t, 25.0) +
                   0.8f * float(std::sin(2 * kPi * 90.0 * t)) * Decay(t, 20.0);
        });
        LowPass(s, 5000.0f);
        add("pistol", std::move(s), false);
    }
    {  // A broad, heavier blast and a rattle after it.
        Samples s = Effect(0.7, [&](double t, size_t i) {
            return Noise(uint32_t(i), 2) *
                       (Decay(t, 9.0) + 0.3f * Decay(std::fabs(t - 0.25), 30.0)) +
                   float(std::sin(2 * kPi * 60.0 * t)) * Decay(t, 8.0);
        });
        LowPass(s, 2500.0f);
        add("shotgunfire", std::move(s), false);
    }
    {  // A deep rumble that dies away slowly.
        Samples s = Effect(2.0, [&](double t, size_t i) {
            return Noise(uint32_t(i), 3) * Decay(t, 2.0) * float(1.0 - std::exp(-t * 80.0)) +
                   0.6f * float(std::sin(2 * kPi * (45.0 - 10.0 * t) * t)) * Decay(t, 2.5);
        });
        LowPass(s, 600.0f);
        add("Explode", std::move(s), false);
    }
    {  // A flickering roar.
        Samples s = Effect(1.0, [&](double t, size_t i) {
            const double flicker =
                0.7 + 0.3 * std::sin(2 * kPi * 13.0 * t) * std::sin(2 * kPi * 3.0 * t);
            return Noise(uint32_t(i), 4) * float(flicker) * float(std::min(1.0, t * 20.0)) *
                   Decay(std::max(0.0, t - 0.6), 6.0);
        });
        LowPass(s, 1800.0f);
        add("flame", std::move(s), false);
    }
    {  // A falling laser with a buzzing edge.
        Sweep s;
        add("spaceShipFire",
            Effect(0.45,
                   [&](double t, size_t) {
                       const float v = s.Next(1900.0 * std::exp(-t * 4.0) + 200.0);
                       return (v > 0 ? 0.6f : -0.6f) * 0.5f + 0.5f * v * Decay(t, 5.0);
                   }),
            false);
    }
    {  // The medic arm reaching out (rising) and folding in (falling).
        Sweep out, in;
        add("medicarmOut",
            Effect(0.4,
                   [&](double t, size_t) {
                       return out.Next(300.0 + 1500.0 * t) * 0.8f +
                              0.2f * float(std::sin(2 * kPi * 40.0 * t));
                   }),
            false);
        add("medicarmIn",
            Effect(0.4,
                   [&](double t, size_t) {
                       return in.Next(900.0 - 1500.0 * t) * 0.8f +
                              0.2f * float(std::sin(2 * kPi * 40.0 * t));
                   }),
            false);
    }
    {  // Three scrapes of a shovel.
        Samples s = Effect(0.9, [&](double t, size_t i) {
            const double local = std::fmod(t, 0.3);
            return Noise(uint32_t(i), 5) * float(std::sin(kPi * local / 0.3)) *
                   float(0.6 + 0.4 * std::sin(2 * kPi * 35.0 * t));
        });
        LowPass(s, 3000.0f);
        add("digging", std::move(s), false);
    }
    {  // A two-note whistle with vibrato.
        Sweep s;
        add("HeroWhistle",
            Effect(0.8,
                   [&](double t, size_t) {
                       const double f =
                           (t < 0.35 ? 1760.0 : 2349.0) + 25.0 * std::sin(2 * kPi * 6.0 * t);
                       return s.Next(f) * float(std::min(1.0, t * 30.0));
                   }),
            false);
    }
    {  // A steam whistle: a chord of reedy tones swelling and fading.
        Sweep a, b, c;
        add("TrainWhistle",
            Effect(1.6,
                   [&](double t, size_t i) {
                       const float env =
                           float(std::min(1.0, t * 8.0) * std::min(1.0, (1.6 - t) * 3.0));
                       const float reed =
                           a.Next(440.0) + 0.8f * b.Next(554.4) + 0.6f * c.Next(659.3);
                       return env * (reed + 0.05f * Noise(uint32_t(i), 6));
                   }),
            false);
    }
    // The loops: every frequency and modulation is a whole number of periods
    // within the loop, and the noise is filtered around the loop.
    add("HeroEngine",
        Effect(1.0,
               [&](double t, size_t) {
                   const double wobble = 1.0 + 0.3 * std::sin(2 * kPi * 5.0 * t);
                   return float(wobble * (std::sin(2 * kPi * 55.0 * t) +
                                          0.5 * std::sin(2 * kPi * 110.0 * t) +
                                          0.25 * std::sin(2 * kPi * 165.0 * t)));
               }),
        true);
    {
        Samples s = Effect(2.0, [&](double t, size_t i) {
            // Four chuffs a loop over a low rumble.
            const double chuff = std::pow(std::sin(kPi * 2.0 * t), 8.0);
            return float(chuff) * Noise(uint32_t(i), 7) * 1.5f +
                   float(std::sin(2 * kPi * 41.0 * t) + 0.5 * std::sin(2 * kPi * 82.0 * t));
        });
        LowPassCircular(s, 1200.0f);
        add("TrainEngine", std::move(s), true);
    }
    {
        Samples s = Effect(1.0, [&](double t, size_t i) {
            return Noise(uint32_t(i), 8) * float(1.0 + 0.2 * std::sin(2 * kPi * 8.0 * t));
        });
        LowPassCircular(s, 2500.0f);
        add("jetpack", std::move(s), true);
    }
    {
        Samples noise = Effect(1.0, [&](double, size_t i) { return Noise(uint32_t(i), 9); });
        LowPassCircular(noise, 700.0f);
        Samples s = Effect(1.0, [&](double t, size_t i) {
            // A slurping warble: 220 Hz swung by 4 Hz, whole cycles both.
            const double phase = 2 * kPi * 220.0 * t + 12.0 * std::sin(2 * kPi * 4.0 * t);
            return float(0.7 * std::sin(phase)) + 2.0f * noise[i];
        });
        add("lifesuck", std::move(s), true);
    }
    return effects;
}

// A note of a tune: when, how long, which (MIDI number), how loud, where.
struct Note {
    double start, length;
    int pitch;
    float level, pan;
    int voice;  // 0 pad, 1 pluck, 2 bass, 3 bell
};

double Hz(int pitch) {
    return 440.0 * std::pow(2.0, (pitch - 69) / 12.0);
}

// Renders the notes into interleaved stereo and fades the last `fade` seconds.
Samples Render(const std::vector<Note>& notes, double seconds, double fade) {
    Samples out(Frames(seconds) * 2, 0.0f);
    for (const Note& n : notes) {
        const size_t first = Frames(n.start);
        const double tail = n.voice == 0 ? 1.5 : 0.6;
        const size_t count = Frames(n.length + tail);
        const double f = Hz(n.pitch);
        const float left = std::sqrt(0.5f * (1.0f - n.pan)),
                    right = std::sqrt(0.5f * (1.0f + n.pan));
        for (size_t i = 0; i < count && first + i < out.size() / 2; ++i) {
            const double t = double(i) / kRate;
            double env, v;
            switch (n.voice) {
                case 0:  // soft pad: slow swell, slow release, a little detune
                    env = std::min(1.0, t / 0.8) *
                          (t < n.length ? 1.0 : std::exp(-(t - n.length) * 3.0));
                    v = std::sin(2 * kPi * f * t) + 0.4 * std::sin(2 * kPi * f * 2.003 * t) +
                        0.3 * std::sin(2 * kPi * f * 0.998 * t);
                    break;
                case 1:  // pluck
                    env = std::min(1.0, t / 0.005) * std::exp(-t * 5.0) *
                          (t < n.length + 0.5 ? 1.0 : 0.0);
                    v = std::sin(2 * kPi * f * t) +
                        0.5 * std::sin(2 * kPi * f * 2 * t) * std::exp(-t * 8.0) +
                        0.25 * std::sin(2 * kPi * f * 3 * t) * std::exp(-t * 12.0);
                    break;
                case 2:  // bass
                    env = std::min(1.0, t / 0.02) *
                          (t < n.length ? 1.0 : std::exp(-(t - n.length) * 10.0));
                    v = std::sin(2 * kPi * f * t) + 0.3 * std::sin(2 * kPi * f * 2 * t);
                    break;
                default:  // bell
                    env = std::min(1.0, t / 0.003) * std::exp(-t * 2.5);
                    v = std::sin(2 * kPi * f * t) +
                        0.4 * std::sin(2 * kPi * f * 2.76 * t) * std::exp(-t * 4.0);
                    break;
            }
            const float s = float(env * v) * n.level;
            out[(first + i) * 2] += s * left;
            out[(first + i) * 2 + 1] += s * right;
        }
    }
    // The end fades away and the last second is silence.
    const size_t frames = out.size() / 2;
    const size_t fadeFrames = Frames(fade), silent = Frames(1.0);
    for (size_t i = 0; i < frames; ++i) {
        const size_t fromEnd = frames - 1 - i;
        float g = 1.0f;
        if (fromEnd < silent)
            g = 0.0f;
        else if (fromEnd < silent + fadeFrames)
            g = float(fromEnd - silent) / float(fadeFrames);
        out[2 * i] *= g * g;
        out[2 * i + 1] *= g * g;
    }
    Normalize(out, 0.7f);
    return out;
}

// Slow and broad: pads over a minor progression, a bell melody above.
Samples MajesticSpace() {
    const double beat = 0.75;
    // D minor, B flat, F, C: root pitches and the chord above each.
    const int roots[] = {50, 46, 53, 48};
    const int chords[4][3] = {{62, 65, 69}, {58, 62, 65}, {60, 65, 69}, {60, 64, 67}};
    const int melody[4][4] = {
        {74, 72, 69, 72}, {70, 69, 65, 67}, {69, 72, 77, 76}, {72, 67, 64, 67}};
    std::vector<Note> notes;
    const int rounds = 6;
    double t = 0.0;
    for (int r = 0; r < rounds; ++r) {
        for (int c = 0; c < 4; ++c) {
            for (int k = 0; k < 3; ++k)
                notes.push_back({t, 4 * beat, chords[c][k], 0.22f, -0.5f + 0.5f * float(k), 0});
            notes.push_back({t, 4 * beat, roots[c] - 12, 0.5f, 0.0f, 2});
            if (r > 0) {
                for (int b = 0; b < 4; ++b) {
                    const int pitch = melody[c][b] + (r % 2 == 0 ? 12 : 0);
                    notes.push_back(
                        {t + b * beat, beat, pitch, 0.35f, 0.3f * float(b % 2 ? 1 : -1), 3});
                }
            }
            t += 4 * beat;
        }
    }
    // A last D major chord held out.
    for (int pitch : {62, 66, 69, 74}) notes.push_back({t, 6.0, pitch, 0.22f, 0.0f, 0});
    notes.push_back({t, 6.0, 38, 0.5f, 0.0f, 2});
    return Render(notes, t + 8.0, 7.0);
}

// Brisk and bright: running arpeggios, a bass line and a plucked tune.
Samples QuorvelTheme() {
    const double beat = 0.5;
    // C, A minor, F, G.
    const int arps[4][4] = {{60, 64, 67, 72}, {57, 60, 64, 69}, {53, 57, 60, 65}, {55, 59, 62, 67}};
    const int bass[4] = {36, 33, 41, 43};
    const int tune[8][4] = {{76, 79, 81, 79}, {76, 72, 74, 76}, {77, 76, 74, 72}, {74, 71, 67, 71},
                            {72, 76, 79, 84}, {81, 79, 76, 72}, {77, 81, 79, 77}, {74, 79, 83, 86}};
    std::vector<Note> notes;
    double t = 0.0;
    const int bars = 32;
    for (int bar = 0; bar < bars; ++bar) {
        const int c = bar % 4;
        for (int step = 0; step < 8; ++step) {
            const int pitch = arps[c][step % 4] + (step >= 4 ? 12 : 0);
            notes.push_back(
                {t + step * beat / 2, beat / 2, pitch, 0.18f, step % 2 ? 0.6f : -0.6f, 1});
        }
        for (int b = 0; b < 4; b += 2)
            notes.push_back({t + b * beat, beat * 1.8, bass[c], 0.5f, 0.0f, 2});
        if (bar >= 4 && bar < bars - 2) {
            for (int b = 0; b < 4; ++b)
                notes.push_back({t + b * beat, beat, tune[bar % 8][b], 0.3f, 0.1f, 1});
        }
        t += 4 * beat;
    }
    for (int pitch : {48, 60, 64, 67, 72}) notes.push_back({t, 4.0, pitch, 0.25f, 0.0f, 0});
    return Render(notes, t + 6.0, 5.0);
}

bool Write(const std::string& path, const Samples& samples, int channels, float quality = 0.3f) {
    const OggWriter::Bytes bytes = OggWriter::Encode(samples, channels, kRate, quality);
    if (bytes.empty() || !OggWriter::WriteFile(path, bytes)) {
        std::fprintf(stderr, "sound_generator: could not write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sound_generator <assets folder>\n");
        return 2;
    }
    const std::string root = std::string(argv[1]) + "/Sounds";
    const std::string music = root + "/Music", effects = root + "/Effects";
    for (const std::string& folder : {std::string(argv[1]), root, music, effects})
        mkdir(folder.c_str(), 0755);

    bool ok = Write(music + "/MajesticSpace.ogg", MajesticSpace(), 2);
    ok = Write(music + "/Quorvel.ogg", QuorvelTheme(), 2) && ok;
    for (const auto& effect : MakeEffects())
        ok = Write(effects + "/" + effect.first + ".ogg", effect.second, 1, 0.9f) && ok;
    return ok ? 0 : 1;
}
