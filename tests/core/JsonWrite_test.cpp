// The one JSON writer: each number at the shortest text of its type, only UTF-8 in texts, and
// lines compared as the values they hold.
#include "engine/core/JsonWrite.h"
#include "engine/core/JsonParse.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

using namespace engine;
using JsonNode = nlohmann::ordered_json;

namespace {

// A line's number is the shortest text that reads back to the value of the type it came from: a
// float (held as a double in a node) as a float, any other double as a double.
TEST(JsonWrite, ALineWritesEachNumberAsTheShortestTextOfItsType) {
    struct Case {
        JsonNode value;
        const char* text;
        bool fromFloat;
    };
    const Case cases[] = {
        {194.00003f, "194.00003", true},
        {2.2000003f, "2.2000003", true},
        {1 / 3.f, "0.33333334", true},
        {FLT_MAX, "3.4028235e+38", true},
        {1 / 3., "0.3333333333333333", false},
        {23.016666666666666, "23.016666666666666", false},
        {0.1 + 0.2, "0.30000000000000004", false},
        {1e300, "1e+300", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(json::Dump(c.value), c.text);
        JsonNode read;
        ASSERT_TRUE(json::Parse(c.text, read)) << c.text;
        float asFloat = 0;
        if (c.fromFloat)
            EXPECT_TRUE(json::NearestFloat(read.get<double>(), asFloat) && asFloat == c.value.get<float>());
        else EXPECT_EQ(read.get<double>(), c.value.get<double>()) << c.text;
    }
}

// Texts of a line: bytes that aren't UTF-8 replaced as ValidUtf8 replaces them (keys too),
// controls escaped, everything else kept as it is.
TEST(JsonWrite, ALineHoldsOnlyUtf8) {
    JsonNode node = JsonNode::object();
    node["key \xFF"] = "cut \xE2\x82";
    node["kept"] = "\x01\x1F\t\"\\/ \xC3\xA9 \xEF\xBF\xBD \x7F";
    node["overlong"] = JsonNode::array({"\xC0\xAF"});
    EXPECT_EQ(json::Dump(node),
              "{\"key \xEF\xBF\xBD\":\"cut \xEF\xBF\xBD\xEF\xBF\xBD\","
              "\"kept\":\"\\u0001\\u001f\\t\\\"\\\\/ \xC3\xA9 \xEF\xBF\xBD \x7F\","
              "\"overlong\":[\"\xEF\xBF\xBD\xEF\xBF\xBD\"]}");
    JsonNode read;
    ASSERT_TRUE(json::Parse(json::Dump(node), read));
    EXPECT_EQ(read["kept"], node["kept"]);
}

// Lines compare as values: an old line's float with every digit of its double, and the shortest
// text Dump writes for it, both stand for the float; doubles and different floats stay apart.
TEST(JsonWrite, SameValueTakesANumberForTheFloatItStandsFor) {
    struct Case {
        const char* text;
        JsonNode value;
        bool same;
    };
    const Case cases[] = {
        {"0.10000000149011612", 0.1f, true},
        {"0.1", 0.1f, true},
        {"0.10000001", 0.1f, false},  // the next float
        {"0.1", 0.1, true},
        {"0.33333334", 1 / 3., false},  // a double is compared as a double
        {"0.3333333333333333", 1 / 3., true},
        {"3", 3.0, true},
        {"3", 3.5f, false},
        {"3.4028235e+38", FLT_MAX, true},
        {"1e39", FLT_MAX, false},
        {R"({"b":[0.1,"x"],"a":1})", JsonNode::parse(R"({"a":1,"b":[0.10000000149011612,"x"]})"), true},
        {R"({"a":1})", JsonNode::parse(R"({"a":1,"b":2})"), false},
        {R"({"a":1,"c":2})", JsonNode::parse(R"({"a":1,"b":2})"), false},
        {"[0.1,0.2]", JsonNode::array({0.1f}), false},
        {R"("0.1")", 0.1f, false},
        {"null", JsonNode(), true},
    };
    for (const Case& c : cases) {
        JsonNode read;
        ASSERT_TRUE(json::Parse(c.text, read)) << c.text;
        EXPECT_EQ(json::SameValue(read, c.value), c.same) << c.text;
        EXPECT_EQ(json::SameValue(c.value, read), c.same) << c.text;
    }
}

}  // namespace
