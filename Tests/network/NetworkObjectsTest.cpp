/*
 * Checks the containers and the allocation behind network objects, and a sampler that averages a
 * fixed window. Records are allocated from the NetworkMemory arena and carry their own list links,
 * so a list joins objects without copying them. Because of that, a list must be emptied before it
 * or its elements go away, and the tests count live objects and recorded reports to prove it.
 */
#include <gtest/gtest.h>

#include <map>

#include "AssertRecorder.h"
#include "core/NetworkMemory.h"
#include "network/NetworkIntrusiveList.h"
#include "network/NetworkMemoryObject.h"
#include "network/ProgressiveMeanSampler.h"

namespace Vantorin {
namespace {

// Raised and lowered by Record's constructor and destructor, so it shows whether deleting through
// a list really destroys the elements.
int liveRecords = 0;

struct Record : NetworkMemoryObject, IntrusiveList<Record>::Node {
    explicit Record(int v) : value(v) { ++liveRecords; }
    ~Record() override { --liveRecords; }
    int value;
};

class NetworkObjectsTest : public ::testing::Test {
protected:
    // Outlives the locals of a test body, which therefore return their memory while the arena
    // still exists.
    NetworkMemory memory_;
};

TEST_F(NetworkObjectsTest, ObjectsAndSentinelsLiveInTheNetworkArena) {
    const int before = memory_.GetLiveCount();
    Record* record = new Record(4);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(memory_.GetLiveCount(), before + 1);
    {
        NetworkIntrusiveList<Record> list;
        // One more than the record alone: even an empty list holds a sentinel allocated from the
        // arena.
        EXPECT_EQ(memory_.GetLiveCount(), before + 2);
        list.PushBack(record);
        list.PushBack(new Record(5));
        list.PushBack(new Record(6));
        int sum = 0;
        for (Record& r : list) sum += r.value;
        EXPECT_EQ(sum, 15);
        list.DeleteAll();
        EXPECT_EQ(list.Size(), 0);
    }
    EXPECT_EQ(liveRecords, 0);
    EXPECT_EQ(memory_.GetLiveCount(), before);
}

TEST_F(NetworkObjectsTest, MapsHoldListsByValue) {
    AssertRecorder recorder;
    std::map<int, NetworkIntrusiveList<Record>> queues;
    Record a(1), b(2);
    queues[100].PushBack(&a);
    queues[-5].PushBack(&b);
    // Indexing a missing key builds an empty list in the map, which must not cause a report.
    queues[7];
    EXPECT_EQ(queues[100].Size(), 1);
    EXPECT_EQ(queues.begin()->first, -5);
    EXPECT_EQ(&*queues[-5].Begin(), &b);
    EXPECT_EQ(recorder.Count(), 0u);
    // The records are destroyed before the map, being declared after it, so they are unhooked
    // first.
    queues[100].Clear();
    queues[-5].Clear();
}

TEST_F(NetworkObjectsTest, CopyingAFullListReportsAndYieldsAnEmptyOne) {
    REQUIRE_ASSERTIONS();
    AssertRecorder recorder;
    Record a(1);
    NetworkIntrusiveList<Record> full;
    full.PushBack(&a);
    NetworkIntrusiveList<Record> copy(full);
    EXPECT_EQ(copy.Size(), 0);
    EXPECT_EQ(full.Size(), 1);
    EXPECT_TRUE(
        recorder.Saw("Copy constructor not designed to actually copy, for std::map use only"));
    full.Clear();
}

TEST_F(NetworkObjectsTest, DestroyingAListWithElementsReportsTwice) {
    REQUIRE_ASSERTIONS();
    AssertRecorder recorder;
    Record a(1), b(2), c(3);
    {
        NetworkIntrusiveList<Record> list;
        list.PushBack(&a);
        list.PushBack(&b);
        list.PushBack(&c);
        // Only reports from the list's destruction at the end of this block should be counted.
        recorder.Clear();
    }
    int reports = 0;
    for (const AssertInfo& info : recorder.Reports())
        if (info.message == "List still has 3 live objects.") ++reports;
    EXPECT_EQ(reports, 2);
    // The elements still name the destroyed list; unhook them by hand.
    for (Record* r : {&a, &b, &c}) {
        using Node = IntrusiveList<Record>::Node;
        // Building a new node over the old one skips the old destructor and its stale links. The
        // cast limits this to the node part, so the rest of the record stays intact.
        new (static_cast<Node*>(r)) Node();
    }
}

TEST(NetworkMemoryObjectTest, NewYieldsNullWithoutTheArena) {
    AssertRecorder recorder;
    // No fixture here, so no arena exists. The allocation yields null and the constructor is
    // skipped, which the count of 0 confirms.
    EXPECT_EQ(new Record(1), nullptr);
    EXPECT_EQ(liveRecords, 0);
}

TEST(ProgressiveMeanSamplerTest, MeanOfTheLastSamples) {
    // The second parameter is a power of two: 5 means 32 slots, all starting at 0.5. One sample of
    // 1.5 replaces one of them, giving 0.5 + 1/32 = 0.53125.
    ProgressiveMeanSampler<float, 5> sampler(0.5f);
    sampler.AddSample(1.5f);
    EXPECT_FLOAT_EQ(sampler.GetMean(), 0.53125f);
    for (int i = 1; i < 32; ++i) sampler.AddSample(1.5f);
    EXPECT_FLOAT_EQ(sampler.GetMean(), 1.5f);
    // After 32 samples the index has wrapped, so the next one overwrites the oldest.
    EXPECT_EQ(sampler.GetIndex(), 0);
    sampler.AddSample(3.5f);
    EXPECT_EQ(sampler.GetIndex(), 1);
    EXPECT_FLOAT_EQ(sampler.GetMean(), 1.5f + 2.0f / 32);

    ProgressiveMeanSampler<float, 3> small(0.0f);
    // Eight samples fill all 2^3 slots and push out the starting zeros: 36 / 8 = 4.5.
    for (int i = 1; i <= 8; ++i) small.AddSample(static_cast<float>(i));
    EXPECT_FLOAT_EQ(small.GetMean(), 4.5f);
    small.Reset(2.0f);
    EXPECT_FLOAT_EQ(small.GetMean(), 2.0f);
    EXPECT_EQ(small.GetIndex(), 0);
}

}  // namespace
}  // namespace Vantorin
