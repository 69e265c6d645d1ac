// The generator's authoring template, the command that saves generated levels, and the stored
// levels 6 to 60 it wrote: they load cleanly, chain to the finish line and keep the generator's layout.
#include "generator_fixture.h"

#include "jellomo/LevelParts.h"
#include "jellomo/tools/GenerateLevels.h"

#include "engine/app/Cli.h"
#include "engine/app/Games.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/storage/Json.h"

#include "support/ScratchContent.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>
#include <unistd.h>

namespace gentest {
namespace {

namespace fs = std::filesystem;
using Jellomo::FIRST_GENERATED_LEVEL;
using Jellomo::LAST_GENERATED_LEVEL;

// The resource name without folder root or extension, as LoadPrefab and ResourceFile take it;
// ScratchContent::Level adds both.
std::string LevelResource(int n) { return "Levels/Level" + std::to_string(n); }

void ExpectNoFaults(const LogCapture& log) {
    for (const LogLine& line : log.Lines()) EXPECT_EQ(line.level, LogLevel::Info) << line.text;
}

TEST(GeneratorTemplate, FillsEveryListWithPatternsThatKeepTheirElementsOnThePiece) {
    RegisterTypes();
    // Drops prefabs that earlier tests loaded, some of them from a scratch folder, so the template
    // is read afresh.
    assets::Resources::Clear();
    World world;
    LogCapture log;
    const assets::Prefab* prefab = assets::Resources::LoadPrefab(Jellomo::LEVEL_GENERATOR_RESOURCE);
    ASSERT_NE(prefab, nullptr);
    SceneObject* root = assets::Instantiate(*prefab);
    auto* tool = root ? root->GetComponent<ElementAnalysis>() : nullptr;
    ASSERT_NE(tool, nullptr);
    EXPECT_NE(root->GetComponent<Jellomo::LevelGenerate>(), nullptr);
    ExpectNoFaults(log);
    EXPECT_TRUE(tool->levelTemplate);
    EXPECT_TRUE(tool->megaKicker);
    EXPECT_FLOAT_EQ(tool->ELEMENT_DISTANCE, 5);
    root->GetTransform().GetChild(0)->Owner().SetActive(true);  // measures count active members only

    ASSERT_GE(tool->groupPaths.size(), 2u);
    for (auto& road : tool->groupPaths) {
        ASSERT_TRUE(road);
        // The road has to be created before its length is read. 240 is also the least that the
        // stored levels' pieces must measure.
        road->CreateRoad();
        EXPECT_GE(road->Length(), 240) << road->Owner().Name();
    }
    const std::vector<engine::Ref<GroupElement>>* groups[] = {&tool->babyPatterns, &tool->colorPatterns,
                                                              &tool->blockPatterns, &tool->obstaclePatterns};
    for (const auto* list : groups) {
        ASSERT_GE(list->size(), 3u);
        for (const auto& pattern : *list) {
            ASSERT_TRUE(pattern);
            // The fill adds a pattern only while its total is under length - 40, and layout starts
            // at 20, so a pattern starts before length - 20. Members no more than 20 into it
            // therefore stay on the piece.
            EXPECT_LE(ElementAnalysis::GetElementLength(*pattern.Get()), 20) << pattern->Owner().Name();
        }
    }
    // A pattern without pickups would bring a wall's demand no nearer to being met, however often
    // it was drawn.
    for (const auto& pickups : tool->babyPatterns) EXPECT_GE(ElementAnalysis::GetRescueCount(*pickups.Get()), 1);
    for (const auto& walls : tool->colorPatterns) {
        std::vector<MaterialObstacle*> found;
        walls->Owner().GetComponentsInChildren(found);
        EXPECT_FALSE(found.empty()) << walls->Owner().Name();
        // Tiers the demand counts (no random or empty lanes), at most one apart across the lanes.
        for (const MaterialObstacle* wall : found) {
            // On an empty list minmax_element returns end iterators, so the test has to stop here
            // before they are dereferenced.
            ASSERT_FALSE(wall->values.empty());
            const auto [low, high] = std::minmax_element(wall->values.begin(), wall->values.end());
            EXPECT_GE(*low, 0) << walls->Owner().Name();
            EXPECT_LT(*high, MaterialObstacle::TIER_COUNT) << walls->Owner().Name();
            // {1, 1, 2} passes, {0, 2, 2} doesn't.
            EXPECT_LE(*high - *low, 1) << walls->Owner().Name();
        }
    }
    ASSERT_GE(tool->singlePatterns.size(), 3u);
    for (const auto& single : tool->singlePatterns) {
        ASSERT_TRUE(single);
        // A single counts as 8 long, while a group is measured by its members, so a group in this
        // list would be spaced by another rule.
        EXPECT_EQ(dynamic_cast<GroupElement*>(single.Get()), nullptr) << single->Owner().Name();
    }
}

TEST(GeneratedLevels, DifficultyRisesEvenlyFromTheFirstGeneratedLevelToTheLast) {
    EXPECT_FLOAT_EQ(Jellomo::GeneratedLevelDifficulty(FIRST_GENERATED_LEVEL), 0.1f);
    EXPECT_FLOAT_EQ(Jellomo::GeneratedLevelDifficulty(LAST_GENERATED_LEVEL), 0.95f);
    // Level 33 is halfway from 6 to 60: 0.1 + 0.85 * 27 / 54 = 0.525.
    EXPECT_NEAR(Jellomo::GeneratedLevelDifficulty(33), 0.525f, 1e-6f);
}

// Each build gets a world of its own, which ends with this call. The level is therefore handed
// back as JSON, and as a null node if the build failed.
JsonNode Generated(int level, std::uint32_t seed) {
    World world;
    std::string error;
    ::Level* made = Jellomo::BuildGeneratedLevel(level, seed, &error);
    EXPECT_NE(made, nullptr) << error;
    return made ? assets::ToJson(made->Owner()) : JsonNode();
}

TEST(GeneratedLevels, AreMadeAgainFromTheSameSeed) {
    RegisterTypes();
    assets::Resources::Clear();
    const JsonNode first = Generated(12, 1);
    EXPECT_EQ(first.value("name", ""), "Level12");
    // The whole tree is compared, so a build must depend on nothing but the level number and the
    // seed, not on what was built before it.
    EXPECT_EQ(Generated(12, 1), first);
    EXPECT_NE(Generated(12, 2), first);
    EXPECT_NE(Generated(13, 1), first);
}

// A content folder of the test's own: the real templates the generator reads, and a Levels
// folder of its own to write into.
struct ScratchContent : ScratchContentFolder {
    ScratchContent() : ScratchContentFolder("generate") {}
    // Everything the real content holds but its stored levels.
    void LinkAllButLevels() {
        // The resources folder must not be linked whole: the command would then write through the
        // link into the real Levels folder. Its entries are linked one by one instead, without
        // Levels.
        for (const fs::directory_entry& entry : fs::directory_iterator(real))
            if (entry.path().filename() != "resources")
                fs::create_symlink(entry.path(), root / entry.path().filename());
        LinkResourcesBut("Levels");
    }
    fs::path Level(int n) const { return root / "resources" / (LevelResource(n) + ".json"); }
};

TEST(GenerateCommand, SavesEachLevelAsTheGeneratorBuildsIt) {
    RegisterTypes();
    ScratchContent scratch;
    std::ostringstream out, err;
    // Nothing is linked yet, so there is no template to read and the command returns 1. In these
    // tests 0 means saved, 1 a level that couldn't be made or kept, and 2 a refused request.
    EXPECT_EQ(Jellomo::GenerateLevels(6, 6, 1, out, err), 1);
    EXPECT_NE(err.str().find("no level generator could be read"), std::string::npos) << err.str();

    for (const char* resource : {"Authoring", "Elements", "Scenery"}) scratch.Link(resource);
    out.str("");
    EXPECT_EQ(Jellomo::GenerateLevels(6, 7, 1, out, err), 0) << err.str();
    // rfind from position 0 can match only at the start, so this asks whether the output begins
    // with the text.
    EXPECT_EQ(out.str().rfind("Levels/Level6: difficulty 0.100, theme ", 0), 0u) << out.str();
    // Level 7 has difficulty 0.1 + 0.85 / 54 = 0.1157, printed with three decimals.
    EXPECT_NE(out.str().find("\nLevels/Level7: difficulty 0.116, "), std::string::npos) << out.str();
    ASSERT_TRUE(fs::exists(scratch.Level(6)));
    ASSERT_TRUE(fs::exists(scratch.Level(7)));

    const std::optional<std::string> saved = content::ReadText(scratch.Level(7));
    ASSERT_TRUE(saved);
    // Level 7 was the second of its run and must still equal one built alone. Comparing inside
    // EXPECT_TRUE keeps a mismatch from printing two whole levels.
    EXPECT_TRUE(*saved == json::Dump(Generated(7, 1)) + "\n") << "the file holds what the generator builds";
    // Without this a cached prefab could answer in place of the file just written.
    assets::Resources::Clear();
    EXPECT_NE(assets::Resources::LoadPrefab(LevelResource(7)), nullptr);
}

TEST(GenerateCommand, RefusesLevelsOutsideTheGeneratedRangeAndWritesNothing) {
    RegisterTypes();
    ScratchContent scratch;
    scratch.Link("Authoring");
    // Two ranges reach over one end of 6 to 60, one lies wholly below it and one runs backwards. 5
    // to 7 is refused as a whole, although 6 and 7 could be generated.
    for (auto [first, last] : {std::pair{5, 7}, {1, 1}, {59, 61}, {8, 7}}) {
        std::ostringstream out, err;
        EXPECT_EQ(Jellomo::GenerateLevels(first, last, 1, out, err), 2) << first << ".." << last;
        EXPECT_NE(err.str().find("hand-made"), std::string::npos);
        EXPECT_TRUE(out.str().empty());
    }
    // Not even the folder is there, so the range is checked before the command prepares to write.
    EXPECT_FALSE(fs::exists(scratch.root / "resources" / "Levels"));
}

// A generator whose pickup or wall list is empty can't keep its rules: the command saves nothing,
// says why and fails, and the stored level stays as it was.
TEST(GenerateCommand, NeverSavesALevelThatBreaksTheGeneratorsRules) {
    RegisterTypes();
    // Read before a ScratchContent exists, while ResourceFile still points into the real content.
    const std::optional<std::string> authoring =
        content::ReadText(content::ResourceFile(std::string(Jellomo::LEVEL_GENERATOR_RESOURCE), "json"));
    ASSERT_TRUE(authoring);
    // Each list is emptied in a scratch folder of its own, so the other one stays filled.
    for (const char* emptied : {"babyPatterns", "colorPatterns"}) {
        ScratchContent scratch;
        for (const char* resource : {"Elements", "Scenery"}) scratch.Link(resource);
        const fs::path folder = scratch.root / "resources" / "Authoring";
        fs::create_directories(folder);
        // Authoring is made as a real folder holding links, with LevelGenerator.json left out. The
        // changed copy can then be written under that name without going through a link into the
        // real file.
        for (const fs::directory_entry& entry : fs::directory_iterator(scratch.real / "resources" / "Authoring"))
            if (entry.path().filename() != "LevelGenerator.json")
                fs::create_symlink(entry.path(), folder / entry.path().filename());
        JsonNode generator = JsonNode::parse(*authoring);
        // Only the component that has the list is changed; the others don't get a new key.
        for (JsonNode& component : generator["components"])
            if (component.contains(emptied)) component[emptied] = JsonNode::array();
        std::ofstream(folder / "LevelGenerator.json") << engine::json::DumpIndented(generator);
        fs::create_directories(scratch.Level(6).parent_path());
        // A small level already in place, whose text must be unchanged after the failed run.
        const std::string stored = R"({"name": "Level6", "components": [{"type": "Level"}]})";
        std::ofstream(scratch.Level(6)) << stored;

        std::ostringstream out, err;
        EXPECT_EQ(Jellomo::GenerateLevels(6, 6, 1, out, err), 1) << emptied;
        EXPECT_NE(err.str().find("breaks the generator's rules"), std::string::npos) << emptied << ": " << err.str();
        EXPECT_TRUE(out.str().empty()) << emptied << ": " << out.str();
        EXPECT_EQ(content::ReadText(scratch.Level(6)), stored) << emptied;
    }
}

// Each stored generated level is what the command writes for it from the authoring templates
// with seed 1, byte for byte.
class StoredLevelFile : public ::testing::TestWithParam<int> {};

TEST_P(StoredLevelFile, IsWhatLevelGenerateWritesForIt) {
    const int n = GetParam();
    RegisterTypes();
    // The stored file has to be read first: once the scratch folder is set up, the Levels resource
    // is looked up there.
    const std::optional<std::string> stored = content::ReadText(content::ResourceFile(LevelResource(n), "json"));
    ASSERT_TRUE(stored) << LevelResource(n);
    ScratchContent scratch;
    scratch.LinkAllButLevels();
    std::ostringstream out, err;
    // A range of one level is enough, since a level comes out the same alone as within a longer
    // run.
    ASSERT_EQ(Jellomo::GenerateLevels(n, n, 1, out, err), 0) << err.str();
    const std::optional<std::string> made = content::ReadText(scratch.Level(n));
    ASSERT_TRUE(made);
    // Compared apart from the text, so a failure shows two sizes instead of two files.
    EXPECT_EQ(made->size(), stored->size());
    EXPECT_TRUE(*made == *stored) << LevelResource(n) << " differs from what 'twinrun level generate " << n << ' ' << n
                                  << "' writes; run it again";
}

// Range leaves out its end, hence the + 1 to take in the last level.
INSTANTIATE_TEST_SUITE_P(Levels, StoredLevelFile, ::testing::Range(FIRST_GENERATED_LEVEL, LAST_GENERATED_LEVEL + 1));

int Command(std::vector<const char*> args, std::ostream& out, std::ostream& err) {
    // The command line expects the program's name as its first argument, so it goes in front of
    // the copy made for this call.
    args.insert(args.begin(), "twinrun");
    return app::RunCommandLine(static_cast<int>(args.size()), args.data(), out, err);
}

TEST(GenerateCommand, TakesTheRangeAndSeedFromTheCommandLine) {
    struct Call {
        int first, last;
        std::uint32_t seed;
    };
    std::vector<Call> calls;
    // The stored function refers to the local list of calls, so it has to be replaced before this
    // test ends.
    app::SetLevelGenerator([&](int first, int last, std::uint32_t seed, std::ostream&, std::ostream&) {
        calls.push_back({first, last, seed});
        return 0;
    });
    std::ostringstream out, err;
    EXPECT_EQ(Command({"level", "generate", "6", "9", "--seed", "4"}, out, err), 0);
    EXPECT_EQ(Command({"level", "generate", "12", "12"}, out, err), 0);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ((std::tuple{calls[0].first, calls[0].last, calls[0].seed}), (std::tuple{6, 9, 4u}));
    // Without --seed the command passes 1, the seed the stored levels are made with.
    EXPECT_EQ((std::tuple{calls[1].first, calls[1].last, calls[1].seed}), (std::tuple{12, 12, 1u}));
    // With the end of the range missing, the command line answers 2 itself and never calls the
    // generator, as the unchanged count shows.
    EXPECT_EQ(Command({"level", "generate", "6"}, out, err), 2);
    EXPECT_EQ(calls.size(), 2u);

    app::SetLevelGenerator(nullptr);
    std::ostringstream missing;
    EXPECT_EQ(Command({"level", "generate", "6", "7"}, out, missing), 2);
    EXPECT_EQ(missing.str(), "twinrun: 'level generate' is not available yet\n");
    // Puts the game's own generator in place. It is taken out again below, so later tests start
    // without one.
    Jellomo::RegisterLevelGenerator();
    EXPECT_TRUE(app::GetLevelGenerator());
    app::SetLevelGenerator(nullptr);
}

// --- the stored levels ---

class StoredLevel : public ::testing::TestWithParam<int> {
protected:
    // A constructor can't use ASSERT, so a failed load just leaves level null and each test checks
    // it first. The capture covers loading and Init; its lines are copied because it ends here.
    StoredLevel() {
        RegisterTypes();
        assets::Resources::Clear();
        // Seeded before instantiating, so that random draws made during loading or Init come out
        // the same on each run.
        Random::Seed(1);
        LogCapture log;
        if (const assets::Prefab* prefab = assets::Resources::LoadPrefab(LevelResource(GetParam())))
            if (SceneObject* root = assets::Instantiate(*prefab)) level = root->GetComponent<Level>();
        if (level) level->Init();
        faults = log.Lines();
    }
    ~StoredLevel() override { assets::Resources::Clear(); }

    // Members are made before the constructor's body runs, so the world already exists when the
    // prefab is instantiated.
    World world;
    Level* level = nullptr;
    std::vector<LogLine> faults;
};

TEST_P(StoredLevel, LoadsCleanlyAndChainsItsRoadPieceToTheFinishLine) {
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->Owner().Name(), "Level" + std::to_string(GetParam()));
    for (const LogLine& line : faults) EXPECT_EQ(line.level, LogLevel::Info) << line.text;
    const auto& parts = level->LevelParts();
    ASSERT_EQ(parts.size(), 2u);
    auto* piece = dynamic_cast<RoadCreator::GroupPath*>(parts[0].Get());
    ASSERT_NE(piece, nullptr);
    ASSERT_NE(parts[1].Get(), nullptr);
    EXPECT_EQ(parts[1]->TypeName(), Jellomo::FinishLine::kTypeName);
    // The chain is checked by link and by place: the finish line names the piece as the part
    // behind it and stands at the piece's end point.
    EXPECT_EQ(parts[1]->Backward.Get(), piece);
    EXPECT_LT(math::Distance(parts[1]->GetTransform().Position(), piece->EndPoint()), 1e-3f);
    EXPECT_GE(piece->Length(), 240);
    // The finish line adds nothing to the level's length.
    EXPECT_FLOAT_EQ(level->Length(), piece->Length());
}

TEST_P(StoredLevel, KeepsTheGeneratorsLayoutOnThePiece) {
    ASSERT_NE(level, nullptr);
    auto* piece = level->Owner().GetComponentInChildren<RoadCreator::GroupPath>();
    ASSERT_NE(piece, nullptr);
    std::vector<Element*> laid = GeneratorFixture::LaidOut(*piece);
    ASSERT_GE(laid.size(), 5u);
    auto* pad = dynamic_cast<Kicker*>(laid.back());
    ASSERT_NE(pad, nullptr);
    EXPECT_FLOAT_EQ(pad->LocalPosition(), piece->Length() - ElementAnalysis::KICKER_OFFSET);
    laid.pop_back();

    // Replays the layout: each pattern starts where the one before it ends, plus the 5 that the
    // template test requires as ELEMENT_DISTANCE. One wrong position or length throws off the
    // patterns after it as well.
    float p = ElementAnalysis::LAYOUT_START;
    for (Element* e : laid) {
        EXPECT_FLOAT_EQ(e->LocalPosition(), p) << e->Owner().Name();
        p += ElementAnalysis::GetElementLength(*e) + 5;
    }
    std::vector<Element*> all;
    piece->Owner().GetComponentsInChildren(all, true);
    // Here the members within the patterns count too, by their distance on the piece and not
    // within their group.
    for (const Element* e : all) {
        EXPECT_GE(e->Position(), 0) << e->Owner().Name();
        EXPECT_LE(e->Position(), piece->Length()) << e->Owner().Name() << " stands past the end of the piece";
    }
}

// The generator's template lists, by template name: which list (0 pickups, 1 walls, 2 blocks,
// 3 obstacles, 4 singles) and where in it.
struct TemplatePlace {
    // Stays -1 when the name belongs to none of the lists.
    int list = -1;
    int index = -1;
    int listSize = 0;
};

class StoredLevelRules : public StoredLevel {
protected:
    // Runs after StoredLevel's constructor, so the template joins the world where the level
    // already stands. If it can't be loaded, places stays empty, which the tests assert against.
    StoredLevelRules() {
        const assets::Prefab* prefab = assets::Resources::LoadPrefab(Jellomo::LEVEL_GENERATOR_RESOURCE);
        SceneObject* root = prefab ? assets::Instantiate(*prefab) : nullptr;
        ElementAnalysis* tool = root ? root->GetComponent<ElementAnalysis>() : nullptr;
        if (!tool) return;
        // Places are kept by name, so template names must differ across all five lists: a second
        // one would overwrite the first.
        auto add = [this](int list, const auto& templates) {
            for (std::size_t i = 0; i < templates.size(); ++i)
                if (templates[i])
                    places[templates[i]->Owner().Name()] = {list, static_cast<int>(i),
                                                            static_cast<int>(templates.size())};
        };
        add(0, tool->babyPatterns);
        add(1, tool->colorPatterns);
        add(2, tool->blockPatterns);
        add(3, tool->obstaclePatterns);
        add(4, tool->singlePatterns);
    }
    // The patterns laid out on the piece, the closing jump pad left off.
    std::vector<Element*> Patterns() {
        // Without a level or a piece the result is empty rather than an error.
        auto* piece = level ? level->Owner().GetComponentInChildren<RoadCreator::GroupPath>() : nullptr;
        std::vector<Element*> laid = piece ? GeneratorFixture::LaidOut(*piece) : std::vector<Element*>{};
        if (!laid.empty()) laid.pop_back();
        return laid;
    }
    TemplatePlace Place(const Element& e) const {
        // A laid-out copy keeps its template's name, the one thing that leads back to the list it
        // was drawn from.
        const auto it = places.find(e.Owner().Name());
        return it == places.end() ? TemplatePlace{} : it->second;
    }
    static int Pickups(Element& pattern) {
        std::vector<BlobElement*> found;
        pattern.Owner().GetComponentsInChildren(found);
        return static_cast<int>(found.size());
    }
    // The summed smallest tier of a pattern's walls.
    static int Demand(Element& pattern) {
        // Added up here from the walls instead of through GetTotalMinColor, so a mistake in that
        // measure would show up as a difference.
        std::vector<MaterialObstacle*> walls;
        pattern.Owner().GetComponentsInChildren(walls);
        int need = 0;
        for (const MaterialObstacle* wall : walls)
            if (!wall->values.empty()) need += *std::min_element(wall->values.begin(), wall->values.end());
        return need;
    }

    std::map<std::string, TemplatePlace> places;
};

// Walls come only from the material passes (2 to 5 of them), each preceded by the pickup patterns
// drawn for it: just enough of them to cover its summed smallest tier.
TEST_P(StoredLevelRules, HoldTwoToFiveWallsEachWithPickupsInFrontCoveringItsDemand) {
    ASSERT_NE(level, nullptr);
    ASSERT_FALSE(places.empty());
    // rescue sums the pickups since the last wall, and lastPattern holds what the latest pattern
    // brought.
    int walls = 0, rescue = 0, lastPattern = 0;
    for (Element* e : Patterns()) {
        const TemplatePlace place = Place(*e);
        if (place.list == 0) {
            lastPattern = Pickups(*e);
            rescue += lastPattern;
        } else if (place.list == 1) {
            ++walls;
            const int need = Demand(*e);
            // Enough, but no more: with a need of 3 and patterns of 2, two patterns give 4, and 4
            // - 2 = 2 is below 3. A third would give 6 - 2 = 4 and fail the check that follows.
            EXPECT_GE(rescue, need) << "wall " << walls << " (" << e->Owner().Name() << ")";
            if (need > 0)
                EXPECT_LT(rescue - lastPattern, need) << "wall " << walls << ": a pickup pattern more than needed";
            else EXPECT_EQ(rescue, 0) << "wall " << walls << " needs no pickups";
            // Pickups left over from this wall don't count toward the next one.
            rescue = lastPattern = 0;
        }
    }
    EXPECT_EQ(rescue, 0) << "pickup patterns past the last wall";
    EXPECT_GE(walls, 2);
    EXPECT_LE(walls, 5);
}

// Everything else is the fill's: block, obstacle and single templates no further into their list
// than the level's difficulty reaches, up to between 40 short of the end and the end.
TEST_P(StoredLevelRules, FillWithBlocksObstaclesAndSinglesWithinTheDifficultysReach) {
    ASSERT_NE(level, nullptr);
    ASSERT_FALSE(places.empty());
    const int n = GetParam();
    // The difficulty formula is written out again, with 54 for the steps from level 6 to 60, so
    // the stored levels are checked apart from GeneratedLevelDifficulty.
    const float difficulty = 0.1f + 0.85f * static_cast<float>(n - 6) / 54.f;
    int fill = 0;
    for (Element* e : Patterns()) {
        const TemplatePlace place = Place(*e);
        ASSERT_GE(place.list, 0) << e->Owner().Name() << " is no template of the generator";
        // Pickup and wall patterns belong to the material passes, where this reach isn't checked.
        if (place.list < 2) continue;
        ++fill;
        // nearbyint rounds halves to even in the default mode, as PickLimit does. With five
        // templates at level 33, 4 * 0.525 = 2.1 gives 2, so indices 0 to 2 are allowed.
        const int reach = static_cast<int>(std::nearbyint(static_cast<float>(place.listSize - 1) * difficulty));
        EXPECT_LE(place.index, reach) << e->Owner().Name() << " at difficulty " << difficulty;
    }
    EXPECT_GT(fill, 0);

    const std::vector<Element*> laid = Patterns();
    ASSERT_FALSE(laid.empty());
    const float length = level->Owner().GetComponentInChildren<RoadCreator::GroupPath>()->Length();
    // Turns the last position back into the generator's running total: add the pattern's length
    // and the spacing of 5, take off the start of 20. A last pattern at 175 and 0 long gives 160,
    // just enough for a piece of 200.
    const float total = laid.back()->LocalPosition() + ElementAnalysis::GetElementLength(*laid.back()) + 5 - 20;
    EXPECT_GE(total, length - 40);
    EXPECT_LE(total, length);
}

INSTANTIATE_TEST_SUITE_P(Levels, StoredLevel, ::testing::Range(FIRST_GENERATED_LEVEL, LAST_GENERATED_LEVEL + 1));
// Tests of a base fixture aren't run for classes derived from it, so both suites need their own
// set of levels.
INSTANTIATE_TEST_SUITE_P(Levels, StoredLevelRules, ::testing::Range(FIRST_GENERATED_LEVEL, LAST_GENERATED_LEVEL + 1));

}  // namespace
}  // namespace gentest
