/*
 * Feeds sums and products at the edges of int to AddAmounts and MultiplyAmount and compares the
 * results with the warnings caught in a LogCapture.
 */
#include "framework/Amounts.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace engine;

namespace {

int Warnings(const LogCapture& log) {
    return static_cast<int>(std::ranges::count(log.Lines(), LogLevel::Warning, &LogLine::level));
}

// Sums and products inside the int range are exact and quiet; past an edge they stop at it, and a
// warning names what was counted.
TEST(Amounts, HoldSumsAndProductsToTheIntRangeAndWarnWhenTheyStop) {
    struct Case {
        const char* name;
        int result;
        int expected;
        bool held;
    };
    // Opened before the table, since the calls run while the table is filled and their warnings
    // would otherwise be missed.
    LogCapture log;
    // 2147483637 + 10 lands on the maximum itself and isn't held, while + 11 is. For the products,
    // 429496729 * 5 = 2147483645 still fits and 429496730 * 5 = 2147483650 doesn't.
    const Case cases[] = {
        {"gems", framework::AddAmounts(2147483637, 10, "gems"), 2147483647, false},
        {"gems", framework::AddAmounts(2147483637, 11, "gems"), 2147483647, true},
        {"bonus", framework::AddAmounts(2147483647, 10, "bonus"), 2147483647, true},
        {"coins", framework::AddAmounts(-2147483647 - 1, -1500, "coins"), -2147483647 - 1, true},
        {"coins", framework::AddAmounts(1500, -1500, "coins"), 0, false},
        {"five-fold", framework::MultiplyAmount(429496729, 5, "five-fold"), 2147483645, false},
        {"five-fold", framework::MultiplyAmount(429496730, 5, "five-fold"), 2147483647, true},
        {"five-fold", framework::MultiplyAmount(-429496730, 5, "five-fold"), -2147483647 - 1, true},
    };
    int held = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, c.expected) << c.name;
        held += c.held;
    }
    // Five rows are held, so a sixth warning from a quiet row fails too.
    EXPECT_EQ(Warnings(log), held);
    for (const char* what : {"gems", "bonus", "coins", "five-fold"}) EXPECT_TRUE(log.ContainsText(what)) << what;
}

}  // namespace
