/*
 * Checks how a link numbers its datagrams, remembers what arrived, and turns the other side's
 * acknowledgements into delivery reports and round-trip times. Some tests feed sequence numbers
 * straight into the receive window; the others send between two links on a simulated network with
 * a clock the test moves. Acknowledgements travel inside ordinary datagrams, so a sender learns of
 * a delivery only after the receiver has sent something back and the sender has received it.
 * Sequence numbers are single bytes that wrap from 255 to 0, which many of the chosen numbers are
 * there to cross.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "AssertRecorder.h"
#include "FakeClock.h"
#include "SimulatedNetwork.h"
#include "core/NetworkMemory.h"
#include "network/BaseSocket.h"
#include "network/Link.h"
#include "network/Socket.h"

namespace Vantorin {
namespace {

// The first acknowledgement byte is the base, the sequence number that the lowest bit of the
// second byte stands for.
uint8_t AckBase(const Link& link) {
    uint8_t bytes[2];
    link.BuildAcknowledgement(bytes);
    return bytes[0];
}
// Bit i stands for base + i, modulo 256. Base 0 with bits 11 (binary 1011) therefore acknowledges
// 0, 1 and 3.
uint8_t AckBits(const Link& link) {
    uint8_t bytes[2];
    link.BuildAcknowledgement(bytes);
    return bytes[1];
}

// Distances are taken modulo 256 in the direction of the answer: a - b when a is newer, otherwise
// b - a. Hence 127 against 0 is 129, not 127. That pair is neither newer nor older, whichever
// comes first, so a false from IsNewer does not imply a true from IsOlder. At 128 apart, the cases
// expect the smaller value to be the newer: 0 over 128, and 72 over 200.
TEST(LinkSequenceTest, ComparisonFollowsTheWindowRules) {
    struct Case {
        int a, b;
        bool newer;
        int distance;
        bool older;
    };
    const Case cases[] = {
        {1, 0, true, 1, false},      {0, 255, true, 1, false},    {0, 0, false, 0, false},
        {0, 1, false, 1, true},      {126, 0, true, 126, false},  {127, 0, false, 129, false},
        {128, 0, false, 128, true},  {0, 127, false, 127, false}, {0, 128, true, 128, false},
        {72, 200, true, 128, false}, {200, 72, false, 128, true}, {250, 10, false, 16, true},
        {10, 250, true, 16, false},  {129, 0, false, 127, true},
    };
    for (const Case& c : cases) {
        // Starts at an impossible value, so the test notices if the distance is not filled in when
        // the answer is false.
        int distance = -1;
        EXPECT_EQ(Link::IsNewer(static_cast<uint8_t>(c.a), static_cast<uint8_t>(c.b), distance),
                  c.newer)
            << c.a << " vs " << c.b;
        EXPECT_EQ(distance, c.distance) << c.a << " vs " << c.b;
        EXPECT_EQ(Link::IsOlder(static_cast<uint8_t>(c.a), static_cast<uint8_t>(c.b)), c.older)
            << c.a << " vs " << c.b;
    }
}

// Records a number for what it does to the window, which the test reads.
void RecordSequence(Link& link, int sequence) {
    (void)link.RecordReceivedSequence(static_cast<uint8_t>(sequence));
}

// Gives each test its own clock, network memory and simulated network. They are base class
// members, so links held by a derived fixture are destroyed before them.
class LinkTest : public ::testing::Test {
protected:
    void SetUp() override { (void)StartWinsock(); }  // started already is as good

    // Gives both links sockets on the simulated network, connected to each other.
    void Connect(Link& a, Link& b) {
        // Both sockets are opened before either is connected, because each one connects to the
        // port the other got from opening with port 0.
        for (Link* link : {&a, &b}) {
            ASSERT_EQ(link->CreateSocket(), Link::Ok);
            BaseSocket::Remote local(BaseSocket::Remote::Localhost, 0);
            ASSERT_TRUE(link->GetSocket()->BaseSocket::Open(local).IsOk());
        }
        ASSERT_TRUE(a.GetSocket()
                        ->Connect(BaseSocket::Remote(BaseSocket::Remote::Localhost,
                                                     b.GetSocket()->GetPort()))
                        .IsOk());
        ASSERT_TRUE(b.GetSocket()
                        ->Connect(BaseSocket::Remote(BaseSocket::Remote::Localhost,
                                                     a.GetSocket()->GetPort()))
                        .IsOk());
        (void)a.Reset();
        (void)b.Reset();
    }

    // A datagram as a peer would send it.
    static std::vector<uint8_t> Datagram(uint8_t sequence, uint8_t base = 0, uint8_t bits = 0,
                                         uint16_t value = 0) {
        // Lays out the header by hand: sequence, acknowledgement base, acknowledgement bits, a
        // zero byte, then the 16-bit value with its high byte first. A value of 0x1234 becomes
        // 0x12, 0x34.
        std::vector<uint8_t> bytes(Link::packetSize, 0);
        bytes[0] = sequence;
        bytes[1] = base;
        bytes[2] = bits;
        bytes[4] = static_cast<uint8_t>(value >> 8);
        bytes[5] = static_cast<uint8_t>(value);
        return bytes;
    }
    // Delivers raw bytes to one link without going through the other's Send, so a test can claim
    // sequence numbers and acknowledgements that a real peer would not produce.
    void Inject(Link& to, const std::vector<uint8_t>& bytes, Link& from) {
        network_.Inject(to.GetSocket()->GetPort(), bytes.data(), static_cast<int>(bytes.size()),
                        from.GetSocket()->GetRemote().address_);
    }

    FakeClock clock_;
    NetworkMemory memory_;
    SimulatedNetwork network_{clock_, 5};
};

// Two links already connected to each other, with a datagram buffer each way.
class ConnectedLinkTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        Connect(a_, b_);
    }

    Link a_, b_;
    Link::Packet out_, in_;
    uint8_t sequence_ = 0;
    uint16_t value_ = 0;
};

TEST_F(LinkTest, WindowVectors) {
    EXPECT_TRUE(Link::RunSelfTests());

    Link first;
    for (int s : {0, 3, 1}) RecordSequence(first, s);
    EXPECT_EQ(first.RecordReceivedSequence(0), Link::Duplicate);
    EXPECT_EQ(AckBase(first), 0);
    EXPECT_EQ(AckBits(first), 11);

    Link second;
    for (int s : {0, 2, 3, 6, 11}) RecordSequence(second, s);
    struct Step {
        int sequence, base, bits;
    };
    // Calling SetFirstReceiveSinceSend lets the next recorded number place the base afresh. With
    // 11 the newest, recording 8 puts the base at 11 - 7 = 4, and bits 148 mark 6, 8 and 11.
    // Recording 2 pulls the base down to 2, so the window covers 2 to 9 and 11 drops out of it:
    // bits 87 mark 2, 3, 4, 6 and 8.
    for (const Step& step : {Step{8, 4, 148}, Step{4, 4, 149}, Step{11, 4, 149}, Step{2, 2, 87}}) {
        second.SetFirstReceiveSinceSend();
        RecordSequence(second, step.sequence);
        EXPECT_EQ(AckBase(second), step.base) << step.sequence;
        EXPECT_EQ(AckBits(second), step.bits) << step.sequence;
    }

    Link third;
    for (int s = 10; s <= 240; s += 10) {
        RecordSequence(third, s);
        third.SetFirstReceiveSinceSend();
    }
    for (int s : {250, 252, 253, 0, 2, 5}) RecordSequence(third, s);
    third.SetFirstReceiveSinceSend();
    RecordSequence(third, 0);
    // The same rule across the wrap: the newest number is 5, and seven below it is 254. Bits 2, 4
    // and 7 of 148 then stand for 0, 2 and 5.
    EXPECT_EQ(AckBase(third), 254);
    EXPECT_EQ(AckBits(third), 148);
    // Without another call to SetFirstReceiveSinceSend, an older number still moves the base back,
    // here to 251. Bits 167 mark 251, 252, 253, 0 and 2, while 5 no longer fits in the eight.
    RecordSequence(third, 251);
    EXPECT_EQ(AckBase(third), 251);
    EXPECT_EQ(AckBits(third), 167);
    third.SetFirstReceiveSinceSend();
    RecordSequence(third, 1);
    RecordSequence(third, 254);
    EXPECT_EQ(AckBase(third), 254);
    EXPECT_EQ(AckBits(third), 157);
    EXPECT_LE(third.GetReceivedRecordCount(), Link::kMaxReceivedRecords + 10);
}

TEST_F(LinkTest, NumbersTooFarAheadOrBehindTheKeptRecordsAreRefused) {
    Link link;
    EXPECT_EQ(link.RecordReceivedSequence(Link::kMaxSequenceJump), Link::Ok);
    const int kept = link.GetReceivedRecordCount();
    // 128 ahead of the newest: the comparison calls it newer, a peer cannot.
    EXPECT_NE(link.RecordReceivedSequence(Link::kMaxSequenceJump + 128), Link::Ok);
    // One step beyond the largest allowed jump from the newest number. It must be refused and add
    // no record, after which the exact limit is still accepted.
    EXPECT_NE(link.RecordReceivedSequence(2 * Link::kMaxSequenceJump + 1), Link::Ok);
    EXPECT_EQ(link.GetReceivedRecordCount(), kept);
    EXPECT_EQ(link.RecordReceivedSequence(2 * Link::kMaxSequenceJump), Link::Ok);

    // Behind the oldest kept record (records are trimmed to 84).
    for (int s = 2 * Link::kMaxSequenceJump + 1; s < 400; ++s) RecordSequence(link, s);
    EXPECT_LE(link.GetReceivedRecordCount(), Link::kMaxReceivedRecords);
    // 399 wraps to 143. Eighty back is 63, still among the kept records and so a known duplicate.
    // A hundred back is 43, older than any record: the link cannot tell whether it arrived before,
    // so the result is neither Ok nor Duplicate.
    const uint8_t newest = static_cast<uint8_t>(399);
    EXPECT_EQ(link.RecordReceivedSequence(static_cast<uint8_t>(newest - 80)), Link::Duplicate);
    EXPECT_NE(link.RecordReceivedSequence(static_cast<uint8_t>(newest - 100)), Link::Ok);
    EXPECT_NE(link.RecordReceivedSequence(static_cast<uint8_t>(newest - 100)), Link::Duplicate);
}

TEST_F(ConnectedLinkTest, SequenceNumbersWrapOverManyCyclesWithEveryDatagramAcknowledged) {
    int acknowledged = 0;
    uint8_t expected = 0;
    for (int i = 0; i < 1000; ++i) {
        out_.GetPayload()[0] = static_cast<uint8_t>(i);
        sequence_ = 0;
        ASSERT_EQ(a_.Send(out_, static_cast<uint16_t>(i), sequence_), Link::Ok);
        // Numbering starts at 1, and the byte-sized counter wraps along with the link's. A
        // thousand datagrams pass 255 three times.
        EXPECT_EQ(sequence_, ++expected);
        // Kept aside because the answer from b_ overwrites sequence_ with its own number.
        const uint8_t sentByA = sequence_;
        clock_.Advance(0.001);
        value_ = 0;
        ASSERT_EQ(b_.Receive(in_, value_), Link::Ok) << i;
        EXPECT_EQ(value_, static_cast<uint16_t>(i));
        EXPECT_EQ(in_.GetPayload()[0], static_cast<uint8_t>(i));
        // b answers, carrying its acknowledgements.
        ASSERT_EQ(b_.Send(out_, 0, sequence_), Link::Ok);
        clock_.Advance(0.001);
        ASSERT_EQ(a_.Receive(in_, value_), Link::Ok);
        while (!a_.GetAcknowledged().Empty()) {
            // The pointer is taken before PopFront unlinks the packet, and the packet is deleted
            // afterwards, because the test owns what it takes off this list.
            Link::AcknowledgedPacket* packet = &*a_.GetAcknowledged().Begin();
            EXPECT_EQ(packet->sequence, sentByA);
            EXPECT_FALSE(packet->resent);
            EXPECT_NEAR(packet->roundTripTime, 0.002f, 1e-4f);
            a_.GetAcknowledged().PopFront();
            delete packet;
            ++acknowledged;
        }
        EXPECT_LE(a_.GetSentRecordCount(), Link::kMaxSentRecords + 1);
        EXPECT_LE(b_.GetReceivedRecordCount(), Link::kMaxReceivedRecords);
    }
    // The totals match only if each datagram was reported exactly once, with none missed and none
    // repeated.
    EXPECT_EQ(acknowledged, 1000);
    EXPECT_EQ(a_.GetPacketsSent(), 1000);
    EXPECT_EQ(a_.GetRefusedDatagrams(), 0);
    EXPECT_EQ(b_.GetRefusedDatagrams(), 0);
    EXPECT_NEAR(a_.GetRoundTripTime(), 0.002f, 1e-4f);
}

TEST_F(ConnectedLinkTest,
       DuplicatesAndResendsAreReportedAndResentAcknowledgementsCarryNoRoundTrip) {
    ASSERT_EQ(a_.Send(out_, 7, sequence_), Link::Ok);
    ASSERT_EQ(b_.Receive(in_, value_), Link::Ok);
    // A resend keeps the original sequence number, which is how the receiver recognises it as a
    // duplicate.
    ASSERT_EQ(a_.Resend(out_, sequence_, 7), Link::Ok);
    EXPECT_EQ(b_.Receive(in_, value_), Link::Duplicate);
    EXPECT_EQ(a_.GetPacketsResent(), 1);
    EXPECT_FLOAT_EQ(a_.GetLossRatio(), 1.0f / 64.0f);

    ASSERT_EQ(b_.Send(out_, 0, sequence_), Link::Ok);
    ASSERT_EQ(a_.Receive(in_, value_), Link::Ok);
    ASSERT_EQ(a_.GetAcknowledged().Size(), 1);
    Link::AcknowledgedPacket* packet = &*a_.GetAcknowledged().Begin();
    // Once a datagram has gone out twice, its acknowledgement could belong to either copy, so no
    // time can be measured. The packet carries 0 and the link's average stays at its starting 0.5.
    EXPECT_TRUE(packet->resent);
    EXPECT_EQ(packet->roundTripTime, 0.0f);
    EXPECT_FLOAT_EQ(a_.GetRoundTripTime(), 0.5f) << "no sample from a resent datagram";
    a_.GetAcknowledged().DeleteAll();
}

TEST_F(ConnectedLinkTest, ForeignAcknowledgementsAcknowledgeNothing) {
    for (int i = 0; i < 3; ++i) ASSERT_EQ(a_.Send(out_, 0, sequence_), Link::Ok);  // 1, 2, 3
    struct Case {
        uint8_t base, bits;
        int acknowledged;
    };
    // A base never sent; bits past the newest record (3); then a real one.
    const Case cases[] = {{200, 0xFF, 0}, {9, 0x01, 0}, {3, 0xFE, 0}, {2, 0xFF, 2}};
    uint8_t peerSequence = 0;
    for (const Case& c : cases) {
        // Every injected datagram gets a fresh number, so that it is received as Ok and not as a
        // duplicate. Useless acknowledgements do not make the datagram itself invalid.
        Inject(a_, Datagram(++peerSequence, c.base, c.bits), b_);
        ASSERT_EQ(a_.Receive(in_, value_), Link::Ok);
        EXPECT_EQ(a_.GetAcknowledged().Size(), c.acknowledged) << int(c.base);
    }
    a_.GetAcknowledged().DeleteAll();
}

TEST_F(ConnectedLinkTest, UnwrittenBytesAreZeroAndDroppedNumbersNeverLeave) {
    // Fills the whole packet with a visible pattern, so a header byte that Send failed to set
    // would reach the wire as 0xEE.
    std::memset(out_.data_, 0xEE, sizeof(out_.data_));
    a_.AddDroppedSequence(2);
    ASSERT_EQ(a_.Send(out_, 0x1234, sequence_), Link::Ok);
    const std::vector<uint8_t>& wire = network_.LastSent(a_.GetSocket()->GetPort());
    ASSERT_EQ(wire.size(), 520u);
    EXPECT_EQ(wire[0], 1);
    EXPECT_EQ(wire[3], 0) << "the reserved byte";
    EXPECT_EQ(wire[4], 0x12);
    EXPECT_EQ(wire[5], 0x34);

    const uint32_t sentBefore = a_.GetSocket()->GetBytesSent();
    ASSERT_EQ(a_.Send(out_, 0, sequence_), Link::Ok);
    EXPECT_EQ(sequence_, 2);
    // The suppressed datagram still uses up its number and counts as sent; the socket's byte count
    // is what shows that nothing left.
    EXPECT_EQ(a_.GetSocket()->GetBytesSent(), sentBefore) << "number 2 never leaves";
    EXPECT_EQ(a_.GetPacketsSent(), 2);
    // Recorded and resendable, but its resends stay off the wire as well.
    EXPECT_EQ(a_.GetSentRecordCount(), 3);
    ASSERT_EQ(a_.Resend(out_, 2, 0), Link::Ok);
    EXPECT_EQ(a_.GetPacketsResent(), 1);
    EXPECT_EQ(a_.GetSocket()->GetBytesSent(), sentBefore);
    EXPECT_EQ(b_.Receive(in_, value_), Link::Ok);
    EXPECT_EQ(b_.Receive(in_, value_), Link::NothingReceived);
}

TEST_F(LinkTest, ASocketThatNeverOpenedGoesWithItsLink) {
    // Counted before the link exists, so the final comparison covers both the link and the socket
    // it still holds when deleted.
    const int live = memory_.GetLiveCount();
    Link* link = new Link();
    ASSERT_EQ(link->CreateSocket(), Link::Ok);
    ASSERT_NE(link->GetSocket(), nullptr);
    EXPECT_EQ(link->Close(), Link::NoSocket);
    EXPECT_NE(link->GetSocket(), nullptr) << "left for its owner to open";
    delete link;
    EXPECT_EQ(memory_.GetLiveCount(), live);
}

TEST_F(ConnectedLinkTest, FailedReadsAreNothingReceivedAndSilenceRaisesTheRoundTrip) {
    ASSERT_EQ(a_.Send(out_, 1, sequence_), Link::Ok);
    ASSERT_EQ(b_.Receive(in_, value_), Link::Ok);

    // A short datagram does not leave the previous one readable again.
    std::vector<uint8_t> shortDatagram(100, 0);
    network_.Inject(b_.GetSocket()->GetPort(), shortDatagram.data(), 100,
                    a_.GetSocket()->GetRemote().address_);
    EXPECT_EQ(b_.Receive(in_, value_), Link::NothingReceived);
    // Nor does a read that failed for an unknown reason.
    network_.failNextReceive_ = true;
    // A marker value: a failed receive must leave the caller's variable alone.
    value_ = 77;
    EXPECT_EQ(b_.Receive(in_, value_), Link::NothingReceived);
    EXPECT_EQ(value_, 77);

    // The short datagram and the failed read were empty receives one and two, so these eight make
    // ten. The eleventh mixes in a sample of 0.513 with weight 1/32, lifting the average from 0.5
    // to about 0.5004.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(b_.Receive(in_, value_), Link::NothingReceived);
    EXPECT_FLOAT_EQ(b_.GetRoundTripTime(), 0.5f) << "ten empty receives change nothing";
    EXPECT_EQ(b_.Receive(in_, value_), Link::NothingReceived);
    EXPECT_FLOAT_EQ(b_.GetRoundTripTime(), 0.5f + 0.513f / 32.0f - 0.5f / 32.0f);
}

TEST_F(ConnectedLinkTest, AFailedSendIsReportedOnceARunAndResentLikeALostOne) {
    AssertRecorder recorder;
    network_.failSends_ = true;
    // Send still returns Ok when the socket fails. The failure shows in the counter and in one log
    // line for the whole run, and the record is kept so that the number can be resent.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(a_.Send(out_, 0, sequence_), Link::Ok);
    EXPECT_EQ(a_.GetFailedSends(), 3);
    EXPECT_EQ(a_.GetSentRecordCount(), 4) << "each kept for its resend";
    EXPECT_EQ(b_.Receive(in_, value_), Link::NothingReceived);
    EXPECT_EQ(recorder.Logged("could not be sent"), 1);

    network_.failSends_ = false;
    ASSERT_EQ(a_.Resend(out_, 1, 0), Link::Ok);
    // Ok rather than Duplicate, as the first attempt at number 1 never arrived. This successful
    // send also ends the run of failures, so the next one is logged again.
    ASSERT_EQ(b_.Receive(in_, value_), Link::Ok);
    EXPECT_EQ(in_.data_[0], 1);
    // A new run of failures is reported again.
    network_.failSends_ = true;
    ASSERT_EQ(a_.Send(out_, 0, sequence_), Link::Ok);
    EXPECT_EQ(recorder.Logged("could not be sent"), 2);
    EXPECT_EQ(a_.GetFailedSends(), 4);
}

TEST_F(ConnectedLinkTest, ClosedRemotePortIsReported) {
    ASSERT_EQ(b_.Close(), Link::Ok);
    // Sending to a closed port succeeds, as usual for datagrams; the closed port comes to light at
    // the sender's next receive.
    ASSERT_EQ(a_.Send(out_, 0, sequence_), Link::Ok);
    EXPECT_EQ(a_.Receive(in_, value_), Link::RemoteClosed);
    EXPECT_EQ(b_.Close(), Link::NoSocket);
}

}  // namespace
}  // namespace Vantorin
