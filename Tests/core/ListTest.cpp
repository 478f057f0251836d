/*
 * Checks three building blocks: a list whose links sit inside its elements, a guard on the number
 * of live instances of a class, and a handle that looks its object up by id. Misuse shows as
 * messages gathered by an AssertRecorder, which must exist before the misuse happens. Cleanup at
 * the end of a test matters, because a list reports items still on it when it dies and the
 * handle's resolver is static.
 */
#include <gtest/gtest.h>

#include "AssertRecorder.h"
#include "core/Handle.h"
#include "core/IntrusiveList.h"
#include "core/Singleton.h"

namespace Vantorin {
namespace {

// The link is a base of the item, so the list points at these stack objects and neither copies nor
// owns them.
struct Item : IntrusiveList<Item>::Node {
    explicit Item(int v) : value(v) {}
    int value;
};

std::vector<int> Values(const IntrusiveList<Item>& list) {
    std::vector<int> out;
    for (Item& item : list) out.push_back(item.value);
    return out;
}

TEST(IntrusiveListTest, InsertRemoveClearOrder) {
    Item a(1), b(2), c(3);
    IntrusiveList<Item> list;
    list.PushBack(&a);
    list.PushBack(&c);
    list.InsertBefore(&c, &b);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3}));
    list.Remove(&b);
    EXPECT_EQ(list.Size(), 2);
    list.Remove(&b);  // on no list: nothing happens
    EXPECT_EQ(list.Size(), 2);
    EXPECT_EQ(b.GetList(), nullptr);
    list.Clear();
    EXPECT_EQ(list.Size(), 0);
    EXPECT_EQ(a.GetList(), nullptr);
    EXPECT_EQ(c.GetList(), nullptr);
}

TEST(IntrusiveListTest, NextStopsAtTheEnd) {
    Item a(1), b(2), loose(3);
    IntrusiveList<Item> list;
    list.PushBack(&a);
    list.PushBack(&b);
    EXPECT_EQ(IntrusiveList<Item>::Next(&a), &b);
    EXPECT_EQ(IntrusiveList<Item>::Next(&b), nullptr);
    EXPECT_EQ(IntrusiveList<Item>::Next(&loose), nullptr);
    EXPECT_EQ(IntrusiveList<Item>::Next(nullptr), nullptr);
    list.Remove(&b);
    EXPECT_EQ(IntrusiveList<Item>::Next(&a), nullptr);
    EXPECT_EQ(IntrusiveList<Item>::Next(&b), nullptr);
    // The list is destroyed before a and b, and a list destroyed with items on it reports them, so
    // it is emptied first.
    list.Clear();
}

TEST(IntrusiveListTest, ReportsMisuse) {
    REQUIRE_ASSERTIONS();
    AssertRecorder recorder;
    Item a(1);
    {
        IntrusiveList<Item> first, second;
        first.PushBack(&a);
        second.PushBack(&a);
        EXPECT_TRUE(recorder.Saw("Object is still part of another list."));
        EXPECT_EQ(second.Size(), 0);
        // The refused PushBack left a on the first list; without this Remove that list would
        // report a live object when the block ends.
        first.Remove(&a);
    }
    {
        Item x(1), y(2);
        recorder.Clear();
        {
            // The inner block destroys the list while x and y still exist, so the count of 2 comes
            // from its destructor.
            IntrusiveList<Item> list;
            list.PushBack(&x);
            list.PushBack(&y);
        }
        ASSERT_EQ(recorder.Count(), 1u);
        EXPECT_EQ(recorder.Reports()[0].message, "List still has 2 live objects.");
    }
}

struct Widget : Singleton<Widget> {};

TEST(SingletonTest, GuardsInstanceLifetime) {
    REQUIRE_ASSERTIONS();
    AssertRecorder recorder;
    EXPECT_EQ(Widget::Instance(), nullptr);
    EXPECT_TRUE(
        recorder.Saw("Instance of class Vantorin::(anonymous namespace)::Widget does not exist."));
    {
        Widget first;
        EXPECT_EQ(Widget::Instance(), &first);
        recorder.Clear();
        Widget second;
        EXPECT_TRUE(recorder.Saw(
            "An instance of class Vantorin::(anonymous namespace)::Widget already exists."));
        // The newer instance takes over. The block then destroys second before first, and the
        // multiple destruction is reported along the way.
        EXPECT_EQ(Widget::Instance(), &second);
    }
    EXPECT_TRUE(recorder.Saw("Multiple destruction of"));
}

TEST(HandleTest, ResolvesOnEveryUse) {
    AssertRecorder recorder;
    std::map<uint32_t, int*> table;
    int value = 5;
    table[1] = &value;
    Handle<int>::SetResolver([&](uint32_t id) -> int* {
        auto it = table.find(id);
        return it == table.end() ? nullptr : it->second;
    });
    Handle<int> live(1, &value);
    Handle<int> copy(live);
    EXPECT_TRUE(copy.IsValid());
    table.erase(1);
    Handle<int> assigned;
    assigned = live;
    // Assignment looks id 1 up again instead of copying the pointer that live got before the
    // erase.
    EXPECT_EQ(assigned.GetCachedPointer(), nullptr);
    EXPECT_FALSE(assigned.IsValid());
    EXPECT_EQ(assigned.operator->(), nullptr);
    if (VANTORIN_DEVELOPMENT) {
        EXPECT_TRUE(recorder.Saw("Cannot dereference handle, invalid data."));
    }
    // The resolver captures the local table by reference, so it must be gone before the table is.
    Handle<int>::SetResolver(nullptr);
}

}  // namespace
}  // namespace Vantorin
