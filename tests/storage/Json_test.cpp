/*
 * Pins down how records that describe their fields through Reflect become JSON text and are read
 * back. Each record lists its fields once, and the same list serves json::ToText, WriteText and
 * FromText, so its order decides the key order in the expected strings. A field of the wrong type
 * is reported by path in the error text while FromText still returns true; text that doesn't
 * parse, or whose root is not an object, makes it return false. The later tests go below whole
 * records, to visitors derived from JsonWriter and JsonReader and to the indented form.
 */
#include "engine/storage/Json.h"
#include "engine/core/SceneObject.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace engine;

namespace {

// The defaults that aren't zero or empty (level 1, firstOpen true, skin "Default") let a test tell
// a field that kept its value from one that was cleared.
struct UserRecord {
    bool vip = false;
    bool firstOpen = true;
    bool rateShowed = false;
    int coins = 0;
    int level = 1;
    std::string currentSkin = "Default";
    std::vector<std::string> ownedSkins;
    float skinProgress = 0;
    int unlockSkinIndex = 0;
    int keyAmount = 0;

    // The order of these calls is the order of the keys in the text and of the lines in an error
    // list, so moving one changes the expected strings below.
    void Reflect(Reflector& r) {
        r.Field("vip", vip);
        r.Field("firstOpen", firstOpen);
        r.Field("rateShowed", rateShowed);
        r.Field("coins", coins);
        r.Field("level", level);
        r.Field("currentSkin", currentSkin);
        r.Field("ownedSkins", ownedSkins);
        r.Field("skinProgress", skinProgress);
        r.Field("unlockSkinIndex", unlockSkinIndex);
        r.Field("keyAmount", keyAmount);
    }
    bool operator==(const UserRecord&) const = default;
};

// A single float, so that a round trip tests the number's text and nothing else.
struct FloatBox {
    float value = 0;
    void Reflect(Reflector& r) { r.Field("value", value); }
};

// Used both as a nested record and as a list item; weight starts at 1 so that an untouched Point
// differs from a zeroed one.
struct Point {
    int x = 0;
    float weight = 1;
    void Reflect(Reflector& r) {
        r.Field("x", x);
        r.Field("weight", weight);
    }
    bool operator==(const Point&) const = default;
};

enum class Mode { Walk, Run, Swim };
// Indexed by the enumerator's value, so the names must keep the order of Mode: Swim is 2 and
// kModeNames[2] is "Swim".
constexpr std::string_view kModeNames[] = {"Walk", "Run", "Swim"};
// The argument only selects the overload by its type; its value is not used.
std::span<const std::string_view> EnumNames(Mode) { return kModeNames; }

// Has no EnumNames overload, so it is written as its number: B becomes 1.
enum class Plain { A, B };

// One field of nearly every kind a record can hold. The components of position and extra differ
// from each other, so a swapped or dropped one shows up in the text.
struct Shape {
    Point origin;
    std::vector<Point> points;
    std::vector<int> flags;
    Vec2 size{1, 2};
    Vec3 position{0, 0.5f, -3};
    Vec4 extra{1, 2, 3, 4};
    Quat rotation{1, 0, 0, 0};  // w, x, y, z
    Color tint{1, 0.5f, 0.25f, 1};
    Mode mode = Mode::Walk;
    Plain plain = Plain::A;
    std::string label = "shape";

    void Reflect(Reflector& r) {
        r.Field("origin", origin);
        r.Field("points", points);
        r.Field("flags", flags);
        r.Field("size", size);
        r.Field("position", position);
        r.Field("extra", extra);
        r.Field("rotation", rotation);
        r.Field("tint", tint);
        r.Field("mode", mode);
        r.Field("plain", plain);
        r.Field("label", label);
    }
    bool operator==(const Shape&) const = default;
};

// Compares bit patterns because == takes -0.0 and 0.0 as equal and would hide a lost sign.
std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

}  // namespace

TEST(Json, ProfileRecordText) {
    UserRecord record;
    record.firstOpen = false;
    constexpr const char* kText =
        R"({"vip":false,"firstOpen":false,"rateShowed":false,"coins":0,"level":1,"currentSkin":"Default",)"
        R"("ownedSkins":[],"skinProgress":0.0,"unlockSkinIndex":0,"keyAmount":0})";
    EXPECT_EQ(json::ToText(record), kText);
    std::string out = "an earlier text that is longer than the record's own text, which replaces it whole, not in part";
    json::WriteText(record, out);
    EXPECT_EQ(out, kText);
}

// The skin name mixes quotes, a backslash, letters beyond ASCII and a newline, and the list ends
// in an empty string, so escaping and empty items both have to survive.
TEST(Json, ProfileRecordRoundTrip) {
    UserRecord written;
    written.vip = true;
    written.coins = -25;
    written.level = 42;
    written.currentSkin = "Ninja \"Blue\" \\ é 🙂\n";
    written.ownedSkins = {"Default", "Ninja", ""};
    written.skinProgress = 0.7f;
    written.unlockSkinIndex = 3;
    written.keyAmount = 2;
    const std::string text = json::ToText(written);
    EXPECT_NE(text.find("\"skinProgress\":0.7,"), std::string::npos) << text;
    EXPECT_NE(text.find("é 🙂\\n"), std::string::npos) << "UTF-8 is kept, controls escaped: " << text;

    UserRecord read;
    // Starts out filled to show that a read without complaints clears the caller's error text.
    std::string error = "stale";
    ASSERT_TRUE(json::FromText(text, read, &error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(read, written);
    EXPECT_EQ(json::ToText(read), text);

    // Bytes that are not UTF-8 are replaced, never thrown on.
    written.currentSkin = "bad\xff";
    EXPECT_NE(json::ToText(written).find("\"bad\xEF\xBF\xBD\""), std::string::npos);
}

TEST(Json, FloatsReadBackBitExact) {
    // Values at the edges of the format: 16777216 is 2^24, after which floats step by 2, so
    // 16777218 is its direct neighbour. The smallest denormal, both ends of the range and negative
    // zero are here too.
    const float cases[] = {
        0.1f,
        1 / 3.f,
        1e-7f,
        16777216.f,
        16777218.f,
        -0.0f,
        123456.789f,
        FLT_MAX,
        -FLT_MAX,
        std::numeric_limits<float>::denorm_min(),
        FLT_MIN,
        1e20f,
        0.7f,
        -2.5e-38f,
        std::bit_cast<float>(0x15ae43fdu),  // its shortest text, 7.038531e-26, rounds elsewhere through a double
        std::bit_cast<float>(0x95ae43fdu),
    };
    for (float f : cases) {
        FloatBox box{f};
        const std::string text = json::ToText(box);
        // 123 is not among the cases, so a read that leaves the field alone can't pass.
        FloatBox read{123};
        ASSERT_TRUE(json::FromText(text, read));
        EXPECT_EQ(Bits(read.value), Bits(f)) << text;
    }
}

// Whole floats keep ".0" so that they still look like fractions in the text. JSON has no infinity,
// so that becomes null.
TEST(Json, FloatTextIsShortestWithFraction) {
    const std::pair<float, const char*> cases[] = {
        {0.f, "0.0"},
        {2.f, "2.0"},
        {-0.0f, "-0.0"},
        {0.1f, "0.1"},
        {-3.25f, "-3.25"},
        {1e20f, "1e+20"},
        {16777216.f, "16777216.0"},
        {std::numeric_limits<float>::infinity(), "null"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(json::FloatText(value), text);
    // Doubles that are not 32-bit floats keep their own shortest text.
    EXPECT_EQ(json::Dump(JsonNode::array({0.1, 0.1f, 3.0, 7})), "[0.1,0.1,3.0,7]");
}

TEST(Json, NestedRecordsListsVectorsAndEnums) {
    Shape shape;
    shape.origin = {3, 0.5f};
    shape.points = {{1, 2}, {-4, 0.25f}};
    shape.flags = {1, 0, 1};
    shape.rotation = Quat(0.5f, 0.1f, 0.2f, 0.3f);  // w, x, y, z
    shape.mode = Mode::Swim;
    shape.plain = Plain::B;
    const std::string text = json::ToText(shape);
    // The quaternion is built with w first but written x, y, z, w: Quat(0.5, 0.1, 0.2, 0.3)
    // becomes [0.1,0.2,0.3,0.5].
    EXPECT_EQ(text,
              R"({"origin":{"x":3,"weight":0.5},"points":[{"x":1,"weight":2.0},{"x":-4,"weight":0.25}],)"
              R"("flags":[1,0,1],"size":[1.0,2.0],"position":[0.0,0.5,-3.0],"extra":[1.0,2.0,3.0,4.0],)"
              R"("rotation":[0.1,0.2,0.3,0.5],"tint":[1.0,0.5,0.25,1.0],"mode":"Swim","plain":1,"label":"shape"})");

    Shape read;
    read.points = {{9, 9}, {9, 9}, {9, 9}};  // a shorter list replaces a longer one
    ASSERT_TRUE(json::FromText(text, read));
    EXPECT_EQ(read, shape);
}

// A named enum takes its name or its number. An unknown name is reported and the field keeps what
// it held, here the Run from the read before.
TEST(Json, EnumsReadFromNumbersToo) {
    Shape read;
    std::string error;
    ASSERT_TRUE(json::FromText(R"({"mode":1,"plain":1})", read, &error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(read.mode, Mode::Run);
    EXPECT_EQ(read.plain, Plain::B);

    ASSERT_TRUE(json::FromText(R"({"mode":"Fly"})", read, &error));
    EXPECT_EQ(read.mode, Mode::Run);
    EXPECT_EQ(error, R"(mode: unknown name "Fly")");
}

// An unknown key is skipped with its whole value, even a nested object or a null, and is not an
// error.
TEST(Json, UnknownKeysIgnoredMissingKeysKeepValues) {
    UserRecord read;
    read.coins = 77;
    std::string error;
    ASSERT_TRUE(json::FromText(R"({"level":9,"future":{"a":[1,2]},"ownedSkins":["A"],"extra":null})", read, &error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(read.level, 9);
    EXPECT_EQ(read.coins, 77);
    EXPECT_EQ(read.currentSkin, "Default");
    EXPECT_EQ(read.ownedSkins, std::vector<std::string>{"A"});
}

// Each bad field is skipped by itself and the ones after it are still read, as unlockSkinIndex
// shows.
TEST(Json, WrongTypesKeepTheirFieldsAndAreListed) {
    UserRecord read;
    std::string error;
    ASSERT_TRUE(json::FromText(
        R"({"vip":1,"coins":2.5,"level":3.0,"keyAmount":4294967296,"currentSkin":7,"ownedSkins":["A",5,"C"],)"
        R"("skinProgress":"x","unlockSkinIndex":-2})",
        read, &error));
    EXPECT_FALSE(read.vip);
    EXPECT_EQ(read.coins, 0);
    EXPECT_EQ(read.level, 3);  // a whole number written with a fraction is still whole
    // 4294967296 is 2^32, which cut to 32 bits would also give 0. The error line is what proves
    // that the number was refused and not wrapped.
    EXPECT_EQ(read.keyAmount, 0);
    EXPECT_EQ(read.currentSkin, "Default");
    // A bad item leaves an empty string in its place, so "C" stays at index 2.
    EXPECT_EQ(read.ownedSkins, (std::vector<std::string>{"A", "", "C"}));
    EXPECT_EQ(read.skinProgress, 0.f);
    EXPECT_EQ(read.unlockSkinIndex, -2);
    // The lines follow the order of Reflect and not of the text: keyAmount comes before
    // currentSkin in the input but is reported last.
    EXPECT_EQ(error,
              "vip: expected true or false\n"
              "coins: expected a whole number\n"
              "currentSkin: expected a string\n"
              "ownedSkins[1]: expected a string\n"
              "skinProgress: expected a number\n"
              "keyAmount: out of range for an int");
}

TEST(Json, WrongShapesInNestedFieldsNamePaths) {
    Shape read;
    std::string error;
    ASSERT_TRUE(json::FromText(
        R"({"origin":[1],"points":[{"x":"a"},7],"flags":{},"position":[1,2],"tint":[1,2,3,"4"],"size":[5,6]})", read,
        &error));
    EXPECT_EQ(read.origin, Point{});
    // The list takes its length from the text even when items are bad; those stay default Points.
    ASSERT_EQ(read.points.size(), 2u);
    EXPECT_EQ(read.points[0], Point{});
    // Two numbers for three components refuse the whole vector; x and y are not taken over.
    EXPECT_EQ(read.position, Vec3(0, 0.5f, -3));
    EXPECT_EQ(read.size, Vec2(5, 6));
    EXPECT_EQ(error,
              "origin: expected an object\n"
              "points[0].x: expected a whole number\n"
              "points[1]: expected an object\n"
              "flags: expected a list\n"
              "position: expected [x,y,z]\n"
              "tint: expected [r,g,b,a]");
}

TEST(Json, FloatRangeOnReading) {
    FloatBox box{5};
    std::string error;
    ASSERT_TRUE(json::FromText(R"({"value":3})", box, &error));
    EXPECT_EQ(box.value, 3.f);
    // As a double this number lies slightly above FLT_MAX but rounds to it as a float, so a plain
    // comparison with FLT_MAX would wrongly refuse it.
    ASSERT_TRUE(json::FromText(R"({"value":3.4028235e38})", box, &error));
    EXPECT_EQ(box.value, FLT_MAX);
    ASSERT_TRUE(json::FromText(R"({"value":-1e39})", box, &error));
    // -1e39 is refused, so the value of the previous read remains.
    EXPECT_EQ(box.value, FLT_MAX);
    EXPECT_EQ(error, "value: out of range for a float");
}

TEST(Json, MalformedTextLeavesRecordUntouched) {
    struct Case {
        const char* text;
        const char* position;
        const char* reason;
    };
    const Case cases[] = {
        {"{\"coins\":5,\n  \"level\": x}", "line 2, column 12: ", "invalid literal"},
        {"{\"coins\":5", "line 1, column 11: ", "unexpected end of input"},
        {"", "line 1, column 1: ", "unexpected end of input"},
        {"  [1,2]", "line 1, column 3: ", "expected a JSON object"},
        {"\n\"text\"", "line 2, column 1: ", "expected a JSON object"},
        {"{\"coins\":5} trailing", "line 1, column 15: ", "expected end of input"},
        {"{\"coins\":1e999}", "line 1, column 10: ", "number overflow parsing '1e999'"},
        {"{\"a\":\n [-1E400]}", "line 2, column 3: ", "number overflow parsing '-1E400'"},
    };
    for (const auto& [text, position, reason] : cases) {
        UserRecord before;
        // Differs from the 5 in the texts: the first case has a good "coins" ahead of its error,
        // and a half-applied read would show here.
        before.coins = 11;
        UserRecord read = before;
        std::string error;
        EXPECT_FALSE(json::FromText(text, read, &error)) << text;
        EXPECT_EQ(read, before) << text;
        // rfind with start 0 can only match at the front, so this asks whether the error begins
        // with the position.
        EXPECT_EQ(error.rfind(position, 0), 0u) << text << " -> " << error;
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
}

// Overriding RefField is enough to change how references are handled; the other fields still go
// through the base visitor.
TEST(Json, DerivedVisitorsSeeNodesAndPaths) {
    // The asset layer's visitors work this way: a reference is written from and read into nodes.
    struct RefWriter : JsonWriter {
        std::vector<std::string> paths;
        void RefField(std::string_view name, Handle&, RefKind) override {
            paths.push_back(Path());
            Put(name, "ref");
        }
    };
    struct RefReader : JsonReader {
        using JsonReader::JsonReader;
        std::vector<std::string> seen;
        void RefField(std::string_view name, Handle&, RefKind) override {
            // Next gives the node for the coming field or list item, or null when the text has
            // none.
            const JsonNode* node = Next(name);
            seen.push_back(Path() + "=" + (node ? node->dump() : "absent"));
        }
    };
    struct Holder {
        // Two empty references, as the two "ref" items in the first expected text show.
        std::vector<Ref<SceneObject>> targets{2};
        Point point;
        void Reflect(Reflector& r) {
            r.Field("targets", targets);
            r.Field("point", point);
        }
    };
    Holder holder;
    RefWriter writer;
    holder.Reflect(writer);
    EXPECT_EQ(json::Dump(writer.Root()), R"({"targets":["ref","ref"],"point":{"x":0,"weight":1.0}})");
    // List items report the list's own path, without an index.
    EXPECT_EQ(writer.paths, (std::vector<std::string>{"targets", "targets"}));

    JsonNode root = JsonNode::parse(R"({"targets":[1,2,3]})");
    RefReader reader(root);
    holder.Reflect(reader);
    // The reader resizes the list to the text's length, here from two to three, and then visits
    // each item.
    EXPECT_EQ(holder.targets.size(), 3u);
    EXPECT_EQ(reader.seen, (std::vector<std::string>{"targets=1", "targets=2", "targets=3"}));

    // Plain visitors write null and leave references alone.
    EXPECT_EQ(json::ToText(holder), R"({"targets":[null,null,null],"point":{"x":0,"weight":1.0}})");
}

// Hand-made content's text: spaced items, a one-space indent a level, a list or object kept on
// one line while it fits in 100 columns, doubles as written (a whole value keeps ".0").
TEST(Json, IndentedTextKeepsShortItemsOnOneLine) {
    const JsonNode small = JsonNode::parse(R"({"a": [1, 2.5, true], "b": {"c": "d"}})");
    EXPECT_EQ(json::DumpIndented(small), R"({"a": [1, 2.5, true], "b": {"c": "d"}})");

    JsonNode wide = JsonNode::object();
    wide["name"] = "Wide";
    wide["list"] = JsonNode::array();
    // On one line these would take 110 characters (50 digits, 58 for separators, 2 brackets), over
    // the limit of 100, so the list opens out with one item a line.
    for (int i = 0; i < 30; ++i) wide["list"].push_back(i);
    wide["empty"] = JsonNode::array();
    const std::string text = json::DumpIndented(wide);
    // Keys keep the order they were added in; sorted, "empty" would come first.
    EXPECT_EQ(text.substr(0, 20), "{\n \"name\": \"Wide\",\n ");
    EXPECT_NE(text.find("\n \"list\": [\n  0,\n  1,\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n  29\n ],\n \"empty\": []\n}"), std::string::npos) << text;
    EXPECT_EQ(JsonNode::parse(text), wide);

    // With a limit of 0 columns nothing fits, so every list and object here opens out.
    EXPECT_EQ(json::DumpIndented(small, 0),
              "{\n \"a\": [\n  1,\n  2.5,\n  true\n ],\n \"b\": {\n  \"c\": \"d\"\n }\n}");
}

TEST(Json, IndentedTextWritesDoublesAsTheyAreWritten) {
    const std::pair<double, const char*> cases[] = {
        {1.0, "1.0"},         {0.95, "0.95"},      {100000.0, "100000.0"},
        {-2.5, "-2.5"},       {0.0001, "0.0001"},  {0.00001, "1e-05"},
        {1e16, "1e+16"},      {1.5e-7, "1.5e-07"}, {0.1 + 0.2, "0.30000000000000004"},
        {123.456, "123.456"}, {-0.001, "-0.001"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(json::DumpIndented(JsonNode(value)), text) << value;
}
