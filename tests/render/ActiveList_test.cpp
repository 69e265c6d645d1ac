/*
 * Checks that a list with constant-time removal still keeps its items in the order they were
 * added. The items carry their own slot and count how often the list asks for it, so the cost of
 * removal is measured in steps rather than in time and doesn't vary with the machine.
 */
#include "engine/render/ActiveList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

using namespace engine;

namespace {

// Counts each time the list reaches for its place.
struct Item {
    int id = 0;
    ListSlot slot;
    // Must point at a counter before the item meets a list, since each slot lookup writes through
    // it.
    std::uint64_t* reaches = nullptr;

    friend ListSlot& ListSlotOf(Item& item) {
        ++*item.reaches;
        return item.slot;
    }
};

struct Items {
    // The vector gets its full size at once, so the item addresses held by the lists stay valid.
    // The items point at this object's counter, so a copy would go on counting in the original.
    explicit Items(int n) : all(static_cast<std::size_t>(n)) {
        for (int i = 0; i < n; ++i) all[static_cast<std::size_t>(i)] = {i, {}, &reaches};
    }
    std::vector<Item> all;
    std::uint64_t reaches = 0;
};

std::vector<Item*> Listed(ActiveList<Item>& list) { return list.Items(); }

TEST(ActiveList, KeepsTheOrderItemsCameInThroughAnyRemovals) {
    Items items(40);
    ActiveList<Item> list(8);
    std::vector<Item*> expected;  // as a list that erases would hold them
    std::mt19937 random(7);
    for (int step = 0; step < 2000; ++step) {
        // A random item is toggled: a listed one leaves, an unlisted one joins at the end, even if
        // it was listed earlier.
        Item& item = items.all[random() % items.all.size()];
        const bool listed = std::find(expected.begin(), expected.end(), &item) != expected.end();
        if (listed) {
            list.Remove(item);
            std::erase(expected, &item);
        } else {
            list.Add(item);
            expected.push_back(&item);
        }
        // Looks at the list every seventh step, so several changes pile up between two reads.
        if (step % 7 == 0) {
            ASSERT_EQ(Listed(list), expected) << "step " << step;
        }
    }
    EXPECT_EQ(Listed(list), expected);
    list.Remove(*expected.front());
    list.Remove(*expected.front());  // again: nothing happens
    expected.erase(expected.begin());
    EXPECT_EQ(Listed(list), expected);
}

TEST(ActiveList, TheLastItemLeavingLeavesItEmptyAtOnce) {
    Items items(3);
    ActiveList<Item> list(8);
    for (Item& item : items.all) list.Add(item);
    // Taken once and not asked for again, so the removals alone must empty the vector.
    const std::vector<Item*>& held = list.Items();
    list.Remove(items.all[0]);
    list.Remove(items.all[2]);
    list.Remove(items.all[1]);
    EXPECT_TRUE(held.empty());
}

// Everything leaving, first in first out (a level unloading), or in a random order: the work
// grows with the items, not with their square as erasing each from the list would.
TEST(ActiveList, ItemsLeaveInConstantTime) {
    const auto leave = [](int n, bool shuffled) {
        Items items(n);
        ActiveList<Item> list(8);
        for (Item& item : items.all) list.Add(item);
        std::vector<Item*> order;
        for (Item& item : items.all) order.push_back(&item);
        if (shuffled) std::shuffle(order.begin(), order.end(), std::mt19937(3));
        for (Item* item : order) list.Remove(*item);
        EXPECT_TRUE(list.Items().empty());
        return static_cast<double>(items.reaches);
    };
    for (bool shuffled : {false, true}) {
        const double small = leave(500, shuffled), big = leave(2000, shuffled);
        // Four times the items should cost about 4 times the lookups; quadratic work would give
        // about 16. The 4.5 leaves room for fixed costs.
        EXPECT_LT(big / small, 4.5) << (shuffled ? "shuffled: " : "in order: ") << small << " then " << big;
    }
}

}  // namespace
