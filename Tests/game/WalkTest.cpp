#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "combat/Player.h"
#include "core/Clock.h"
#include "core/Core.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/Settings.h"
#include "core/StateMachine.h"
#include "core/System.h"
#include "core/TempFolder.h"
#include "core/Transform.h"
#include "core/TwBar.h"
#include "flow/GameLogic.h"
#include "flow/GameState.h"
#include "flow/PauseMenu.h"
#include "flow/PauseMenuState/ExitConfirm.h"
#include "flow/PauseMenuState/OptionsState.h"
#include "flow/PauseMenuState/PauseMenuState.h"
#include "flow/Slider.h"
#include "game/Entry.h"
#include "physics/Body.h"
#include "platform/FrameCapture.h"
#include "rendering/Camera.h"
#include "rendering/Graphics.h"
#include "rendering/GraphicsHarness.h"
#include "sound/Sound.h"

namespace Vantorin {
namespace {

// Ticks of the clock a frame: 1/60 s, rounded up so a frame is never
// shorter than the frame lock.
constexpr int64_t kFrameTicks = (Clock::kTicksPerSecond + 59) / 60;

// A key goes down or up through the window's event queue (a press and its
// release come in different frames: a frame whose last key message is a
// release holds no press).
void Key(SDL_Keycode symbol, bool down) {
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = symbol;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(symbol);
    SDL_PushEvent(&event);
}

// Walks the game as a player would, from inside the program's own loop: the
// last system of every frame. It moves the clock on by one frame, looks at
// the state on top, presses keys through the window's event queue and saves
// the frame when a screen has settled. Each screen is awaited by name with a
// generous limit; one that never comes is named, its frame saved, and the
// window closed.
class WalkDriver : public System {
public:
    WalkDriver(std::atomic<int64_t>& clock, std::string folder)
        : clock_(clock), folder_(std::move(folder)) {}

    const char* GetName() const override { return "Walk"; }
    void HandleMessage(Message*) override {}
    void Update() override {
        clock_ += kFrameTicks;
        ++frames_;
        // The development build's bars would cover the small window: the
        // walk looks at the game.
        for (const auto& bar : TwGetBars()) bar->visible_ = false;
        ++inStep_;
        const GameState* top = GameLogic::Instance()->GetTopState();
        const std::string name = top != nullptr ? top->GetName() : "";
        switch (step_) {
            case 0:  // The logos; a key after 2.5 s skips the rest.
                if (Await("Introduction", name, 1)) return;
                if (inStep_ == 60) Shoot("introduction");
                if (inStep_ == 150) {
                    Key(SDLK_SPACE, true);
                    Next();
                }
                return;
            case 1:  // The main level fading in, twice a second apart; then team 0 wins.
                if (inStep_ == 2 && awaiting_) Key(SDLK_SPACE, false);
                if (Await("MainLevel1", name, 30)) return;
                if (inStep_ == 30) Shoot("level-1");
                if (inStep_ == 90) Shoot("level-2");
                if (inStep_ == 180) {
                    GameLogic& logic = *GameLogic::Instance();
                    logic.GetCombat().GetTeam(0).score_ = logic.scoreLimit_;
                    Next();
                }
                return;
            case 2:  // The win's fade, then the main menu; "Start" by the keys.
                if (Await("MainMenu", name, 600)) return;
                if (inStep_ == 60) Shoot("menu");
                if (inStep_ == 70) Key(SDLK_DOWN, true);
                if (inStep_ == 72) Key(SDLK_DOWN, false);
                if (inStep_ == 80) Key(SDLK_UP, true);
                if (inStep_ == 82) Key(SDLK_UP, false);
                if (inStep_ == 90) {
                    Key(SDLK_RETURN, true);
                    Next();
                }
                return;
            case 3:  // The fade to black, then the main level again.
                if (inStep_ == 2 && awaiting_) Key(SDLK_RETURN, false);
                if (Await("MainLevel1", name, 240)) return;
                if (inStep_ == 60) {
                    Shoot("level-3");
                    Key(SDLK_ESCAPE, true);
                    Next();
                }
                return;
            case 4:  // Escape pauses; each screen by a click; the sound at 7;
                     // Restart and Yes.
                if (inStep_ == 2 && awaiting_) Key(SDLK_ESCAPE, false);
                if (Await(PauseName(), name, 30)) return;
                if (inStep_ == 20) Shoot("pause");
                ClickAt(25, [] { return PauseItem(1); });
                if (inStep_ == 40) ShootScreen("howtoplay", 1);
                ClickAt(45, nullptr);
                ClickAt(60, [] { return PauseItem(3); });
                if (inStep_ == 75) ShootScreen("credits", 3);
                ClickAt(80, nullptr);
                ClickAt(95, [] { return PauseItem(2); });
                if (inStep_ == 110) ShootScreen("options", 2);
                DragSoundKnobTo(115, 7);
                if (inStep_ == 135) Shoot("options-7");
                ClickAt(140, [] { return Options().items_[PauseMenuState::OptionsState::kApply]; });
                ClickAt(155, [] { return PauseItem(4); });
                if (inStep_ == 170) ShootScreen("confirm", 4);
                // The press restarts the level: the release goes with the
                // next step.
                ClickAt(175, [] { return Confirm().yesButton_; });
                if (inStep_ == 178) Next();
                return;
            case 5:  // The level again, the effects at 7; Escape.
                if (inStep_ == 2 && awaiting_) Button(false);
                if (Await("MainLevel1", name, 30)) return;
                if (inStep_ == 10 && Sound::Exists())
                    effectsAfterRestart_ = Sound::Instance()->GetEffectsVolume();
                if (inStep_ == 20) {
                    Key(SDLK_ESCAPE, true);
                    Next();
                }
                return;
            case 6:  // Paused again: Exit and Yes end the program.
                if (inStep_ == 2 && awaiting_) Key(SDLK_ESCAPE, false);
                if (Await(PauseName(), name, 30)) return;
                ClickAt(10, [] { return PauseItem(5); });
                if (inStep_ == 25) ShootScreen("exit", 4);
                ClickAt(30, [] { return Confirm().yesButton_; });
                if (inStep_ == 100) {
                    failures_.push_back("Exit and Yes did not end the program");
                    Close();
                }
                return;
            default:
                if (frames_ > limit_) Close();
                return;
        }
    }

    std::vector<std::string> reached_;
    std::vector<std::string> failures_;
    std::map<std::string, std::string> shots_;
    float effectsAfterRestart_ = -1.0f;

private:
    static const char* PauseName() { return "PauseMenuGameStateName"; }
    static StateMachine* Menu() {
        return ComponentOf<StateMachine>(PauseMenu::Instance()->menuObject_.Get());
    }
    static State* Screen(int index) {
        StateMachine* machine = Menu();
        return machine != nullptr ? machine->GetState(index) : nullptr;
    }
    static Handle<GameObject> PauseItem(int item) {
        auto* screen =
            static_cast<PauseMenuState::PauseMenuState*>(Screen(PauseMenu::kPauseScreen));
        return screen != nullptr ? screen->items_[item] : Handle<GameObject>();
    }
    static PauseMenuState::OptionsState& Options() {
        return *static_cast<PauseMenuState::OptionsState*>(Screen(PauseMenu::kOptions));
    }
    static PauseMenuState::ExitConfirm& Confirm() {
        return *static_cast<PauseMenuState::ExitConfirm*>(Screen(PauseMenu::kConfirm));
    }
    // The pixel the mouse goes to so that the pause menu's pointer lands on
    // the point: the point less the pointer's offset, seen through the last
    // frame's camera.
    static void MoveMouseTo(const Vector3& point) {
        const Graphics& graphics = *Graphics::Instance();
        const Vector3 clip = Vector3TransformCoord(
            Vector3(point.x - PauseMenu::kPointerDx, point.y - PauseMenu::kPointerDy, 0.0f),
            graphics.viewProjection_);
        SDL_Event event = {};
        event.type = SDL_MOUSEMOTION;
        event.motion.x =
            int((clip.x + 1.0f) * 0.5f * float(graphics.presentParams_.backBufferWidth));
        event.motion.y =
            int((1.0f - clip.y) * 0.5f * float(graphics.presentParams_.backBufferHeight));
        Push(event);
    }
    static void Button(bool down) {
        SDL_Event event = {};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        Push(event);
    }
    // From frame `at` of the step: the mouse onto the object (none: stays
    // where it is), the left button down three frames later and up two
    // frames after that.
    template <class Target>
    void ClickAt(int at, Target target) {
        if (inStep_ == at) {
            if constexpr (!std::is_same_v<Target, std::nullptr_t>) {
                const Transform* transform = ComponentOf<Transform>(target().Get());
                if (transform == nullptr) {
                    failures_.push_back("nothing to click at frame " + std::to_string(at));
                    Shoot("stuck");
                    Close();
                    return;
                }
                MoveMouseTo(transform->position_);
            }
        }
        if (inStep_ == at + 3) Button(true);
        if (inStep_ == at + 5) Button(false);
    }
    // Holds the select control on the sound knob and moves it to a stop.
    void DragSoundKnobTo(int at, int stop) {
        using PauseMenuState::OptionsState;
        if (inStep_ == at) {
            const Transform* knob =
                ComponentOf<Transform>(Options().items_[OptionsState::kSound].Get());
            if (knob != nullptr) MoveMouseTo(knob->position_);
        }
        if (inStep_ == at + 3) Button(true);
        if (inStep_ == at + 6) {
            const Slider* slider = Options().Knob(OptionsState::kSound);
            const Transform* knob =
                ComponentOf<Transform>(Options().items_[OptionsState::kSound].Get());
            if (slider != nullptr && knob != nullptr)
                MoveMouseTo(Vector3(slider->leftEnd_.x + float(stop) * slider->intervalLength_,
                                    knob->position_.y, 0.0f));
        }
        if (inStep_ == at + 12) Button(false);
    }
    // Saves the frame when the pause menu shows the screen, else a failure.
    void ShootScreen(const std::string& shot, int screen) {
        StateMachine* machine = Menu();
        if (machine != nullptr && machine->GetCurrentState() == screen) {
            Shoot(shot);
            return;
        }
        failures_.push_back(shot + " did not show");
        Shoot("stuck");
        Close();
    }
    // True (after the report) while the state is not yet on top: the step
    // waits `limit` frames for it.
    bool Await(const std::string& wanted, const std::string& top, int limit) {
        if (top == wanted) {
            if (awaiting_) {
                awaiting_ = false;
                reached_.push_back(wanted);
                inStep_ = 1;
            }
            return false;
        }
        if (!awaiting_) {
            failures_.push_back("left " + wanted + " for " + top + " too early");
        } else if (inStep_ <= limit) {
            return true;
        } else {
            failures_.push_back("never reached " + wanted + " (on " + top + ")");
        }
        Shoot("stuck");
        Close();
        return true;
    }
    void Next() {
        ++step_;
        inStep_ = 0;
        awaiting_ = true;
    }
    void Shoot(const std::string& name) {
        const std::string path = folder_ + "/" + name + ".png";
        if (FrameCapture::SaveBackBuffer(*Graphics::Instance()->GetDevice(), path))
            shots_[name] = path;
        else
            failures_.push_back("could not save " + path);
    }
    static void Push(SDL_Event event) { SDL_PushEvent(&event); }
    void Close() {
        step_ = 99;
        SDL_Event event = {};
        event.type = SDL_QUIT;
        Push(event);
    }

    std::atomic<int64_t>& clock_;
    std::string folder_;
    int step_ = 0;
    int inStep_ = 0;
    bool awaiting_ = true;
    int frames_ = 0;
    const int limit_ = 3000;
};

// Plays the first player in the main level, opened at once: it appears at
// its spawn point, W, D, S and A push it (the camera glides after it), a
// wheel notch zooms, E fires the pistol, R holds the jet pack. It records
// what it saw and saves a frame after each step.
class PlayerDriver : public System {
public:
    PlayerDriver(std::atomic<int64_t>& clock, std::string folder)
        : clock_(clock), folder_(std::move(folder)) {}

    const char* GetName() const override { return "PlayerWalk"; }
    void HandleMessage(Message*) override {}
    void Update() override {
        clock_ += kFrameTicks;
        for (const auto& bar : TwGetBars()) bar->visible_ = false;
        ++frame_;
        const Body* body = PlayerBody();
        if (frame_ == 1) startState_ = PlayerState();
        if (frame_ == 150) {
            spawnedState_ = PlayerState();
            Shoot("spawned");
        }
        // Each push key held 40 frames: where the body went, and the camera.
        static const SDL_Keycode kPushes[] = {SDLK_w, SDLK_d, SDLK_s, SDLK_a};
        for (int k = 0; k < 4; ++k) {
            const int at = 160 + 50 * k;
            if (frame_ == at) {
                before_[k] = body != nullptr ? body->position_ : Vector3();
                Key(kPushes[k], true);
            }
            if (frame_ == at + 40) {
                Key(kPushes[k], false);
                moves_[k] = (body != nullptr ? body->position_ : Vector3()) - before_[k];
                if (k == 0) Shoot("pushed");
            }
        }
        if (frame_ == 400) {
            cameraZ_[0] = CameraZ();
            SDL_Event event = {};
            event.type = SDL_MOUSEWHEEL;
            event.wheel.y = 1;
            event.wheel.preciseY = 1.0f;
            event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
            SDL_PushEvent(&event);
        }
        if (frame_ == 440) {
            cameraZ_[1] = CameraZ();
            cameraToPlayer_ = CameraXY() - (body != nullptr ? body->position_ : Vector3());
            Shoot("zoomed");
        }
        // Sound plays in real time while this clock is faked: a short shot
        // may have ended by the time the walk looks on a busy machine, so
        // the shot counts its start; the jet pack's loop still plays.
        if (frame_ == 450) {
            pistolStarts_ = Starts("pistol");
            Key(SDLK_e, true);
        }
        if (frame_ == 452) Key(SDLK_e, false);
        if (frame_ == 456) {
            bullets_ = Count("Objects/PistolBullet.kvd");
            pistol_ = Starts("pistol") > pistolStarts_;
            Shoot("pistol");
        }
        if (frame_ == 470) {
            jetpackStarts_ = Starts("jetpack");
            Key(SDLK_r, true);
        }
        if (frame_ == 490) {
            jetpack_ =
                Starts("jetpack") > jetpackStarts_ && Sound::Instance()->IsPlaying("jetpack");
            Shoot("jetpack");
        }
        if (frame_ == 500) Key(SDLK_r, false);
        if (frame_ == 520) {
            SDL_Event event = {};
            event.type = SDL_QUIT;
            SDL_PushEvent(&event);
        }
    }

    int startState_ = -1, spawnedState_ = -1;
    Vector3 before_[4], moves_[4];
    float cameraZ_[2] = {};
    Vector3 cameraToPlayer_;
    int bullets_ = 0;
    bool pistol_ = false, jetpack_ = false;
    std::map<std::string, std::string> shots_;

private:
    static Player* FirstPlayer() {
        return GameLogic::Exists() ? GameLogic::Instance()->GetCombat().GetFirstPlayer() : nullptr;
    }
    static const Body* PlayerBody() {
        const Player* player = FirstPlayer();
        return player != nullptr ? player->GetBody() : nullptr;
    }
    static int PlayerState() {
        const Player* player = FirstPlayer();
        const StateMachine* machine = player != nullptr ? player->GetStateMachine() : nullptr;
        return machine != nullptr ? machine->GetCurrentState() : -1;
    }
    static const Transform* CameraTransform() {
        const Camera* camera = Graphics::Instance()->GetActiveCamera();
        return camera != nullptr ? camera->GetTransform() : nullptr;
    }
    static float CameraZ() {
        const Transform* eye = CameraTransform();
        return eye != nullptr ? eye->position_.z : 0.0f;
    }
    static Vector3 CameraXY() {
        const Transform* eye = CameraTransform();
        return eye != nullptr ? Vector3(eye->position_.x, eye->position_.y, 0.0f) : Vector3();
    }
    // How many times the named sound was started (-1 without sound).
    static int Starts(const std::string& name) {
        SoundEntry* entry = Sound::Exists() ? Sound::Instance()->Find(name) : nullptr;
        return entry != nullptr ? entry->starts_ : -1;
    }
    static int Count(const std::string& file) {
        int count = 0;
        for (const auto& pair : Factory::Instance()->GetObjects())
            count += pair.second->GetArchetypeFile() == file ? 1 : 0;
        return count;
    }
    void Shoot(const std::string& name) {
        const std::string path = folder_ + "/player-" + name + ".png";
        if (FrameCapture::SaveBackBuffer(*Graphics::Instance()->GetDevice(), path))
            shots_[name] = path;
    }

    std::atomic<int64_t>& clock_;
    std::string folder_;
    int frame_ = 0;
    int pistolStarts_ = 0, jetpackStarts_ = 0;
};

// A saved frame's pixels, four bytes each.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;

    explicit Picture(const std::string& path) {
        int channels = 0;
        if (unsigned char* data = stbi_load(path.c_str(), &width, &height, &channels, 4)) {
            pixels.assign(data, data + size_t(width) * size_t(height) * 4);
            stbi_image_free(data);
        }
    }
    size_t Count() const { return pixels.size() / 4; }
    // The share of the pixels in the commonest colour, each channel cut to
    // three bits: near 1 for a blank screen.
    float CommonestShare() const {
        std::map<int, size_t> counts;
        for (size_t i = 0; i < pixels.size(); i += 4)
            ++counts[(pixels[i] >> 5) << 6 | (pixels[i + 1] >> 5) << 3 | (pixels[i + 2] >> 5)];
        size_t most = 0;
        for (const auto& entry : counts) most = std::max(most, entry.second);
        return Count() == 0 ? 1.0f : float(most) / float(Count());
    }
    // The share of the pixels that `test` (red, green, blue) accepts.
    template <class Test>
    float Share(Test test) const {
        size_t hits = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            if (test(int(pixels[i]), int(pixels[i + 1]), int(pixels[i + 2]))) ++hits;
        return Count() == 0 ? 0.0f : float(hits) / float(Count());
    }
    // The share of the pixels that differ from the other picture's.
    float DifferenceFrom(const Picture& other) const {
        if (other.pixels.size() != pixels.size() || Count() == 0) return 1.0f;
        size_t differ = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            for (size_t c = 0; c < 3; ++c)
                if (std::abs(int(pixels[i + c]) - int(other.pixels[i + c])) > 8) {
                    ++differ;
                    break;
                }
        return float(differ) / float(Count());
    }
};

// Sets environment variables for its lifetime.
class Environment {
public:
    void Set(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old != nullptr, old != nullptr ? old : ""});
        setenv(name, value.c_str(), 1);
    }
    ~Environment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->had)
                setenv(it->name, it->value.c_str(), 1);
            else
                unsetenv(it->name);
        }
    }

private:
    struct Saved {
        const char* name;
        bool had;
        std::string value;
    };
    std::vector<Saved> saved_;
};

// The program from its own entry point, headless in a 320x240 window, in a
// home folder of its own (kept while this lives, so its settings can be read
// afterwards), opened at `start` (empty: the introduction), with a driver
// as the last system of every frame that moves the clock on.
class WalkProgram {
public:
    explicit WalkProgram(const char* start) {
        environment_.Set("HOME", home_.Path("home"));
        environment_.Set("XDG_CONFIG_HOME", home_.Path("config"));
        environment_.Set("XDG_DATA_HOME", home_.Path("data"));
        environment_.Set("VANTORIN_START", start);
        environment_.Set("VANTORIN_SCREENSHOT", "");
        SaveWindowedSettings(320, 240);
        std::filesystem::create_directories(Folder());
    }
    // Where the walks save their frames: "walk/" in the build folder.
    static std::string Folder() {
        return std::filesystem::path(TestPaths::kProgram).parent_path().string() + "/walk";
    }
    // Runs the program to its end; its exit status.
    int Run(System& driver) {
        Clock::SetSource([this] { return clock_.load(); });
        EngineHooks hooks;
        hooks.systems = [&driver](Core& core) { core.AddSystem(&driver); };
        char program[] = "Vantorin";
        char offline[] = "--offline";
        char* argv[] = {program, offline, nullptr};
        const int status = RunEngine(2, argv, hooks);
        Clock::SetSource(nullptr);
        return status;
    }

    std::atomic<int64_t> clock_{1000};

private:
    TempFolder home_;
    Environment environment_;
};

// The whole game from its own entry point, headless in a small window, its
// clock moved on 1/60 s a frame by the walk: the logos, a key that skips
// them, the main level, a match won by the rules, the main menu, "Start"
// and the main level again. The frames it saves stay in the build folder
// ("walk/"); each must show something (no colour covers about all of it),
// the main level must move, and each screen must show its own colours.
TEST(WalkTest, TheGameWalksFromTheLogosThroughAWonMatchAndTheMenuBackIntoTheLevel) {
    WalkProgram walk("");
    const std::string folder = WalkProgram::Folder();
    // Its own frames only: the player's walk may be saving its frames
    // ("player-*.png") beside them at the same time.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("player-", 0) != 0)
            std::filesystem::remove(entry.path());
    WalkDriver driver(walk.clock_, folder);
    const int status = walk.Run(driver);

    EXPECT_EQ(status, 0);
    EXPECT_TRUE(driver.failures_.empty()) << driver.failures_.front();
    EXPECT_EQ(driver.reached_, (std::vector<std::string>{"Introduction", "MainLevel1", "MainMenu",
                                                         "MainLevel1", "PauseMenuGameStateName",
                                                         "MainLevel1", "PauseMenuGameStateName"}));
    // The sound knob at 7 was applied: the settings file holds 0.7, and the
    // effects played at 0.7 once the menu closed.
    EXPECT_FLOAT_EQ(Settings().GetEffectsVolume(), 0.7f);
    EXPECT_FLOAT_EQ(driver.effectsAfterRestart_, 0.7f);
    std::map<std::string, Picture> pictures;
    for (const char* name : {"introduction", "level-1", "level-2", "menu", "level-3", "pause",
                             "howtoplay", "credits", "options", "options-7", "confirm", "exit"}) {
        ASSERT_EQ(driver.shots_.count(name), 1u) << name;
        const Picture& picture = pictures.emplace(name, Picture(driver.shots_[name])).first->second;
        ASSERT_EQ(picture.width, 320) << name;
        EXPECT_LT(picture.CommonestShare(), 0.95f) << name << " is blank";
    }
    // The first logo's gold.
    EXPECT_GT(pictures.at("introduction").Share([](int r, int g, int b) {
        return r > 180 && g > 120 && b < 110;
    }),
              0.01f);
    EXPECT_GT(pictures.at("level-2").DifferenceFrom(pictures.at("level-1")), 0.001f);
    // White items on the dark blue of space.
    const Picture& menu = pictures.at("menu");
    EXPECT_GT(menu.Share([](int r, int g, int b) { return r > 200 && g > 200 && b > 200; }),
              0.003f);
    EXPECT_GT(menu.Share([](int r, int g, int b) { return b > r && b > g && b < 110; }), 0.5f);
}

// The first player in the program, opened at the main level: dead at first,
// on foot after its tenth of a second; each push key moves it its way and
// the camera glides after it; the wheel zooms in; E fires a pistol bullet
// with its sound; R burns the jet pack with its sound. The frames stay in
// the build folder ("walk/player-*.png").
TEST(WalkTest, ThePlayerAppearsMovesZoomsAndFiresInTheMainLevel) {
    WalkProgram walk("MainLevel1");
    PlayerDriver driver(walk.clock_, WalkProgram::Folder());
    const int status = walk.Run(driver);

    EXPECT_EQ(status, 0);
    EXPECT_EQ(driver.startState_, Player::kDead);
    EXPECT_EQ(driver.spawnedState_, Player::kNormal);
    const Vector3 ways[] = {Vector3(0, 1, 0), Vector3(1, 0, 0), Vector3(0, -1, 0),
                            Vector3(-1, 0, 0)};
    for (int k = 0; k < 4; ++k) EXPECT_GT(Dot(driver.moves_[k], ways[k]), 20.0f) << k;
    // The camera glides after the player (at its own pace, behind by less
    // than the player's whole walk).
    EXPECT_LT(driver.cameraToPlayer_.Length(), 150.0f);
    EXPECT_GT(driver.cameraZ_[1], driver.cameraZ_[0] + 10.0f) << "the wheel zooms in";
    EXPECT_GE(driver.bullets_, 1);
    EXPECT_TRUE(driver.pistol_);
    EXPECT_TRUE(driver.jetpack_);
    for (const char* name : {"spawned", "pushed", "zoomed", "pistol", "jetpack"}) {
        ASSERT_EQ(driver.shots_.count(name), 1u) << name;
        EXPECT_LT(Picture(driver.shots_[name]).CommonestShare(), 0.95f) << name << " is blank";
    }
}

}  // namespace
}  // namespace Vantorin
