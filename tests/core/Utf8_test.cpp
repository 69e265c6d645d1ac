/*
 * Checks that ValidUtf8 swaps broken bytes for U+FFFD, that IsValidUtf8 answers yes just where
 * ValidUtf8 leaves a text unchanged, and that a captured log line has had the same repair.
 */
#include "engine/core/Utf8.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8, MalformedBytesAreReplacedAndValidTextIsKept) {
    struct Case {
        std::string text, safe;
    };
    // A replacement stands for one bad byte, not for one bad sequence: the surrogate's three bytes
    // give three U+FFFD. The nul row passes its length, 10, because a bare literal would end at
    // the nul.
    const Case cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"\xEF\xBF\xBD kept", "\xEF\xBF\xBD kept"},
        {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
        {"cut \xE2\x82", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"overlong \xC0\xAF", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"surrogate \xED\xA0\x80", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {std::string("nul\0inside", 10), std::string("nul\0inside", 10)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::ValidUtf8(c.text), c.safe) << c.text;
        EXPECT_EQ(engine::IsValidUtf8(c.text), c.text == c.safe) << c.text;
    }
}

TEST(Utf8, ALogLineHoldsOnlyUtf8) {
    engine::LogCapture log;
    engine::log::Error("cannot open /tmp/\xFF/prefs.sqlite");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "cannot open /tmp/\xEF\xBF\xBD/prefs.sqlite");
}

}  // namespace
