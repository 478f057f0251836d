#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "HostilePeer.h"
#include "LoopbackMatch.h"
#include "network/AddCartMessage.h"
#include "network/MessageRouter.h"
#include "network/PlayerIDMessage.h"
#include "network/SelectCartMessage.h"

namespace Vantorin {
namespace {

using SteadyClock = std::chrono::steady_clock;

// What the network arena may hold at once in these matches, in blocks: a
// session at all its bounds (1,024 held messages and their records, 4,096
// queued messages, 80 packets) twice over, the main thread's 4,096 handed
// over messages and their records, and a few hundred blocks of everything
// else. Without the bounds a hostile peer takes the whole arena within
// seconds.
constexpr int kLiveBlocksBound = 2 * (2 * 1024 + 4096 + 80) + 2 * 4096 + 500;

// Objects with network ids 1..kObjects on the server.
constexpr int kObjects = 8;

// A real player's action: a SelectCart numbered i, its ids running through
// the objects so that the order of arrival can be checked.
struct Numbered {
    int cart;
    int selector;
    bool operator==(const Numbered& other) const {
        return cart == other.cart && selector == other.selector;
    }
};
Numbered NumberOf(int i) {
    return Numbered{1 + i % kObjects, 1 + (i / kObjects) % kObjects};
}

// The game server over real loopback, a real player (a client network
// thread) and a hostile peer; the test's thread plays both main threads.
class HostilePeerTest : public ::testing::TestWithParam<int>, public LoopbackFixture {
public:
    // The cases: what the hostile peer does beside the real player. Each
    // ends with the player's actions routed and its last ones on their way.

    // A requester that has its acceptance but never confirms, and sends
    // full packets to its pending session: it is dropped after the
    // handshake's 3 s, having made the server keep nothing; the player
    // joins then.
    void NeverConfirms() {
        ASSERT_TRUE(hostile_.Connect(5.0));
        player_.Start();
        Run(3.5, Flood(MessageType::PlayerId, 120.0, false));
        ASSERT_TRUE(JoinPlayer(10.0));
        Run(1.0, nullptr);
    }
    // A client that leaves one packet number out, then sends many full
    // packets: the server holds what its bound allows and leaves the rest
    // unacknowledged.
    void SkipsANumberThenFloods() {
        ASSERT_TRUE(JoinPlayer(10.0));
        ASSERT_TRUE(HostileJoins(5.0));
        hostile_.SkipNext();
        Run(3.0, Flood(MessageType::PlayerId, 120.0, true));
    }
    // A client that sends valid actions at ten times what a link carries,
    // acknowledging what the server sends: the server paces it, and the
    // player is not held back.
    void FloodsWithActions() {
        ASSERT_TRUE(JoinPlayer(10.0));
        ASSERT_TRUE(HostileJoins(5.0));
        Run(4.0, Flood(MessageType::AddCart, 300.0, true));
    }
    // The same, acknowledging nothing, while the server plays too: what is
    // relayed to it piles up until it falls too far behind and is ended.
    void FloodsWithoutAcknowledging() {
        ASSERT_TRUE(JoinPlayer(10.0));
        ASSERT_TRUE(HostileJoins(5.0));
        auto flood = Flood(MessageType::AddCart, 300.0, false);
        int routed = 0;
        const size_t clients = server_->GetClients().size();
        Run(
            15.0,
            [&](double elapsed) {
                flood(elapsed);
                for (; routed < static_cast<int>(elapsed * 500.0); ++routed) {
                    AddCartMessage* action = server_->CreateMessage<AddCartMessage>();
                    action->cartId_ = 1 + routed % kObjects;
                    action->trainId_ = 1;
                    router_->RouteMessage(NetworkMessageBundleConst{action, -1});
                }
            },
            [&] { return server_->GetClients().size() < clients; });
        Run(1.0, nullptr);
    }
    // A stream of connect requests that never confirm, one every 0.05 s,
    // while the player joins: the silent pending requester gives way.
    void FloodsWithRequests() {
        auto requests = std::make_shared<int>(0);
        auto flood = [this, requests](double elapsed) {
            for (; *requests < static_cast<int>(elapsed * 20.0) + 1; ++*requests)
                hostile_.SendRequest();
        };
        Run(1.0, flood);
        const auto start = SteadyClock::now();
        player_.Start();
        ASSERT_TRUE(Run(10.0, flood, [this] { return player_.playerId >= 0; }));
        joinSeconds_ = std::chrono::duration<double>(SteadyClock::now() - start).count();
        Run(1.0, flood);
    }

protected:
    HostilePeerTest() : hostile_(discovery_.GetSerializer()) {
        NetworkOptions options;
        options.server = true;
        server_ = std::make_unique<Network>(options);
        router_ = std::make_unique<MessageRouter>();
        MessageRouter::SetAction(
            MessageType::SelectCart,
            {nullptr, [this](NetworkMessageBase& message, GameObject&, GameObject*) {
                 applied_.push_back(Of(message));
             }});
        PlaceCrates(kObjects);
        player_.onAction = [this](const NetworkMessageBase& message) {
            if (message.type_ == MessageType::SelectCart) seen_.push_back(Of(message));
        };
    }
    ~HostilePeerTest() override {
        player_.Stop();
        server_->Update();
        MessageRouter::SetAction(MessageType::SelectCart, {});
        router_.reset();
        server_.reset();
    }

    static Numbered Of(const NetworkMessageBase& message) {
        const auto& cart = static_cast<const SelectCartMessage&>(message);
        return Numbered{cart.cartId_, cart.selectorId_};
    }

    // Runs the server's frame and the player's for `seconds` or until
    // `until`; `each` is called every pass with the seconds gone, and the
    // player routes its next action every 20 ms while `playing` is set.
    bool Run(double seconds, const std::function<void(double)>& each,
             const std::function<bool()>& until = nullptr) {
        const auto start = SteadyClock::now();
        auto nextAction = start;
        for (;;) {
            const double elapsed =
                std::chrono::duration<double>(SteadyClock::now() - start).count();
            if (elapsed >= seconds) return false;
            if (each) each(elapsed);
            if (playing_ && player_.connected && SteadyClock::now() >= nextAction) {
                Play();
                nextAction += std::chrono::milliseconds(20);
            }
            server_->Update();
            player_.Pump();
            mostLive_ = std::max(mostLive_, memory_.GetLiveCount());
            if (until && until()) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }
    void Play() {
        const Numbered number = NumberOf(static_cast<int>(sent_.size()));
        SelectCartMessage* message = server_->CreateMessage<SelectCartMessage>();
        message->cartId_ = number.cart;
        message->selectorId_ = number.selector;
        sent_.push_back(number);
        player_.queues.send.push(NetworkMessageBundleConst{message, -1});
        player_.queues.Ring();
    }
    bool JoinPlayer(double seconds) {
        if (!player_.thread.IsStarted()) player_.Start();
        return Run(seconds, nullptr, [this] { return player_.playerId >= 0; });
    }
    bool HostileJoins(double seconds) {
        if (!hostile_.Connect(seconds)) return false;
        const std::set<int> before = server_->GetClients();
        const bool joined = Run(
            seconds, [this](double) { hostile_.Send({}, true); },
            [&] { return server_->GetClients().size() > before.size(); });
        for (int id : server_->GetClients())
            if (before.count(id) == 0) hostileId_ = id;
        return joined;
    }
    // Full packets of `kind` (113 actions or 313 player ids each) at `rate`
    // a second, reading the server's datagrams or not.
    std::function<void(double)> Flood(int kind, double rate, bool acknowledge) {
        auto messages = std::make_shared<std::vector<std::unique_ptr<NetworkMessageBase>>>();
        for (int i = 0; i < Session::kMaxMessagesPerPacket; ++i) {
            if (kind == MessageType::AddCart) {
                auto cart = std::make_unique<AddCartMessage>();
                cart->cartId_ = 1 + i % kObjects;
                cart->trainId_ = 1 + (i / kObjects) % kObjects;
                messages->push_back(std::move(cart));
            } else {
                messages->push_back(std::make_unique<PlayerIDMessage>());
            }
        }
        auto sent = std::make_shared<int>(0);
        return [this, messages, sent, rate, acknowledge](double elapsed) {
            if (acknowledge) hostile_.ReadAll();
            std::vector<const NetworkMessageBase*> packet;
            for (const auto& message : *messages) packet.push_back(message.get());
            while (*sent < static_cast<int>(elapsed * rate)) {
                hostile_.Send(packet);
                ++*sent;
            }
        };
    }

    std::unique_ptr<Network> server_;
    std::unique_ptr<MessageRouter> router_;
    ThreadClient player_;
    HostilePeer hostile_;
    bool playing_ = true;
    std::vector<Numbered> sent_;
    std::vector<Numbered> applied_;  // the player's actions as the server applied them
    std::vector<Numbered> seen_;     // as the server relayed them back to the player
    int mostLive_ = 0;
    double joinSeconds_ = 0.0;
    int hostileId_ = -1;
};

struct HostileCase {
    const char* name;
    void (HostilePeerTest::*run)();
    // Whether the server ends the hostile peer's session with its report
    // (otherwise it is paced, or dropped quietly before it joins).
    bool ended;
};

const HostileCase kCases[] = {
    {"NeverConfirms", &HostilePeerTest::NeverConfirms, false},
    {"SkipsANumberThenFloods", &HostilePeerTest::SkipsANumberThenFloods, false},
    {"FloodsWithActions", &HostilePeerTest::FloodsWithActions, false},
    {"FloodsWithoutAcknowledging", &HostilePeerTest::FloodsWithoutAcknowledging, true},
    {"FloodsWithRequests", &HostilePeerTest::FloodsWithRequests, false},
};

// Nothing a hostile peer sends stops the server or holds the player up: the
// arena stays within its bound, the player stays and every one of its
// actions is applied and comes back, in order.
TEST_P(HostilePeerTest, NeitherStopsTheServerNorHoldsThePlayerUp) {
    const HostileCase& c = kCases[GetParam()];
    testing::internal::CaptureStdout();
    (this->*c.run)();
    const bool playing = player_.playerId >= 0;
    playing_ = false;
    if (playing) Run(20.0, nullptr, [this] { return seen_.size() >= sent_.size(); });
    const std::string printed = testing::internal::GetCapturedStdout();
    if (HasFatalFailure()) return;

    ASSERT_TRUE(playing);
    EXPECT_TRUE(server_->GetClients().count(player_.playerId)) << "the player is still in";
    EXPECT_GT(sent_.size(), 20u);
    EXPECT_EQ(applied_, sent_) << printed;
    EXPECT_EQ(seen_, sent_) << printed;
    EXPECT_LE(mostLive_, kLiveBlocksBound);
    EXPECT_EQ(printed.find("fell too far behind") != std::string::npos, c.ended) << printed;
    const std::string report =
        "Client " + std::to_string(hostileId_) + " fell too far behind and was disconnected.";
    if (c.ended) {
        EXPECT_NE(printed.find(report), std::string::npos) << printed;
    }
    if (joinSeconds_ > 0.0) {
        EXPECT_LT(joinSeconds_, 3.0);
    }
    RecordProperty("most_live_blocks", mostLive_);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostilePeerTest,
                         ::testing::Range(0, static_cast<int>(std::size(kCases))),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(kCases[info.param].name);
                         });

}  // namespace
}  // namespace Vantorin
