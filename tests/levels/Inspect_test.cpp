// `twinrun level inspect`: the JSON of a level as the game builds it, and its refusals.
#include "LevelsFixture.h"

#include "stiltano/tools/LevelInspect.h"

#include "support/ScratchContent.h"

#include "engine/app/Cli.h"
#include "engine/core/Content.h"

#include <fstream>
#include <sstream>

namespace levelstest {
namespace {

// The inspector writes a vector as an array in the order x, y, z.
Vec3 ReadVec3(const JsonNode& node) {
    return {node.at(0).get<float>(), node.at(1).get<float>(), node.at(2).get<float>()};
}

struct Inspection {
    // Starts at -1, so a result that was never filled in cannot pass for success (0) or for a
    // refusal (1).
    int code = -1;
    std::string out, err;
    JsonNode json;
};

Inspection Inspect(std::string_view game, std::string_view resource) {
    std::ostringstream out, err;
    Inspection result;
    result.code = Jellomo::InspectLevel(game, resource, out, err);
    result.out = out.str();
    result.err = err.str();
    // Parsed only on success, because a refusal leaves the output empty and there is no JSON to
    // read. After a failure json stays unset, so tests assert the code before they use it.
    if (result.code == 0) result.json = JsonNode::parse(result.out);
    return result;
}

TEST(LevelInspect, DescribesLevelOnePartByPartAsTheGameBuildsIt) {
    const Inspection inspection = Inspect("blob", LevelResource(1));
    ASSERT_EQ(inspection.code, 0) << inspection.err;
    EXPECT_EQ(std::count(inspection.out.begin(), inspection.out.end(), '\n'), 1) << "one line of JSON";
    const JsonNode& parts = inspection.json.at("parts");

    // The level is built a second time here and serves as the reference, so the JSON is held
    // against live parts and not against noted values.
    BuiltLevel built(LevelResource(1));
    const std::vector<LevelPart*> expected = built.Parts();
    ASSERT_EQ(parts.size(), expected.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const JsonNode& part = parts[i];
        LevelPart& want = *expected[i];
        EXPECT_EQ(part.at("kind"), want.TypeName());
        EXPECT_EQ(part.at("name"), want.Owner().Name());
        // Floats read back exactly.
        EXPECT_EQ(ReadVec3(part.at("position")), want.GetTransform().Position());
        const Quat q = want.GetTransform().Rotation();
        // Quaternions are written as x, y, z, w, which puts w at index 3 and y at index 1.
        EXPECT_EQ(part.at("rotation").at(3).get<float>(), q.w);
        EXPECT_EQ(part.at("rotation").at(1).get<float>(), q.y);
        EXPECT_EQ(part.at("length").get<float>(), want.Length());
        EXPECT_EQ(ReadVec3(part.at("endPoint")), want.EndPoint());
        EXPECT_EQ(ReadVec3(part.at("outDirection")), want.OutDirection());

        std::vector<Jellomo::Element*> elements;
        // Inactive elements are included, so the inspector has to list hidden ones too, and in the
        // same order.
        want.Owner().GetComponentsInChildren(elements, true);
        ASSERT_EQ(part.at("elements").size(), elements.size());
        for (std::size_t k = 0; k < elements.size(); ++k) {
            const JsonNode& e = part.at("elements")[k];
            EXPECT_EQ(e.at("kind"), elements[k]->TypeName());
            EXPECT_EQ(e.at("position").get<float>(), elements[k]->Position());
            EXPECT_EQ(ReadVec3(e.at("worldPosition")), elements[k]->GetTransform().Position());
        }

        auto* road = dynamic_cast<RoadCreator::GroupPath*>(&want);
        // The road data appears only on road pieces; other kinds must not have the key at all, and
        // for them the rest of the loop is skipped.
        EXPECT_EQ(part.contains("points"), road != nullptr);
        if (!road) continue;
        ASSERT_EQ(part.at("points").size(), road->points.size());
        EXPECT_EQ(ReadVec3(part.at("points").back()), road->points.back());
        EXPECT_EQ(part.at("turnCurvePercent").get<float>(), road->turnCurvePercent);
        const auto& line = road->Line();
        // Both sizes are asserted before the loop, which indexes the two arrays together.
        ASSERT_EQ(part.at("evenlySpacedPoints").size(), line.evenlySpacedPoints.size());
        ASSERT_EQ(part.at("tangents").size(), line.tangents.size());
        for (std::size_t k = 0; k < line.evenlySpacedPoints.size(); ++k) {
            // Asserted and not just expected: a line has many points, and one shift would
            // otherwise report nearly all of them.
            ASSERT_EQ(ReadVec3(part.at("evenlySpacedPoints")[k]), line.evenlySpacedPoints[k]) << k;
            ASSERT_EQ(ReadVec3(part.at("tangents")[k]), line.tangents[k]) << k;
        }
    }
    EXPECT_EQ(parts.back().at("kind"), "Jellomo.FinishLine");
    // The finish line's elements are its ten gates.
    EXPECT_EQ(parts.back().at("elements").size(), 10u);
}

TEST(LevelInspect, TheCommandLineRunsIt) {
    // The command has to be registered before the command line runs, as the dispatcher is only
    // told of it here.
    Jellomo::RegisterLevelInspector();
    std::ostringstream out, err;
    const char* argv[] = {"twinrun", "level", "inspect", "blob", "Levels/Level2"};
    ASSERT_EQ(app::RunCommandLine(5, const_cast<char**>(argv), out, err), 0) << err.str();
    const JsonNode json = JsonNode::parse(out.str());
    // Index 2 is the third part, so Level2 has its air line after two other parts.
    EXPECT_EQ(json.at("parts").at(2).at("kind"), "Jellomo.AirLine");

    std::ostringstream out2, err2;
    const char* usage[] = {"twinrun", "level", "inspect", "blob"};
    // Leaving out the level is a usage error and gives 2, unlike a level that is refused, which
    // gives 1 in the tests below. Nothing may reach the output in either case.
    EXPECT_EQ(app::RunCommandLine(4, const_cast<char**>(usage), out2, err2), 2);
    EXPECT_TRUE(out2.str().empty());
}

// A content folder of the test's own, the real one restored afterwards.
struct ScratchContent : ::testing::Test {
    // The folders have to exist before Write is called, since an ofstream creates a file but not
    // its directories.
    ScratchContent() { std::filesystem::create_directories(folder.root / "resources" / "Levels"); }
    void Write(const std::string& resource, const std::string& text) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and can be read by the next one.
        std::ofstream(folder.root / "resources" / (resource + ".json")) << text;
    }
    ScratchContentFolder folder{"levels-content"};
};

TEST_F(ScratchContent, RefusesWhatIsNoReadableLevel) {
    Write("Levels/Broken", "{\"name\": \"Broken\",\n \"components\": [}\n");
    Write("Levels/Empty", R"({"name": "Empty", "components": [{"type": "Level"}]})");
    Write("Levels/Plain", R"({"name": "Plain"})");
    struct Case {
        std::string game, resource, says;
    };
    // Each case pairs a request with a piece of text its error must contain. The first one asks
    // for the wrong game and must be told which game is accepted; the third tries to climb out of
    // the resource folder.
    const Case cases[] = {
        {"stilt", "Levels/Level1", "blob"},
        {"blob", "Levels/Missing", "Levels/Missing"},
        {"blob", "../Levels/Level1", "not a resource path"},
        {"blob", "Levels/Broken", "line 2"},
        {"blob", "Levels/Plain", "holds no Level"},
        {"blob", "Levels/Empty", "no level parts"},
    };
    for (const Case& c : cases) {
        const Inspection inspection = Inspect(c.game, c.resource);
        // A refusal has three marks: code 1, an empty output and the reason in the error stream.
        EXPECT_EQ(inspection.code, 1) << c.resource;
        EXPECT_TRUE(inspection.out.empty()) << c.resource;
        EXPECT_NE(inspection.err.find(c.says), std::string::npos) << c.resource << ": " << inspection.err;
    }
}

// The stilt game has an inspector of its own, which takes no game name. It must refuse in the same
// way, but its complaint about Plain is that there is no stilt road.
TEST_F(ScratchContent, StiltRefusesWhatIsNoReadableRoad) {
    Write("Levels/Broken", "{\"name\": \"Broken\",\n \"components\": [}\n");
    Write("Levels/Plain", R"({"name": "Plain"})");
    struct Case {
        std::string resource, says;
    };
    const Case cases[] = {
        {"Levels/Missing", "Levels/Missing"},
        {"../Levels/Level1", "not a resource path"},
        {"Levels/Broken", "line 2"},
        {"Levels/Plain", "holds no stilt road"},
    };
    for (const Case& c : cases) {
        std::ostringstream out, err;
        // Called directly, not through Inspect, since that helper runs the blob game's inspector.
        EXPECT_EQ(Stiltano::InspectLevel(c.resource, out, err), 1) << c.resource;
        EXPECT_TRUE(out.str().empty()) << c.resource;
        EXPECT_NE(err.str().find(c.says), std::string::npos) << c.resource << ": " << err.str();
    }
}

}  // namespace
}  // namespace levelstest
