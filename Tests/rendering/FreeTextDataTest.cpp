/*
 * Checks that text of any shape survives cloning and a round trip through a level file. The
 * fixture writes one component file per type with "seed" in every text, and an object file that
 * names them. The test then makes that object once for each sample value, overwrites its texts
 * through the table of getters and setters, clones it, saves both objects, empties the factory and
 * loads them back. The factory is shared by all passes, so it must be emptied before each one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "AssertRecorder.h"
#include "core/EngineHarness.h"
#include "core/GameObject.h"
#include "core/TextStream.h"
#include "core/Transform.h"
#include "rendering/Model.h"
#include "rendering/RtModel.h"
#include "rendering/Sparkle.h"
#include "rendering/Sprite.h"
#include "rendering/TV.h"
#include "rendering/Text.h"

namespace Vantorin {
namespace {

// One free text of a drawable: how to set it and read it on an object.
struct Field {
    // Only labels failure messages; the object is reached through the two functions.
    const char* name;
    std::function<void(GameObject&, const std::string&)> set;
    std::function<std::string(GameObject&)> get;
};

// The result is dereferenced unchecked, so the object must carry a T.
template <class T>
T& Of(GameObject& object) {
    return *object.GetComponent<T>();
}

// Built once, on the first call. A text added here must also be set in SetAll, or the test's check
// for "seed" fails on it.
const std::vector<Field>& Fields() {
    static const std::vector<Field> fields = {
        {"Text text", [](GameObject& o, const std::string& v) { Of<Text>(o).SetText(v); },
         [](GameObject& o) { return Of<Text>(o).GetText(); }},
        {"Text font", [](GameObject& o, const std::string& v) { Of<Text>(o).fontName_ = v; },
         [](GameObject& o) { return Of<Text>(o).fontName_; }},
        {"Sprite texture",
         [](GameObject& o, const std::string& v) { Of<Sprite>(o).textureName_ = v; },
         [](GameObject& o) { return Of<Sprite>(o).textureName_; }},
        {"Model model", [](GameObject& o, const std::string& v) { Of<Model>(o).modelName_ = v; },
         [](GameObject& o) { return Of<Model>(o).modelName_; }},
        {"Model texture",
         [](GameObject& o, const std::string& v) { Of<Model>(o).textureName_ = v; },
         [](GameObject& o) { return Of<Model>(o).textureName_; }},
        {"Sparkle texture",
         [](GameObject& o, const std::string& v) { Of<Sparkle>(o).SetTexture(v); },
         [](GameObject& o) { return Of<Sparkle>(o).GetTexture(); }},
        {"TV name", [](GameObject& o, const std::string& v) { Of<TV>(o).name_ = v; },
         [](GameObject& o) { return Of<TV>(o).name_; }},
        {"RtModel model",
         [](GameObject& o, const std::string& v) { Of<RtModel>(o).modelName_ = v; },
         [](GameObject& o) { return Of<RtModel>(o).modelName_; }},
        {"RtModel target",
         [](GameObject& o, const std::string& v) { Of<RtModel>(o).renderTargetName_ = v; },
         [](GameObject& o) { return Of<RtModel>(o).renderTargetName_; }},
    };
    return fields;
}

// An object of every drawable with a free text, each read from a file its
// own writer wrote with the word "seed" in every text, in a working folder
// of its own, without the graphics system.
class FreeTextDataTest : public ::testing::Test, protected EngineHarness {
protected:
    FreeTextDataTest() {
        // The factory needs these creators before CreateObject reads the object file, which names
        // all seven types.
        AddCreators<Transform, Text, Sprite, Model, Sparkle, TV, RtModel>();
        Transform transform;
        Text text;
        Sprite sprite;
        Model model;
        Sparkle sparkle;
        TV tv;
        RtModel rtModel;
        rtModel.texSize_ = Vector2(4, 4);
        Save(transform, "Transforms");
        Save(text, "Texts");
        Save(sprite, "Sprites");
        Save(model, "Models");
        Save(sparkle, "Sparkles");
        Save(tv, "TVs");
        Save(rtModel, "RtModels");
        // Each line pairs a type with the file Save wrote for it: "Text Sign.kvd" goes with
        // Components/Texts/Sign.kvd. The space in "Road Sign.kvd" makes the level quote the
        // object's name.
        folder_.Write("Objects/Road Sign.kvd",
                      "Transform Sign.kvd\nText Sign.kvd\nSprite Sign.kvd\nModel Sign.kvd\n"
                      "Sparkle Sign.kvd\nTV Sign.kvd\nRtModel Sign.kvd\n");
    }
    ~FreeTextDataTest() override { factory_.DestroyAll(); }

    // Written with every text "seed".
    void Save(Component& component, const std::string& folder) {
        SetAll(component, "seed");
        const std::string path = "Components/" + folder + "/Sign.kvd";
        folder_.Write(path, "");
        TextStream out;
        ASSERT_TRUE(out.Open(Stream::WRITE, path));
        component.Serialize(out);
    }
    // Finds the component's real type by casting. A Transform matches no branch and stays as it
    // is, since it has no text in the table.
    static void SetAll(Component& component, const std::string& value) {
        if (auto* text = dynamic_cast<Text*>(&component)) {
            text->SetText(value);
            text->fontName_ = value;
        } else if (auto* sprite = dynamic_cast<Sprite*>(&component)) {
            sprite->textureName_ = value;
        } else if (auto* model = dynamic_cast<Model*>(&component)) {
            model->modelName_ = model->textureName_ = value;
        } else if (auto* sparkle = dynamic_cast<Sparkle*>(&component)) {
            sparkle->SetTexture(value);
        } else if (auto* tv = dynamic_cast<TV*>(&component)) {
            tv->name_ = value;
        } else if (auto* rtModel = dynamic_cast<RtModel*>(&component)) {
            rtModel->modelName_ = rtModel->renderTargetName_ = value;
        }
    }
};

TEST_F(FreeTextDataTest, EveryTextReadsBackThroughASavedLevelAndAClone) {
    // Covers an empty text, inner and outer spaces, paired and lone quotes, a backslash, a line
    // break, and texts that begin with punctuation, such as "[label]", which resembles the level's
    // own "[Object]".
    const std::string cases[] = {"",           "one",        "Player2 Wins!",    " two  spaces ",
                                 "say \"hi\"", "\"",         "back\\slash",      "line\nbreak",
                                 "[label]",    ",separator", "|0,0,0,1|Hi there"};
    for (const std::string& value : cases) {
        // Drops the two objects the previous pass loaded, which would otherwise be saved along
        // with this pass's pair.
        factory_.DestroyAll();
        AssertRecorder recorder;
        GameObject* object = factory_.CreateObject("Objects/Road Sign.kvd", true, true).Get();
        ASSERT_NE(object, nullptr) << value;
        for (const Field& field : Fields()) {
            // No sample equals "seed", so finding it first shows that the text came from the
            // component file and that the set below really changes it.
            ASSERT_EQ(field.get(*object), "seed") << field.name;
            field.set(*object, value);
        }

        // Cloned after the texts are set and before the save, so the level holds two objects with
        // the same texts.
        GameObject* clone = factory_.CloneObject(object->GetHandle()).Get();
        ASSERT_NE(clone, nullptr) << value;
        for (const Field& field : Fields())
            EXPECT_EQ(field.get(*clone), value) << field.name << " cloned: " << value;

        ASSERT_TRUE(factory_.SaveLevel("Level.kvd")) << value;
        // Searching backwards from position 0 can match only at the very start, so the check below
        // is a test of the level's first line.
        const std::string level = folder_.Read("Level.kvd");
        // The object's name has a space; a word is written as it is.
        EXPECT_EQ(level.rfind("[Object] \"Road Sign.kvd\" \n", 0), 0u) << level;
        // Two objects with a quoted name each give 2 x 2 = 4 quotes, which leaves none for the
        // texts: a plain word stays unquoted.
        if (value == "one") {
            EXPECT_EQ(std::count(level.begin(), level.end(), '"'), 4) << level;
        }
        // Emptied so that the objects compared below come from the file alone.
        factory_.DestroyAll();
        ASSERT_TRUE(factory_.LoadLevel("Level.kvd")) << level;
        // The original and its clone. Both hold the same value, so the loop need not know which is
        // which.
        ASSERT_EQ(factory_.GetObjects().size(), 2u) << level;
        for (const auto& pair : factory_.GetObjects())
            for (const Field& field : Fields())
                EXPECT_EQ(field.get(*pair.second), value) << field.name << " loaded: " << level;
        // The message is built only when the check fails, so the first report is read only if
        // there is one.
        EXPECT_EQ(recorder.Count(), 0u) << value << ": " << recorder.Reports()[0].message;
    }
}

}  // namespace
}  // namespace Vantorin
