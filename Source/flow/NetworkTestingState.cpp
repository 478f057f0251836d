/*
 * Runs network tests from a tweak bar and checks the bit, link, session and random number code
 * each time the screen is initialized. Load creates the bar, the cursor and a caption and readies
 * the network modules; Initialize then runs the self-checks and fills the bar, so it has to come
 * after Load. The test buttons all lead to RunTest, which steps a NetworkTestRun to its end on the
 * calling thread and keeps its results. The connection type, seed, timings and pass hook are
 * members read when a test runs, so a change to them takes effect from the next test.
 */
#include "flow/NetworkTestingState.h"

#include <cstdint>
#include <cstdio>

#include "core/Assert.h"
#include "core/Events.h"
#include "core/Factory.h"
#include "core/FrameTime.h"
#include "core/GameObject.h"
#include "core/PRNG.h"
#include "core/Transform.h"
#include "core/TweakBar.h"
#include "flow/DebugHotKeys.h"
#include "flow/GameLogic.h"
#include "flow/MainMenu.h"
#include "input/Input.h"
#include "network/BaseSocket.h"
#include "network/BitStreamSelfTest.h"
#include "network/Link.h"
#include "network/Listener.h"
#include "network/MessageSerializer.h"
#include "network/Network.h"
#include "network/NetworkIdComponent.h"
#include "network/Session.h"
#include "rendering/Graphics.h"
#include "rendering/Sprite.h"
#include "rendering/Text.h"

namespace Vantorin {

namespace {

#if VANTORIN_DEVELOPMENT
// The network system's rates in KiB a second, for the engine bar.
void GetSendKilobytes(void* value, void*) {
    *static_cast<float*>(value) =
        Network::Exists() ? Network::Instance()->GetSendRate() / 256.0f : 0.0f;
}
// Shows 0 while no Network exists, so the bar can go on polling before the system is up or after
// it is gone.
void GetReceiveKilobytes(void* value, void*) {
    *static_cast<float*>(value) =
        Network::Exists() ? Network::Instance()->GetReceiveRate() / 256.0f : 0.0f;
}
#endif

void PrintCompleted(const char* name, int iterations) {
    std::printf("Completed %s with %d iteration!\n", name, iterations);
    std::fflush(stdout);
}

// Each call returns a new generator with the constants network ids use, so two of them start out
// alike and share no state.
PRNG::LCG IdGenerator() {
    return PRNG::LCG(NetworkIdComponent::kRandomMultiplier, NetworkIdComponent::kRandomIncrement);
}

}  // namespace

NetworkTestingState::NetworkTestingState() : BaseLevel("NetworkTestingState") {
#if VANTORIN_DEVELOPMENT
    TweakBar* bar = TweakBar::GetMainBar();
    if (bar == nullptr) return;
    bar->SetGroup("NETWORK");
    bar->AddButton(
        "Enter Testing", [this] { EnterTesting(); }, "label='Enter Testing'");
    bar->AddButton(
        "Start Thread", [this] { StartThread(); }, "label='Start Thread'");
    // With no set callback the bar shows the value read-only.
    bar->AddVarCB("Send KB/s", TW_TYPE_FLOAT, nullptr, &GetSendKilobytes, nullptr, "");
    bar->AddVarCB("Recv KB/s", TW_TYPE_FLOAT, nullptr, &GetReceiveKilobytes, nullptr, "");
    bar->CloseGroup();
#endif
}

NetworkTestingState::~NetworkTestingState() {
    // Unload leaves the pointer null, so after a normal unload this deletes nothing; it matters
    // when the state is destroyed while still loaded.
    delete testBar_;
    // The program may end with the state on top, unloaded or not.
    if (Graphics::Exists() && Graphics::Instance()->overlay_ == &cursor_)
        Graphics::Instance()->overlay_ = nullptr;
}

void NetworkTestingState::EnterTesting() {
    // Every state goes, not only the top one: pressed over the pause menu or
    // the level editor, a change alone would leave the level running under
    // the testing screen.
    if (GameLogic::Exists()) GameLogic::Instance()->RequestReplaceAllStates(this);
}

void NetworkTestingState::StartThread() {
    if (!Network::Exists()) return;
    if (!Network::Instance()->StartIdleThread()) {
        std::printf("Thread already started!\n");
    } else {
        std::printf("Thread started!\n");
    }
    std::fflush(stdout);
}

void NetworkTestingState::Load() {
    // Entered at start-up the assets are not there yet; from a running game
    // they are.
    if (Graphics::Exists() && Graphics::Instance()->textures_.empty()) LoadAssets();
    LoadLevelFile();
    if (Factory::Exists()) {
        cursor_ = Factory::Instance()->CreateObject("Objects/Mouse.kvd");
        // Where the results go, for a build that shows no bars.
        if (GameObject* caption = Factory::Instance()->CreateObject("Objects/TestText.kvd").Get()) {
            if (Transform* transform = caption->GetComponent<Transform>())
                transform->position_ = Vector3(-0.9f, -0.6f, 0.0f);
            if (Text* text = caption->GetComponent<Text>()) {
                text->size_ = 9.0f;
                text->color_ = Vector4(0.4f, 1.0f, 0.3f, 1.0f);
                text->SetText(
                    "Network testing\nPick a connection and a test\n"
                    "in the NetworkTesting bar;\nresults go to the console",
                    true);
            }
        }
    }
    if (Graphics::Exists()) {
        Graphics& graphics = *Graphics::Instance();
        // The overlay is the address of the handle member, not of the object, so it must be
        // withdrawn before this state is destroyed. Unload and the destructor compare that address
        // first, which leaves an overlay set by another state alone.
        graphics.overlay_ = &cursor_;
        // Drawn once, as the overlay, over the bars.
        GameObject* cursor = cursor_.Get();
        if (Sprite* sprite = cursor != nullptr ? cursor->GetComponent<Sprite>() : nullptr)
            graphics.RemoveSprite(sprite);
    }

    // A second Load without an Unload between them would otherwise leak the old bar and leave two
    // with one name.
    delete testBar_;
    testBar_ = new TweakBar(kTestBarName);
    const std::string bar = std::string(kTestBarName);
    // Each definition string starts with the bar's name, which is how the library knows which bar
    // to change.
    TwDefine((bar + " color='60 240 30' alpha=240").c_str());
    TwDefine((bar + " size='900 640'").c_str());
    TwDefine((bar + " refresh=0.5").c_str());
    TwDefine((bar + " valueswidth=170").c_str());

    // Builds the socket layer's test remotes; nothing here uses them.
    CreateTestRemotes();
    // The link, serializer and listener may already be up, so each is initialized only when it
    // reports that it is not.
    if (!Link::IsModuleInitialized()) Link::SetModuleInitialized(true);
    if (MessageSerializer::Exists() && !MessageSerializer::Instance()->IsInitialized())
        MessageSerializer::Instance()->Initialize();
    if (!Listener::IsInitialized()) Listener::Initialize(GetBroadcastPort());
}

void NetworkTestingState::Initialize() {
    SetupDebugHotKeys();
    // A connection type picked earlier does not survive initializing again.
    connectionType_ = NetworkTestRun::Peer;

    TestClearBits();
    TestCopyBits();
    if (!Link::RunSelfTests()) LogError("The link's self-tests failed.");
    if (!Session::RunSelfTest()) LogError("The session's self-test failed.");
    // The results of both generator checks can be dropped here because they log their own
    // failures.
    Test_LCG_Seed();
    Test_LCG_Rand();

    if (testBar_ == nullptr) return;
    // Initialized again (the state changed to itself): the items anew.
    testBar_->Clear();
    const TwEnumVal connections[] = {{NetworkTestRun::Peer, "Peer"},
                                     {NetworkTestRun::Client, "Client"},
                                     {NetworkTestRun::Server, "Server"},
                                     {NetworkTestRun::LoopbackStarter, "Loopback_Starter"},
                                     {NetworkTestRun::LoopbackListener, "Loopback_Listener"}};
    // The count has to match the array above: a connection added there needs this number raised
    // too.
    const TwType connectionType = TwDefineEnum("ConnectionTypes", connections, 5);
    // The bar writes the choice straight into the member through this pointer, so the bar must not
    // outlive the state.
    testBar_->AddVar(TweakBar::ReadWrite, "Connection_Negotiation", connectionType,
                     &connectionType_, "");
    testBar_->AddSeparator("", "");
    testBar_->AddButton(
        "Test Single Message Across Session", [this] { TestSingleMessage(); }, "");
    testBar_->AddButton(
        "Test Many Messages Across Session", [this] { TestManyMessages(); }, "");
    testBar_->AddButton(
        "Test Many Messages Across Session with 50% of packets sent being dropped",
        [this] { TestManyMessagesWithDrops(); }, "");
    testBar_->AddButton(
        "Test Many Messages Across Session with single packet id always dropping",
        [this] { TestManyMessagesWithDroppedPacketId(); }, "");
}

void NetworkTestingState::Update() {
    MainMenu::StepCursor(cursor_.Get());
}

void NetworkTestingState::Unload() {
    // The bar goes first because its buttons capture this state and its variable points into it.
    delete testBar_;
    testBar_ = nullptr;
    EndLevel();
    if (Events::Exists()) Events::Instance()->Clear();
    if (Graphics::Exists() && Graphics::Instance()->overlay_ == &cursor_)
        Graphics::Instance()->overlay_ = nullptr;
    cursor_ = Handle<GameObject>();
}

void NetworkTestingState::TestSingleMessage() {
    RunTest(NetworkTestRun::SingleMessage);
}

void NetworkTestingState::TestManyMessages() {
    RunTest(NetworkTestRun::ManyMessages);
}

void NetworkTestingState::TestManyMessagesWithDrops() {
    RunTest(NetworkTestRun::ManyMessagesWithDrops);
}

void NetworkTestingState::TestManyMessagesWithDroppedPacketId() {
    RunTest(NetworkTestRun::ManyMessagesWithDroppedPacketId);
}

// Blocks until the test ends or the pass hook returns false. The run is a local object, so its
// destructor closes the session and frees the messages on either way out.
void NetworkTestingState::RunTest(NetworkTestRun::Test test) {
    int type = connectionType_;
    // SetConnectionType stores any int, so the value is checked before the cast: 7, for example,
    // runs as Peer.
    if (type < NetworkTestRun::Peer || type > NetworkTestRun::LoopbackListener)
        type = NetworkTestRun::Peer;
    NetworkTestRun run(static_cast<Connection>(type), test,
                       seed_ != 0 ? seed_ : NetworkTestRun::ClockSeed(), timings_);
    // The hook is asked only after a pass that leaves the test unfinished; once Step returns false
    // it is not called again.
    while (run.Step()) {
        if (passHook_ && !passHook_()) {
            std::printf("The test stops: the program is closing.\n");
            std::fflush(stdout);
            break;
        }
    }
    // Copied before the run is destroyed; a test that was stopped early leaves the counts it had
    // reached.
    lastResults_ = run.GetResults();
}

bool NetworkTestingState::Test_LCG_Seed() {
    constexpr int kIterations = 100;
    bool ok = true;
    // Unsigned: the seeds wrap around 32 bits.
    uint32_t seed = 0;
    for (int i = 0; i < kIterations; ++i) {
        PRNG::LCG first = IdGenerator();
        PRNG::LCG second = IdGenerator();
        first.Seed(seed);
        second.Seed(seed);
        // The expected first draw is worked out independently in 32-bit unsigned arithmetic, and
        // the mask keeps the low 31 bits so that the cast cannot turn negative. For seed 0 the
        // product vanishes and the increment's low 31 bits remain.
        const int expected = static_cast<int>(
            (seed * NetworkIdComponent::kRandomMultiplier + NetworkIdComponent::kRandomIncrement) &
            0x7FFFFFFFu);
        const int a = first.Rand();
        const int b = second.Rand();
        // Comparing with the expected value as well catches two generators that agree on the same
        // wrong number.
        if (a != b || a != expected) {
            LogError("Two generators seeded with %u gave %d and %d; %d was expected.", seed, a, b,
                     expected);
            ok = false;
        }
        // Spreads the seeds over the 32-bit range: 0 is followed by 0 - 19088744, which wraps to
        // 4275878552.
        seed = seed * 19088743u - 19088744u;
    }
    // Printed whether or not a seed failed; the return value carries the outcome.
    PrintCompleted("Vantorin::NetworkTestingState::Test_LCG_Seed", kIterations);
    return ok;
}

bool NetworkTestingState::Test_LCG_Rand() {
    constexpr int kIterations = 65535;
    bool ok = true;
    PRNG::LCG generator = IdGenerator();
    for (int i = 0; i < kIterations; ++i) {
        const int drawn = generator.Rand();
        // A draw with its top bit set would show up here as a negative int.
        if (drawn < 0 || static_cast<uint32_t>(drawn) > 0x7FFFFFFFu) {
            LogError("The generator drew %d, outside 0..2^31 - 1.", drawn);
            ok = false;
            // One bad draw settles the result, so the loop stops rather than log thousands more.
            break;
        }
    }
    PrintCompleted("Vantorin::NetworkTestingState::Test_LCG_Rand", kIterations);
    return ok;
}

}  // namespace Vantorin
