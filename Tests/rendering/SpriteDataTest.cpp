/*
 * Tests the parts of the rendering components that need no device: stepping through sprite sheets,
 * the stable list sort, the dust's colours, the saved data and the table of RtModel names.
 * Components are built directly, their fields set, and then Initialize, Advance or Update called
 * by hand. The data tests write a component to a text file and read it into a second one to
 * compare. The RtModel table is static and outlives a single test, so its test empties it first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AssertRecorder.h"
#include "core/DataManager.h"
#include "core/GameObject.h"
#include "core/Random.h"
#include "core/TempFolder.h"
#include "core/TextStream.h"
#include "core/Transform.h"
#include "rendering/Animation2D.h"
#include "rendering/ListSort.h"
#include "rendering/RtModel.h"
#include "rendering/SpaceDust.h"
#include "rendering/Sprite.h"
#include "rendering/TV.h"
#include "rendering/Text.h"

namespace Vantorin {
namespace {

// Sheet stepping: the cell (left u) after each step, for a sheet of
// `columns` columns and a row of `frames` frames.
std::vector<float> Steps(float rows, float columns, std::vector<int32_t> frames, bool looping,
                         int steps) {
    // The sheet's fields have to be set before Initialize, which works out the first cell from
    // them. The result has steps + 1 entries, as the cell before the first step is included.
    Animation2D animation;
    animation.rows_ = rows;
    animation.columns_ = columns;
    animation.framesPerRow_ = frames;
    animation.Initialize();
    animation.SetFrameDuration(0.1f);
    animation.SetLooping(looping);
    std::vector<float> cells{animation.cell_.x};
    for (int i = 0; i < steps; ++i) {
        // A long frame still makes one step only.
        animation.Advance(i == 2 ? 5.0f : 0.1f);
        cells.push_back(animation.cell_.x);
    }
    return cells;
}

TEST(Animation2DTest, SheetStepping) {
    struct Case {
        const char* name;
        float rows, columns;
        std::vector<int32_t> frames;
        bool looping;
        std::vector<float> cells;
    };
    // With 4 columns a cell is 0.25 wide. Looping over 4 frames returns to 0 after 0.75; 3 frames
    // without looping stop at 0.5, the third cell, although the sheet has a fourth. The last three
    // sheets have nothing to step through and must stay at 0 without dividing by zero.
    const Case cases[] = {
        {"4 columns looping", 1, 4, {4}, true, {0, 0.25f, 0.5f, 0.75f, 0, 0.25f}},
        {"3 frames not looping", 1, 4, {3}, false, {0, 0.25f, 0.5f, 0.5f, 0.5f, 0.5f}},
        {"no columns", 1, 0, {4}, true, {0, 0, 0, 0, 0, 0}},
        {"no rows", 0, 4, {}, true, {0, 0, 0, 0, 0, 0}},
        {"a row of no frames", 1, 4, {0}, true, {0, 0, 0, 0, 0, 0}},
    };
    AssertRecorder recorder;
    for (const Case& c : cases) {
        const std::vector<float> cells = Steps(c.rows, c.columns, c.frames, c.looping, 5);
        ASSERT_EQ(cells.size(), c.cells.size()) << c.name;
        for (size_t i = 0; i < cells.size(); ++i)
            EXPECT_FLOAT_EQ(cells[i], c.cells[i]) << c.name << " step " << i;
    }
    // Sheets without rows or columns show the whole texture, and say so.
    EXPECT_TRUE(recorder.Saw("whole texture is shown"));
}

// The row claims 12 frames on 10 columns, so the frame count cannot cause the wrap: the tenth step
// has to return to 0 because the sheet's right edge is reached.
TEST(Animation2DTest, TenColumnsWrapAtTheRightEdge) {
    // 1/10 summed ten times is not exactly 1 in floats.
    const std::vector<float> cells = Steps(1, 10, {12}, true, 11);
    EXPECT_NEAR(cells[9], 0.9f, 1e-5f);
    EXPECT_FLOAT_EQ(cells[10], 0.0f);
}

TEST(Animation2DTest, RowSelection) {
    AssertRecorder recorder;
    Animation2D animation;
    animation.rows_ = 4;
    animation.columns_ = 4;
    animation.framesPerRow_ = {4, 4, 3, 2};
    animation.Initialize();
    EXPECT_FLOAT_EQ(animation.cell_.w, 0.25f);
    animation.stopped_ = true;
    ASSERT_TRUE(animation.SelectRow(2));
    // The cell holds left, right, top and bottom in x, y, z and w. Row 2 of 4 spans 2/4 to 3/4
    // from the top, and the right edge of 0.25 shows that the first column is selected again.
    EXPECT_FLOAT_EQ(animation.cell_.z, 0.5f);
    EXPECT_FLOAT_EQ(animation.cell_.w, 0.75f);
    EXPECT_FLOAT_EQ(animation.cell_.y, 0.25f);
    EXPECT_FALSE(animation.stopped_);

    // Rows the sheet does not have, or whose frames the data did not give.
    for (int32_t bad : {-1, 4, 100}) {
        // A refused row leaves the current one in place.
        EXPECT_FALSE(animation.SelectRow(bad)) << bad;
        EXPECT_EQ(animation.row_, 2) << bad;
    }
    // Row 3 is still within the 4 rows of the sheet, but only two frame counts remain, so it must
    // be refused as well.
    animation.framesPerRow_.resize(2);
    EXPECT_FALSE(animation.SelectRow(3));
    EXPECT_TRUE(recorder.Saw("is not on the sheet"));
}

// The list's links are inside the item, so an item must not move in memory while it is listed. The
// id is its original position, which shows whether equal keys kept their order.
struct Item : IntrusiveList<Item>::Node {
    Item(float z, int id) : z(z), id(id) {}
    float z;
    int id;
};

TEST(ListSortTest, AscendingAndStable) {
    const std::vector<std::vector<float>> tables = {
        {}, {1}, {5, -3}, {2, 2, 1, 1, 3, 2}, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, -1}, {0, 0, 0, 0, 0}};
    for (const std::vector<float>& zs : tables) {
        std::vector<Item> items;
        items.reserve(zs.size());
        IntrusiveList<Item> list;
        for (size_t i = 0; i < zs.size(); ++i) items.emplace_back(zs[i], int(i));
        // Linking starts only once the vector is full, since growth would move the nodes.
        for (Item& item : items) list.PushBack(&item);
        std::vector<Item*> scratch, buffer;
        MergeSortList(
            list, [](const Item& item) { return item.z; }, scratch, buffer);
        // The sort relinks the same items, so none may be lost or added.
        ASSERT_EQ(list.Size(), int(zs.size()));
        const Item* previous = nullptr;
        for (const Item& item : list) {
            if (previous != nullptr) {
                EXPECT_LE(previous->z, item.z);
                if (previous->z == item.z) {
                    // For 2, 2, 1, 1, 3, 2 the ids must come out as 2, 3, 0, 1, 5, 4.
                    EXPECT_LT(previous->id, item.id);
                }
            }
            previous = &item;
        }
        // Unlinks the items before the vector that holds them is destroyed.
        list.Clear();
    }
}

TEST(SpaceDustTest, HslToRgb) {
    const float l = 50.0f / 255.0f;
    // The highest channel at full saturation: for a lightness up to one half it is l * (1 + s),
    // here twice 50/255. The lowest is 2 * l - q, here 0.
    const float q = 100.0f / 255.0f;
    struct Case {
        float h, s, l;
        Vector3 rgb;
    };
    // For the last row q = 0.5 * 1.5 = 0.75 and the low value is 1 - 0.75 = 0.25. Red lies halfway
    // down its falling sector at hue 0.25, which gives 0.5.
    const Case cases[] = {
        {1.0f, 1.0f, l, {l, l, l}},  // past the last sector: grey
        {-0.1f, 1.0f, l, {l, l, l}},
        {0.5f, 0.0f, 0.0f, {0, 0, 0}},      // q = 0
        {0.0f, 1.0f, l, {q, 0, 0}},         // red
        {1.0f / 3.0f, 1.0f, l, {0, q, 0}},  // green
        {2.0f / 3.0f, 1.0f, l, {0, 0, q}},  // blue
        {0.5f, 1.0f, 0.75f, {0.5f, 1, 1}},  // light cyan, l above 0.5
        {0.25f, 0.5f, 0.5f, {0.5f, 0.75f, 0.25f}},
    };
    for (const Case& c : cases) {
        const Vector3 rgb = HslToRgb(c.h, c.s, c.l);
        EXPECT_NEAR(rgb.x, c.rgb.x, 1e-5f) << c.h;
        EXPECT_NEAR(rgb.y, c.rgb.y, 1e-5f) << c.h;
        EXPECT_NEAR(rgb.z, c.rgb.z, 1e-5f) << c.h;
    }
    // Over the dust's whole cycle one channel is 0 and one is 100/255.
    SpaceDust dust;
    for (float t = 0.0f; t < 10.0f; t += 0.37f) {
        // The hue stays between about 0.078 and 0.588, well clear of the out-of-range hues that
        // turn grey.
        const float hue = dust.HueAt(t);
        EXPECT_GE(hue, 20.0f / 255.0f - 1e-6f);
        EXPECT_LE(hue, 150.0f / 255.0f + 1e-6f);
        const Vector3 rgb = HslToRgb(hue, 1.0f, l);
        const float low = std::fmin(rgb.x, std::fmin(rgb.y, rgb.z));
        const float high = std::fmax(rgb.x, std::fmax(rgb.y, rgb.z));
        EXPECT_NEAR(low, 0.0f, 1e-5f) << t;
        EXPECT_NEAR(high, q, 1e-5f) << t;
    }
}

TEST(SpaceDustTest, EachDustHasItsOwnPhaseAndMissingSiblingsAreReported) {
    RandomSeed(7);
    SpaceDust first, second;
    // The phase is already set by construction; neither dust has been initialized here.
    EXPECT_NE(first.phase_, second.phase_);
    for (const SpaceDust* dust : {&first, &second}) {
        EXPECT_GE(dust->phase_, 20.0f / 255.0f);
        EXPECT_LE(dust->phase_, 150.0f / 255.0f);
    }
    EXPECT_NE(first.HueAt(0.0f), second.HueAt(0.0f));

    AssertRecorder recorder;
    GameObject object;
    SpaceDust* dust = new SpaceDust;
    object.AddComponent("SpaceDust", dust);
    object.Initialize();
    // The object has neither sibling, so the update has to get by without them as well as report
    // it.
    object.Update();
    EXPECT_TRUE(recorder.Saw("needs a Sprite and a Transform"));
}

// Data round trips through a real file and the data-file cache.
class DataRoundTripTest : public ::testing::Test {
protected:
    // The stream closes when the helper returns, so the file is complete before it is read. A
    // failed ASSERT leaves only the helper, and the test itself goes on.
    template <class T>
    void Write(T& component, const std::string& path) {
        TextStream out;
        ASSERT_TRUE(out.Open(Stream::WRITE, path));
        component.Serialize(out);
    }
    template <class T>
    void Read(T& component, const std::string& path) {
        TextStream in;
        ASSERT_TRUE(in.Open(Stream::READ, path));
        component.Deserialize(in);
    }
    // Bare file names given to TextStream and names given to folder_ must reach the same files:
    // the tests write through one and read through the other.
    TempFolder folder_{true};
    DataManager cache_;
};

TEST_F(DataRoundTripTest, Sprite) {
    Sprite sprite;
    sprite.textureName_ = "sheet";
    sprite.size_ = Vector2(2.5f, 0.75f);
    sprite.color_ = Vector4(0.25f, 0.5f, 1.0f, 0.125f);
    sprite.screenSpace_ = true;
    Write(sprite, "sprite.kvd");
    Sprite back;
    Read(back, "sprite.kvd");
    EXPECT_EQ(back.textureName_, "sheet");
    EXPECT_EQ(back.size_, sprite.size_);
    EXPECT_EQ(back.color_, sprite.color_);
    EXPECT_TRUE(back.screenSpace_);
    // The effect name and texture rectangle are not in the data, which ends with the screen-space
    // flag, so they keep their defaults.
    EXPECT_EQ(back.effectName_, "Sprite");
    EXPECT_EQ(back.textureRect_, Vector4(0, 1, 0, 1));
    // Any non-zero integer is screen space.
    folder_.Write("seven.kvd", "loading 1 , 1 1 , 1 , 1 , 1 7\n");
    Read(back, "seven.kvd");
    EXPECT_TRUE(back.screenSpace_);
}

TEST_F(DataRoundTripTest, TextAnimationAndTheFileTheLoadingScreenUses) {
    Text text;
    text.SetText("|1,0,0,1|Hi");
    text.fontName_ = "font";
    text.size_ = 12.0f;
    text.spacing_ = 0.25f;
    text.color_ = Vector4(0.5f, 0.25f, 1.0f, 0.75f);
    Write(text, "text.kvd");
    Text back;
    Read(back, "text.kvd");
    EXPECT_EQ(back.fontName_, "font");
    EXPECT_EQ(back.size_, 12.0f);
    EXPECT_EQ(back.spacing_, 0.25f);
    EXPECT_EQ(back.color_, text.color_);
    back.Initialize();
    EXPECT_EQ(back.GetText(), "|1,0,0,1|Hi");
    // Only H and i count as letters; the colour mark in front stays in the text but adds none.
    EXPECT_EQ(back.GetLetters().size(), 2u);

    // Rows, columns, then one frame count for each row.
    folder_.Write("sheet.kvd", "4 4 4 4 3 2\n");
    Animation2D animation;
    Read(animation, "sheet.kvd");
    EXPECT_EQ(animation.rows_, 4.0f);
    EXPECT_EQ(animation.framesPerRow_, (std::vector<int32_t>{4, 4, 3, 2}));
    // A huge row count is refused, not looped over.
    AssertRecorder recorder;
    folder_.Write("huge.kvd", "1e30 4 1\n");
    Read(animation, "huge.kvd");
    // The earlier read left 4 rows in this object, so a refusal must also clear the old values.
    EXPECT_EQ(animation.rows_, 0.0f);
    EXPECT_TRUE(animation.framesPerRow_.empty());
}

TEST_F(DataRoundTripTest, RtModelAndTVWithEmptyNames) {
    RtModel model;
    model.modelName_ = "Sphere";
    model.size_ = 3.0f;
    model.color_ = Vector4(0.5f, 0.5f, 0.25f, 1.0f);
    model.texSize_ = Vector2(128, 64);
    Write(model, "rt.kvd");
    RtModel back;
    // Set beforehand so that reading an empty name has to overwrite it; a fresh model could hide a
    // skipped field.
    back.renderTargetName_ = "stale";
    Read(back, "rt.kvd");
    EXPECT_EQ(back.modelName_, "Sphere");
    EXPECT_EQ(back.renderTargetName_, "");
    EXPECT_EQ(back.size_, 3.0f);
    EXPECT_EQ(back.color_, model.color_);
    EXPECT_EQ(back.texSize_, model.texSize_);
    // The empty name is written as a pair of quotes. Values are separated by blanks, so with
    // nothing there the next value would be read as the name.
    EXPECT_NE(folder_.Read("rt.kvd").find("[RenderTargetName] \"\""), std::string::npos);

    TV tv;
    tv.cameraOffset_ = Vector2(1, 2);
    // Tenths have no exact binary form, so the written digits must be enough to read back the very
    // same float.
    tv.rotation_ = Vector3(0.1f, 0.2f, 0.3f);
    tv.color_ = Vector4(0.4f, 0.5f, 0.6f, 0.7f);
    tv.size_ = 8.0f;
    Write(tv, "tv.kvd");
    TV tvBack;
    Read(tvBack, "tv.kvd");
    EXPECT_EQ(tvBack.name_, "");
    EXPECT_EQ(tvBack.cameraOffset_, tv.cameraOffset_);
    EXPECT_EQ(tvBack.rotation_, tv.rotation_);
    EXPECT_EQ(tvBack.color_, tv.color_);
    EXPECT_EQ(tvBack.size_, 8.0f);
    tv.name_ = "Screen";
    Write(tv, "tv2.kvd");
    Read(tvBack, "tv2.kvd");
    EXPECT_EQ(tvBack.name_, "Screen");
    // Its initialize and update change nothing.
    tvBack.Initialize();
    tvBack.Update();
    EXPECT_EQ(tvBack.size_, 8.0f);
}

TEST(RtModelTableTest, TheLastInitializedHoldsTheNameAndEitherDestructionErasesIt) {
    AssertRecorder recorder;
    // Entries left by other tests would break the check for an empty table at the end.
    RtModel::GetTable().clear();
    auto* first = new RtModel;
    auto* second = new RtModel;
    first->renderTargetName_ = second->renderTargetName_ = "Screen";
    first->Initialize();
    EXPECT_EQ(RtModel::GetTable().at("Screen"), first);
    second->Initialize();
    EXPECT_EQ(RtModel::GetTable().at("Screen"), second);
    // Erasing goes by name, so the second model loses its entry while still alive and is listed
    // again only by another Initialize.
    delete first;
    EXPECT_EQ(RtModel::GetTable().count("Screen"), 0u);
    second->Initialize();
    delete second;
    EXPECT_TRUE(RtModel::GetTable().empty());
}

}  // namespace
}  // namespace Vantorin
