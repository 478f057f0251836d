// Writes the pictures of the pause menu into <assets folder>/Textures/:
// - trainsprite.dds: a small red locomotive facing right, the marker beside
//   the item last touched;
// - pausemenu.dds: the menu's frame, a dark blue panel with a gold rim;
// - howtoscreen.dds: the page under the game's controls;
// - confirmbox.dds: the question before Restart and Exit, a sheet of two
//   rows: the first with "Yes" lit, the second with "No" lit;
// - grassbackground.dds: the options screen's panel, a meadow;
// - sliderknob.dds and menutrack.dds: a slider's knob and its track.
// The words are rasterised from the TrueType font given.
//
// usage: pause_textures <font.ttf> <assets folder>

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

using DdsWriter::Pixels;
using Lettering::Picture;
using Procedural::Colour;
using Shapes::Circle;
using Shapes::RoundedBox;

const Colour kGold{0.95f, 0.78f, 0.3f, 1.0f};
const Colour kNight{0.04f, 0.06f, 0.2f, 0.88f};
const Colour kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const Colour kInk{0.05f, 0.05f, 0.12f, 1.0f};

// The confirmation box: its sheet's rows and where the answers sit in a row,
// over where the buttons' bodies appear on a 4:3 screen.
constexpr int kBoxWidth = 512;
constexpr int kBoxRow = 256;
constexpr float kYesCentre[2] = {130.0f, 179.0f};
constexpr float kNoCentre[2] = {387.0f, 173.0f};

void WordCentred(Picture& picture, const stbtt_fontinfo& font, const char* word, float cx,
                 float baseline, float height, const Colour& c) {
    const float width = Picture::WordWidth(font, word, height, 1.0f);
    picture.Word(font, word, cx - width * 0.5f, baseline, height, 1.0f, c);
}

Pixels TrainSprite() {
    Picture picture(128, 64);
    const Colour red{0.8f, 0.12f, 0.1f, 1.0f};
    const Colour dark{0.15f, 0.12f, 0.12f, 1.0f};
    const Colour window{0.7f, 0.9f, 1.0f, 1.0f};
    // Boiler, cab, chimney, cow-catcher, wheels.
    picture.FillBox(dark, 10.0f, 18.0f, 98.0f, 48.0f, 6.0f, 2.0f);
    picture.FillBox(red, 10.0f, 18.0f, 98.0f, 48.0f, 6.0f);
    picture.FillBox(red, 10.0f, 4.0f, 40.0f, 48.0f, 4.0f);
    picture.FillBox(window, 17.0f, 10.0f, 33.0f, 22.0f, 2.0f);
    picture.FillBox(dark, 76.0f, 4.0f, 88.0f, 20.0f, 2.0f);
    picture.Fill(dark, [](float x, float y) {
        const float a[2] = {98.0f, 30.0f}, b[2] = {98.0f, 52.0f}, c[2] = {122.0f, 52.0f};
        return Shapes::Triangle(x, y, a, b, c);
    });
    for (float cx : {26.0f, 56.0f, 84.0f}) {
        picture.FillCircle(dark, cx, 50.0f, 11.0f);
        picture.FillCircle(kGold, cx, 50.0f, 4.0f);
    }
    return picture.pixels_;
}

Pixels PanelPicture(int width, int height, const Colour& fill, const Colour& rim) {
    Picture picture(width, height);
    const float w = float(width), h = float(height);
    picture.FillBox(rim, 6.0f, 6.0f, w - 6.0f, h - 6.0f, 24.0f);
    picture.FillBox(fill, 14.0f, 14.0f, w - 14.0f, h - 14.0f, 18.0f);
    return picture.pixels_;
}

Pixels HowToScreen() {
    Picture picture(512, 512);
    picture.FillBox(kGold, 8.0f, 8.0f, 504.0f, 504.0f, 28.0f);
    picture.FillBox(kNight, 16.0f, 16.0f, 496.0f, 496.0f, 22.0f);
    // A band of rails across the foot of the page.
    picture.FillBox(kGold, 40.0f, 462.0f, 472.0f, 466.0f, 2.0f);
    for (float x = 48.0f; x < 472.0f; x += 24.0f)
        picture.FillBox(Colour{0.5f, 0.35f, 0.2f, 1.0f}, x, 456.0f, x + 8.0f, 474.0f, 2.0f);
    return picture.pixels_;
}

void Button(Picture& picture, const stbtt_fontinfo& font, const char* word, const float centre[2],
            float top, bool lit) {
    const float cx = centre[0], cy = top + centre[1];
    picture.FillBox(lit ? kWhite : kGold, cx - 52.0f, cy - 30.0f, cx + 52.0f, cy + 30.0f, 12.0f,
                    2.0f);
    picture.FillBox(lit ? kGold : kNight, cx - 52.0f, cy - 30.0f, cx + 52.0f, cy + 30.0f, 12.0f);
    WordCentred(picture, font, word, cx, cy + 13.0f, 38.0f, lit ? kInk : kWhite);
}

Pixels ConfirmBox(const stbtt_fontinfo& font) {
    Picture picture(kBoxWidth, 2 * kBoxRow);
    for (int row = 0; row < 2; ++row) {
        const float top = float(row * kBoxRow);
        picture.FillBox(kGold, 6.0f, top + 6.0f, kBoxWidth - 6.0f, top + kBoxRow - 6.0f, 26.0f);
        picture.FillBox(Colour{0.04f, 0.06f, 0.2f, 0.95f}, 13.0f, top + 13.0f, kBoxWidth - 13.0f,
                        top + kBoxRow - 13.0f, 20.0f);
        WordCentred(picture, font, "Are you sure?", kBoxWidth * 0.5f, top + 86.0f, 52.0f, kWhite);
        Button(picture, font, "Yes", kYesCentre, top, row == 0);
        Button(picture, font, "No", kNoCentre, top, row == 1);
    }
    return picture.pixels_;
}

Pixels GrassBackground() {
    const int width = 512, height = 384;
    Picture picture(width, height);
    const Colour light{0.45f, 0.75f, 0.3f, 1.0f};
    const Colour deep{0.12f, 0.4f, 0.12f, 1.0f};
    const Colour rim{0.3f, 0.22f, 0.1f, 1.0f};
    picture.FillBox(rim, 4.0f, 4.0f, width - 4.0f, height - 4.0f, 30.0f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float d = RoundedBox(float(x) + 0.5f, float(y) + 0.5f, 12.0f, 12.0f,
                                       width - 12.0f, height - 12.0f, 24.0f);
            if (d > 0.5f) continue;
            const float u = float(x) / width, v = float(y) / height;
            Colour c = Procedural::Mix(light, deep, v * 0.8f);
            // Blades: streaks of lighter and darker green.
            const float blade = Procedural::Fractal(u * 6.0f, v * 0.8f, 3, 11);
            c = Procedural::Mix(c, Colour{0.7f, 0.9f, 0.45f, 1.0f}, std::max(0.0f, blade - 0.55f));
            picture.Blend(x, y, c, std::clamp(0.5f - d, 0.0f, 1.0f));
        }
    return picture.pixels_;
}

Pixels SliderKnob() {
    Picture picture(32, 64);
    picture.FillBox(kInk, 4.0f, 4.0f, 28.0f, 60.0f, 8.0f, 2.0f);
    picture.FillBox(Colour{0.85f, 0.87f, 0.92f, 1.0f}, 4.0f, 4.0f, 28.0f, 60.0f, 8.0f);
    for (float y : {24.0f, 32.0f, 40.0f})
        picture.FillBox(Colour{0.5f, 0.52f, 0.6f, 1.0f}, 10.0f, y - 1.0f, 22.0f, y + 1.0f, 1.0f);
    return picture.pixels_;
}

Pixels MenuTrack() {
    Picture picture(256, 16);
    picture.FillBox(kGold, 2.0f, 2.0f, 254.0f, 14.0f, 6.0f);
    picture.FillBox(kInk, 5.0f, 5.0f, 251.0f, 11.0f, 3.0f);
    return picture.pixels_;
}

bool Save(const std::string& path, int width, int height, const Pixels& pixels) {
    if (DdsWriter::Save(path,
                        DdsWriter::Build(DdsWriter::Format::Argb32, width, height, {pixels}, true)))
        return true;
    std::fprintf(stderr, "pause_textures: cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pause_textures <font.ttf> <assets folder>\n");
        return 2;
    }
    std::vector<unsigned char> bytes;
    stbtt_fontinfo font;
    if (!FileBytes::Read(argv[1], bytes) ||
        !stbtt_InitFont(&font, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0))) {
        std::fprintf(stderr, "pause_textures: %s is not a readable TrueType font.\n", argv[1]);
        return 1;
    }
    const std::string textures = std::string(argv[2]) + "/Textures";
    mkdir(argv[2], 0755);
    mkdir(textures.c_str(), 0755);
    bool ok = Save(textures + "/trainsprite.dds", 128, 64, TrainSprite());
    ok = Save(textures + "/pausemenu.dds", 256, 256, PanelPicture(256, 256, kNight, kGold)) && ok;
    ok = Save(textures + "/howtoscreen.dds", 512, 512, HowToScreen()) && ok;
    ok = Save(textures + "/confirmbox.dds", kBoxWidth, 2 * kBoxRow, ConfirmBox(font)) && ok;
    ok = Save(textures + "/grassbackground.dds", 512, 384, GrassBackground()) && ok;
    ok = Save(textures + "/sliderknob.dds", 32, 64, SliderKnob()) && ok;
    ok = Save(textures + "/menutrack.dds", 256, 16, MenuTrack()) && ok;
    return ok ? 0 : 1;
}
