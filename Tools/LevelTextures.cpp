// Writes the main level's own pictures into <assets folder>/Textures/:
// - starfield.dds: deep space seen far behind the planets, stars of a few
//   sizes and a faint drifting haze, 1024 x 1024 and seamless, so the
//   level's backdrop repeats it without edges;
// - gamelogo.dds: the game's name in gold with a dark rim over a thin rail,
//   512 x 128 on a transparent ground, the title shown as the level starts;
// - blacktex.dds: plain opaque black (the tooltip's backdrop).
// The words are rasterised from the TrueType font given.
//
// usage: level_textures <font.ttf> <assets folder>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "DdsWriter.h"
#include "FileBytes.h"
#include "Lettering.h"
#include "Procedural.h"
#include "Shapes.h"

namespace {

constexpr int kStarfieldSize = 1024;

using DdsWriter::Pixels;
using Lettering::Picture;
using Procedural::Colour;

// A star of radius `r` pixels round (cx, cy), drawn on every side the
// picture wraps to, so the texture stays seamless.
void Star(Picture& picture, float cx, float cy, float r, const Colour& c) {
    const float size = float(kStarfieldSize);
    for (float dx : {-size, 0.0f, size})
        for (float dy : {-size, 0.0f, size}) {
            const float x = cx + dx, y = cy + dy;
            const int left = int(std::floor(x - r - 2.0f)), right = int(std::ceil(x + r + 2.0f));
            const int top = int(std::floor(y - r - 2.0f)), bottom = int(std::ceil(y + r + 2.0f));
            for (int py = std::max(top, 0); py <= std::min(bottom, kStarfieldSize - 1); ++py)
                for (int px = std::max(left, 0); px <= std::min(right, kStarfieldSize - 1); ++px) {
                    const float d = std::hypot(float(px) + 0.5f - x, float(py) + 0.5f - y);
                    // A bright core fading into a soft glow.
                    const float cover = std::clamp(1.0f - (d - r * 0.4f) / (r + 1.0f), 0.0f, 1.0f);
                    picture.Blend(px, py, c, cover * cover);
                }
        }
}

Pixels Starfield() {
    Picture picture(kStarfieldSize, kStarfieldSize);
    const Colour deep{0.008f, 0.012f, 0.035f, 1.0f};
    const Colour haze{0.12f, 0.08f, 0.22f, 1.0f};
    const Colour dust{0.05f, 0.12f, 0.2f, 1.0f};
    for (int y = 0; y < kStarfieldSize; ++y)
        for (int x = 0; x < kStarfieldSize; ++x) {
            const float u = float(x) / kStarfieldSize, v = float(y) / kStarfieldSize;
            Colour c =
                Procedural::Mix(deep, haze, std::pow(Procedural::Fractal(u, v, 5, 11), 3.0f));
            c = Procedural::Mix(c, dust, 0.6f * std::pow(Procedural::Fractal(u, v, 4, 23), 4.0f));
            // Faint stars: single lattice points.
            const float faint = Procedural::Hash(x, y, 5);
            if (faint > 0.997f)
                c = Procedural::Mix(c, Colour{0.8f, 0.85f, 1.0f, 1.0f},
                                    0.25f + 0.5f * (faint - 0.997f) / 0.003f);
            picture.Blend(x, y, c, 1.0f);
        }
    // Brighter stars, white, blue-white and pale gold, a few large.
    const Colour tints[] = {
        {1.0f, 1.0f, 1.0f, 1.0f}, {0.75f, 0.85f, 1.0f, 1.0f}, {1.0f, 0.9f, 0.65f, 1.0f}};
    for (int i = 0; i < 260; ++i) {
        const float x = Procedural::Hash(i, 1, 31) * kStarfieldSize;
        const float y = Procedural::Hash(i, 2, 31) * kStarfieldSize;
        const float bright = Procedural::Hash(i, 3, 31);
        const float r = bright > 0.97f ? 2.6f : bright > 0.8f ? 1.5f : 0.8f;
        Star(picture, x, y, r, tints[i % 3]);
    }
    return picture.pixels_;
}

Pixels GameLogo(const stbtt_fontinfo& font) {
    constexpr int width = 512, height = 128;
    Picture picture(width, height);
    const Colour rim{0.12f, 0.07f, 0.02f, 1.0f};
    const Colour gold{0.98f, 0.8f, 0.3f, 1.0f};
    const Colour rail{0.55f, 0.85f, 0.9f, 1.0f};
    const char* name = "QUORVEL";
    const float size = 96.0f, gap = 6.0f;
    const float left = (float(width) - Picture::WordWidth(font, name, size, gap)) * 0.5f;
    // The rim: the word drawn round its place, then the word on it.
    for (int dx = -3; dx <= 3; ++dx)
        for (int dy = -3; dy <= 3; ++dy)
            if (dx * dx + dy * dy <= 10)
                picture.Word(font, name, left + float(dx), 92.0f + float(dy), size, gap, rim);
    picture.Word(font, name, left, 92.0f, size, gap, gold);
    picture.FillBox(rim, 40.0f, 104.0f, float(width) - 40.0f, 114.0f, 4.0f, 2.0f);
    picture.FillBox(rail, 40.0f, 104.0f, float(width) - 40.0f, 114.0f, 4.0f);
    return picture.pixels_;
}

Pixels Black() {
    return Pixels(16 * 16 * 4, 0);
}

bool Save(const std::string& path, int width, int height, Pixels pixels, bool opaque) {
    if (opaque)
        for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    if (DdsWriter::Save(path,
                        DdsWriter::Build(DdsWriter::Format::Argb32, width, height, {pixels}, true)))
        return true;
    std::fprintf(stderr, "level_textures: cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: level_textures <font.ttf> <assets folder>\n");
        return 2;
    }
    std::vector<unsigned char> bytes;
    stbtt_fontinfo font;
    if (!FileBytes::Read(argv[1], bytes) ||
        !stbtt_InitFont(&font, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0))) {
        std::fprintf(stderr, "level_textures: %s is not a readable TrueType font.\n", argv[1]);
        return 1;
    }
    const std::string textures = std::string(argv[2]) + "/Textures";
    mkdir(argv[2], 0755);
    mkdir(textures.c_str(), 0755);
    bool ok = Save(textures + "/starfield.dds", kStarfieldSize, kStarfieldSize, Starfield(), true);
    ok = Save(textures + "/gamelogo.dds", 512, 128, GameLogo(font), false) && ok;
    ok = Save(textures + "/blacktex.dds", 16, 16, Black(), true) && ok;
    return ok ? 0 : 1;
}
