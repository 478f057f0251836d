/*
 * Drives the tweak bar library through its Tw functions, with no window or graphics context, and
 * checks the bars, groups, entries and bound variables that result. Definition strings become
 * entry and bar settings, and key events passed to TwEventInput step, press or flip the entries
 * whose shortcuts match. TwEventInput answers 1 when the bars keep an event and 0 when it is left
 * to the game. Pointer tests first need TwInit, a window size and a drawn frame.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/KeyCodes.h"
#include "core/TwBar.h"
#include "platform/TweakScreen.h"

namespace Vantorin {
namespace {

class TweakLibraryTest : public ::testing::Test {
protected:
    // TwNewBar gives null for a name already in use, so a bar left behind would make the next test
    // that asks for "Quorvel" fail. This also runs after tests that never called TwInit and after
    // one that has already called TwTerminate itself.
    void TearDown() override { TwTerminate(); }

    // Sends one key event and passes on the library's answer. Leaving out the modifiers means none
    // is held, which matters because shortcuts compare modifiers exactly.
    static int Key(TwInputEvent::Kind kind, int key, int modifiers = 0) {
        TwInputEvent event;
        event.kind = kind;
        event.key = key;
        event.modifiers = modifiers;
        return TwEventInput(event);
    }
    static int Mouse(TwInputEvent::Kind kind, int x, int y, int button = 0) {
        TwInputEvent event;
        event.kind = kind;
        event.x = x;
        event.y = y;
        event.button = button;
        return TwEventInput(event);
    }
    // A click at (x, y) as a player makes it: the pointer comes first and a
    // frame finds what is under it, then the button is pressed and released
    // within one frame, and two more frames let the bar act on it. Returns
    // how many of the three events the bars took.
    static int Click(int x, int y) {
        // A click wholly on a bar gives 1 + 1 + 1 = 3. Both callers draw a frame before they
        // click.
        int taken = Mouse(TwInputEvent::MouseMove, x, y);
        TwDraw();
        taken += Mouse(TwInputEvent::MouseButtonDown, x, y);
        taken += Mouse(TwInputEvent::MouseButtonUp, x, y);
        TwDraw();
        TwDraw();
        return taken;
    }
};

// The rows share one bar, so their names must differ. Settings that a definition leaves out are
// expected at their defaults: no group, precision -1, step 0, no bounds, no keys and the entry's
// name as its label.
TEST_F(TweakLibraryTest, EntryDefinitionsAreParsedAndApplied) {
    TwBar* bar = TwNewBar("Quorvel");
    ASSERT_NE(bar, nullptr);
    float value = 0.0f;
    const TwType choices = TwDefineEnum("Choices", nullptr, 0);
    struct Case {
        const char* name;
        TwType type;
        const char* def;
        int result;
        const char* group;
        int precision;
        double step, min, max;
        bool hasMin, hasMax;
        const char* label;
        int key, keyIncrement, keyDecrement;
    };
    // In row "h" precision=4 is applied before step=fast fails, so the result is 0 but the
    // precision stays 4. Row "e" writes its key as CTRL+r and expects the code of the capital
    // letter, so a small letter names the same key.
    const Case cases[] = {
        {"a", TW_TYPE_FLOAT, " precision=4", 1, "", 4, 0, 0, 0, false, false, "a", 0, 0, 0},
        {"b", TW_TYPE_FLOAT, "group=PROFILER precision=2", 1, "PROFILER", 2, 0, 0, 0, false, false,
         "b", 0, 0, 0},
        {"c", TW_TYPE_FLOAT, "group=GENERAL step=0.25 min=30.0 max=60.0", 1, "GENERAL", -1, 0.25,
         30, 60, true, true, "c", 0, 0, 0},
        {"d", TW_TYPE_FLOAT,
         "group=GENERAL precision=2 step=0.25 min=0.0 max=10.0 keydecr=F3 "
         "keyincr=F4",
         1, "GENERAL", 2, 0.25, 0, 10, true, true, "d", 0, KeyCode::Function(4),
         KeyCode::Function(3)},
        {"e", TW_TYPE_FLOAT, "label='Start New Input Recording' key=CTRL+r", 1, "", -1, 0, 0, 0,
         false, false, "Start New Input Recording", KeyCode::Letter('R'), 0, 0},
        {"f", TW_TYPE_INT32, "min=0 max=2", 1, "", -1, 0, 0, 2, true, true, "f", 0, 0, 0},
        {"g", TW_TYPE_FLOAT, "group=Body  precision=3 step=0.005 min=0.005", 1, "Body", 3, 0.005,
         0.005, 0, true, false, "g", 0, 0, 0},
        // Wrong definitions leave the entry with what could be applied.
        {"h", TW_TYPE_FLOAT, "precision=4 step=fast", 0, "", 4, 0, 0, 0, false, false, "h", 0, 0,
         0},
        {"i", TW_TYPE_FLOAT, "colour=red", 0, "", -1, 0, 0, 0, false, false, "i", 0, 0, 0},
        {"j", TW_TYPE_FLOAT, "label='unclosed", 0, "", -1, 0, 0, 0, false, false, "j", 0, 0, 0},
        {"k", TW_TYPE_FLOAT, "key=F99", 0, "", -1, 0, 0, 0, false, false, "k", 0, 0, 0},
        {"l", TW_TYPE_FLOAT, "enum='0 {A}'", 0, "", -1, 0, 0, 0, false, false, "l", 0, 0, 0},
        {"m", choices, "enum='0 {--- None Selected ---}, 1 {A.kvd}, 2 {B.kvd}'", 1, "", -1, 0, 0, 0,
         false, false, "m", 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TwAddVarRW(bar, c.name, c.type, &value, c.def), c.result) << c.def;
        // A result of 0 does not mean the entry is missing: rows "h" to "l" fail and must still be
        // found here.
        TwVar* var = bar->FindVar(c.name);
        ASSERT_NE(var, nullptr) << c.def;
        EXPECT_EQ(var->group ? var->group->name : "", c.group) << c.def;
        EXPECT_EQ(var->precision, c.precision) << c.def;
        EXPECT_DOUBLE_EQ(var->step, c.step) << c.def;
        EXPECT_EQ(var->hasMin, c.hasMin) << c.def;
        EXPECT_EQ(var->hasMax, c.hasMax) << c.def;
        if (c.hasMin) {
            EXPECT_DOUBLE_EQ(var->min, c.min) << c.def;
        }
        if (c.hasMax) {
            EXPECT_DOUBLE_EQ(var->max, c.max) << c.def;
        }
        EXPECT_EQ(var->label, c.label) << c.def;
        EXPECT_EQ(var->key.key, c.key) << c.def;
        EXPECT_EQ(var->keyIncrement.key, c.keyIncrement) << c.def;
        EXPECT_EQ(var->keyDecrement.key, c.keyDecrement) << c.def;
    }
    EXPECT_EQ(bar->FindVar("e")->key.modifiers, TW_KMOD_CTRL);
    const TwEnumValues expected = {{0, "--- None Selected ---"}, {1, "A.kvd"}, {2, "B.kvd"}};
    EXPECT_EQ(bar->FindVar("m")->GetEnumValues(), expected);
    // A name is taken once; unnamed separators are many.
    EXPECT_EQ(TwAddVarRW(bar, "a", TW_TYPE_FLOAT, &value, ""), 0);
    EXPECT_EQ(TwAddSeparator(bar, "", " group=GENERAL"), 1);
    EXPECT_EQ(TwAddSeparator(bar, nullptr, ""), 1);
    // Two separators were just appended and the refused duplicate "a" added nothing, so the entry
    // one before the last is the separator with the group.
    EXPECT_EQ(bar->GetVars()[bar->GetVars().size() - 2]->group->name, "GENERAL");
    EXPECT_EQ(TwAddVarRW(bar, "", TW_TYPE_FLOAT, &value, ""), 0);
    EXPECT_EQ(TwAddVarRW(bar, "n", 9999, &value, ""), 0);
}

// The definitions run in order on the same two bars and their effects add up. A refused row has to
// leave earlier values alone.
TEST_F(TweakLibraryTest, BarAndGroupDefinitions) {
    TwBar* bar = TwNewBar("Quorvel");
    TwBar* spaced = TwNewBar("Bar With Space");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(TwNewBar("Quorvel"), nullptr);
    float value = 0.0f;
    TwAddVarRW(bar, "Lights", TW_TYPE_FLOAT, &value, "group=LIGHTING");
    TwAddVarRW(bar, "Debug Draw", TW_TYPE_FLOAT, &value, "group=GRAPHICS");
    TwAddVarRW(spaced, "Entry Name", TW_TYPE_FLOAT, &value, "");

    struct Case {
        const char* def;
        int result;
    };
    // The path is a bar, or a bar and then a group or entry after a slash. Names with blanks may
    // stand in single quotes, double quotes or backticks. The order matters for the groups: a
    // later move of GRAPHICS into its own subgroup would close a loop.
    const Case cases[] = {
        {"Quorvel color='26 160 193' alpha=220", 1},
        {"Quorvel size='240 640'", 1},
        {"Quorvel refresh=0.25", 1},
        {"Quorvel valueswidth=170", 1},
        {"Quorvel/LIGHTING group=GRAPHICS", 1},
        {"Quorvel/GRAPHICS opened=false", 1},
        {"  Quorvel/Debug Draw label=x", 0},  // an entry name with a blank must be quoted
        {"Quorvel/`Debug Draw` label='Draw Debug Lines'", 1},
        {"'Bar With Space'/\"Entry Name\" label=Renamed", 1},
        {"Quorvel color='1 2'", 0},
        {"Quorvel alpha=300", 0},
        {"Quorvel/GRAPHICS group=LIGHTING", 0},  // LIGHTING is inside GRAPHICS
        {"Quorvel/Missing label=x", 0},
        {"Nobody size='1 1'", 0},
        {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(TwDefine(c.def), c.result) << c.def;

    // Still the values of the first row: color='1 2' has two numbers where three are needed and
    // changes nothing. In the same way alpha stays 220 after alpha=300.
    EXPECT_EQ(bar->color_[0], 26);
    EXPECT_EQ(bar->color_[1], 160);
    EXPECT_EQ(bar->color_[2], 193);
    EXPECT_EQ(bar->alpha_, 220);
    EXPECT_EQ(bar->width_, 240);
    EXPECT_EQ(bar->height_, 640);
    EXPECT_FLOAT_EQ(bar->refresh_, 0.25f);
    EXPECT_EQ(bar->valuesWidth_, 170);
    TwGroup* lighting = bar->FindGroup("LIGHTING");
    TwGroup* graphics = bar->FindGroup("GRAPHICS");
    ASSERT_TRUE(lighting && graphics);
    EXPECT_EQ(lighting->parent, graphics);
    EXPECT_EQ(graphics->parent, nullptr);
    EXPECT_FALSE(graphics->opened);
    // Closing a group leaves its subgroups' own state as it was, so LIGHTING is still marked open
    // inside a closed GRAPHICS.
    EXPECT_TRUE(lighting->opened);
    EXPECT_EQ(bar->FindVar("Debug Draw")->label, "Draw Debug Lines");
    EXPECT_EQ(spaced->FindVar("Entry Name")->label, "Renamed");

    // Collapsing through a parameter, as the bar wrapper does.
    const int32_t closed = 0;
    // Numbers are passed by address with a count, here one int32_t of 0. Text, as in the label
    // call below, is passed as the pointer itself, and a null entry name means the bar.
    EXPECT_EQ(TwSetParam(bar, "LIGHTING", "opened", TW_PARAM_INT32, 1, &closed), 1);
    EXPECT_FALSE(lighting->opened);
    EXPECT_EQ(TwSetParam(bar, "NoSuchGroup", "opened", TW_PARAM_INT32, 1, &closed), 0);
    EXPECT_EQ(TwSetParam(bar, nullptr, "label", TW_PARAM_CSTRING, 1, "Engine"), 1);
    EXPECT_EQ(bar->label_, "Engine");

    // The groups go along with the entries, so lighting and graphics must not be used after this
    // call.
    EXPECT_EQ(TwRemoveAllVars(bar), 1);
    EXPECT_TRUE(bar->GetVars().empty());
    EXPECT_TRUE(bar->GetGroups().empty());
    EXPECT_EQ(TwDeleteBar(spaced), 1);
    // The pointer is stale now. The library has to recognise that it names no living bar and
    // answer 0, for a second delete as for a new entry.
    EXPECT_EQ(TwDeleteBar(spaced), 0);
    EXPECT_EQ(TwAddVarRW(spaced, "x", TW_TYPE_FLOAT, &value, ""), 0);
}

// Defining an enum again under the same name keeps its type number and replaces its values. The
// value 2 exists only in the second list, and Mode formats it as "Server".
TEST_F(TweakLibraryTest, EnumerationsAreRedefinedInPlace) {
    const TwEnumVal first[] = {{0, "Game Only"}, {1, "Debug Only"}};
    const TwType type = TwDefineEnum("DebugInputTest", first, 2);
    const TwEnumVal second[] = {{0, "Peer"}, {2, "Server"}, {1, "Client"}};
    EXPECT_EQ(TwDefineEnum("DebugInputTest", second, 3), type);
    EXPECT_NE(TwDefineEnum("OtherEnumTest", nullptr, 0), type);
    EXPECT_EQ(TwDefineEnum("Broken", nullptr, 2), TW_TYPE_UNDEF);

    TwBar* bar = TwNewBar("Bar");
    int32_t mode = 2;
    TwAddVarRW(bar, "Mode", type, &mode, "");
    EXPECT_EQ(bar->FindVar("Mode")->Format(), "Server");
    mode = 7;
    EXPECT_EQ(bar->FindVar("Mode")->Format(), "7");
}

// Keeps its value ten times as large as the entry shows it, so an entry value of 2 is stored as
// 20. That tells whether a value went through the callbacks. The self pointer is the one given
// when the entry was added.
struct Counter {
    int presses = 0;
    float value = 0.0f;
    static void Press(void* self) { ++static_cast<Counter*>(self)->presses; }
    static void Set(const void* value, void* self) {
        static_cast<Counter*>(self)->value = *static_cast<const float*>(value) * 10.0f;
    }
    static void Get(void* value, void* self) {
        *static_cast<float*>(value) = static_cast<Counter*>(self)->value / 10.0f;
    }
};

TEST_F(TweakLibraryTest, KeyShortcutsStepPressAndFlip) {
    TwBar* bar = TwNewBar("Quorvel");
    float multiplier = 1.0f;
    bool flag = false;
    Counter counter;
    TwAddVarRW(bar, "Frame Time Multiplier", TW_TYPE_FLOAT, &multiplier,
               "group=GENERAL precision=2 step=0.25 min=0.0 max=10.0 keydecr=F3 keyincr=F4");
    TwAddButton(bar, "Step Mode : Turn On/Off (F1)", &Counter::Press, &counter, "key=F1");
    TwAddVarRW(bar, "Flag", TW_TYPE_BOOLCPP, &flag, "key=CTRL+f");
    const int f1 = KeyCode::Function(1), f3 = KeyCode::Function(3), f4 = KeyCode::Function(4);

    // Held keys repeat their presses.
    EXPECT_EQ(Key(TwInputEvent::KeyDown, f4), 1);
    // Two presses with no release between them step twice: 1.0 + 0.25 + 0.25 = 1.5.
    EXPECT_EQ(Key(TwInputEvent::KeyDown, f4), 1);
    EXPECT_FLOAT_EQ(multiplier, 1.5f);
    EXPECT_EQ(Key(TwInputEvent::KeyUp, f4), 1);  // the release of a used press is kept too
    for (int i = 0; i < 10; ++i) Key(TwInputEvent::KeyDown, f3);
    EXPECT_FLOAT_EQ(multiplier, 0.0f);  // clamped at min
    multiplier = 9.9f;
    Key(TwInputEvent::KeyDown, f4);
    EXPECT_FLOAT_EQ(multiplier, 10.0f);  // clamped at max

    EXPECT_EQ(Key(TwInputEvent::KeyDown, f1), 1);
    EXPECT_EQ(counter.presses, 1);
    EXPECT_EQ(Key(TwInputEvent::KeyDown, f1, TW_KMOD_SHIFT), 0);  // other modifiers
    EXPECT_EQ(counter.presses, 1);

    EXPECT_EQ(Key(TwInputEvent::KeyDown, KeyCode::Letter('F')), 0);
    EXPECT_EQ(Key(TwInputEvent::KeyUp, KeyCode::Letter('F')), 0);
    EXPECT_FALSE(flag);
    EXPECT_EQ(Key(TwInputEvent::KeyDown, KeyCode::Letter('F'), TW_KMOD_CTRL), 1);
    EXPECT_TRUE(flag);

    // Without the entry the key reaches the game again.
    TwRemoveAllVars(bar);
    EXPECT_EQ(Key(TwInputEvent::KeyDown, f4), 0);
    EXPECT_EQ(Key(TwInputEvent::KeyUp, f4), 0);
}

TEST_F(TweakLibraryTest, ReadOnlyEntriesAndCallbacks) {
    TwBar* bar = TwNewBar("Bar");
    Counter counter;
    TwAddVarCB(bar, "Scaled", TW_TYPE_FLOAT, &Counter::Set, &Counter::Get, &counter,
               "min=0 max=5 keyincr=UP step=1");
    // A null setter is allowed and makes the entry read-only, but without a getter there is
    // nothing to show and the entry is refused.
    TwAddVarCB(bar, "Shown", TW_TYPE_FLOAT, nullptr, &Counter::Get, &counter, "keyincr=DOWN");
    EXPECT_EQ(TwAddVarCB(bar, "NoGetter", TW_TYPE_FLOAT, &Counter::Set, nullptr, &counter, ""), 0);
    const float fixed = 3.0f;
    TwAddVarRO(bar, "Fixed", TW_TYPE_FLOAT, &fixed, "precision=1");

    TwVar* scaled = bar->FindVar("Scaled");
    scaled->SetNumber(2.0);
    EXPECT_FLOAT_EQ(counter.value, 20.0f);
    scaled->SetNumber(9.0);  // clamped before the setter sees it
    EXPECT_FLOAT_EQ(counter.value, 50.0f);
    // A stored 10 reads as 1.0, the step of 1 makes it 2.0, and the setter stores 20.
    counter.value = 10.0f;
    EXPECT_EQ(Key(TwInputEvent::KeyDown, KeyCode::Up), 1);
    EXPECT_FLOAT_EQ(counter.value, 20.0f);

    EXPECT_TRUE(bar->FindVar("Shown")->readOnly);
    EXPECT_EQ(Key(TwInputEvent::KeyDown, KeyCode::Down), 0);  // read-only: no step
    bar->FindVar("Fixed")->SetNumber(7.0);
    EXPECT_FLOAT_EQ(fixed, 3.0f);
    EXPECT_EQ(bar->FindVar("Fixed")->Format(), "3.0");
}

TEST_F(TweakLibraryTest, ValueTypes) {
    TwBar* bar = TwNewBar("Bar");
    int32_t kind = 1;
    uint32_t count = 3;
    float colour[3] = {0.5f, 0.25f, 0.0f};
    char path[] = "Objects\\Planet.kvd";
    TwAddVarRW(bar, "Type", TW_TYPE_INT32, &kind, "min=0 max=2");
    TwAddVarRW(bar, "Count", TW_TYPE_UINT32, &count, "");
    TwAddVarRW(bar, "Color", TW_TYPE_DIR3F, colour, " min=0.0 max=1.0");
    TwAddVarRO(bar, "File Name", TW_TYPE_CSSTRING(7), path, "");

    bar->FindVar("Type")->SetNumber(5);
    EXPECT_EQ(kind, 2);
    // Rounded to the nearest whole number: cutting off the fraction would give 0.
    bar->FindVar("Type")->SetNumber(0.6);
    EXPECT_EQ(kind, 1);
    // No min is given, yet a negative number must stop at 0, since the unsigned variable cannot
    // hold it.
    bar->FindVar("Count")->SetNumber(-4);
    EXPECT_EQ(count, 0u);
    const float wanted[3] = {2.0f, -1.0f, 0.75f};
    bar->FindVar("Color")->SetFloats(wanted);
    EXPECT_FLOAT_EQ(colour[0], 1.0f);
    EXPECT_FLOAT_EQ(colour[1], 0.0f);
    EXPECT_FLOAT_EQ(colour[2], 0.75f);
    // A fixed-size text stops at its size, terminator or not.
    EXPECT_EQ(bar->FindVar("File Name")->GetText(), "Objects");
    EXPECT_EQ(bar->FindVar("File Name")->Format(), "Objects");
}

// The callback deletes the bar while the library is still handling the key press for it, so after
// a callback the library must not use the bar or entry it found before. The press still counts as
// taken.
TEST_F(TweakLibraryTest, ButtonsMayDeleteTheirOwnBar) {
    struct Owner {
        TwBar* bar;
        static void Delete(void* self) { TwDeleteBar(static_cast<Owner*>(self)->bar); }
    };
    Owner owner{TwNewBar("Doomed")};
    TwAddButton(owner.bar, "Delete", &Owner::Delete, &owner, "key=DEL");
    EXPECT_EQ(Key(TwInputEvent::KeyDown, KeyCode::Delete), 1);
    EXPECT_EQ(TwFindBar("Doomed"), nullptr);
    EXPECT_EQ(TwDeleteBar(owner.bar), 0);
}

// The drawing without a renderer: the same user interface is built every
// frame, so what the pointer may touch can be checked headless.
TEST_F(TweakLibraryTest, BarsTakeThePointerOnlyOverThemselves) {
    EXPECT_EQ(TwDraw(), 0);  // nothing before TwInit
    ASSERT_EQ(TwInit(TW_NO_RENDERER, nullptr), 1);
    EXPECT_EQ(TwDraw(), 0);  // nor without a size
    TwWindowSize(800, 600);
    TwBar* bar = TwNewBar("Quorvel");
    TwDefine("Quorvel size='240 300'");
    Counter counter;
    TwAddButton(bar, "Press", &Counter::Press, &counter, "");
    ASSERT_EQ(TwDraw(), 1);

    // The first bar sits near the top left corner; the rest is the game's.
    EXPECT_EQ(Mouse(TwInputEvent::MouseMove, 700, 500), 0);
    EXPECT_EQ(Mouse(TwInputEvent::MouseButtonDown, 700, 500), 0);
    // (100, 100) lies over the 240 by 300 bar, but the button went down outside it. The game had
    // the press, so it keeps the moves and the release too.
    EXPECT_EQ(Mouse(TwInputEvent::MouseMove, 100, 100), 0);  // a drag of the game's
    EXPECT_EQ(Mouse(TwInputEvent::MouseButtonUp, 100, 100), 0);
    TwDraw();

    // A click on the button.
    EXPECT_EQ(Click(100, 48), 3);
    EXPECT_EQ(counter.presses, 1);

    // The user interface notices a hidden bar one frame later.
    TwDefine("Quorvel visible=false");
    TwDraw();
    TwDraw();
    EXPECT_EQ(Mouse(TwInputEvent::MouseButtonDown, 100, 48), 0);
    EXPECT_EQ(Mouse(TwInputEvent::MouseButtonUp, 100, 48), 0);
    EXPECT_EQ(TwTerminate(), 1);
    EXPECT_EQ(TwFindBar("Quorvel"), nullptr);
}

// A key belongs to whoever had its press: one held in the game and let go
// while a bar's field takes the typing is let go in the game too, or the
// game would hold it down for good.
TEST_F(TweakLibraryTest, AKeyLetGoWhileAFieldTypesIsLetGoWhereItWasPressed) {
    ASSERT_EQ(TwInit(TW_NO_RENDERER, nullptr), 1);
    TwWindowSize(800, 600);
    TwBar* bar = TwNewBar("Quorvel");
    TwDefine("Quorvel size='240 300'");
    float zoom = 2.0f;
    TwAddVarRW(bar, "Zoom", TW_TYPE_FLOAT, &zoom, "");
    ASSERT_EQ(TwDraw(), 1);

    const int moveKey = KeyCode::Letter('D');
    const int typedKey = KeyCode::Digit(5);
    EXPECT_EQ(Key(TwInputEvent::KeyDown, moveKey), 0);
    // A click into the value's field, which then takes the keyboard.
    EXPECT_EQ(Click(150, 48), 3);
    // Stops the test if the click missed the field: without typing, the release below would reach
    // the game for the wrong reason.
    ASSERT_EQ(Key(TwInputEvent::KeyDown, typedKey), 1) << "the field does not type";

    // Whoever gets this repeat, it does not hand the key over: the release still goes to the game,
    // which had the first press.
    Key(TwInputEvent::KeyDown, moveKey);  // the held key repeats
    EXPECT_EQ(Key(TwInputEvent::KeyUp, moveKey), 0);
    // Typing goes on: its keys stay the field's.
    EXPECT_EQ(Key(TwInputEvent::KeyUp, typedKey), 1);
}

}  // namespace
}  // namespace Vantorin
