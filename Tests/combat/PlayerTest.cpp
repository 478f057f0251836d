/*
 * Checks how players and competitors join and leave the combat registry, which input device a
 * player gets by its place in the list, and how a player's HUD keeps its items. Objects are made
 * from data files with Make and destroyed with Kill, and the checks then read the registry, the
 * controllers and the pad records. Tests with pads keep a fixed order: open the ports, plug in
 * virtual pads, remake the input system, and only then make players, whose bindings are looked at
 * as soon as they exist. Reports of wrong use are caught by an AssertRecorder that is alive around
 * the call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AssertRecorder.h"
#include "CombatFixture.h"
#include "TestPaths.h"
#include "VirtualPad.h"
#include "combat/Competitor.h"
#include "combat/Player.h"
#include "combat/PlayerHud.h"
#include "combat/Weapon.h"
#include "core/KeyCodes.h"
#include "core/TextStream.h"
#include "input/Controller.h"
#include "input/GameControl.h"
#include "input/Gamepad.h"
#include "platform/GamepadPorts.h"
#include "rendering/Model.h"

namespace Vantorin {
namespace {

class PlayerTest : public CombatFixture {
protected:
    // Makes the input system anew over the pads plugged in now (opened with
    // GamepadPorts::Open) and closes the ports; the pads' records stay.
    const std::vector<Gamepad*>& RemakeInputOverThePads() {
        GamepadPorts::Update();
        // Drop the old input system first: a plain assignment would build the new one while the
        // old one still lived.
        input_.reset();
        input_ = MakeQuietInput();
        GamepadPorts::Close();
        // The reference is to the input system's own list, so it grows when a pad is plugged in
        // later, and it is void once input_ is remade.
        return input_->GetGamepads();
    }
};

// A player's port is one less than its index: player 0 has -1 and uses the keyboard, player 1 has
// port 0. The port is given even when no pad is there, and the controller then stays unbound.
TEST_F(PlayerTest, TheFirstPlayerTakesKeyboardAndMouseAndALaterOneWithoutAPadNothing) {
    GameObject* first = Make("Objects/Hero.kvd");
    GameObject* second = Make("Objects/Hero.kvd");
    Player* one = first->GetComponent<Player>();
    Player* two = second->GetComponent<Player>();
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(logic_->GetCombat().GetPlayers(), (std::vector<Player*>{one, two}));
    EXPECT_EQ(one->playerIndex_, 0);
    EXPECT_EQ(one->gamepadPort_, -1);
    EXPECT_EQ(two->playerIndex_, 1);
    EXPECT_EQ(two->gamepadPort_, 0);
    EXPECT_FALSE(one->following_);
    EXPECT_EQ(one->followed_.GetId(), 0u);

    Controller* keyboard = one->GetController();
    ASSERT_EQ(keyboard, first->GetComponent<Controller>());
    struct Binding {
        uint8_t key;
        int control;
    };
    // Controls are written as bare numbers, so a change in their numbering shows here. Two keys
    // may share a control: Tab and 3 both give 2.
    const Binding keys[] = {
        {KeyCode::Space, 0},        {KeyCode::Letter('F'), 1},  {KeyCode::Tab, 2},
        {KeyCode::Digit(3), 2},     {KeyCode::Digit(4), 3},     {KeyCode::Escape, 9},
        {KeyCode::Letter('W'), 12}, {KeyCode::Letter('S'), 13}, {KeyCode::Letter('A'), 14},
        {KeyCode::Letter('D'), 15}, {KeyCode::Up, 16},          {KeyCode::Down, 17},
        {KeyCode::Letter('E'), 4},  {KeyCode::Letter('R'), 5},
    };
    // Compare the size before the loop, since operator[] adds a missing key with value 0. A lost
    // Space binding would pass the loop, its control being 0, and only this line would catch it.
    EXPECT_EQ(keyboard->keyBindings_.size(), std::size(keys));
    for (const Binding& b : keys) EXPECT_EQ(keyboard->keyBindings_[b.key], b.control) << int(b.key);
    EXPECT_EQ(keyboard->mouseButtonControls_[0], 10);
    EXPECT_EQ(keyboard->mouseButtonControls_[1], 11);
    // The wheel drives the same two controls as the Up and Down keys, 16 and 17.
    EXPECT_EQ(keyboard->wheelUpControl_, 16);
    EXPECT_EQ(keyboard->wheelDownControl_, 17);

    Controller* unbound = two->GetController();
    EXPECT_TRUE(unbound->keyBindings_.empty());
    EXPECT_EQ(unbound->mouseButtonControls_[0], Controller::None);
    EXPECT_EQ(unbound->gamepadIndex_, -1);
}

// Pads on ports 0 and 2 are the input system's records 0 and 1: the second
// player (port 0) and the fourth (port 2) are bound to their own pads, the
// third (port 1) gets nothing; a pad plugged into port 1 later is record 2,
// and a player made then binds to it. A bound pad's shoulders give the
// weapon controls, GameControl::Primary (right) and Secondary (left).
TEST_F(PlayerTest, PlayersBindToThePadOnTheirOwnPortWhateverTheRecordOrder) {
    ASSERT_TRUE(GamepadPorts::Open(""));
    VirtualPad port0, port1, port2;
    GamepadPorts::Update();
    // Taking out the middle pad leaves a gap in the ports, so port numbers and record numbers
    // differ: port 2 becomes record 1.
    port1.Unplug();
    const std::vector<Gamepad*>& pads = RemakeInputOverThePads();
    ASSERT_EQ(pads.size(), 2u);
    ASSERT_EQ(pads[1]->port_, 2);

    std::vector<Player*> players;
    // Player k looks for port k - 1: player 0 has the keyboard, player 1 finds port 0 in record 0,
    // player 2 finds port 1 empty, and player 3 finds port 2 in record 1.
    for (int k = 0; k < 4; ++k) players.push_back(Make("Objects/Hero.kvd")->GetComponent<Player>());
    EXPECT_EQ(players[1]->GetController()->gamepadIndex_, 0);
    EXPECT_EQ(players[2]->GetController()->gamepadIndex_, -1);
    EXPECT_EQ(players[3]->GetController()->gamepadIndex_, 1);
    for (const Gamepad* pad : pads) {
        // A pair holds the control first and the button mask second; exactly one such pair must be
        // there, so a doubled binding fails as well as a missing one.
        const auto has = [pad](int control, int mask) {
            return std::count(pad->buttonBindings_.begin(), pad->buttonBindings_.end(),
                              Gamepad::BindingPair(control, mask)) == 1;
        };
        EXPECT_TRUE(has(GameControl::Primary, GamepadButton::RightShoulder)) << pad->port_;
        EXPECT_TRUE(has(GameControl::Secondary, GamepadButton::LeftShoulder)) << pad->port_;
        EXPECT_TRUE(has(GameControl::Pause, GamepadButton::Start)) << pad->port_;
    }

    port1.Plug();
    // The new pad is appended, so the records now stand for ports 0, 2 and 1 in that order, and
    // pads, being a reference, shows the third one.
    input_->Update();
    ASSERT_EQ(pads.size(), 3u);
    ASSERT_EQ(pads[2]->port_, 1);
    // Two players stay, so the next one made is the third again and takes port 1, which is now
    // record 2.
    Kill(players[2]->GetOwner());
    Kill(players[3]->GetOwner());
    Player* late = Make("Objects/Hero.kvd")->GetComponent<Player>();
    EXPECT_EQ(late->gamepadPort_, 1);
    EXPECT_EQ(late->GetController()->gamepadIndex_, 2);

    port2.SetButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    port2.SetButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
    // Values travel in two steps: the input system reads the pads here, and the controller's own
    // Update below takes them over. GetValue is asked only after both.
    input_->Update();
    Controller* fourth = Make("Objects/Hero.kvd")->GetComponent<Player>()->GetController();
    EXPECT_EQ(fourth->gamepadIndex_, 1);
    fourth->Update();
    EXPECT_GT(fourth->GetValue(GameControl::Primary), 0.0f);
    EXPECT_GT(fourth->GetValue(GameControl::Secondary), 0.0f);
    // Take is on button A, which is not pressed, so the shoulders must not leak into it.
    EXPECT_EQ(fourth->GetValue(GameControl::Take), 0.0f);
}

// Every level makes its players anew on the same pad records: the pad ends
// up holding each of the player's bindings once, however many levels went by.
TEST_F(PlayerTest, PlayersOfLaterLevelsDoNotPileTheirBindingsOnThePad) {
    ASSERT_TRUE(GamepadPorts::Open(""));
    VirtualPad pad;
    ASSERT_EQ(RemakeInputOverThePads().size(), 1u);
    const Gamepad* gamepad = input_->GetGamepads()[0];

    size_t buttons = 0, axes = 0;
    for (int level = 0; level < 3; ++level) {
        // The keyboard player has to be made first: it takes index 0, which leaves port 0 to the
        // next one.
        GameObject* keyboard = Make("Objects/Hero.kvd");
        GameObject* onPad = Make("Objects/Hero.kvd");
        ASSERT_EQ(onPad->GetComponent<Player>()->GetController()->gamepadIndex_, 0);
        // The first level sets the counts that later levels must match. They must not be zero, or
        // a pad with no bindings at all would pass.
        if (level == 0) {
            buttons = gamepad->buttonBindings_.size();
            axes = gamepad->axisBindings_.size();
            EXPECT_GT(buttons, 0u);
            EXPECT_GT(axes, 0u);
        }
        EXPECT_EQ(gamepad->buttonBindings_.size(), buttons) << level;
        EXPECT_EQ(gamepad->axisBindings_.size(), axes) << level;

        pad.SetButton(SDL_CONTROLLER_BUTTON_A, true);
        input_->Update();
        Controller* controller = onPad->GetComponent<Player>()->GetController();
        controller->Update();
        // A pressed button gives its mask as the value, turned to float, and not a plain 1.
        EXPECT_EQ(controller->GetValue(GameControl::Take), float(GamepadButton::A)) << level;
        pad.SetButton(SDL_CONTROLLER_BUTTON_A, false);

        // Both players go, so the next level counts from index 0 again, while the input system and
        // its pad record live on through the loop.
        Kill(onPad);
        Kill(keyboard);
    }
}

// Every line of the shipped "How To Play" page, "<keyboard and mouse> or
// <pad>: <action>", names inputs that the first player's keyboard and mouse
// and the second player's pad really bind to a control doing that action.
TEST_F(PlayerTest, HowToPlayNamesTheInputsThatDoEachAction) {
    ASSERT_TRUE(GamepadPorts::Open(""));
    VirtualPad pad;
    ASSERT_EQ(RemakeInputOverThePads().size(), 1u);
    const Controller* keyboard = Make("Objects/Hero.kvd")->GetComponent<Player>()->GetController();
    ASSERT_EQ(Make("Objects/Hero.kvd")->GetComponent<Player>()->GetController()->gamepadIndex_, 0);
    const Gamepad* gamepad = input_->GetGamepads()[0];

    struct Action {
        const char* text;
        std::set<int> controls;
    };
    // The texts must equal the page's wording to the letter. An input is right if its control is
    // any one of the set, so each of W, A, S and D fits "move".
    const Action actions[] = {
        {"move",
         {GameControl::MoveUp, GameControl::MoveDown, GameControl::MoveLeft,
          GameControl::MoveRight}},
        {"zoom", {GameControl::ZoomIn, GameControl::ZoomOut}},
        {"select, place", {GameControl::Select}},
        {"put back, release", {GameControl::Release}},
        {"take a waiting building", {GameControl::Take}},
        {"follow the train under the cursor", {GameControl::Follow}},
        {"follow the next train", {GameControl::FollowNext}},
        {"fire", {GameControl::Primary}},
        {"jet pack, ride a rocket, dig", {GameControl::Secondary}},
        {"pause", {GameControl::Pause}},
    };
    // The controller is const here, so the lookup goes through find and cannot add a key.
    const auto keyControl = [&](uint8_t key) {
        const auto found = keyboard->keyBindings_.find(key);
        return found != keyboard->keyBindings_.end() ? found->second : int(Controller::None);
    };
    // Searches the pad's bindings backwards, from input to control, and gives the first match.
    // Axes and buttons are kept in separate lists, so the caller says which one to search.
    const auto padControl = [&](bool axis, int input) {
        for (const Gamepad::BindingPair& binding :
             axis ? gamepad->axisBindings_ : gamepad->buttonBindings_)
            if (binding.second == input) return binding.first;
        return int(Controller::None);
    };
    // The control each named input drives (a stick, by its push up).
    const auto control = [&](const std::string& name, bool onPad) -> int {
        if (onPad) {
            const struct {
                const char* name;
                bool axis;
                int input;
            } pads[] = {
                {"left stick", true, Controller::AxisLeftStickUp},
                {"right stick", true, Controller::AxisRightStickUp},
                {"left trigger", true, Controller::AxisLeftTrigger},
                {"right trigger", true, Controller::AxisRightTrigger},
                {"left shoulder", false, GamepadButton::LeftShoulder},
                {"right shoulder", false, GamepadButton::RightShoulder},
                {"A", false, GamepadButton::A},
                {"B", false, GamepadButton::B},
                {"X", false, GamepadButton::X},
                {"Y", false, GamepadButton::Y},
                {"Start", false, GamepadButton::Start},
            };
            for (const auto& p : pads)
                if (name == p.name) return padControl(p.axis, p.input);
            // A name that is not in the table gives -1, which is in no action's set, so a misspelt
            // pad input fails the check below.
            return -1;
        }
        if (name == "Left button") return keyboard->mouseButtonControls_[0];
        if (name == "Right button") return keyboard->mouseButtonControls_[1];
        // The wheel is judged by its upward turn alone, as a stick is by its push up.
        if (name == "Mouse wheel") return keyboard->wheelUpControl_;
        const struct {
            const char* name;
            uint8_t key;
        } keys[] = {{"Space", KeyCode::Space},
                    {"Tab", KeyCode::Tab},
                    {"Escape", KeyCode::Escape},
                    {"Up", KeyCode::Up},
                    {"Down", KeyCode::Down}};
        for (const auto& k : keys)
            if (name == k.name) return keyControl(k.key);
        if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z')
            return keyControl(KeyCode::Letter(name[0]));
        if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
            return keyControl(KeyCode::Digit(name[0] - '0'));
        return -1;
    };

    TextStream file;
    // Reads the page from the source folder, so the text checked is the one kept with the
    // components.
    ASSERT_TRUE(file.Open(
        Stream::READ, std::string(TestPaths::kSourceFolder) + "/Components/Texts/HowToText.kvd"));
    std::string page;
    file.ReadText(page);
    std::istringstream lines(page);
    std::string line;
    int checked = 0;
    while (std::getline(lines, line)) {
        // For "W A S D or left stick: move" the colon is at 21, so the inputs are the first 21
        // characters and the action starts at 23. Lines without ": ", such as headings or blank
        // ones, are passed over.
        const size_t colon = line.find(": ");
        if (colon == std::string::npos) continue;
        const std::string inputs = line.substr(0, colon);
        const std::string action = line.substr(colon + 2);
        const Action* known = nullptr;
        for (const Action& a : actions)
            if (action == a.text) known = &a;
        // The last " or " parts the two sides, so an earlier one stays with the keyboard names. In
        // "W A S D or left stick" it is at 7, and the pad's name starts at 7 + 4 = 11.
        const size_t padStart = inputs.rfind(" or ");
        if (known == nullptr || padStart == std::string::npos) {
            // This failure does not stop the test, so the remaining lines are still checked; the
            // bad line is not counted.
            ADD_FAILURE() << "not an action of the game, or no pad named: " << line;
            continue;
        }
        std::vector<std::pair<std::string, bool>> names;
        // Keyboard and mouse names are parted by ", " ("W A S D" by blanks).
        std::istringstream keys(inputs.substr(0, padStart));
        for (std::string name; std::getline(keys, name, ',');) {
            name.erase(0, name.find_first_not_of(' '));
            // The whole name is tried first, so "Left button" stays in one piece. "W A S D" is no
            // known name, gives -1, and is split into four.
            if (control(name, false) >= 0) {
                names.push_back({name, false});
                continue;
            }
            std::istringstream words(name);
            for (std::string word; words >> word;) names.push_back({word, false});
        }
        names.push_back({inputs.substr(padStart + 4), true});
        // Each name on the line must lead to a control of the action, not just one of them.
        for (const auto& [name, onPad] : names)
            EXPECT_EQ(known->controls.count(control(name, onPad)), 1u)
                << (onPad ? "pad " : "") << "\"" << name << "\" does not " << action << ": "
                << line;
        ++checked;
    }
    // There must be as many good lines as actions, so a page that lost a line, or from which
    // nothing was read, does not pass.
    EXPECT_EQ(checked, int(std::size(actions)));
}

TEST_F(PlayerTest, ADestroyedPlayerLeavesTheListAndTheOthersKeepTheirOrder) {
    GameObject* a = Make("Objects/Hero.kvd");
    GameObject* b = Make("Objects/Hero.kvd");
    GameObject* c = Make("Objects/Hero.kvd");
    Player* pb = b->GetComponent<Player>();
    Player* pc = c->GetComponent<Player>();
    // The first in the list is killed, so the role of first player has to pass to the next one.
    Kill(a);
    EXPECT_EQ(logic_->GetCombat().GetPlayers(), (std::vector<Player*>{pb, pc}));
    EXPECT_EQ(logic_->GetCombat().GetFirstPlayer(), pb);
}

// Players and competitors leave the registry they joined, whichever is
// current by then; one that outlives its registry leaves none.
TEST_F(PlayerTest, PlayersAndCompetitorsLeaveTheRegistryTheyJoined) {
    GameObject* early = Make("Objects/Hero.kvd");
    CombatRegistry other;
    // Objects made from here on join this registry, while early stays listed in the fixture's own.
    CombatRegistry::SetCurrent(&other);
    GameObject* late = Make("Objects/Hero.kvd");
    Kill(early);
    EXPECT_TRUE(logic_->GetCombat().GetPlayers().empty());
    EXPECT_TRUE(logic_->GetCombat().GetCompetitors().Empty());
    // A hero carries a competitor as well as a player, so its death must clear the player list,
    // the competitor list and team 0.
    EXPECT_TRUE(logic_->GetCombat().GetTeam(0).members_.empty());
    EXPECT_EQ(other.GetPlayers(), std::vector<Player*>{late->GetComponent<Player>()});
    EXPECT_EQ(other.GetCompetitors().Size(), 1);
    EXPECT_EQ(other.GetTeam(0).members_.size(), 1u);

    GameObject* orphan = nullptr;
    {
        CombatRegistry brief;
        CombatRegistry::SetCurrent(&brief);
        orphan = Make("Objects/Hero.kvd");
    }
    // The block has ended and brief with it, so the current registry is set back before the kills.
    // The orphan's registry no longer exists when it dies, and its destructor must not reach for
    // it.
    CombatRegistry::SetCurrent(&logic_->GetCombat());
    Kill(orphan);
    Kill(late);
    EXPECT_TRUE(other.GetPlayers().empty());
    EXPECT_TRUE(other.GetCompetitors().Empty());
}

TEST_F(PlayerTest, RemovingAPlayerThatIsNotListedIsReported) {
    REQUIRE_ASSERTIONS();
    AssertRecorder recorder;
    // Built on the stack and not by the factory, this player never joined the list. It gets a data
    // file name because the report quotes it.
    Player stranger;
    stranger.SetDataFile("Components/Players/Stranger.kvd");
    logic_->RemovePlayer(&stranger);
    EXPECT_TRUE(
        recorder.Saw("Player \"Components/Players/Stranger.kvd\" not found when trying to remove "
                     "it from list."));
}

TEST_F(PlayerTest, CompetitorsJoinTheListAndTheirTeamAndLeaveBoth) {
    GameObject* a = Make("Objects/Fighter.kvd");
    Competitor* ca = a->GetComponent<Competitor>();
    // Team numbers are set by code, not data: move one over before it registers.
    factory_.CreateObject("Objects/Fighter.kvd", false);
    GameObject* b = factory_.Find(factory_.GetLastId());
    Competitor* cb = b->GetComponent<Competitor>();
    cb->team_ = 2;
    // Initialize does the registering and reads team_ then, which is why the object was created
    // with false and the team set in between.
    b->Initialize();

    std::vector<Competitor*> listed;
    for (Competitor& c : logic_->GetCombat().GetCompetitors()) listed.push_back(&c);
    EXPECT_EQ(listed, (std::vector<Competitor*>{ca, cb}));
    EXPECT_EQ(logic_->GetCombat().GetTeam(0).members_, std::vector<Competitor*>{ca});
    EXPECT_TRUE(logic_->GetCombat().GetTeam(1).members_.empty());
    EXPECT_EQ(logic_->GetCombat().GetTeam(2).members_, std::vector<Competitor*>{cb});

    Kill(b);
    EXPECT_EQ(logic_->GetCombat().GetCompetitors().Size(), 1);
    EXPECT_TRUE(logic_->GetCombat().GetTeam(2).members_.empty());

    // What follows relies on reports, which are expected of development builds only.
    if (!VANTORIN_DEVELOPMENT) return;
    AssertRecorder recorder;
    // Taken out by hand while the object lives: the first removal is in order and silent, and the
    // second finds nothing in the team.
    logic_->RemoveCompetitor(ca);
    EXPECT_EQ(recorder.Count(), 0u);
    logic_->RemoveCompetitor(ca);  // a second time
    EXPECT_TRUE(recorder.Saw(
        "Competitor \"Components/Competitors/Hero.kvd\" not found in its own team list."));
    EXPECT_TRUE(logic_->GetCombat().GetCompetitors().Empty());
    logic_->AddCompetitor(ca);  // back, so its destructor finds it
}

// Team 3 is one past the last. The competitor still enters the common list, but no team's, and its
// later removal must cope with that.
TEST_F(PlayerTest, ACompetitorOfNoTeamIsListedReportedAndJoinsNoTeam) {
    AssertRecorder recorder;
    factory_.CreateObject("Objects/Fighter.kvd", false);
    GameObject* object = factory_.Find(factory_.GetLastId());
    object->GetComponent<Competitor>()->team_ = 3;
    object->Initialize();
    if (VANTORIN_DEVELOPMENT) {
        EXPECT_TRUE(recorder.Saw("has team 3; teams are 0 to 2."));
    }
    EXPECT_EQ(logic_->GetCombat().GetCompetitors().Size(), 1);
    for (int t = 0; t < CombatRegistry::kTeamCount; ++t)
        EXPECT_TRUE(logic_->GetCombat().GetTeam(t).members_.empty());
    // Forget the report from Initialize, so that the count below covers the kill alone.
    recorder.Clear();
    Kill(object);
    EXPECT_EQ(recorder.Count(), 0u);
    EXPECT_TRUE(logic_->GetCombat().GetCompetitors().Empty());
}

TEST_F(PlayerTest, RemoveItemTakesTheFirstEntryOfThatObjectOnly) {
    struct Case {
        std::vector<uint32_t> before;
        uint32_t removed;
        std::vector<uint32_t> after;
    };
    // The cases are an empty list, a single entry, a repeated entry and an absent id. With {1, 4,
    // 2, 4}, removing 4 drops only the earlier one and keeps the order: {1, 2, 4}.
    const Case cases[] = {
        {{}, 4, {}},
        {{4}, 4, {}},
        {{1, 4, 2, 4}, 4, {1, 2, 4}},
        {{1, 2}, 9, {1, 2}},
    };
    for (const Case& c : cases) {
        PlayerHud hud;
        // The handles carry an id and no object, since items are matched by id.
        for (uint32_t id : c.before) hud.AddItem(Handle<GameObject>(id, nullptr));
        hud.RemoveItem(c.removed);
        std::vector<uint32_t> ids;
        for (const Handle<GameObject>& item : hud.GetItems()) ids.push_back(item.GetId());
        EXPECT_EQ(ids, c.after) << c.removed;
    }
}

TEST_F(PlayerTest, AddToPlayerHudNeedsAPlayerAndQueuesAtTheBackOfTheFirstOnesHud) {
    // A fighter has no player, so at this point there is nobody to hand the crate to.
    GameObject* crate = Make("Objects/Fighter.kvd");
    {
        AssertRecorder recorder;
        logic_->AddToPlayerHud(crate->GetHandle());
        if (VANTORIN_DEVELOPMENT) {
            EXPECT_TRUE(recorder.Saw("No player to hand object"));
        }
    }
    GameObject* hero = Make("Objects/Hero.kvd");
    // A second hero makes sure that the item goes to the first player's HUD and not to the latest
    // one's.
    Make("Objects/Hero.kvd");
    PlayerHud* hud = hero->GetComponent<PlayerHud>();
    EXPECT_EQ(hud->GetPlayer(), hero->GetComponent<Player>());
    EXPECT_EQ(hud->GetCompetitor(), hero->GetComponent<Competitor>());
    // An item already waiting shows that the crate is put behind it.
    hud->AddItem(Handle<GameObject>(77, nullptr));
    Model* model = new Model;
    model->size_ = Vector3(4, 6, 8);
    crate->AddComponent("Model", model);
    logic_->AddToPlayerHud(crate->GetHandle());
    // Handing an object to the HUD halves its model's size on each axis: (4, 6, 8) becomes (2, 3,
    // 4).
    EXPECT_EQ(model->size_, Vector3(2, 3, 4));
    ASSERT_EQ(hud->GetItems().size(), 2u);
    EXPECT_EQ(hud->GetItems().back().GetId(), crate->GetId());
}

}  // namespace
}  // namespace Vantorin
