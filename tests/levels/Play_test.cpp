// Whole runs of the blob game, headless, through the command's session and the game's own scenes:
// a player steering through level 1 with the arrow keys, a runner that can't avoid a road of
// obstacles, and the autoplay bot.
#include "LevelsFixture.h"

#include "jellomo/AutoPlay.h"
#include "jellomo/Blob.h"
#include "jellomo/Character.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace levelstest {
namespace {

using Jellomo::Gameplay;

constexpr long long kFrameLimit = 3000;
constexpr int kFramesAfterTheEnd = 30;
constexpr float kLaneTolerance = 0.12f;

// From `from` on part `part`, keep the head at `x`.
struct Lane {
    int part;
    float from;
    float x;
};

// A player with the arrow keys: taps the start control, then follows a lane plan.
class KeyPlayer {
public:
    explicit KeyPlayer(std::vector<Lane> plan) : plan_(std::move(plan)) {}

    void Frame(app::Session& session) {
        Gameplay* game = Gameplay::Instance();
        if (!game) return;
        if (game->StateManager().IsIn(Gameplay::GameState::Init)) {
            if (++initFrames_ == 10) Send(session, InputEvent::Kind::Tap, Key::Space, Jellomo::AutoPlay::START_CONTROL);
            return;
        }
        if (!game->IsPlaying()) {
            Hold(session, Key::Left, false);
            Hold(session, Key::Right, false);
            if (++overFrames_ == kFramesAfterTheEnd) session.GetWorld().Quit();
            return;
        }
        if (game->Finished && !landedAtFrame_) landedAtFrame_ = session.Frames();
        const float x = game->Character()->Head()->LocalPosition().x;
        const float target = Target(game->Level()->PartIndex(), game->Level()->TravelDistance());
        Hold(session, Key::Right, x < target - kLaneTolerance);
        Hold(session, Key::Left, x > target + kLaneTolerance);
        lowestSize_ = std::min(lowestSize_, game->Character()->Blob()->Size());
    }

    long long LandedAtFrame() const { return landedAtFrame_; }
    float LowestSize() const { return lowestSize_; }

private:
    float Target(int part, float distance) const {
        float x = 0;
        for (const Lane& lane : plan_)
            if (lane.part < part || (lane.part == part && lane.from <= distance)) x = lane.x;
        return x;
    }

    void Hold(app::Session& session, Key key, bool held) {
        bool& state = key == Key::Left ? left_ : right_;
        if (state == held) return;
        state = held;
        Send(session, held ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp, key, {});
    }

    static void Send(app::Session& session, InputEvent::Kind kind, Key key, std::string_view text) {
        InputEvent e;
        e.kind = kind;
        e.key = key;
        e.text = text;
        session.Input().Enqueue(e);
    }

    std::vector<Lane> plan_;
    int initFrames_ = 0;
    int overFrames_ = 0;
    bool left_ = false;
    bool right_ = false;
    long long landedAtFrame_ = 0;
    float lowestSize_ = 10;
};

struct PlayTest : ::testing::Test {
    PlayTest() {
        run.options.game = "blob";
        run.options.level = 1;
        run.options.headless = true;
        run.options.frames = kFrameLimit;
        run.options.prefsFile = prefs.path.string();
    }
    TempPrefs prefs;
    BlobRun run;
};

// Level 1 as its layout means it to be played: gems in the middle, the pickup on the left, past
// the block on the right, away from the gate (it may be a mace), past the key, beside the second
// block, and along the edge of the finish corridor, clear of its gates.
const std::vector<Lane> kLevelOnePlan = {
    {0, 0, 0},    {0, 22, -1.5}, {0, 44, 1.5},  {1, 0, 0},   {1, 16, 1.2},
    {1, 26, 0},   {1, 38, 1.5},  {1, 56, 0},    {2, 0, 2.6},
};

TEST_F(PlayTest, APlayerSteeringThroughLevelOneLandsAndWins) {
    KeyPlayer player(kLevelOnePlan);
    run.onFrame = [&](app::Session& s) { player.Frame(s); };
    const app::ReportJson report = run.Play();

    const auto& blob = report.at("blob");
    EXPECT_EQ(blob.at("state"), "Win");
    EXPECT_TRUE(blob.at("Finished").get<bool>()) << "the win came through the landing";
    EXPECT_GT(player.LandedAtFrame(), 0);
    EXPECT_LT(report.at("frames").get<long long>(), kFrameLimit);
    EXPECT_EQ(report.at("profile").at("level"), 2);
    EXPECT_EQ(report.at("profile").at("keys"), 1);
    EXPECT_GT(blob.at("EarnedGem").get<int>(), 20 * 5) << "gems and the size bonus";
    EXPECT_EQ(blob.at("parts").size(), 6u) << "whole again on the finish stage";
    EXPECT_GE(player.LowestSize(), 1.0f) << "never hit anything that shrinks";
}

// Obstacles on the middle of the road, one after another.
JsonNode RoadOfObstacles() {
    JsonNode elements = JsonNode::array();
    for (int i = 0; i < 6; ++i)
        elements.push_back({{"name", "Pattern" + std::to_string(i)},
                            {"components", {{{"type", "Jellomo.GroupElement"}, {"position", 15 + 10 * i}}}},
                            {"children", {{{"prefab", "Elements/SimpleObstacle"}}}}});
    JsonNode road = {{"name", "Road0"},
                     {"components", {{{"type", "RoadCreator.GroupPath"}, {"points", {{0, 0, 0}, {0, 0, 90}}}}}},
                     {"children", elements}};
    return {{"name", "Level1"}, {"components", {{{"type", "Level"}}}}, {"children", {road}}};
}

TEST_F(PlayTest, ARunnerThatHitsEveryObstacleBurstsAndLoses) {
    run.replacements.emplace_back(LevelResource(1), RoadOfObstacles());
    KeyPlayer player({{0, 0, 0}});
    run.onFrame = [&](app::Session& s) { player.Frame(s); };
    LogCapture capture;
    const app::ReportJson report = run.Play();

    const auto& blob = report.at("blob");
    EXPECT_EQ(blob.at("state"), "Lose");
    EXPECT_FALSE(blob.at("Finished").get<bool>());
    EXPECT_LT(blob.at("Size").get<float>(), Jellomo::Blob::BURST_SIZE);
    EXPECT_TRUE(blob.at("parts").empty());
    EXPECT_EQ(report.at("profile").at("level"), 1);
    EXPECT_EQ(capture.Count(LogLevel::Warning, "Change state to: Lose"), 1);
    EXPECT_EQ(capture.Count(LogLevel::Warning, "Change state to: Win"), 0);
}

TEST_F(PlayTest, TheAutoplayBotWinsLevelOne) {
    run.options.autoplay = true;
    run.options.frames.reset();
    LogCapture capture;
    const app::ReportJson report = run.Play();
    EXPECT_EQ(report.at("blob").at("state"), "Win");
    EXPECT_EQ(report.at("profile").at("level"), 2);
    EXPECT_EQ(capture.Count(LogLevel::Warning, "Change state to: Play"), 1);
}

}  // namespace
}  // namespace levelstest
