#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <list>
#include <set>
#include <string>
#include <vector>

#include "AssertRecorder.h"
#include "core/Memory.h"
#include "core/MemoryAllocator.h"
#include "core/MemoryPoison.h"
#include "core/NetworkMemory.h"
#include "core/PoolAllocator.h"
#include "core/StackAllocator.h"

namespace Vantorin {
namespace {

using Byte = unsigned char;

const Byte* Bytes(const void* p) {
    return static_cast<const Byte*>(p);
}

bool AllBytesAre(const void* p, int count, Byte value) {
    for (int i = 0; i < count; ++i)
        if (Bytes(p)[i] != value) return false;
    return true;
}

// The report whose message contains `text`, or null.
const AssertInfo* Find(const std::vector<AssertInfo>& reports, const std::string& text) {
    for (const AssertInfo& info : reports)
        if (info.message.find(text) != std::string::npos) return &info;
    return nullptr;
}

TEST(StackAllocatorTest, AllocatesFromTheBottomAndReleasesToMarkers) {
    StackAllocator stack(256);
    char* first = static_cast<char*>(stack.Allocate(16));
    char* second = static_cast<char*>(stack.Allocate(32));
    EXPECT_EQ(first, stack.GetMemory());
    EXPECT_EQ(second, first + 16);
    EXPECT_EQ(stack.GetMarker(StackAllocator::Bottom), 48);
    EXPECT_EQ(stack.GetMarker(StackAllocator::Top), 0);
    if (VANTORIN_DEVELOPMENT) {
        EXPECT_TRUE(AllBytesAre(first, 48, 0xAB));
        EXPECT_TRUE(AllBytesAre(first + 48, 256 - 48, 0xAA));
    }
    // Bytes that do not fit are refused without moving the bottom.
    AssertRecorder recorder;
    EXPECT_EQ(stack.Allocate(256 - 48 + 1), nullptr);
    EXPECT_EQ(stack.GetMarker(StackAllocator::Bottom), 48);
    EXPECT_NE(stack.Allocate(256 - 48), nullptr);
    EXPECT_EQ(stack.GetMarker(StackAllocator::Bottom), 256);

    stack.FreeToMarker(StackAllocator::Bottom, 16);
    EXPECT_EQ(stack.GetMarker(StackAllocator::Bottom), 16);
    EXPECT_EQ(stack.Allocate(8), first + 16);
    stack.FreeToMarker(StackAllocator::Bottom, 0);
    EXPECT_EQ(stack.GetMarker(StackAllocator::Bottom), 0);
    if (VANTORIN_DEVELOPMENT) {
        EXPECT_TRUE(AllBytesAre(first, 256, 0xAC));
    }
}

TEST(StackAllocatorTest, ReportsMisuse) {
    REQUIRE_ASSERTIONS();
    AssertRecorder recorder;
    {
        StackAllocator stack(64);
        EXPECT_EQ(stack.Allocate(0), nullptr);
        EXPECT_EQ(stack.Allocate(-4), nullptr);
        ASSERT_NE(stack.Allocate(24), nullptr);
        EXPECT_EQ(stack.Allocate(50), nullptr);
        stack.FreeToMarker(2, 0);
        stack.FreeToMarker(StackAllocator::Bottom, 30);
        EXPECT_EQ(stack.GetMarker(StackAllocator::Bottom), 24);
    }
    struct Case {
        const char* message;
        const char* condition;
    };
    const Case cases[] = {
        {"Illegal amount of memory (0) to allocate.", "bytes <= 0"},
        {"Illegal amount of memory (-4) to allocate.", "bytes <= 0"},
        {"Out of memory. Bottom overran stack by 10 bytes with an allocation for 50 bytes.",
         "bottom_ > top_"},
        {"Invalid end passed to stack.", "true"},
        {"Old or invalid value (30) for stack marker.", "GetMarker(end) < marker"},
        {"24 bytes leaked at bottom of stack.", "bottom_ != memory_"},
    };
    const std::vector<AssertInfo> reports = recorder.Reports();
    EXPECT_EQ(reports.size(), std::size(cases));
    for (const Case& c : cases) {
        const AssertInfo* info = Find(reports, c.message);
        ASSERT_NE(info, nullptr) << c.message;
        EXPECT_EQ(info->condition, c.condition) << c.message;
        EXPECT_EQ(info->level, AssertError);
        EXPECT_EQ(info->file, "StackAllocator.cpp");
    }
}

// A pool of 64-byte objects whose pages come from the C heap.
class PoolTest : public ::testing::Test {
protected:
    PoolAllocator pool_{5, nullptr, 64};
    const PoolAllocator::Info& info_ = pool_.GetInfo();
};

TEST_F(PoolTest, BlockLayout) {
    EXPECT_EQ(info_.objectSize, 64);
    EXPECT_EQ(info_.blockSize % 16, 0);
    EXPECT_EQ(info_.blockSize, pool_.GetConfig().blockAlignment + 64 + 6);
    EXPECT_EQ(info_.pageSize, 64 * info_.blockSize + pool_.GetConfig().pageAlignment +
                                  static_cast<int>(sizeof(void*)));
    EXPECT_EQ(info_.pagesInUse, 1);

    Byte* object = static_cast<Byte*>(pool_.Allocate());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(object) % 16, 0u);
    EXPECT_EQ(object[-4], 5);  // pool id, guardBytes + 2 in front
    EXPECT_EQ(object[-3], PoolAllocator::kAllocatedFlag);
    EXPECT_FALSE(pool_.IsFree(object));
    if (VANTORIN_DEVELOPMENT) {
        EXPECT_TRUE(AllBytesAre(object - 2, 2, 0xBD));
        EXPECT_TRUE(AllBytesAre(object, 64, 0xBB));
        EXPECT_TRUE(AllBytesAre(object + 64, 2, 0xBD));
        EXPECT_TRUE(AllBytesAre(object + 66, pool_.GetConfig().blockAlignment, 0xBE));
        EXPECT_FALSE(pool_.IsCorrupted(object));
    }
    EXPECT_EQ(info_.liveBlocks, 1);
    EXPECT_EQ(info_.allocations, 1);

    EXPECT_TRUE(pool_.Free(object));
    EXPECT_EQ(object[-4], 5);
    EXPECT_EQ(object[-3], 0);
    EXPECT_TRUE(pool_.IsFree(object));
#if VANTORIN_ASAN
    EXPECT_TRUE(__asan_address_is_poisoned(object + 8));
    EXPECT_FALSE(__asan_address_is_poisoned(object + 64));
#endif
    if (VANTORIN_DEVELOPMENT) {
        // The first bytes of a free block link the free list.
        VANTORIN_UNPOISON(object, 64);
        EXPECT_TRUE(AllBytesAre(object + sizeof(void*), 64 - sizeof(void*), 0xBC));
        VANTORIN_POISON(object, 64);
    }
    EXPECT_EQ(info_.liveBlocks, 0);
    EXPECT_EQ(info_.frees, 1);
}

TEST_F(PoolTest, HandsOutTheLastBlockOfAPageFirstAndAddsPagesOnDemand) {
    std::vector<char*> objects;
    for (int i = 0; i < 64; ++i) objects.push_back(static_cast<char*>(pool_.Allocate()));
    // Descending addresses, one block apart: the first was the page's last block.
    for (int i = 1; i < 64; ++i) EXPECT_EQ(objects[i - 1] - objects[i], info_.blockSize);
    EXPECT_EQ(info_.pagesInUse, 1);
    objects.push_back(static_cast<char*>(pool_.Allocate()));
    EXPECT_EQ(info_.pagesInUse, 2);
    EXPECT_EQ(info_.liveBlocks, 65);
    for (char* object : objects) EXPECT_TRUE(pool_.Free(object));
    EXPECT_EQ(info_.liveBlocks, 0);
    EXPECT_EQ(info_.pagesInUse, 2);
}

TEST_F(PoolTest, ReusesFreedBlocksLastInFirstOut) {
    void* a = pool_.Allocate();
    void* b = pool_.Allocate();
    void* c = pool_.Allocate();
    pool_.Free(a);
    pool_.Free(c);
    EXPECT_EQ(pool_.Allocate(), c);
    EXPECT_EQ(pool_.Allocate(), a);
    pool_.Free(b);
    EXPECT_EQ(pool_.Allocate(), b);
}

// Once every block is back, the pool hands its blocks out in address order
// again, however the frees came: the objects made next lie together instead
// of wherever the last ones happened to go.
TEST_F(PoolTest, AnEmptiedPoolHandsOutItsBlocksInAddressOrderAgain) {
    std::vector<char*> objects;
    for (int i = 0; i < 130; ++i) objects.push_back(static_cast<char*>(pool_.Allocate()));
    ASSERT_EQ(info_.pagesInUse, 3);
    // Every third, then the rest: an order unlike the one they came in.
    for (size_t start = 0; start < 3; ++start)
        for (size_t i = start; i < objects.size(); i += 3) EXPECT_TRUE(pool_.Free(objects[i]));
    ASSERT_EQ(info_.liveBlocks, 0);

    std::vector<char*> again;
    for (int i = 0; i < 3 * 64; ++i) again.push_back(static_cast<char*>(pool_.Allocate()));
    EXPECT_EQ(info_.pagesInUse, 3);
    for (size_t i = 1; i < again.size(); ++i) {
        EXPECT_GT(again[i - 1], again[i]) << i;
        if (i % 64 != 0) {
            EXPECT_EQ(again[i - 1] - again[i], info_.blockSize) << i;
        }
    }
    EXPECT_TRUE(pool_.Free(again[5]));
    EXPECT_EQ(pool_.Allocate(), again[5]);  // while blocks are out: last in, first out
    for (char* object : again) EXPECT_TRUE(pool_.Free(object));
}

TEST(PoolAllocatorTest, IdZeroTakesTheLowByteOfTheObjectSize) {
    PoolAllocator pool(0, nullptr, 0x130);
    EXPECT_EQ(pool.GetPoolId(), 0x30);
    void* object = pool.Allocate();
    EXPECT_EQ(Bytes(object)[-4], 0x30);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(object) % 16, 0u);
    pool.Free(object);
}

TEST(PoolAllocatorTest, PagesFromAStackStayAligned) {
    StackAllocator stack(64 * 1024);
    {
        PoolAllocator small(1, &stack, 8);
        PoolAllocator odd(2, &stack, 24);
        std::vector<void*> objects;
        for (int i = 0; i < 70; ++i) objects.push_back(small.Allocate());
        for (int i = 0; i < 70; ++i) objects.push_back(odd.Allocate());
        for (void* object : objects) EXPECT_EQ(reinterpret_cast<uintptr_t>(object) % 16, 0u);
        for (int i = 0; i < 70; ++i) EXPECT_TRUE(small.Free(objects[i]));
        for (int i = 70; i < 140; ++i) EXPECT_TRUE(odd.Free(objects[i]));
    }
    stack.FreeToMarker(StackAllocator::Bottom, 0);
}

TEST_F(PoolTest, RefusesBadFreesAndReportsThem) {
    REQUIRE_ASSERTIONS();
    AssertRecorder recorder;
    PoolAllocator other(5, nullptr, 64);
    char* a = static_cast<char*>(pool_.Allocate());
    char* b = static_cast<char*>(pool_.Allocate());
    char* foreign = static_cast<char*>(other.Allocate());

    struct Case {
        const char* what;
        char* address;
        bool freed;
        const char* message;
        const char* condition;
    };
    const Case cases[] = {
        {"four bytes inside", a + 4, false,
         "Address freeing in pool of object size 64 is off 4 bytes.",
         "distance % info_.blockSize != 0"},
        {"another pool's block", foreign, false,
         "Freeing object does not belong to pool of object size 64.", "page == nullptr"},
        {"a page's link", a - 4 - 63 * info_.blockSize - 4, false,
         "Freeing object does not belong to pool of object size 64.", "page == nullptr"},
        {"first free", a, true, nullptr, nullptr},
        {"second free", a, false, "Multiple frees detected in pool of object size 64.",
         "IsFree(object)"},
    };
    for (const Case& c : cases) {
        recorder.Clear();
        const int live = info_.liveBlocks;
        EXPECT_EQ(pool_.Free(c.address), c.freed) << c.what;
        EXPECT_EQ(info_.liveBlocks, c.freed ? live - 1 : live) << c.what;
        const std::vector<AssertInfo> reports = recorder.Reports();
        if (c.message == nullptr) {
            EXPECT_TRUE(reports.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(reports.size(), 1u) << c.what;
        EXPECT_EQ(reports[0].message, c.message) << c.what;
        EXPECT_EQ(reports[0].condition, c.condition) << c.what;
        EXPECT_EQ(reports[0].file, "PoolAllocator.cpp");
    }
    // The double free left the free list alone: `a` comes back once.
    EXPECT_EQ(pool_.Allocate(), a);
    EXPECT_NE(pool_.Allocate(), a);

    // Writing one byte past the end is reported, and the block is still freed.
    recorder.Clear();
    b[64] = 0;
    EXPECT_TRUE(pool_.IsCorrupted(b));
    EXPECT_TRUE(pool_.Free(b));
    ASSERT_EQ(recorder.Count(), 1u);
    EXPECT_EQ(recorder.Reports()[0].message,
              "Memory corruption detected in pool of object size 64.");
    EXPECT_EQ(recorder.Reports()[0].condition, "IsCorrupted(object)");
    EXPECT_TRUE(pool_.IsFree(b));
    other.Free(foreign);
}

TEST(PoolAllocatorTest, ReportsTooSmallObjectsAndThePageLimit) {
    REQUIRE_ASSERTIONS();
    AssertRecorder recorder;
    PoolAllocator tiny(1, nullptr, 2);
    // Raised to hold a free-list link.
    EXPECT_EQ(tiny.GetInfo().objectSize, static_cast<int>(sizeof(void*)));
    const std::vector<AssertInfo> reports = recorder.Reports();
    const AssertInfo* info = Find(reports, "Cannot instantiate a pool with desired size (2).");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->condition, "objectSize < sizeof(void *)");

    recorder.Clear();
    PoolAllocator pool(1, nullptr, 8);
    for (int i = 1; i < pool.GetConfig().maxPages; ++i) pool.AddPage();
    EXPECT_EQ(recorder.Count(), 0u);
    pool.AddPage();  // reported, and added all the same
    EXPECT_EQ(pool.GetInfo().pagesInUse, pool.GetConfig().maxPages + 1);
    ASSERT_EQ(recorder.Count(), 1u);
    EXPECT_EQ(recorder.Reports()[0].message, "Max number of pages reached for pool.");
    EXPECT_EQ(recorder.Reports()[0].condition,
              "config_.maxPages != 0 && info_.pagesInUse >= config_.maxPages");
}

// A small arena with the engine arena's largest pool.
class ArenaTest : public ::testing::Test {
protected:
    Memory arena_{8 * 1024 * 1024, 0x8000};
};

TEST_F(ArenaTest, ChoosesTheSmallestPoolThatFits) {
    struct Case {
        int request;
        int poolId;
    };
    const Case cases[] = {{-1, 1},   {0, 1},    {1, 1},     {8, 1},     {9, 2},   {16, 2},
                          {17, 3},   {64, 4},   {65, 5},    {128, 5},   {129, 6}, {1024, 8},
                          {1025, 9}, {2048, 9}, {2049, 10}, {32768, 10}};
    for (const Case& c : cases) {
        void* block = arena_.Allocate(c.request);
        ASSERT_NE(block, nullptr) << c.request;
        EXPECT_EQ(Bytes(block)[-4], c.poolId) << c.request;
        EXPECT_GE(arena_.GetPool(c.poolId - 1).GetInfo().objectSize, c.request);
        EXPECT_EQ(arena_.GetLiveCount(), 1);
        arena_.Free(block);
        EXPECT_EQ(arena_.GetLiveCount(), 0);
    }
    AssertRecorder recorder;
    EXPECT_EQ(arena_.Allocate(32769), nullptr);
    EXPECT_EQ(arena_.GetLiveCount(), 0);
    if (VANTORIN_DEVELOPMENT) {
        ASSERT_EQ(recorder.Count(), 1u);
        EXPECT_EQ(recorder.Reports()[0].message,
                  "Object of size 32769 exceeds the maximum allowed size of 32768.");
        EXPECT_EQ(recorder.Reports()[0].condition, "best >= MAX_POOLS");
        EXPECT_EQ(recorder.Reports()[0].file, "Memory.cpp");
    }
}

TEST(MemoryTest, BuildsTenPoolsWithOnePageEach) {
    Memory arena(4 * 1024 * 1024, 0);
    EXPECT_EQ(arena.GetMaxObjectSize(), 8192);
    for (int i = 0; i < Memory::MAX_POOLS; ++i) {
        const PoolAllocator& pool = arena.GetPool(i);
        EXPECT_EQ(pool.GetPoolId(), i + 1);
        EXPECT_EQ(pool.GetInfo().objectSize, i < 9 ? 8 << i : 8192);
        EXPECT_EQ(pool.GetInfo().pagesInUse, 1);
    }
    if (VANTORIN_DEVELOPMENT) {
        const StackAllocator& stack = arena.GetStack();
        const int used = stack.GetMarker(StackAllocator::Bottom);
        EXPECT_TRUE(AllBytesAre(stack.GetMemory() + used, stack.GetSize() - used, 0xAA));
    }
}

TEST_F(ArenaTest, CountsOnlyBlocksThatWentBack) {
    REQUIRE_ASSERTIONS();
    AssertRecorder recorder;
    Memory other(1024 * 1024, 0);
    void* block = arena_.Allocate(40);
    void* foreign = other.Allocate(40);
    arena_.Free(block);
    arena_.Free(block);
    arena_.Free(foreign);
    EXPECT_EQ(arena_.GetLiveCount(), 0);
    EXPECT_TRUE(recorder.Saw("Multiple frees detected in pool of object size 64."));
    EXPECT_TRUE(recorder.Saw("Freeing object does not belong to pool of object size 64."));

    // A block whose header names no pool never reaches a pool.
    alignas(16) Byte notABlock[32] = {};
    recorder.Clear();
    arena_.Free(notABlock + 16);
    EXPECT_TRUE(recorder.Saw("Freeing object does not belong to any pool (pool id 0)."));
    other.Free(foreign);
}

// Objects of one kind lie side by side in a pool of their own, whatever is
// allocated by size in between, and go back to it when freed.
TEST_F(ArenaTest, AKindPoolKeepsItsObjectsTogether) {
    const int ships = arena_.AddKindPool(200);
    const int rocks = arena_.AddKindPool(200);
    ASSERT_EQ(ships, 0);
    ASSERT_EQ(rocks, 1);
    EXPECT_EQ(arena_.GetKindPoolCount(), 2);
    const int blockSize = arena_.GetKindPool(ships).GetInfo().blockSize;
    EXPECT_LT(blockSize, arena_.GetPool(5).GetInfo().blockSize);  // the 256-byte pool's

    std::vector<void*> blocks;
    for (int i = 0; i < 4; ++i) {
        blocks.push_back(arena_.AllocateOfKind(ships));
        void* between = arena_.AllocateOfKind(rocks);
        void* bySize = arena_.Allocate(200);
        EXPECT_EQ(Bytes(between)[-4], Memory::MAX_POOLS + 2);
        EXPECT_EQ(Bytes(bySize)[-4], 6);
        arena_.Free(between);
        arena_.Free(bySize);
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(Bytes(blocks[i])[-4], Memory::MAX_POOLS + 1);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[i]) % 16, 0u);
        // Handed out from the end of the page backwards, one block apart.
        if (i > 0) {
            EXPECT_EQ(Bytes(blocks[i - 1]) - Bytes(blocks[i]), blockSize);
        }
    }
    EXPECT_EQ(arena_.GetLiveCount(), 4);
    EXPECT_EQ(arena_.GetLiveBlockBytes(), 4LL * blockSize);
    for (void* block : blocks) arena_.Free(block);
    EXPECT_EQ(arena_.GetLiveCount(), 0);
    EXPECT_EQ(arena_.GetKindPool(ships).GetInfo().frees, 4);
    EXPECT_EQ(arena_.GetLiveBlockBytes(), 0);
}

// Pool ids are one byte: past the last id, and for objects no pool could
// hold, there is no kind pool and the caller allocates by size. A header
// naming an id no pool was given stays refused.
TEST(MemoryTest, KindPoolsEndWithTheirIds) {
    Memory arena(4 * 1024 * 1024, 0);
    EXPECT_EQ(arena.AddKindPool(8193), -1);
    EXPECT_EQ(arena.AddKindPool(0), -1);
    alignas(16) Byte stray[32] = {};
    stray[16 - 4] = Memory::MAX_POOLS + 1;
    {
        AssertRecorder recorder;
        arena.Free(stray + 16);
        if (VANTORIN_DEVELOPMENT) {
            EXPECT_TRUE(recorder.Saw("Freeing object does not belong to any pool (pool id 11)."));
        }
    }
    for (int i = 0; i < Memory::MAX_KIND_POOLS; ++i) ASSERT_EQ(arena.AddKindPool(8), i);
    EXPECT_EQ(arena.AddKindPool(8), -1);
    void* last = arena.AllocateOfKind(Memory::MAX_KIND_POOLS - 1);
    EXPECT_EQ(Bytes(last)[-4], 255);
    arena.Free(last);
    EXPECT_EQ(arena.GetLiveCount(), 0);
}

TEST(MemoryDeathTest, AnExhaustedArenaStopsWithAMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int needed;
    {
        Memory probe(1024 * 1024, 4096);
        needed = probe.GetStack().GetMarker(StackAllocator::Bottom);
    }
    EXPECT_DEATH(
        {
            AssertRecorder recorder;
            Memory arena(needed + 64, 4096);
            for (int i = 0; i < 65; ++i) arena.Allocate(8);
        },
        "Out of memory: the pool of object size 8 cannot get another page");
}

// A refusing arena (the network arena) filled to its last page hands out
// null, says so once for the whole burst, and serves again once blocks come
// back; the other pools go on serving meanwhile.
TEST(MemoryTest, ARefusingArenaHandsOutNullReportsOnceAndServesAgainAfterFrees) {
    int needed;
    {
        Memory probe(1024 * 1024, 4096);
        needed = probe.GetStack().GetMarker(StackAllocator::Bottom);
    }
    AssertRecorder recorder;
    // Room for the first pages and four more pages of the 8-byte pool.
    const int page = 64 * 16 + 16;
    Memory arena(needed + 4 * page, 4096, Memory::WhenFull::Refuse);
    EXPECT_TRUE(arena.Refuses());
    std::vector<void*> taken;
    for (void* block = arena.Allocate(8); block != nullptr; block = arena.Allocate(8))
        taken.push_back(block);
    EXPECT_EQ(taken.size(), 5u * 64);
    EXPECT_EQ(arena.GetLiveCount(), 5 * 64);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(arena.Allocate(8), nullptr);
    EXPECT_EQ(arena.GetRefusedCount(), 101);
    ASSERT_EQ(recorder.Count(), 1u);
    EXPECT_NE(recorder.Reports()[0].message.find(
                  "Out of memory: the pool of object size 8 cannot get another page"),
              std::string::npos);
    // Another pool still has its first page.
    void* other = arena.Allocate(100);
    EXPECT_NE(other, nullptr);
    arena.Free(other);

    // Freed blocks serve again; the next burst is reported once more only
    // after a page's worth came back in between.
    arena.Free(taken.back());
    taken.pop_back();
    void* again = arena.Allocate(8);
    ASSERT_NE(again, nullptr);
    taken.push_back(again);
    EXPECT_EQ(arena.Allocate(8), nullptr);
    EXPECT_EQ(recorder.Count(), 1u);
    for (int i = 0; i < 64; ++i) {
        arena.Free(taken.back());
        taken.pop_back();
    }
    for (int i = 0; i < 64; ++i) taken.push_back(arena.Allocate(8));
    EXPECT_EQ(arena.Allocate(8), nullptr);
    EXPECT_EQ(recorder.Count(), 2u);
    for (void* block : taken) arena.Free(block);
    EXPECT_EQ(arena.GetLiveCount(), 0);
}

// Where a fixed arena stops, a growing one takes further chunks from the
// heap: every block stays usable and goes back to its pool, nothing is
// reported, and no pool meets a page limit.
TEST(MemoryTest, AGrowingArenaAddsChunksWhereAFixedOneStops) {
    int needed;
    {
        Memory probe(1024 * 1024, 4096);
        needed = probe.GetStack().GetMarker(StackAllocator::Bottom);
    }
    AssertRecorder recorder;
    const int size = needed + 64 * 1024;
    Memory arena(size, 4096, Memory::WhenFull::Grow);
    EXPECT_TRUE(arena.Grows());
    struct Taken {
        void* block;
        int size;
        int value;
    };
    std::vector<Taken> taken;
    // Past the first block many times over: more small blocks than one pool's
    // page limit, and pages too large for an added chunk's leftovers.
    for (int i = 0; i < 100000; ++i) {
        const int request = i % 500 == 0 ? 4096 : (i % 50 == 0 ? 2000 : (i % 4 == 1 ? 48 : 8));
        void* block = arena.Allocate(request);
        ASSERT_NE(block, nullptr) << i;
        std::memset(block, i & 0xFF, request);
        taken.push_back({block, request, i & 0xFF});
    }
    EXPECT_GT(arena.GetChunkCount(), 1);
    EXPECT_EQ(arena.GetReservedBytes(), static_cast<long long>(size) * (1 + arena.GetChunkCount()));
    EXPECT_EQ(arena.GetPool(0).GetConfig().maxPages, 0);
    EXPECT_GT(arena.GetPool(0).GetInfo().pagesInUse, 1024);
    EXPECT_EQ(arena.GetLiveCount(), 100000);
    for (const Taken& t : taken) {
        ASSERT_TRUE(AllBytesAre(t.block, t.size, static_cast<Byte>(t.value)));
        arena.Free(t.block);
    }
    EXPECT_EQ(arena.GetLiveCount(), 0);
    // Freed blocks are reused before any further chunk is taken.
    const int chunks = arena.GetChunkCount();
    for (Taken& t : taken) t.block = arena.Allocate(t.size);
    EXPECT_EQ(arena.GetChunkCount(), chunks);
    for (const Taken& t : taken) arena.Free(t.block);
    EXPECT_EQ(recorder.Count(), 0u);
}

// A kind first met after a growing arena's first block is full (a type
// first created late in a large scene) still gets its pool: the pool object
// comes from a chunk as its pages do, and a full refusing arena gives no
// kind pool, so its caller allocates by size.
TEST(MemoryTest, AKindPoolAddedOnceTheFirstBlockIsFullComesFromAChunk) {
    int needed;
    {
        Memory probe(1024 * 1024, 4096);
        needed = probe.GetStack().GetMarker(StackAllocator::Bottom);
    }
    AssertRecorder recorder;
    Memory growing(needed + 4 * 1024, 4096, Memory::WhenFull::Grow);
    std::vector<void*> taken;
    while (growing.GetChunkCount() == 0) taken.push_back(growing.Allocate(8));
    const int kind = growing.AddKindPool(200);
    ASSERT_EQ(kind, 0);
    void* block = growing.AllocateOfKind(kind);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    std::memset(block, 0x5A, 200);
    EXPECT_TRUE(AllBytesAre(block, 200, 0x5A));
    growing.Free(block);
    for (void* t : taken) growing.Free(t);
    EXPECT_EQ(growing.GetLiveCount(), 0);

    Memory refusing(needed, 4096, Memory::WhenFull::Refuse);
    EXPECT_EQ(refusing.AddKindPool(200), -1);
    EXPECT_EQ(recorder.Count(), 0u);
}

struct Thing : MemoryObject {
    explicit Thing(int v) : value(v) {}
    int value;
    char payload[40] = {};
};

TEST(MemoryObjectTest, LivesInTheEngineArena) {
    Memory& engine = EngineMemory();
    const int live = engine.GetLiveCount();
    Thing* thing = new Thing(7);
    EXPECT_EQ(engine.GetLiveCount(), live + 1);
    EXPECT_EQ(Bytes(thing)[-4], 4);  // sizeof(Thing) is 48: the 64-byte pool
    EXPECT_EQ(reinterpret_cast<uintptr_t>(thing) % 16, 0u);
    EXPECT_EQ(thing->value, 7);
    MemoryObject* base = thing;
    delete base;
    EXPECT_EQ(engine.GetLiveCount(), live);
    EXPECT_EQ(engine.GetMaxObjectSize(), 0x8000);
}

TEST(MemoryAllocatorTest, ContainerNodesComeFromTheEngineArena) {
    Memory& engine = EngineMemory();
    const int live = engine.GetLiveCount();
    {
        std::list<int, MemoryAllocator<int>> list;
        std::set<int, std::less<int>, MemoryAllocator<int>> set;
        for (int i = 0; i < 100; ++i) {
            list.push_back(i);
            set.insert(99 - i);
        }
        EXPECT_EQ(engine.GetLiveCount(), live + 200);
        EXPECT_EQ(*set.begin(), 0);
        list.remove_if([](int v) { return v % 2 == 0; });
        set.erase(set.begin(), set.find(50));
        EXPECT_EQ(engine.GetLiveCount(), live + 100);
        // A list node is two links and the int (24 bytes): the 32-byte pool.
        EXPECT_EQ(Bytes(&*list.begin())[-4 - 16], 3);
    }
    EXPECT_EQ(engine.GetLiveCount(), live);
}

TEST(NetworkMemoryTest, ServesBlocksWhileItExists) {
    AssertRecorder recorder;
    EXPECT_EQ(NetworkMemory::Allocate(16), nullptr);
    NetworkMemory::Free(nullptr);
    if (VANTORIN_DEVELOPMENT) {
        EXPECT_TRUE(recorder.Saw("does not exist."));
    }
    {
        NetworkMemory network;
        EXPECT_EQ(network.GetArena().GetStack().GetSize(), 4 * 1024 * 1024);
        EXPECT_EQ(network.GetArena().GetMaxObjectSize(), 8192);
        const int engineLive = EngineMemory().GetLiveCount();
        void* block = NetworkMemory::Allocate(100);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(Bytes(block)[-4], 5);
        EXPECT_EQ(network.GetLiveCount(), 1);
        EXPECT_EQ(EngineMemory().GetLiveCount(), engineLive);
        EXPECT_EQ(NetworkMemory::Allocate(8193), nullptr);
        NetworkMemory::Free(block);
        EXPECT_EQ(network.GetLiveCount(), 0);
    }
    EXPECT_FALSE(NetworkMemory::Exists());
}

}  // namespace
}  // namespace Vantorin
