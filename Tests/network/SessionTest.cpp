#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "AssertRecorder.h"
#include "FakeClock.h"
#include "SessionPair.h"
#include "SimulatedNetwork.h"
#include "core/NetworkMemory.h"
#include "network/AddCartMessage.h"
#include "network/BitStream.h"
#include "network/ListenerMessage.h"
#include "network/MessageSerializer.h"
#include "network/Session.h"
#include "network/TestMessage.h"
#include "network/TestMessageNoAck.h"

namespace Vantorin {
namespace {

constexpr int kReliableType = 17;
constexpr int kUnreliableType = 18;

// A reliable message numbered by its short.
TestMessage* Reliable(int id) {
    TestMessage* message = new TestMessage();
    message->shortValue_ = static_cast<int16_t>(id);
    message->intValue_ = id % 101;
    return message;
}
// An unreliable message numbered by its float.
TestMessageNoAck* Unreliable(int id) {
    TestMessageNoAck* message = new TestMessageNoAck();
    message->floatValue_ = static_cast<float>(id);
    return message;
}
int IdOf(const NetworkMessageBase* message) {
    if (message->type_ == kReliableType)
        return static_cast<const TestMessage*>(message)->shortValue_;
    if (message->type_ == kUnreliableType)
        return static_cast<int>(static_cast<const TestMessageNoAck*>(message)->floatValue_);
    if (message->type_ == 14) return static_cast<const AddCartMessage*>(message)->cartId_ + 100000;
    return -1;
}
// Queues a message the session is expected to take.
void Queue(Session& session, NetworkMessageBase* message) {
    EXPECT_EQ(session.QueueMessage(message), Session::Ok);
}

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override { serializer_.Initialize(); }

    // What one side of a pair sent and the other received.
    struct Traffic {
        std::vector<int> reliableSent;  // in the order they were written
        std::vector<int> reliableReceived;
        std::map<int, int> unreliableReceived;  // id -> times
        std::map<int, int64_t> unreliableQueuedAt;
        double worstUnreliableAge = 0.0;
    };

    void Record(SessionPair& pair, Traffic& traffic) {
        pair.onSent = [&traffic](int side, const NetworkMessageBase* message) {
            if (side == 0 && message->reliable_) traffic.reliableSent.push_back(IdOf(message));
        };
        pair.onReceived = [this, &traffic](int side, const NetworkMessageBase* message) {
            ASSERT_EQ(side, 1);
            if (message->reliable_) {
                traffic.reliableReceived.push_back(IdOf(message));
            } else {
                const int id = IdOf(message);
                ++traffic.unreliableReceived[id];
                const double age =
                    static_cast<double>(clock_.now_ - traffic.unreliableQueuedAt[id]) /
                    Clock::kTicksPerSecond;
                traffic.worstUnreliableAge = std::max(traffic.worstUnreliableAge, age);
            }
        };
    }

    // A sent packet's wire bytes as `b` would receive them, and `a`'s address.
    static std::vector<uint8_t> Datagram(uint8_t sequence, int bitsUsed, int reliableBits,
                                         const std::vector<uint8_t>& stream = {}) {
        std::vector<uint8_t> bytes(Link::packetSize, 0);
        bytes[0] = sequence;
        bytes[4] = static_cast<uint8_t>(bitsUsed >> 8);
        bytes[5] = static_cast<uint8_t>(bitsUsed);
        bytes[6] = static_cast<uint8_t>(reliableBits >> 8);
        bytes[7] = static_cast<uint8_t>(reliableBits);
        std::copy(stream.begin(), stream.end(), bytes.begin() + Session::kStreamOffset);
        return bytes;
    }
    void InjectInto(SessionPair& pair, const std::vector<uint8_t>& bytes) {
        network_.Inject(pair.b.GetLink()->GetSocket()->GetPort(), bytes.data(),
                        static_cast<int>(bytes.size()),
                        pair.b.GetLink()->GetSocket()->GetRemote().address_);
    }

    // The owner takes the session over: the buffered messages, then every
    // one received, go to `received` by their ids.
    static void TakeOver(Session& session, std::vector<int>& received) {
        session.SetBufferingReceivedMessages(false);
        session.SetDeliverCallback([&received](Session::MessageReceived* record) {
            received.push_back(IdOf(record->message));
            Session::DeleteMessage(record->message);
            delete record;
        });
        EXPECT_EQ(session.FlushReceivedMessages(), Session::Ok);
    }

    FakeClock clock_;
    NetworkMemory memory_;
    MessageSerializer serializer_;
    SimulatedNetwork network_{clock_, 11};
};

TEST_F(SessionTest, NewPacketsAreEmptyAndASessionFitsTheArena) {
    EXPECT_TRUE(Session::RunSelfTest());
    const int live = memory_.GetLiveCount();
    Session* session = new Session();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->Close(), Session::NotOpen);
    delete session;
    EXPECT_EQ(memory_.GetLiveCount(), live);
}

TEST_F(SessionTest, IdleSessionsSendThirtyPacketsASecondAndTimeOutAfterTenSecondsOfSilence) {
    SessionPair pair;
    ASSERT_EQ(pair.Pump(clock_, 2.0), Session::Ok);
    // Nothing queued: empty packets still carry the acknowledgements.
    EXPECT_NEAR(pair.a.GetLink()->GetPacketsSent(), 60, 2);
    EXPECT_NEAR(pair.a.GetStatistics().packetsPerTick.GetMean(), 0.5f, 0.1f);
    EXPECT_LE(pair.a.GetBufferedPacketCount(), 3) << "all but the newest acknowledged";

    // b falls silent: a times out once 10 s pass without a datagram.
    int result = Session::Ok;
    double waited = 0.0;
    while (result == Session::Ok && waited < 12.0) {
        clock_.Advance(1.0 / 120.0);
        waited += 1.0 / 120.0;
        result = pair.a.Update();
    }
    EXPECT_EQ(result, Session::TimedOut);
    EXPECT_NEAR(waited, 10.0, 0.1);
}

TEST_F(SessionTest, TheOldestPacketLaggingSeventyEightNumbersStopsNewPackets) {
    SessionPair pair;
    // b never reads, so nothing a sends is acknowledged; no timed resends.
    pair.a.SetResendTest(&Session::IsResendDueFixed, 100.0f);
    // The synchronisation seen right after each new number went out, with
    // packet 1 the oldest: the lag is the number less one.
    std::map<int, float> synchronization;
    for (int i = 0; i < 9 * 240; ++i) {
        clock_.Advance(1.0 / 240.0);
        ASSERT_EQ(pair.a.Update(), Session::Ok);
        const int sequence = pair.a.GetLink()->GetSequence();
        EXPECT_LE(sequence, Session::kLagLimit + 1);
        synchronization.emplace(sequence, pair.a.GetStatistics().synchronization);
    }
    EXPECT_NEAR(synchronization[1], 1.0f, 1e-6f);
    EXPECT_NEAR(synchronization[77], 0.012987f, 1e-5f) << "lag 76";
    EXPECT_GT(synchronization[78], 0.0f) << "lag 77 still lets a new packet go";
    EXPECT_LT(synchronization[78], 1e-6f);
    EXPECT_EQ(synchronization[79], 0.0f) << "lag 78";
    // The newest number is 78 past the oldest, as far as a receiver allows.
    EXPECT_EQ(pair.a.GetLink()->GetSequence(), Session::kLagLimit + 1);
    EXPECT_GT(pair.a.GetLink()->GetPacketsResent(), 100);
    EXPECT_EQ(pair.a.GetBufferedPacketCount(), Session::kLagLimit + 1);

    // b catches up: everything is acknowledged and new packets go out again.
    pair.a.SetResendTest(&Session::IsResendDue, Session::kResendFactor);
    Queue(pair.a, Reliable(5));
    std::vector<int> received;
    pair.onReceived = [&](int, const NetworkMessageBase* message) {
        received.push_back(IdOf(message));
    };
    ASSERT_EQ(pair.Pump(clock_, 15.0, [&] { return !received.empty(); }), Session::Ok);
    EXPECT_EQ(received, std::vector<int>{5});
    EXPECT_GT(pair.a.GetLink()->GetSequence(), Session::kLagLimit);
}

TEST_F(SessionTest, ADroppedNumberNeverLeavesSoItsSenderStallsAtTheLagLimit) {
    // The testing state's "single packet id always dropping": the number
    // stays off the wire in every resend too, so the packet is never
    // acknowledged and its messages, and every reliable one after it, never
    // arrive.
    SessionPair pair;
    std::vector<int> received;
    pair.onReceived = [&](int, const NetworkMessageBase* message) {
        received.push_back(IdOf(message));
    };
    pair.a.GetLink()->AddDroppedSequence(3);
    for (int id = 1; id <= 120; ++id) {
        Queue(pair.a, Reliable(id));
        ASSERT_EQ(pair.Pump(clock_, 1.0 / 30.0), Session::Ok);
    }
    const uint32_t wireSent = pair.a.GetLink()->GetSocket()->GetWireBytesSent();
    ASSERT_EQ(pair.Pump(clock_, 4.0), Session::Ok);

    EXPECT_EQ(pair.a.GetLink()->GetSequence(), 3 + Session::kLagLimit);
    EXPECT_EQ(pair.a.GetStatistics().synchronization, 0.0f);
    EXPECT_EQ(pair.a.GetBufferedPacketCount(), 1) << "all but the dropped one acknowledged";
    EXPECT_GT(pair.a.GetLink()->GetPacketsResent(), 100);
    EXPECT_EQ(pair.a.GetLink()->GetSocket()->GetWireBytesSent(), wireSent)
        << "its resends are all it sends, and none leaves";
    // What went before the dropped packet arrived, nothing reliable after it.
    ASSERT_FALSE(received.empty());
    EXPECT_LT(received.size(), 10u);
    for (size_t i = 0; i < received.size(); ++i) EXPECT_EQ(received[i], static_cast<int>(i) + 1);
    // b hears nothing more from a and gives up after its time-out.
    EXPECT_EQ(pair.Pump(clock_, 10.0), Session::TimedOut);
}

TEST_F(SessionTest, AReliableMessageQueuedInTheUnreliablePhaseWaitsForTheNextPacket) {
    SessionPair pair;
    std::vector<int> received;
    pair.onReceived = [&](int, const NetworkMessageBase* message) {
        received.push_back(IdOf(message));
    };
    Queue(pair.a, Unreliable(1));
    EXPECT_EQ(pair.a.Update(),
              Session::Ok);  // no reliable message: the packet turns to unreliable ones
    Queue(pair.a, Reliable(2));
    EXPECT_EQ(pair.a.Update(), Session::Ok);  // writes 1
    EXPECT_EQ(pair.a.Update(), Session::Ok);
    clock_.Advance(0.02);
    EXPECT_EQ(pair.a.Update(), Session::Ok);  // the send tick
    ASSERT_EQ(pair.a.GetLink()->GetPacketsSent(), 1);
    const std::vector<uint8_t>& first = network_.LastSent(pair.a.GetLink()->GetSocket()->GetPort());
    EXPECT_EQ(first[6] << 8 | first[7], 0) << "no reliable section";
    ASSERT_EQ(pair.Pump(clock_, 0.5), Session::Ok);
    EXPECT_EQ(received, (std::vector<int>{1, 2}));
    EXPECT_GE(pair.a.GetLink()->GetPacketsSent(), 2);
}

TEST_F(SessionTest, WithoutAnOpenLinkNothingIsQueuedOrUpdated) {
    AssertRecorder recorder;
    Session session;
    TestMessage message;
    EXPECT_EQ(session.QueueMessage(&message), Session::NotOpen);
    EXPECT_EQ(session.Update(), Session::NotOpen);
    EXPECT_EQ(session.Open(nullptr, [](const NetworkMessageBase*) {}), Session::NotOpen);
    EXPECT_FALSE(session.IsOpen());
}

TEST_F(SessionTest, ReliableMessagesArriveOnceInSendingOrderOverManySequenceCycles) {
    SessionPair pair;
    Traffic traffic;
    Record(pair, traffic);
    // Two kinds with different ordering keys, so queue order and sending
    // order differ; ~2000 packets wrap the 8-bit numbers seven times.
    int id = 0;
    for (int second = 0; second < 60; ++second) {
        for (int i = 0; i < 12; ++i) {
            if (i % 4 == 3) {
                AddCartMessage* cart = new AddCartMessage();
                cart->cartId_ = id++ % 60000;
                Queue(pair.a, cart);
            } else {
                Queue(pair.a, Reliable(id++));
            }
        }
        ASSERT_EQ(pair.Pump(clock_, 1.0), Session::Ok);
    }
    ASSERT_EQ(pair.Pump(clock_, 2.0), Session::Ok);
    EXPECT_GT(pair.a.GetLink()->GetPacketsSent(), 7 * 256);
    ASSERT_EQ(traffic.reliableSent.size(), 720u);
    EXPECT_EQ(traffic.reliableReceived, traffic.reliableSent);
    EXPECT_EQ(pair.b.GetStatistics().invalidPackets, 0);
}

TEST_F(SessionTest, ThroughALossyDuplicatingReorderingPipeReliableMessagesArriveOnceInOrder) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SimulatedNetwork network(clock_, seed);
        network.impairments_ = {0.25, 0.25, 0.005, 0.150};
        SessionPair pair;
        Traffic traffic;
        Record(pair, traffic);
        int reliableId = 0;
        int unreliableId = 0;
        for (int round = 0; round < 300; ++round) {
            for (int i = 0; i < 3; ++i) Queue(pair.a, Reliable(reliableId++));
            for (int i = 0; i < 6; ++i) {
                traffic.unreliableQueuedAt[unreliableId] = clock_.now_;
                Queue(pair.a, Unreliable(unreliableId++));
            }
            ASSERT_EQ(pair.Pump(clock_, 0.1), Session::Ok);
        }
        ASSERT_EQ(pair.Pump(clock_, 30.0, [&] { return traffic.reliableReceived.size() == 900u; }),
                  Session::Ok);

        EXPECT_EQ(traffic.reliableSent.size(), 900u) << seed;
        EXPECT_EQ(traffic.reliableReceived, traffic.reliableSent) << seed;
        EXPECT_GT(network.lost_, 300) << seed;
        EXPECT_GT(network.duplicated_, 200) << seed;
        EXPECT_GT(pair.b.GetStatistics().duplicateDatagrams, 50) << seed;
        EXPECT_GT(pair.b.GetStatistics().repeatedReliableSections, 0) << seed;
        EXPECT_GT(traffic.unreliableReceived.size(), 600u) << seed;
        for (const auto& entry : traffic.unreliableReceived)
            ASSERT_EQ(entry.second, 1) << "unreliable " << entry.first << " seed " << seed;
        // Written within its lifetime, then at most one send interval and
        // the pipe's delay later.
        EXPECT_LE(traffic.worstUnreliableAge, 1.0 + 2 * Session::kTickSeconds + 0.150 + 0.01)
            << seed;
    }
}

TEST_F(SessionTest, AResendOfAPacketSentWhilePackingReliableMessagesKeepsThem) {
    SessionPair pair;
    std::vector<int> received;
    pair.onReceived = [&](int, const NetworkMessageBase* message) {
        received.push_back(IdOf(message));
    };
    // Two of three reliable messages are packed when the first send tick
    // comes, so the packet leaves in its reliable phase.
    for (int id = 1; id <= 3; ++id) Queue(pair.a, Reliable(id));
    EXPECT_EQ(pair.a.Update(), Session::Ok);
    EXPECT_EQ(pair.a.Update(), Session::Ok);
    network_.impairments_.loss = 1.0;
    clock_.Advance(0.02);
    EXPECT_EQ(pair.a.Update(), Session::Ok);
    ASSERT_EQ(pair.a.GetLink()->GetPacketsSent(), 1);
    network_.impairments_.loss = 0.0;
    // A new message waits for a new packet, behind the resend.
    Queue(pair.a, Unreliable(7));
    ASSERT_EQ(pair.Pump(clock_, 4.0), Session::Ok);
    EXPECT_GE(pair.a.GetLink()->GetPacketsResent(), 1);
    // 7 travels in the second packet, whose reliable 3 waits for 1 and 2.
    EXPECT_EQ(received, (std::vector<int>{7, 1, 2, 3}));
    EXPECT_EQ(pair.b.GetStatistics().invalidPackets, 0);
}

TEST_F(SessionTest, NetworkDuplicatesAreIgnoredWhileAResendDeliversOnlyItsNewUnreliableMessages) {
    SessionPair pair;
    std::vector<int> received;
    pair.onReceived = [&](int, const NetworkMessageBase* message) {
        received.push_back(IdOf(message));
    };
    Queue(pair.a, Reliable(1));
    Queue(pair.a, Unreliable(2));
    ASSERT_EQ(pair.Pump(clock_, 0.5, [&] { return received.size() == 2; }), Session::Ok);
    ASSERT_EQ(received, (std::vector<int>{1, 2}));
    const std::vector<uint8_t> first = network_.LastSent(pair.a.GetLink()->GetSocket()->GetPort());

    // The same bytes again: nothing is delivered a second time.
    InjectInto(pair, first);
    ASSERT_EQ(pair.Pump(clock_, 0.05), Session::Ok);
    EXPECT_EQ(received.size(), 2u);
    EXPECT_EQ(pair.b.GetStatistics().duplicateDatagrams, 1);

    // A resend under the same number with a fresh unreliable tail: the
    // reliable section is not delivered again, the new message is.
    std::vector<uint8_t> resend = first;
    const int reliableBits = resend[6] << 8 | resend[7];
    const int bitsUsed = resend[4] << 8 | resend[5];
    ASSERT_GT(bitsUsed, reliableBits);
    uint8_t* stream = resend.data() + Session::kStreamOffset;
    ClearBits(stream + reliableBits / 8, reliableBits % 8, bitsUsed - reliableBits);
    TestMessageNoAck fresh;
    fresh.floatValue_ = 3.0f;
    BitStreamWriter writer(stream + reliableBits / 8, reliableBits % 8, bitsUsed - reliableBits,
                           false);
    ASSERT_TRUE(serializer_.WriteMessage(&fresh, writer));
    InjectInto(pair, resend);
    ASSERT_EQ(pair.Pump(clock_, 0.05), Session::Ok);
    EXPECT_EQ(received, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(pair.b.GetStatistics().repeatedReliableSections, 1);
}

TEST_F(SessionTest, UnsendableMessagesAreReleasedWithoutBlockingTheirQueue) {
    AssertRecorder recorder;
    SessionPair pair;
    std::vector<int> released, received;
    pair.onSent = [&](int, const NetworkMessageBase* message) {
        released.push_back(IdOf(message));
    };
    pair.onReceived = [&](int, const NetworkMessageBase* message) {
        received.push_back(IdOf(message));
    };

    // Larger than any packet.
    struct Oversized : TestMessage {
        int GetBitSize() const override { return Session::kPayloadBits + 1; }
    };
    Oversized* oversized = new Oversized();
    oversized->shortValue_ = 1;
    EXPECT_EQ(pair.a.QueueMessage(oversized), Session::MessageDropped);
    EXPECT_EQ(released, std::vector<int>{1});

    // A value that cannot travel, ahead of a good message in the same queue.
    TestMessage* notFinite = Reliable(2);
    notFinite->floatValue_ = std::numeric_limits<float>::quiet_NaN();
    Queue(pair.a, notFinite);
    Queue(pair.a, Reliable(3));

    // An unreliable message of 0.2 s that waited 0.25 s expires unsent.
    TestMessageNoAck* stale = Unreliable(4);
    stale->lifetime_ = 0.2f;
    clock_.Advance(0.25);
    Queue(pair.a, stale);
    Queue(pair.a, Unreliable(5));
    ASSERT_EQ(pair.Pump(clock_, 0.5), Session::Ok);

    EXPECT_EQ(received, (std::vector<int>{3, 5}));
    EXPECT_EQ(released, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(pair.a.GetStatistics().droppedMessages, 2);
    EXPECT_GT(pair.a.GetStatistics().expiredShare.GetMean(), 0.0f);

    // Closing releases what is still queued, once each.
    released.clear();
    for (int id = 10; id < 13; ++id) Queue(pair.a, Reliable(id));
    Queue(pair.a, Unreliable(13));
    EXPECT_EQ(pair.a.Close(), Session::Ok);
    EXPECT_EQ(released, (std::vector<int>{10, 11, 12, 13}));
    EXPECT_EQ(pair.a.Close(), Session::NotOpen);
}

// A reliable 36-bit action numbered by its cart id (113 fill a packet).
AddCartMessage* Cart(int id) {
    AddCartMessage* message = new AddCartMessage();
    message->cartId_ = id;
    return message;
}

// Past the bound the oldest unreliable messages make room; a reliable one
// that finds only reliable ones fails the session, which hands everything
// back when its owner closes it.
TEST_F(SessionTest, SendQueuesAreBoundedAndAReliableBacklogPastTheBoundFailsTheSession) {
    std::vector<int> released;
    SessionPair pair;
    pair.onSent = [&](int, const NetworkMessageBase* message) {
        released.push_back(IdOf(message));
    };
    const int bound = Session::kMaxQueuedMessages;
    for (int id = 0; id < 20; ++id) {
        clock_.Advance(0.001);
        ASSERT_EQ(pair.a.QueueMessage(Unreliable(id)), Session::Ok);
    }
    for (int id = 100; id < 100 + bound - 20; ++id) ASSERT_EQ(pair.a.QueueMessage(Reliable(id)), 0);
    EXPECT_TRUE(released.empty());
    // Ten more reliable ones: the ten oldest unreliable ones go.
    for (int id = 0; id < 10; ++id) ASSERT_EQ(pair.a.QueueMessage(Reliable(10000 + id)), 0);
    EXPECT_EQ(released, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // A new unreliable one pushes out the oldest left.
    ASSERT_EQ(pair.a.QueueMessage(Unreliable(50)), Session::Ok);
    EXPECT_EQ(released.back(), 10);
    for (int id = 0; id < 9; ++id) ASSERT_EQ(pair.a.QueueMessage(Reliable(20000 + id)), 0);
    ASSERT_EQ(pair.a.GetStatistics().unreliableQueued, 1);
    ASSERT_EQ(pair.a.QueueMessage(Reliable(30000)), Session::Ok);
    EXPECT_EQ(released.back(), 50);
    // Only reliable ones wait: one more unreliable is dropped, one more
    // reliable fails the session.
    EXPECT_EQ(pair.a.QueueMessage(Unreliable(60)), Session::MessageDropped);
    EXPECT_FALSE(pair.a.HasFallenBehind());
    EXPECT_EQ(pair.a.QueueMessage(Reliable(30001)), Session::FellBehind);
    EXPECT_TRUE(pair.a.HasFallenBehind());
    EXPECT_EQ(pair.a.Update(), Session::FellBehind);
    EXPECT_EQ(pair.a.QueueMessage(Reliable(30002)), Session::MessageDropped);
    EXPECT_EQ(pair.a.GetStatistics().droppedMessages, 24);
    const size_t before = released.size();
    EXPECT_EQ(pair.a.Close(), Session::Ok);
    EXPECT_EQ(released.size(), before + bound);
}

// A packet lost ahead of many full ones: the receiver holds sections up to
// its bound and leaves the rest unacknowledged, so that they come again;
// every message arrives once, in order.
TEST_F(SessionTest, SectionsHeldForALostPacketAreBoundedAndTheRestComeAgain) {
    SessionPair pair;
    std::vector<int> received;
    pair.onReceived = [&](int, const NetworkMessageBase* message) {
        received.push_back(IdOf(message));
    };
    constexpr int kCount = 4000;
    for (int id = 0; id < kCount; ++id) Queue(pair.a, Cart(id));
    // A slow pipe: the first packet, lost on its first way, is resent after
    // more than twenty full packets went ahead of it.
    network_.impairments_.minDelay = network_.impairments_.maxDelay = 0.1;
    network_.impairments_.loss = 1.0;
    while (pair.a.GetLink()->GetPacketsSent() == 0)
        ASSERT_EQ(pair.Pump(clock_, 1.0 / 240.0, nullptr, 1.0 / 240.0, 64), Session::Ok);
    network_.impairments_.loss = 0.0;
    int mostHeld = 0;
    ASSERT_EQ(pair.Pump(
                  clock_, 30.0,
                  [&] {
                      mostHeld = std::max(mostHeld, pair.b.GetHeldMessageCount());
                      return received.size() == static_cast<size_t>(kCount);
                  },
                  1.0 / 240.0, 64),
              Session::Ok);
    EXPECT_GT(mostHeld, Session::kMaxHeldMessages / 2);
    EXPECT_LE(mostHeld, Session::kMaxHeldMessages);
    EXPECT_GT(pair.b.GetStatistics().deferredDatagrams, 0);
    ASSERT_EQ(received.size(), static_cast<size_t>(kCount));
    for (int id = 0; id < kCount; ++id) ASSERT_EQ(received[id], 100000 + id);
}

// An owner that takes nothing in (its queue is full), a session buffering
// for an owner that has not taken over, and a session that takes one type
// only: what finds no room comes again later, nothing is lost, and what is
// not taken is dropped on arrival.
TEST_F(SessionTest, WhatFindsNoRoomComesAgainLaterAndUntakenTypesAreDropped) {
    SessionPair pair;
    std::vector<int> received;
    pair.onReceived = [&](int, const NetworkMessageBase* message) {
        received.push_back(IdOf(message));
    };
    pair.b.SetAdmitting(false);
    for (int id = 0; id < 300; ++id) Queue(pair.a, Cart(id));
    ASSERT_EQ(pair.Pump(clock_, 1.0), Session::Ok);
    EXPECT_TRUE(received.empty());
    EXPECT_GT(pair.b.GetStatistics().deferredDatagrams, 0);
    EXPECT_GT(pair.a.GetBufferedPacketCount(), 2) << "nothing with messages acknowledged";
    pair.b.SetAdmitting(true);
    ASSERT_EQ(pair.Pump(clock_, 10.0, [&] { return received.size() == 300u; }), Session::Ok);
    ASSERT_EQ(received.size(), 300u);
    for (int id = 0; id < 300; ++id) ASSERT_EQ(received[id], 100000 + id);

    // Buffering for an owner that has not taken over.
    received.clear();
    pair.b.SetBufferingReceivedMessages(true);
    pair.b.SetDeliverCallback(
        [&](Session::MessageReceived* record) { pair.b.GetReceivedMessages().PushBack(record); });
    for (int id = 0; id < 3000; ++id) Queue(pair.a, Cart(id));
    ASSERT_EQ(pair.Pump(clock_, 3.0), Session::Ok);
    EXPECT_GE(pair.b.GetReceivedMessages().Size(), Session::kMaxBufferedMessages);
    EXPECT_LE(pair.b.GetReceivedMessages().Size(),
              Session::kMaxBufferedMessages + Session::kMaxMessagesPerPacket);
    TakeOver(pair.b, received);
    ASSERT_EQ(pair.Pump(clock_, 10.0, [&] { return received.size() == 3000u; }), Session::Ok);
    ASSERT_EQ(received.size(), 3000u);
    for (int id = 0; id < 3000; ++id) ASSERT_EQ(received[id], 100000 + id);

    // One type only.
    received.clear();
    pair.b.SetAcceptedType(kReliableType);
    Queue(pair.a, Cart(1));
    Queue(pair.a, Reliable(2));
    Queue(pair.a, Unreliable(3));
    Queue(pair.a, Reliable(4));
    ASSERT_EQ(pair.Pump(clock_, 0.5), Session::Ok);
    EXPECT_EQ(received, (std::vector<int>{2, 4}));
    EXPECT_EQ(pair.b.GetStatistics().unacceptedMessages, 2);
}

TEST_F(SessionTest, MessagesReceivedBeforeTheOwnerTakesOverAreBufferedInOrder) {
    SessionPair pair;
    std::vector<int> received;
    pair.b.SetBufferingReceivedMessages(true);
    pair.b.SetDeliverCallback(
        [&](Session::MessageReceived* record) { pair.b.GetReceivedMessages().PushBack(record); });
    Listener::ListenerMessage* hello = new Listener::ListenerMessage();
    hello->header_ = {1, 2};
    Queue(pair.a, Reliable(1));
    Queue(pair.a, hello);
    Queue(pair.a, Reliable(2));
    ASSERT_EQ(pair.Pump(clock_, 0.2), Session::Ok);

    Session::ReceivedList listener;
    pair.b.TakeListenerMessages(listener);
    ASSERT_EQ(listener.Size(), 1);
    EXPECT_EQ(listener.Begin()->message->type_, 22);
    Session::DeleteReceivedMessages(listener);

    AssertRecorder recorder;
    EXPECT_EQ(pair.b.FlushReceivedMessages(),
              Session::Ok);  // still buffering: refused, nothing lost
    EXPECT_EQ(pair.b.GetReceivedMessages().Size(), 2);
    TakeOver(pair.b, received);
    EXPECT_EQ(received, (std::vector<int>{1, 2}));
}

TEST_F(SessionTest, HostileDatagramsAreDroppedAndCountedAndTheSessionCarriesOn) {
    SessionPair pair;
    std::vector<int> received;
    pair.onReceived = [&](int, const NetworkMessageBase* message) {
        received.push_back(IdOf(message));
    };
    ASSERT_EQ(pair.Pump(clock_, 0.1), Session::Ok);

    // A valid unreliable message as its stream bits, for building packets.
    std::vector<uint8_t> good(16, 0);
    TestMessageNoAck message;
    message.floatValue_ = 900.0f;
    BitStreamWriter writer(good.data(), 0, 128, false);
    ASSERT_TRUE(serializer_.WriteMessage(&message, writer));
    const int goodBits = 128 - writer.bitsLeft_;

    // Each is numbered past everything a has sent, within the window.
    uint8_t sequence = static_cast<uint8_t>(pair.a.GetLink()->GetSequence() + 40);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool delivered;
        bool invalid;
    };
    std::vector<uint8_t> unknownType = good;
    unknownType[0] |= 0xF0;  // type index 15: no kind
    const Case cases[] = {
        {"bits used above 4080", Datagram(sequence++, 4081, 0, good), false, true},
        {"reliable section longer than bits used",
         Datagram(sequence++, goodBits, goodBits + 1, good), false, true},
        {"unknown type index", Datagram(sequence++, goodBits, 0, unknownType), false, true},
        {"message cut short", Datagram(sequence++, goodBits - 5, 0, good), false, true},
        {"a good message, then one that does not decode",
         Datagram(sequence++, goodBits + 60, 0, good), false, true},
        {"trailing bits fewer than a type index", Datagram(sequence++, goodBits + 3, 0, good), true,
         false},
        {"empty", Datagram(sequence++, 0, 0), false, false},
    };
    int expectedInvalid = 0;
    for (const Case& c : cases) {
        received.clear();
        InjectInto(pair, c.bytes);
        ASSERT_EQ(pair.Pump(clock_, 0.05), Session::Ok) << c.what;
        EXPECT_EQ(received, c.delivered ? std::vector<int>{900} : std::vector<int>{}) << c.what;
        if (c.invalid) ++expectedInvalid;
        EXPECT_EQ(pair.b.GetStatistics().invalidPackets, expectedInvalid) << c.what;
    }

    // Wrong lengths never reach the session.
    const int wrongBefore = pair.b.GetLink()->GetWrongSizeDatagrams();
    for (int size : {0, 100, 519, 521, 1400}) {
        std::vector<uint8_t> bytes(static_cast<size_t>(size), 0x5A);
        InjectInto(pair, bytes);
        ASSERT_EQ(pair.Pump(clock_, 0.05), Session::Ok) << size;
    }
    EXPECT_EQ(pair.b.GetLink()->GetWrongSizeDatagrams(), wrongBefore + 5);

    // A replayed datagram of a's, and one far ahead of any working peer.
    const int refusedBefore = pair.b.GetLink()->GetRefusedDatagrams();
    InjectInto(pair, network_.LastSent(pair.a.GetLink()->GetSocket()->GetPort()));
    InjectInto(pair, Datagram(static_cast<uint8_t>(sequence + 100), goodBits, 0, good));
    ASSERT_EQ(pair.Pump(clock_, 0.1), Session::Ok);
    EXPECT_EQ(pair.b.GetLink()->GetRefusedDatagrams(), refusedBefore + 1);
    EXPECT_GE(pair.b.GetStatistics().duplicateDatagrams, 1);

    // The session still works both ways.
    received.clear();
    Queue(pair.a, Reliable(41));
    ASSERT_EQ(pair.Pump(clock_, 1.0), Session::Ok);
    EXPECT_EQ(received, std::vector<int>{41});

    // Random bytes: never a crash, never a delivery of garbage.
    std::mt19937 random(7);
    received.clear();
    for (int i = 0; i < 300; ++i) {
        std::vector<uint8_t> bytes(Link::packetSize);
        for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
        if (i % 2 == 0) bytes[4] = bytes[6] = 0;  // within the bit budget
        InjectInto(pair, bytes);
        ASSERT_EQ(pair.Pump(clock_, 1.0 / 30.0, nullptr, 1.0 / 240.0, 1), Session::Ok);
    }
    ASSERT_EQ(pair.Pump(clock_, 1.0), Session::Ok);
    EXPECT_GT(pair.b.GetStatistics().invalidPackets + pair.b.GetLink()->GetRefusedDatagrams(), 250);
}

// A broken or hostile sender's packet that the link takes (right size, a
// number in its window) but the session cannot read is acknowledged, so it
// never comes again: its number must count as read, or the reliable sections
// after it would wait for it for ever.
TEST_F(SessionTest, ARefusedPacketCountsAsReadAndTheReliableStreamGoesOn) {
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&, int reliableBits)> corrupt;
    };
    const Case cases[] = {
        {"type index 13",
         [](std::vector<uint8_t>& bytes, int) {
             bytes[Session::kStreamOffset] =
                 static_cast<uint8_t>((bytes[Session::kStreamOffset] & 0x0F) | 0xD0);
         }},
        {"bits used 4081",
         [](std::vector<uint8_t>& bytes, int) {
             bytes[4] = 4081 >> 8;
             bytes[5] = 4081 & 0xFF;
         }},
        {"reliable length above the bits used",
         [](std::vector<uint8_t>& bytes, int) {
             const int bitsUsed = bytes[4] << 8 | bytes[5];
             bytes[6] = static_cast<uint8_t>((bitsUsed + 1) >> 8);
             bytes[7] = static_cast<uint8_t>(bitsUsed + 1);
         }},
        {"reliable section ending inside a message",
         [](std::vector<uint8_t>& bytes, int reliableBits) {
             bytes[6] = static_cast<uint8_t>((reliableBits - 1) >> 8);
             bytes[7] = static_cast<uint8_t>(reliableBits - 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AssertRecorder recorder;
        SessionPair pair;
        Traffic traffic;
        Record(pair, traffic);
        const uint16_t fromPort = pair.a.GetLink()->GetSocket()->GetPort();
        bool armed = false;
        int corrupted = 0;
        network_.tamper_ = [&](uint16_t port, std::vector<uint8_t>& bytes) {
            const int reliableBits = bytes[6] << 8 | bytes[7];
            if (!armed || port != fromPort || bytes.size() != Link::packetSize || reliableBits < 2)
                return;
            armed = false;
            ++corrupted;
            c.corrupt(bytes, reliableBits);
        };
        for (int id = 0; id < 20; ++id) Queue(pair.a, Reliable(id));
        ASSERT_EQ(pair.Pump(clock_, 2.0, [&] { return traffic.reliableReceived.size() == 20; }),
                  Session::Ok);
        ASSERT_EQ(traffic.reliableReceived.size(), 20u);

        armed = true;
        int next = 20;
        for (int burst = 0; burst < 30; ++burst) {
            for (int i = 0; i < 10; ++i) Queue(pair.a, Reliable(next++));
            ASSERT_EQ(pair.Pump(clock_, 1.0 / 30.0), Session::Ok);
        }
        ASSERT_EQ(pair.Pump(clock_, 5.0), Session::Ok);
        network_.tamper_ = nullptr;
        ASSERT_EQ(corrupted, 1);

        // What the refused packet held is lost; everything after it arrives,
        // in order.
        const std::vector<int>& got = traffic.reliableReceived;
        ASSERT_TRUE(std::is_sorted(got.begin(), got.end()));
        ASSERT_EQ(std::adjacent_find(got.begin(), got.end()), got.end());
        std::vector<int> missing;
        for (int id = 0, at = 0; id < next; ++id) {
            if (at < static_cast<int>(got.size()) && got[at] == id)
                ++at;
            else
                missing.push_back(id);
        }
        ASSERT_FALSE(missing.empty());
        EXPECT_EQ(missing.back() - missing.front() + 1, static_cast<int>(missing.size()));
        EXPECT_LT(missing.back(), next - 100);
        EXPECT_EQ(got.back(), next - 1);
        EXPECT_EQ(pair.b.GetStatistics().invalidPackets, 1);
        EXPECT_EQ(recorder.Count(), 1u);
    }
}

TEST_F(SessionTest, TwoSessionsExchangeMessagesOverLoopbackSockets) {
    SetSocketSystem(nullptr);  // the system's own sockets
    SessionPair pair;
    ASSERT_TRUE(pair.a.IsOpen());
    ASSERT_TRUE(pair.b.IsOpen());
    std::vector<int> toA, toB;
    pair.onReceived = [&](int side, const NetworkMessageBase* message) {
        (side == 0 ? toA : toB).push_back(IdOf(message));
    };
    std::vector<int> expected;
    for (int id = 0; id < 200; ++id) {
        Queue(pair.a, Reliable(id));
        Queue(pair.b, Reliable(1000 + id));
        expected.push_back(id);
    }
    Queue(pair.a, Unreliable(5000));
    ASSERT_EQ(pair.Pump(clock_, 10.0, [&] { return toB.size() >= 201 && toA.size() >= 200; }),
              Session::Ok);
    std::vector<int> reliableToB(toB.begin(), toB.end());
    reliableToB.erase(std::remove(reliableToB.begin(), reliableToB.end(), 5000), reliableToB.end());
    EXPECT_EQ(reliableToB, expected);
    ASSERT_EQ(toA.size(), 200u);
    EXPECT_EQ(toA.front(), 1000);
    EXPECT_EQ(toA.back(), 1199);
    EXPECT_GT(pair.a.GetLink()->GetSocket()->GetWireBytesSent(), 0u);
}

}  // namespace
}  // namespace Vantorin
