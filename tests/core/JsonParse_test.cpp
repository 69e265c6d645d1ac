/*
 * Pins what the JSON reader accepts, refuses and reports. Texts are parsed into both the sorted
 * and the ordered node type, and the outcome is compared with the library's own parser or with an
 * exact error position. Limits are tested from both sides: 256 levels of nesting pass and 257
 * fail. The last test sends the same kinds of text through files in a temporary directory.
 */
#include "engine/core/JsonParse.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

using namespace engine;

namespace {

std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

}  // namespace

TEST(JsonParse, RefusedTextSaysWhereAndLeavesTheValueAlone) {
    struct Case {
        std::string text;
        std::string error;  // expected start of the message
    };
    // Columns count from 1 and point at the start of the offending token. Nested(257) fails at its
    // 257th bracket. Inside an object, which takes one level itself, the 256th bracket is one too
    // many, and after the five characters before it that is column 261.
    const Case cases[] = {
        {"1e999", "line 1, column 1: number overflow parsing '1e999'"},
        {"{\"a\": [1,\n  -1e999]}", "line 2, column 3: number overflow parsing '-1e999'"},
        {"[0, 1E400]", "line 1, column 5: number overflow parsing '1E400'"},
        {"{\"a\": x}", "line 1, column 7: syntax error"},
        {Nested(257), "line 1, column 257: nested deeper than 256 levels"},
        {"{\"k\":" + Nested(300) + "}", "line 1, column 261: nested deeper than 256 levels"},
        {Nested(100000), "line 1, column 257: nested deeper than 256 levels"},
        {"{\"level\":6,\"level\":2}", "line 1, column 12: the key \"level\" appears twice in one object"},
        {"{\"a\":{\"b\":1,\"c\":\"b:\"},\n \"d\":[{\"e\":1, \"e\" :2}]}",
         "line 2, column 15: the key \"e\" appears twice in one object"},
    };
    for (const Case& c : cases) {
        // The 7 is a marker: a failed parse that cleared or partly filled its output would change
        // it.
        nlohmann::json plain = 7;
        nlohmann::ordered_json ordered = 7;
        std::string plainError, orderedError;
        EXPECT_FALSE(json::Parse(c.text, plain, &plainError)) << c.text.substr(0, 40);
        EXPECT_FALSE(json::Parse(c.text, ordered, &orderedError)) << c.text.substr(0, 40);
        EXPECT_EQ(plain, 7);
        EXPECT_EQ(ordered, 7);
        EXPECT_EQ(plainError.rfind(c.error, 0), 0u) << plainError;
        EXPECT_EQ(orderedError, plainError);
    }
}

TEST(JsonParse, AcceptsTheLimitAndBracketsInsideTexts) {
    struct Case {
        std::string text;
        nlohmann::json expected;
    };
    // Brackets and escaped quotes inside a text must not count as nesting: 2000 of them pass, far
    // beyond the limit of 256. The first number is the largest finite double, just short of
    // overflow.
    const Case cases[] = {
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"[\"[[[[\", \"\\\"{{\"]", nlohmann::json::array({"[[[[", "\"{{"})},
        {std::string(2000, '[').insert(0, "\"") + "\"", std::string(2000, '[')},
        // The same key in different objects, and a key's text as a value.
        {R"({"a":{"k":1},"b":{"k":2},"k":"k"})", {{"a", {{"k", 1}}}, {"b", {{"k", 2}}}, {"k", "k"}}},
    };
    for (const Case& c : cases) {
        nlohmann::json out;
        std::string error;
        EXPECT_TRUE(json::Parse(c.text, out, &error)) << error;
        EXPECT_EQ(out, c.expected);
    }
    nlohmann::json deep;
    ASSERT_TRUE(json::Parse(Nested(256), deep));
    int depth = 0;
    for (const nlohmann::json* node = &deep; node->is_array() && !node->empty(); node = &(*node)[0]) ++depth;
    EXPECT_EQ(depth, 255);  // the innermost array is empty
}

TEST(JsonParse, BuildsTheTreeTheLibraryBuildsKeysInTheirOrder) {
    std::string big = "{";
    // Three thousand keys written from k2999 down to k0, so keeping the written order and sorting
    // give different results. The last key, at i = 0, closes the object instead of adding a comma.
    for (int i = 2999; i >= 0; --i) big += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + (i ? "," : "}");
    for (const std::string& text :
         {std::string(
              R"({"z":1,"a":[true,false,null,{"y":"t","b":[]}],"m":{"q":-2,"c":1.5e3,"u":18446744073709551615}})"),
          std::string(R"([[],{},"s",[{"k":[{"k":{}}]}], -0.0])"), std::string("\"alone\""), std::string("42"), big}) {
        nlohmann::ordered_json ordered;
        nlohmann::json plain;
        ASSERT_TRUE(json::Parse(text, ordered)) << text.substr(0, 40);
        ASSERT_TRUE(json::Parse(text, plain)) << text.substr(0, 40);
        // Comparing the dumped text also checks key order and the sign of -0.0, which equals 0.0
        // when compared as a number.
        EXPECT_EQ(ordered.dump(), nlohmann::ordered_json::parse(text).dump()) << text.substr(0, 40);
        EXPECT_EQ(plain, nlohmann::json::parse(text)) << text.substr(0, 40);
    }
}

TEST(JsonParse, AFileIsReadAsItsTextIs) {
    // The process id keeps test runs going on at the same time out of each other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("twinrun-jsonfile-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Starts non-empty to show that the call clears an old message even when it has nothing to
    // report.
    std::string error = "stale";
    EXPECT_FALSE(json::ReadFile(dir / "missing.json", &error));
    EXPECT_EQ(error, "") << "a file that can't be read says nothing";

    // The stream is a temporary, closed at the end of this statement, so the content is on file
    // before it is read back.
    std::ofstream(dir / "twice.json") << "{\"b\": 1,\n \"a\": 2, \"a\": 3}";
    EXPECT_FALSE(json::ReadFile(dir / "twice.json", &error));
    EXPECT_EQ(error, "line 2, column 10: the key \"a\" appears twice in one object");

    std::ofstream(dir / "good.json") << "{\"b\": 1, \"a\": [2.5]}";
    const auto good = json::ReadFile(dir / "good.json", &error);
    ASSERT_TRUE(good) << error;
    // The message from the refused file above must be gone after a successful read.
    EXPECT_EQ(error, "");
    EXPECT_EQ(good->begin().key(), "b") << "members keep the file's order";
    EXPECT_EQ(good->at("a").at(0).get<double>(), 2.5);
    std::filesystem::remove_all(dir);
}
