// Writes the pictures of the game's front screens:
// - into <logo folder>: mervalelogo.dds (a gold ring round a stylised peak
//   over the word "MERVALE") and trelmologo.dds (three teal rails meeting in
//   a point beside the word "TRELMO"), each 512 x 256 on a transparent
//   ground, the logos the introduction shows while the game loads;
// - into <assets folder>/Textures/: mousecursor.dds (a white arrow with a
//   dark outline, its tip at the top left) and menubackdrop.dds (deep blue
//   space with scattered stars, a faint band of nebula and the game's name
//   across the top), the main menu's pointer and backdrop.
// The words are rasterised from the TrueType font given.
//
// usage: front_textures <font.ttf> <logo folder> <assets folder>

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

constexpr int kBackdropWidth = 1024;
constexpr int kBackdropHeight = 768;

using DdsWriter::Pixels;
using Lettering::Picture;
using Procedural::Colour;

using Shapes::Circle;

// Distance to the segment from (ax, ay) to (bx, by), less `r`: a rounded bar.
float Bar(float x, float y, float ax, float ay, float bx, float by, float r) {
    const float ex = bx - ax, ey = by - ay;
    const float t = std::clamp(((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
    return std::hypot(x - (ax + t * ex), y - (ay + t * ey)) - r;
}

Pixels MervaleLogo(const stbtt_fontinfo& font) {
    Picture picture(512, 256);
    const Colour gold{1.0f, 0.78f, 0.25f, 1.0f};
    const Colour deep{0.55f, 0.22f, 0.1f, 1.0f};
    const Colour snow{1.0f, 0.96f, 0.86f, 1.0f};
    const float cx = 256.0f, cy = 92.0f;
    // The ring, the peak inside it and its snowy top.
    picture.Fill(gold,
                 [&](float x, float y) { return std::fabs(Circle(x, y, cx, cy, 70.0f)) - 7.0f; });
    picture.Fill(deep, [&](float x, float y) {
        const float slope = std::fabs(x - cx) * 1.05f - (y - (cy - 48.0f));
        return std::max({slope, y - (cy + 40.0f), Circle(x, y, cx, cy, 58.0f)});
    });
    picture.Fill(snow, [&](float x, float y) {
        const float slope = std::fabs(x - cx) * 1.05f - (y - (cy - 48.0f));
        return std::max(slope, y - (cy - 22.0f));
    });
    const float height = 58.0f, gap = 8.0f;
    const float width = Picture::WordWidth(font, "MERVALE", height, gap);
    picture.Word(font, "MERVALE", cx - width * 0.5f, 232.0f, height, gap, gold);
    return picture.pixels_;
}

Pixels TrelmoLogo(const stbtt_fontinfo& font) {
    Picture picture(512, 256);
    const Colour teal{0.2f, 0.85f, 0.8f, 1.0f};
    const Colour light{0.75f, 1.0f, 0.95f, 1.0f};
    // Three rails running into one point: the emblem on the left.
    for (int rail = 0; rail < 3; ++rail) {
        const float from = 70.0f + 58.0f * float(rail);
        picture.Fill(
            teal, [&](float x, float y) { return Bar(x, y, 36.0f, from, 140.0f, 128.0f, 8.0f); });
    }
    picture.Fill(light, [&](float x, float y) { return Circle(x, y, 140.0f, 128.0f, 16.0f); });
    picture.Word(font, "TRELMO", 176.0f, 156.0f, 84.0f, 4.0f, light);
    picture.Fill(teal,
                 [&](float x, float y) { return Bar(x, y, 180.0f, 178.0f, 480.0f, 178.0f, 3.0f); });
    return picture.pixels_;
}

Pixels MouseCursor() {
    Picture picture(64, 64);
    const Colour outline{0.05f, 0.05f, 0.1f, 1.0f};
    const Colour white{1.0f, 1.0f, 1.0f, 1.0f};
    // The arrow: its tip at (6, 4), its tail down and to the right.
    const auto arrow = [](float x, float y) {
        const float tip[2] = {6.0f, 4.0f};
        const float dx = x - tip[0], dy = y - tip[1];
        // Between the left edge (straight down) and the slanted right edge,
        // above the base line, or on the tail.
        const float head = std::max({-dx, dx - dy * 0.72f, dy + dx * 0.55f - 44.0f});
        const float tail = Bar(x, y, 20.0f, 34.0f, 34.0f, 56.0f, 5.0f);
        return std::min(head, tail);
    };
    picture.Fill(outline, [&](float x, float y) { return arrow(x, y) - 3.0f; });
    picture.Fill(white, arrow);
    return picture.pixels_;
}

Pixels MenuBackdrop(const stbtt_fontinfo& font) {
    Picture picture(kBackdropWidth, kBackdropHeight);
    const Colour top{0.01f, 0.02f, 0.08f, 1.0f};
    const Colour bottom{0.05f, 0.03f, 0.16f, 1.0f};
    const Colour nebula{0.35f, 0.15f, 0.45f, 1.0f};
    for (int y = 0; y < kBackdropHeight; ++y)
        for (int x = 0; x < kBackdropWidth; ++x) {
            const float u = float(x) / kBackdropWidth, v = float(y) / kBackdropHeight;
            Colour c = Procedural::Mix(top, bottom, v);
            // A faint band of cloud across the middle.
            const float band = std::exp(-std::pow((v - 0.55f + 0.15f * (u - 0.5f)) * 5.0f, 2.0f));
            c = Procedural::Mix(c, nebula, band * 0.5f * Procedural::Fractal(u, v, 4, 7));
            // Stars: a few lattice points lit, brighter the rarer.
            const float star = Procedural::Hash(x, y, 3);
            if (star > 0.9975f)
                c = Procedural::Mix(c, Colour{1.0f, 1.0f, 1.0f, 1.0f}, (star - 0.9975f) / 0.0025f);
            picture.Blend(x, y, c, 1.0f);
        }
    // The game's name across the top.
    const Colour title{0.95f, 0.8f, 0.35f, 1.0f};
    const float height = 120.0f, gap = 10.0f;
    const float width = Picture::WordWidth(font, "QUORVEL", height, gap);
    picture.Word(font, "QUORVEL", (kBackdropWidth - width) * 0.5f, 170.0f, height, gap, title);
    return picture.pixels_;
}

bool Save(const std::string& path, int width, int height, const Pixels& pixels) {
    if (DdsWriter::Save(path,
                        DdsWriter::Build(DdsWriter::Format::Argb32, width, height, {pixels}, true)))
        return true;
    std::fprintf(stderr, "front_textures: cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: front_textures <font.ttf> <logo folder> <assets folder>\n");
        return 2;
    }
    std::vector<unsigned char> bytes;
    stbtt_fontinfo font;
    if (!FileBytes::Read(argv[1], bytes) ||
        !stbtt_InitFont(&font, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0))) {
        std::fprintf(stderr, "front_textures: %s is not a readable TrueType font.\n", argv[1]);
        return 1;
    }
    const std::string logos = argv[2];
    const std::string textures = std::string(argv[3]) + "/Textures";
    mkdir(argv[3], 0755);
    mkdir(textures.c_str(), 0755);
    bool ok = Save(logos + "/mervalelogo.dds", 512, 256, MervaleLogo(font));
    ok = Save(logos + "/trelmologo.dds", 512, 256, TrelmoLogo(font)) && ok;
    ok = Save(textures + "/mousecursor.dds", 64, 64, MouseCursor()) && ok;
    ok =
        Save(textures + "/menubackdrop.dds", kBackdropWidth, kBackdropHeight, MenuBackdrop(font)) &&
        ok;
    return ok ? 0 : 1;
}
