// The stilt game's meta flows end to end, headless through the command's own session, pressed
// through the screens' real buttons: a won and a lost run's result screen, the plain and five-fold
// collect, replay, level skip, the reward skin and the shop.
#include "support/GameFixture.h"

#include "stiltano/FinishLine.h"
#include "stiltano/Gameplay.h"
#include "stiltano/Items.h"
#include "stiltano/Player.h"
#include "stiltano/PlayerController.h"
#include "stiltano/Register.h"

#include "framework/Singleton.h"
#include "framework/Stiltano.h"
#include "services/AdsMediator.h"

#include "engine/app/Session.h"
#include "engine/assets/Resources.h"
#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "engine/platform/Ads.h"
#include "engine/platform/Analytics.h"
#include "engine/render/Screen.h"
#include "engine/storage/Json.h"
#include "engine/storage/Preferences.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace engine;
using nlohmann::json;

struct StiltFlowTest : ::testing::Test {
    StiltFlowTest() {
        testsupport::ResetGameState();
        testsupport::RegisterProgramGames();
        ads::AdSdk::Reset();
        services::AdsMediator::instance.Reset();
        Screen::SetSize(540, 960);
        Audio::Init(Audio::Mode::Headless);
        analytics::Analytics::Reset();
        analytics::Analytics::SetEventsFile(dir / "events.jsonl");
    }
    ~StiltFlowTest() override {
        session.reset();
        framework::ResetSingletons();
        ads::AdSdk::Reset();
        services::AdsMediator::instance.Reset();
        Audio::Shutdown();
        assets::Resources::Clear();
    }

    std::filesystem::path Prefs() const { return dir / "prefs.sqlite"; }
    // The saved profile the run starts from.
    void Seed(const json& user) {
        Preferences::Instance().Open(Prefs());
        Preferences::Instance().SetString("user.dat", engine::json::Dump(user));
        Preferences::Instance().Close();
    }
    // What is saved under key now (the session keeps the store open while it runs).
    json Saved(std::string_view key) {
        const bool open = session != nullptr;
        if (!open) Preferences::Instance().Open(Prefs());
        const std::string text = Preferences::Instance().GetString(key);
        if (!open) Preferences::Instance().Close();
        return json::parse(text.empty() ? "{}" : text);
    }

    // Starts the stilt game at level with the input script; scene loads and unloads are
    // recorded from here on: "+Name" additive, "=Name" single, "-Name" unloaded by name.
    void Start(int level, const std::string& script = "") {
        const std::filesystem::path input = dir / "input.txt";
        std::ofstream(input) << script;
        app::PlayOptions options;
        options.game = Stiltano::kGameName;
        options.level = level;
        options.headless = true;
        options.seconds = 120;
        options.inputFile = input.string();
        options.prefsFile = Prefs().string();
        std::string error;
        session = app::Session::Start(app::FindGame(Stiltano::kGameName), options, app::Backend::Headless, &error);
        ASSERT_NE(session, nullptr) << error;
        World& world = session->GetWorld();
        world.sceneLoaded.Subscribe(
            [this](Scene& s, LoadMode mode) { scenes.push_back((mode == LoadMode::Single ? "=" : "+") + s.Name()); });
        world.sceneUnloaded.Subscribe([this](Scene& s) {
            if (s.IsUnloading()) scenes.push_back("-" + s.Name());
        });
    }
    void Frames(int n) {
        for (int i = 0; i < n && !session->Done(); ++i) session->RunFrame(static_cast<float>(app::kHeadlessFrameTime));
    }
    void Seconds(float s) { Frames(static_cast<int>(s * 60 + 0.5f)); }
    // Runs frames until done() holds, at most limit of them; false when it never did.
    bool RunUntil(const std::function<bool()>& done, int limit = 3000) {
        for (int i = 0; i < limit && !session->Done(); ++i) {
            if (done()) return true;
            session->RunFrame(static_cast<float>(app::kHeadlessFrameTime));
        }
        return done();
    }
    // Until the gameplay scene has loaded afresh with its overlay.
    bool RunUntilFreshRun() {
        return RunUntil([this] { return std::ranges::find(scenes, "+Main") != scenes.end(); }, 600);
    }
    bool IsOpen(std::string_view scene) const { return session->GetWorld().FindScene(scene) != nullptr; }
    // Scene changes recorded since the last call.
    std::vector<std::string> SceneChanges() { return std::exchange(scenes, {}); }

    // The object at SCENE/ROOT/PATH, as a tap finds it.
    SceneObject* At(std::string_view path) const {
        const std::size_t slash = path.find('/');
        Scene* scene = session->GetWorld().FindScene(path.substr(0, slash));
        if (!scene) return nullptr;
        const std::string_view rest = path.substr(slash + 1);
        const std::size_t rootEnd = rest.find('/');
        for (SceneObject* root : scene->Roots()) {
            if (root->Name() != rest.substr(0, rootEnd) || root->IsDestroying()) continue;
            if (rootEnd == std::string_view::npos) return root;
            Transform* found = root->GetTransform().Find(rest.substr(rootEnd + 1));
            return found ? &found->Owner() : nullptr;
        }
        return nullptr;
    }
    std::string TextAt(std::string_view path) const {
        SceneObject* o = At(path);
        auto* text = o ? o->GetComponent<ui::Text>() : nullptr;
        return text ? text->GetText() : "<no text at " + std::string(path) + ">";
    }
    bool ShownAt(std::string_view path) const {
        SceneObject* o = At(path);
        return o && o->ActiveInHierarchy();
    }
    bool Interactable(std::string_view path) const {
        SceneObject* o = At(path);
        auto* button = o ? o->GetComponent<ui::Button>() : nullptr;
        return button && button->IsInteractable();
    }
    // Presses the button the way a scripted tap does, in the next frame's input step.
    void Tap(std::string_view path) {
        const int failed = session->Input().FailedTaps();
        tapPaths.emplace_back(path);
        InputEvent tap;
        tap.kind = InputEvent::Kind::Tap;
        tap.text = tapPaths.back();
        session->Input().Enqueue(tap);
        Frames(1);
        EXPECT_EQ(session->Input().FailedTaps(), failed) << "tap " << path << " found no button";
    }

    static int Coins() { return Stiltano::Profile::Instance()->Coins(); }
    static int Level() { return Stiltano::Profile::Instance()->Level(); }
    static int Keys() { return Stiltano::Profile::Instance()->KeyAmount(); }
    static std::string RunnerSkin() {
        const Stiltano::Gameplay* gameplay = Stiltano::Gameplay::Instance();
        const Stiltano::PlayerLoader* loader = gameplay ? gameplay->PlayerLoader() : nullptr;
        const Stiltano::Player* body = loader ? loader->Player.Get() : nullptr;
        return body ? body->Owner().Name() : "<no runner>";
    }
    static int Shows(ads::Format format) { return ads::AdSdk::Instance().ShowCount(format); }
    static std::vector<std::string> SoundsSince(std::size_t first) {
        std::vector<std::string> paths;
        const auto played = Audio::PlayedLog();
        for (std::size_t i = first; i < played.size(); ++i) paths.emplace_back(played[i].Path());
        return paths;
    }
    // Progression events written so far: "Complete 2", "Fail 1".
    std::vector<std::string> Progressions() const {
        std::vector<std::string> lines;
        std::ifstream in(dir / "events.jsonl");
        for (std::string line; std::getline(in, line);) {
            const json e = json::parse(line, nullptr, false);
            if (e.is_object()) lines.push_back(e.value("status", "?") + " " + e.value("progression", "?"));
        }
        return lines;
    }

    // Holds the pointer down once the run can start and drags it 150 pixels towards x: 420 keeps
    // level 1's right lane to the finish alive, 120 dies in the left lane.
    static std::string Steer(int towardX) {
        const int step = (towardX - 270) / 4;
        std::string s = "10 down 270 300\n";
        for (int i = 1; i <= 4; ++i)
            s += std::to_string(10 + 2 * i) + " move " + std::to_string(270 + step * i) + " 300\n";
        return s;
    }
    // Plays level 1 to its result screen and waits until the gem button has popped up.
    void PlayToResult(bool win) {
        Start(1, Steer(win ? 420 : 120));
        // The sounds played from the frame the screen opens.
        ASSERT_TRUE(RunUntil([this] {
            if (IsOpen("Result")) return true;
            resultSounds = Audio::PlayedLog().size();
            return false;
        })) << "no result screen";
        earned = Stiltano::Gem::Earned;
        Seconds(2.3f);
    }

    // Ends the run; the next one starts with fresh services and no saved record, as a new
    // player's process would.
    void NextCase() {
        session.reset();
        std::filesystem::remove(Prefs());
        framework::ResetSingletons();
        ads::AdSdk::Reset();
        services::AdsMediator::instance.Reset();
        scenes.clear();
    }

    testsupport::ScratchDir scratch{"st-flow"};
    std::filesystem::path dir = scratch.Path();
    std::unique_ptr<app::Session> session;
    std::vector<std::string> scenes;
    std::vector<std::string> tapPaths;  // taps view their path until applied
    std::size_t resultSounds = 0;
    int earned = 0;
};

// The four ways out of a won run's result screen: what each credits, the level it leaves, the ad
// it asks for; every one ends in a fresh gameplay scene and saves the profile.
TEST_F(StiltFlowTest, EachWayOutOfAWonRunCreditsItsGemsAndStartsAFreshRun) {
    struct Case {
        const char* button;
        int gemsTimes;  // the run's gems credited this many times
        int level;
        int interstitials, rewarded;
    };
    const Case cases[] = {
        {"GemButton", 1, 2, 1, 0},
        {"XGemButton", 5, 2, 0, 1},
        {"ReplayButton", 1, 2, 1, 0},
        {"SkipButton", 0, 3, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        PlayToResult(true);
        ASSERT_GT(earned, 0);
        SceneChanges();
        Tap(std::string("Result/Canvas/") + c.button);
        ASSERT_TRUE(RunUntilFreshRun());
        // The ads are over and nothing more is credited.
        Seconds(6);
        EXPECT_EQ(SceneChanges(), (std::vector<std::string>{"-Result", "=Gameplay", "+Main"}));
        EXPECT_EQ(Coins(), c.gemsTimes * earned);
        EXPECT_EQ(Level(), c.level);
        EXPECT_EQ(Keys(), 0);
        EXPECT_EQ(Shows(ads::Format::Interstitial), c.interstitials);
        EXPECT_EQ(Shows(ads::Format::Rewarded), c.rewarded);
        const json user = Saved("user.dat");
        EXPECT_EQ(user.value("coins", -1), c.gemsTimes * earned) << user.dump();
        EXPECT_EQ(user.value("level", -1), c.level) << user.dump();
        NextCase();
    }
}

TEST_F(StiltFlowTest, AWonRunOpensTheResultScreenWithItsGemsAndCountsTheLevel) {
    PlayToResult(true);
    ASSERT_GT(earned, 0);
    EXPECT_EQ(SceneChanges(), (std::vector<std::string>{"=BootSTR", "=Gameplay", "+Main", "+Result"}));
    EXPECT_EQ(TextAt("Result/Canvas/Earned/Amount"), std::to_string(earned));
    EXPECT_EQ(TextAt("Result/Canvas/XGemButton/Amount"), std::to_string(5 * earned));
    EXPECT_EQ(TextAt("Result/Canvas/Gems/Amount"), "0");
    EXPECT_TRUE(ShownAt("Result/Canvas/WinGroup"));
    EXPECT_FALSE(ShownAt("Result/Canvas/LoseGroup"));
    // One sixth of the skin bar, shown once its 1.5 s animation is over.
    EXPECT_EQ(TextAt("Result/Canvas/Skin/Percent"), "17%");
    EXPECT_NEAR(Saved("user.dat").value("skinProgress", -1.f), 1 / 6.f, 1e-6);
    const auto sounds = SoundsSince(resultSounds);
    EXPECT_NE(std::ranges::find(sounds, "Sounds/win"), sounds.end());
    EXPECT_EQ(std::ranges::find(sounds, "Sounds/lose"), sounds.end());
    EXPECT_EQ(Level(), 2);
    EXPECT_EQ(Progressions(), (std::vector<std::string>{"Complete 2"}));
}

// A runner that dies during the finish rush has won: the result screen, the level, the progression
// event and the run's report all count it so.
TEST_F(StiltFlowTest, ADeathDuringTheFinishRushIsAWinOnTheScreenAndInTheReport) {
    Start(1, Steer(420));
    // The finish switches the runner's controller off as its rush starts.
    auto rushing = [] {
        const Stiltano::Gameplay* game = Stiltano::Gameplay::Instance();
        const Stiltano::PlayerLoader* loader = game ? game->PlayerLoader() : nullptr;
        const auto* controller = loader ? loader->Owner().GetComponentInParent<Stiltano::PlayerController>() : nullptr;
        return controller && !controller->Enabled() && Stiltano::FinishLine::Finished;
    };
    ASSERT_TRUE(RunUntil(rushing)) << "the finish was never reached";
    Seconds(1);
    Stiltano::Gameplay::Instance()->PlayerLoader()->Player->CalculateWeight("*0");
    ASSERT_TRUE(RunUntil([this] { return IsOpen("Result"); }));
    Seconds(2.3f);
    EXPECT_TRUE(ShownAt("Result/Canvas/WinGroup"));
    EXPECT_FALSE(ShownAt("Result/Canvas/LoseGroup"));
    EXPECT_EQ(Level(), 2);
    EXPECT_EQ(Progressions(), (std::vector<std::string>{"Complete 2"}));
    const app::ReportJson report = session->Finish(10);
    const auto& stilt = report.at("stilt");
    EXPECT_EQ(stilt.at("state"), "Win") << stilt.dump();
    EXPECT_EQ(stilt.at("alive"), false);
    EXPECT_EQ(std::ranges::count(report.at("scenes"), "Result"), 1) << report.at("scenes").dump();
}

TEST_F(StiltFlowTest, ALostRunShowsItsResultKeepsItsLevelAndReplaysIt) {
    Seed({{"level", 1}, {"coins", 300}});
    PlayToResult(false);
    EXPECT_EQ(TextAt("Result/Canvas/Gems/Amount"), "300");
    EXPECT_FALSE(ShownAt("Result/Canvas/WinGroup"));
    EXPECT_TRUE(ShownAt("Result/Canvas/LoseGroup"));
    EXPECT_EQ(TextAt("Result/Canvas/Earned/Amount"), std::to_string(earned));
    const auto sounds = SoundsSince(resultSounds);
    EXPECT_NE(std::ranges::find(sounds, "Sounds/lose"), sounds.end());
    EXPECT_EQ(std::ranges::find(sounds, "Sounds/win"), sounds.end());
    EXPECT_EQ(Level(), 1);
    EXPECT_EQ(Progressions(), (std::vector<std::string>{"Fail 1"}));

    SceneChanges();
    Tap("Result/Canvas/ReplayButton");
    EXPECT_EQ(Coins(), 300 + earned);
    ASSERT_TRUE(RunUntilFreshRun());
    EXPECT_EQ(SceneChanges(), (std::vector<std::string>{"-Result", "=Gameplay", "+Main"}));
    EXPECT_EQ(Level(), 1);
}

TEST_F(StiltFlowTest, ThePlainCollectWaitsHalfASecondBeforeCreditingTheGems) {
    PlayToResult(true);
    Tap("Result/Canvas/GemButton");
    EXPECT_TRUE(ShownAt("Result/Canvas/GemFX"));
    EXPECT_FALSE(Interactable("Result/Canvas/GemButton"));
    EXPECT_FALSE(Interactable("Result/Canvas/XGemButton"));
    Seconds(0.4f);
    EXPECT_EQ(Coins(), 0);
    EXPECT_TRUE(IsOpen("Result"));
    Seconds(0.2f);
    EXPECT_EQ(Coins(), earned);
    EXPECT_FALSE(IsOpen("Result"));
}

// A full skin bar leads from the collect to the reward-skin screen, which offers the first skin
// not owned; claiming it for a rewarded ad grants and equips it, skipping doesn't, and either way
// the next skin's progress starts and a fresh run wears the equipped skin.
TEST_F(StiltFlowTest, AFullSkinBarOpensTheRewardSkinWhoseClaimDressesTheNextRun) {
    struct Case {
        const char* button;
        bool owned;
        const char* runner;
    };
    for (const Case c : {Case{"ClaimButton", true, "Mint"}, Case{"SkipButton", false, "Default"}}) {
        SCOPED_TRACE(c.button);
        Seed({{"level", 1}, {"skinProgress", 0.9}, {"unlockSkinIndex", 0}});
        PlayToResult(true);
        EXPECT_EQ(TextAt("Result/Canvas/Skin/Percent"), "NEW SKIN");
        SceneChanges();
        Tap("Result/Canvas/GemButton");
        ASSERT_TRUE(RunUntil([this] { return IsOpen("RewardSkin") && !IsOpen("Result"); }, 120));
        Frames(2);
        EXPECT_EQ(SceneChanges(), (std::vector<std::string>{"+RewardSkin", "-Result"}));
        EXPECT_EQ(Coins(), earned);
        EXPECT_EQ(TextAt("RewardSkin/Canvas/Gems/Amount"), std::to_string(earned));
        EXPECT_NE(At("RewardSkin/SkinWraper/Mint"), nullptr);
        // Long enough for the collect's interstitial to end and the next one to load.
        Seconds(8);
        const int interstitials = Shows(ads::Format::Interstitial);

        Tap(std::string("RewardSkin/Canvas/") + c.button);
        ASSERT_TRUE(RunUntilFreshRun());
        EXPECT_EQ(SceneChanges(), (std::vector<std::string>{"-RewardSkin", "=Gameplay", "+Main"}));
        EXPECT_EQ(Shows(ads::Format::Rewarded), c.owned ? 1 : 0);
        EXPECT_EQ(Shows(ads::Format::Interstitial), interstitials + (c.owned ? 0 : 1));
        EXPECT_EQ(RunnerSkin(), c.runner);
        const json user = Saved("user.dat");
        EXPECT_EQ(user.value("skinProgress", -1.f), 0) << user.dump();
        EXPECT_EQ(user.value("unlockSkinIndex", -1), 1) << user.dump();
        EXPECT_EQ(Stiltano::ShopManager::Instance()->Owned("Mint"), c.owned);
        // A grant saves the shop record; a skip leaves the first start's record unsaved.
        const json shop = Saved("shop_save");
        if (c.owned) {
            EXPECT_EQ(shop.value("currentSkin", ""), "Mint") << shop.dump();
            EXPECT_EQ(shop["owned"], (json{"Default", "Mint"})) << shop.dump();
        } else {
            EXPECT_EQ(shop, json::object()) << shop.dump();
        }
        NextCase();
    }
}

TEST_F(StiltFlowTest, TheShopSellsAndEquipsSkinsAndTheNextRunWearsTheEquippedOne) {
    Seed({{"level", 1}, {"coins", 2000}});
    Start(1);
    ASSERT_TRUE(RunUntil([this] { return IsOpen("Main"); }));
    Frames(10);
    EXPECT_TRUE(ShownAt("Main/Canvas/ShopButton/New"));  // 1500 coins buy a skin
    SceneChanges();
    Tap("Main/Canvas/ShopButton");
    ASSERT_TRUE(RunUntil([this] { return IsOpen("Shop"); }, 200));
    Seconds(1.5f);
    EXPECT_EQ(SceneChanges(), (std::vector<std::string>{"+Shop"}));
    EXPECT_EQ(TextAt("Shop/Canvas/UnlockButton/Price"), "1500");
    EXPECT_EQ(TextAt("Shop/Canvas/Gems/Amount"), "2000");
    const std::string tiles = "Shop/Canvas/Strip/Scroll/Content/Page0/Tile";
    const std::vector<std::string> catalogue = {"Default", "Mint", "Sunset"};
    auto tile = [&](const std::string& skin) {
        return tiles + std::to_string(std::ranges::find(catalogue, skin) - catalogue.begin());
    };
    EXPECT_TRUE(ShownAt(tile("Default") + "/Selected"));
    EXPECT_TRUE(ShownAt(tile("Mint") + "/Locked"));

    // The random skin: all 1500 coins of the price, granted and equipped.
    Tap("Shop/Canvas/UnlockButton");
    Seconds(1.2f);
    EXPECT_EQ(Coins(), 500);
    EXPECT_EQ(TextAt("Shop/Canvas/Gems/Amount"), "500");
    EXPECT_FALSE(Interactable("Shop/Canvas/UnlockButton"));
    const std::string bought = Saved("shop_save").value("currentSkin", "");
    ASSERT_TRUE(bought == "Mint" || bought == "Sunset") << bought;
    const std::string other = bought == "Mint" ? "Sunset" : "Mint";
    EXPECT_TRUE(ShownAt(tile(bought) + "/Owned"));
    EXPECT_TRUE(ShownAt(tile(bought) + "/Selected"));
    EXPECT_FALSE(ShownAt(tile("Default") + "/Selected"));
    EXPECT_TRUE(ShownAt("Shop/PreviewTransform/" + bought));

    // An owned tile equips; a locked one the coins can't reach only previews.
    Tap(tile("Default"));
    Seconds(1.2f);
    EXPECT_EQ(Saved("shop_save").value("currentSkin", ""), "Default");
    EXPECT_TRUE(ShownAt(tile("Default") + "/Selected"));
    EXPECT_FALSE(ShownAt(tile(bought) + "/Selected"));
    Tap(tile(other));
    Seconds(1.2f);
    EXPECT_EQ(Saved("shop_save").value("currentSkin", ""), "Default");
    EXPECT_TRUE(ShownAt(tile(other) + "/Locked"));
    EXPECT_TRUE(ShownAt("Shop/PreviewTransform/" + other));
    EXPECT_FALSE(ShownAt("Shop/PreviewTransform/Default"));
    Tap(tile(bought));
    Seconds(1.2f);

    // 500 coins for a rewarded ad, once one has loaded.
    ASSERT_TRUE(RunUntil(
        [] { return services::AdsMediator::instance && services::AdsMediator::instance->isRewardedAdAvailable(); },
        900));
    Tap("Shop/Canvas/GetCoinButton");
    EXPECT_EQ(Coins(), 1000);
    ASSERT_TRUE(RunUntil([] { return Shows(ads::Format::Rewarded) == 1; }, 60));
    ASSERT_TRUE(RunUntil([] { return !ads::AdSdk::Instance().Showing(); }, 600));

    SceneChanges();
    Tap("Shop/Canvas/CloseButton");
    ASSERT_TRUE(RunUntilFreshRun());
    EXPECT_EQ(SceneChanges(), (std::vector<std::string>{"-Shop", "=Gameplay", "+Main"}));
    EXPECT_EQ(RunnerSkin(), bought);
    EXPECT_EQ(Level(), 1);
    const json shop = Saved("shop_save");
    EXPECT_EQ(shop["owned"], (json{"Default", bought})) << shop.dump();
    EXPECT_EQ(shop.value("currentSkin", ""), bought) << shop.dump();
    EXPECT_EQ(Saved("user.dat").value("coins", -1), 1000);
}

}  // namespace
