// The blob game's meta flows end to end, headless through the command's own loop, pressed
// through the screens' real buttons: the five-fold collect into the chest room, replay, level
// skip, the reward skin and the shop.
#include "support/GameFixture.h"
#include "support/HeadlessGameRun.h"

#include "engine/core/JsonWrite.h"
#include "engine/platform/Ads.h"
#include "engine/storage/Preferences.h"
#include "services/AdsMediator.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

using engine::Preferences;

// Each test plays one or more whole runs from a script of "frame tap path" commands, then checks
// the report and the saved preferences. The preferences file is the only progress handed from one
// run to the next, so tests delete it where a run must start from nothing. Level 1 is replaced by
// a short level to keep runs brief.
struct FlowTest : HeadlessGameRun {
    FlowTest() {
        testsupport::RegisterProgramGames();
        ReplaceResource("Levels/Level1", kShortBlobLevel);
        options.level = 1;
    }
    // The saved profile the run starts from.
    void Seed(const nlohmann::json& user) {
        // Opened and closed around the write, so the run can open the same file itself.
        Preferences::Instance().Open(options.prefsFile);
        Preferences::Instance().SetString("user.dat", engine::json::Dump(user));
        Preferences::Instance().Close();
    }
    // What the run left saved under key.
    nlohmann::json Saved(std::string_view key) {
        Preferences::Instance().Open(options.prefsFile);
        const std::string text = Preferences::Instance().GetString(key);
        Preferences::Instance().Close();
        // An empty text becomes an empty object, because parsing it would throw.
        return nlohmann::json::parse(text.empty() ? "{}" : text);
    }
    // Plays the script for the given number of frames. The preferences file is left alone: a
    // second call continues from the first one's save unless the test removes the file.
    engine::app::ReportJson Play(const std::string& script, long long frames) {
        Script(script);
        options.frames = frames;
        // Each run starts the process's services afresh, as a new process would.
        framework::ResetSingletons();
        engine::ads::AdSdk::Reset();
        services::AdsMediator::instance.Reset();
        return Run();
    }
    static bool Open(const engine::app::ReportJson& report, std::string_view scene) {
        const auto& scenes = report["scenes"];
        return std::find(scenes.begin(), scenes.end(), scene) != scenes.end();
    }
    // The run ends on the result screen by frame 1100; its gem button has popped up by then.
    static constexpr const char* kRun = "5 tap GameplayJM/Canvas/TapToStart\n";
    // Collects without any multiplier and returns the gems earned, the yardstick for the other
    // ways off the result screen. This relies on the same script earning the same amount each
    // time. The save is removed so the caller's next run starts from nothing.
    int PlainCollect() {
        const auto report = Play(std::string(kRun) + "1100 tap ResultJM/Canvas/GemButton\n", 1200);
        EXPECT_EQ(report["profile"]["level"], 2) << report.dump();
        std::filesystem::remove(options.prefsFile);
        return report["profile"]["coins"].get<int>();
    }
};

TEST_F(FlowTest, TheFiveFoldCollectCreditsFiveTimesTheGemsAndItsKeysOpenTheChestRoom) {
    const int earned = PlainCollect();
    ASSERT_GT(earned, 0);
    // Five-fold, then three chests and out.
    std::string script = std::string(kRun) + "1100 tap ResultJM/Canvas/XGemButton\n";
    // Ends with the chest room open and its keys unspent, to check the credit before any chest
    // adds to it.
    const auto inRoom = Play(script, 1900);
    EXPECT_EQ(inRoom["profile"]["coins"], 5 * earned) << inRoom.dump();
    EXPECT_EQ(inRoom["profile"]["keys"], 3) << inRoom.dump();
    EXPECT_TRUE(Open(inRoom, "ChestRoomJM")) << inRoom.dump();
    EXPECT_FALSE(Open(inRoom, "ResultJM")) << inRoom.dump();

    // The second run plays everything again from an empty save. Its first chest tap comes at frame
    // 1900, where the first run stopped with the room open.
    std::filesystem::remove(options.prefsFile);
    // Three different chests, one key each, which takes the three keys down to 0.
    script +=
        "1900 tap ChestRoomJM/Canvas/Chests/Chest0\n1910 tap ChestRoomJM/Canvas/Chests/Chest4\n"
        "1920 tap ChestRoomJM/Canvas/Chests/Chest8\n1930 tap ChestRoomJM/Canvas/CloseButton\n";
    const auto out = Play(script, 2100);
    EXPECT_EQ(out["profile"]["keys"], 0) << out.dump();
    // Three chests of 50 to 250 gems (the best prize comes at the fifth opening or later).
    const int chests = out["profile"]["coins"].get<int>() - 5 * earned;
    EXPECT_GE(chests, 150) << out.dump();
    EXPECT_LE(chests, 750) << out.dump();
    EXPECT_EQ(chests % 50, 0) << out.dump();
    EXPECT_FALSE(Open(out, "ChestRoomJM")) << out.dump();
    EXPECT_TRUE(Open(out, "HomeJM")) << out.dump();
}

TEST_F(FlowTest, ReplayCreditsTheGemsAndSkipGivesALevelForNone) {
    const int earned = PlainCollect();
    const auto replay = Play(std::string(kRun) + "1100 tap ResultJM/Canvas/ReplayButton\n", 1200);
    // The same amount as a plain collect, and the won level still counts although the player asked
    // for a replay.
    EXPECT_EQ(replay["profile"]["coins"], earned) << replay.dump();
    EXPECT_EQ(replay["profile"]["level"], 2) << replay.dump();
    EXPECT_TRUE(Open(replay, "HomeJM") && !Open(replay, "ResultJM")) << replay.dump();

    // Otherwise the replay's coins and level would carry over into the skip run.
    std::filesystem::remove(options.prefsFile);
    const auto skip = Play(std::string(kRun) + "1100 tap ResultJM/Canvas/SkipButton\n", 1200);
    EXPECT_EQ(skip["profile"]["coins"], 0) << skip.dump();
    // Winning moves level 1 to 2 and the skip adds one more; the gems of the run are given up.
    EXPECT_EQ(skip["profile"]["level"], 3) << skip.dump();
    EXPECT_TRUE(Open(skip, "HomeJM") && !Open(skip, "ResultJM")) << skip.dump();
}

TEST_F(FlowTest, AFullSkinBarLeadsToTheRewardSkinWhichClaimedIsOwnedAndEquipped) {
    // The bar starts at 0.9 so that a single run fills it. Claiming empties it and moves the
    // unlock index from 0 to 1.
    Seed({{"level", 1}, {"skinProgress", 0.9}, {"unlockSkinIndex", 0}});
    const auto report = Play(
        std::string(kRun) + "1100 tap ResultJM/Canvas/GemButton\n1500 tap RewardSkinJM/Canvas/ClaimButton\n", 1600);
    EXPECT_EQ(report["profile"]["keys"], 3) << report.dump();
    EXPECT_TRUE(Open(report, "HomeJM") && !Open(report, "RewardSkinJM")) << report.dump();
    // Read back from the preferences file, so this shows what was saved and not just what the run
    // held in memory.
    const auto user = Saved("user.dat");
    EXPECT_EQ(user["skinProgress"], 0) << user.dump();
    EXPECT_EQ(user["unlockSkinIndex"], 1) << user.dump();
    const auto shop = Saved("shop_save");
    EXPECT_EQ(shop["currentSkin"], "Mint") << shop.dump();
    const auto& owned = shop["owned"];
    EXPECT_NE(std::find(owned.begin(), owned.end(), "Mint"), owned.end()) << shop.dump();
}

TEST_F(FlowTest, TheShopSellsARandomSkinFor1500AndClosesIntoAFreshRun) {
    // 2000 coins pay for one skin at 1500 and leave 500. The level stays at 1 because the shop is
    // opened from home before any play.
    Seed({{"level", 1}, {"coins", 2000}});
    const auto report =
        Play("30 tap HomeJM/Canvas/ShopButton\n150 tap ShopJM/Canvas/UnlockButton\n200 tap ShopJM/Canvas/CloseButton\n",
             320);
    EXPECT_EQ(report["profile"]["coins"], 500) << report.dump();
    EXPECT_EQ(report["profile"]["level"], 1) << report.dump();
    EXPECT_TRUE(Open(report, "HomeJM") && !Open(report, "ShopJM")) << report.dump();
    const auto shop = Saved("shop_save");
    // The default skin plus the bought one. The pick is random, so the test asks only that the
    // equipped skin is not the default.
    EXPECT_EQ(shop["owned"].size(), 2u) << shop.dump();
    EXPECT_NE(shop["currentSkin"], "Default") << shop.dump();
}

TEST_F(FlowTest, TheRatePromptThanksALowRatingAndSendsAHighOneToTheStore) {
    // The prompt shows itself at level 8 and at no other level.
    options.level = 8;
    const std::string rate = "HomeJM/Canvas/RatePrompt/Content/Panel/";
    // No star is tapped, which counts as a low rating: a toast and no store page.
    const auto thanked = Play("30 tap " + rate + "RateButton\n", 40);
    EXPECT_EQ(thanked["platform"]["toasts"], nlohmann::json::array({"Thank for rating!"})) << thanked.dump();
    EXPECT_EQ(thanked["platform"]["urls"], nlohmann::json::array()) << thanked.dump();

    // The prompt saves that it has been shown, so with the old file it would not appear in the
    // second run.
    std::filesystem::remove(options.prefsFile);
    // Stars are numbered from 0, so Star3 is the fourth, the lowest that leads to the store.
    const auto rated = Play("30 tap " + rate + "Stars/Star3\n40 tap " + rate + "RateButton\n", 50);
    EXPECT_EQ(rated["platform"]["toasts"], nlohmann::json::array()) << rated.dump();
    ASSERT_EQ(rated["platform"]["urls"].size(), 1u) << rated.dump();
    EXPECT_NE(rated["platform"]["urls"][0].get<std::string>().find("/store/apps/details?id="), std::string::npos);
}

}  // namespace
