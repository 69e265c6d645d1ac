// The screen scenes of the content: each loads without a fault and wires its screen, and a blob
// run goes from its end through the result screen to the next level.
#include "Fixture.h"
#include "support/GameFixture.h"
#include "support/HeadlessGameRun.h"

#include "screens/CameraImage.h"

#include "screens/MainOverlay.h"
#include "screens/Stiltano.h"

#include "framework/Stiltano.h"
#include "jellomo/Game.h"
#include "jellomo/Gameplay.h"
#include "stiltano/Register.h"
#include "tools/Register.h"

#include "engine/app/Play.h"
#include "engine/assets/SceneSource.h"
#include "engine/core/Content.h"
#include "engine/ui/UiSystem.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace sctest {
namespace {

// Two kinds of fixture work on the real content here. SceneFilesTest loads scene files into a test
// world, where they stack up until a test unloads them, then looks components up by type and
// checks their references, log lines and what a tap would hit. The run fixtures play a whole game
// instead: a script gives a frame number and an input on each line, the headless loop replays it,
// and the test reads the report written at the end. Component types have to be registered before a
// scene that uses them is loaded.
struct SceneFilesTest : ScreensFixture {
    // The source is installed before a test body runs, so the names given to Load can be found in
    // the content.
    SceneFilesTest() { assets::InstallSceneSource(*world); }
    // Scenes are added beside those already loaded. Two frames pass before the checks, and the
    // result is null if the scene isn't there, so tests assert on it where they depend on it.
    Scene* Load(std::string_view name) {
        world->LoadScene(name, LoadMode::Additive);
        Frames(2);
        return world->FindScene(name);
    }
    // The search covers the whole world, not the scene loaded last, so with two scenes holding the
    // same type it may return the older one.
    template <class T>
    T* Find() {
        return world->FindFirst<T>();
    }
};

TEST_F(SceneFilesTest, EveryBlobScreenLoadsWithoutAFault) {
    // The level is set before loading because the home screen's text and its rating panel are read
    // from it below.
    TheProfile().SetLevel(8);
    // The capture has to exist before the first load, or messages from loading would be missed.
    LogCapture log;
    for (const char* name : {"HomeJM", "ResultJM", "RewardSkinJM", "ChestRoomJM", "ShopJM"})
        ASSERT_NE(Load(name), nullptr) << name;
    const auto& skins = Catalogue();
    for (const LogLine& line : log.Lines())  // the blob game's skin lookups write their names as errors
        EXPECT_TRUE(line.level != LogLevel::Error || std::find(skins.begin(), skins.end(), line.text) != skins.end())
            << line.text;
    for (const LogLine& line : log.Lines())
        EXPECT_TRUE(line.level != LogLevel::Warning || line.text == "Init shop data!") << line.text;

    auto* home = Find<HomeScene>();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->levelText->GetText(), "LEVEL 8");
    EXPECT_TRUE(Find<Rate>()->content->ActiveSelf());
    EXPECT_EQ(Find<LevelBar>()->dotAmount, 5);

    auto* result = Find<ResultScene>();
    ASSERT_NE(result, nullptr);
    // An empty reference converts to false, so a field that the scene leaves unwired fails here
    // and not later as a null access in play.
    for (bool wired :
         {bool(result->gemText), bool(result->globalGemText), bool(result->xGemText), bool(result->winGroup),
          bool(result->loseGroup), bool(result->gemButton), bool(result->xGemButton), bool(result->percentText),
          bool(result->gemFX), bool(result->collectAnimation), bool(result->fillSkin)})
        EXPECT_TRUE(wired);
    EXPECT_EQ(result->collectAnimation->Icons().size(), 10u);

    auto* reward = Find<RewardSkin>();
    ASSERT_NE(reward, nullptr);
    EXPECT_EQ(reward->skinWraper->GetTransform().ChildCount(), 1);  // the skin in progress

    auto* room = Find<ChestRoom>();
    ASSERT_NE(room, nullptr);
    // Nine chests and three key icons are the same numbers that the chest room tests build by
    // hand.
    EXPECT_EQ(room->chests.size(), 9u);
    EXPECT_EQ(room->keys.size(), 3u);
    EXPECT_TRUE(room->guideText && room->get3KeyButton && room->closeButton && room->gemsModel &&
                room->bestPrizeWraper);

    auto* shop = Find<Jellomo::ShopScene>();
    ASSERT_NE(shop, nullptr);
    // There is one view and one preview model for each skin; they fit on a single page, hence one
    // page and one dot.
    EXPECT_EQ(shop->itemViews.size(), Catalogue().size());
    EXPECT_EQ(shop->pageCount, 1);
    EXPECT_EQ(shop->previewModels.size(), Catalogue().size());
    EXPECT_EQ(shop->dots.size(), 1u);
    EXPECT_EQ(shop->navs.size(), 2u);
    // The preview camera draws off-screen; its picture is the preview image's texture.
    auto* preview = Find<screens::CameraImage>();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(preview->camera && preview->camera->TargetTexture());
    EXPECT_EQ(preview->GetTexture().Width(), preview->camera->TargetTexture()->Width());
    // The addresses are compared: the image must show this very texture, not a copy of the same
    // size.
    EXPECT_EQ(preview->image->SpriteTexture(), &preview->GetTexture());
}

TEST_F(SceneFilesTest, EveryStiltScreenLoadsWithoutAFault) {
    // The stilt game has its own component types, which must be known before its scenes are read.
    Stiltano::RegisterComponents();
    analytics::Analytics::Initialize(analytics::Keys{"game", "secret"});
    Stiltano::Profile::Instance()->SetLevel(8);
    LogCapture log;
    ASSERT_NE(Load("Main"), nullptr);
    // Main is looked at while it is alone, because a screen loaded over it, such as RewardSkin,
    // hides its overlay.
    EXPECT_TRUE(Find<Stiltano::Rate>()->content->ActiveSelf());
    EXPECT_NE(Find<Stiltano::ShopButton>(), nullptr);
    for (const char* name : {"Result", "RewardSkin", "Shop"}) ASSERT_NE(Load(name), nullptr) << name;
    // This is stricter than the blob check: apart from the one shop message, nothing above info
    // level is accepted.
    for (const LogLine& line : log.Lines())
        EXPECT_TRUE(line.level == LogLevel::Info || line.text == "Init shop data!") << line.text;
    auto* result = Find<Stiltano::ResultScene>();
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->gemButton && result->xGemButton && result->collectAnimation && result->fillSkin);
    EXPECT_EQ(Stiltano::Profile::Instance()->Level(), 8);  // a run that didn't finish counts as lost
    ASSERT_NE(Find<Stiltano::RewardSkin>(), nullptr);
    EXPECT_EQ(Find<Stiltano::RewardSkin>()->skinWraper->GetTransform().ChildCount(), 1);
    auto* shop = Find<Stiltano::ShopScene>();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->previewModels.size(), Stiltano::ShopManager::Instance()->Data().skinList.size());
}

TEST_F(SceneFilesTest, TheHomeScreenLeavesTheRunsStartControlUncovered) {
    Load("HomeJM");
    auto& ui = world->GetSystem<ui::UiSystem>();
    // The raycasts below depend on where the elements lie, so the layout is brought up to date
    // first.
    ui.Refresh();
    const Vec2 screen = ui.ScreenSize();
    // The middle of the screen and the strip above the bottom stay free for the start control.
    for (Vec2 point : {screen * 0.5f, Vec2(screen.x * 0.5f, screen.y * 0.3f), Vec2(screen.x * 0.5f, screen.y * 0.7f)})
        EXPECT_EQ(ui.RaycastTop(point), nullptr) << point.x << "," << point.y;
}

TEST_F(SceneFilesTest, TheStiltOverlaysShopButtonAndHintGoWhenTheRunStartsAndTheOverlayUnderAScreen) {
    Stiltano::RegisterComponents();
    Load("Main");
    auto* button = Find<Stiltano::ShopButton>();
    ASSERT_NE(button, nullptr);
    SceneObject& shop = button->Owner();
    auto& ui = world->GetSystem<ui::UiSystem>();
    ui.Refresh();
    const Rect r = shop.GetComponent<ui::RectTransform>()->WorldRect();
    // The rectangle gives a corner and a size, so half the size is added to reach the middle. For
    // x = 100 and width = 60 that is 130.
    const Vec2 onButton{r.x + r.width / 2, r.y + r.height / 2};
    // The press and the release go into separate frames, so the game sees the pointer held down
    // for one frame. The release reuses the event and so keeps its position.
    auto press = [&](Vec2 at) {
        InputEvent e;
        e.kind = InputEvent::Kind::PointerDown;
        e.position = at;
        world->GetSystem<InputSystem>().Enqueue(e);
        Frame();
        e.kind = InputEvent::Kind::PointerUp;
        world->GetSystem<InputSystem>().Enqueue(e);
        Frame();
    };
    // The hint is looked up before the press, while it is still showing, and the pointer is kept
    // for the check afterwards.
    SceneObject* hint = world->FindObject("Tutorial");
    ASSERT_NE(hint, nullptr);
    // One full height up from the middle ends half a height beyond the top edge: for a button from
    // 200 to 300, the press lands at 350.
    press(onButton + Vec2(0, r.height));  // just above it: a press on the road starts the run
    EXPECT_FALSE(shop.ActiveSelf());
    EXPECT_FALSE(hint->ActiveSelf());

    // Loading Main afresh brings the button back for the second half. The pointers taken from the
    // first load must not be used after this.
    world->UnloadScene("Main");
    Frames(2);
    Load("Main");
    SceneObject* overlay = world->FindScene("Main")->Roots().front();
    EXPECT_TRUE(Find<Stiltano::ShopButton>()->Owner().ActiveSelf());
    Load("RewardSkin");
    EXPECT_FALSE(overlay->ActiveSelf());  // nothing of it drawn over the reward screen
    ui.Refresh();
    // The old position still serves, because the reloaded scene lays its button out in the same
    // place.
    ui::Graphic* top = ui.RaycastTop(onButton);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->Owner().GetScene()->Name(), "RewardSkin");
}

TEST_F(SceneFilesTest, FullScreensTakeEveryTapSoNothingUnderThemIsPressed) {
    Stiltano::RegisterComponents();
    auto& ui = world->GetSystem<ui::UiSystem>();
    const Vec2 screen = ui.ScreenSize();
    for (const char* name : {"ResultJM", "RewardSkinJM", "ChestRoomJM", "ShopJM", "Result", "RewardSkin", "Shop"}) {
        ASSERT_NE(Load(name), nullptr) << name;
        ui.Refresh();
        // The points lie close to the left edge, the right edge and the bottom, where a background
        // smaller than the screen would leave a gap.
        for (Vec2 at :
             {Vec2(5, screen.y * 0.5f), Vec2(screen.x - 5, screen.y * 0.3f), Vec2(screen.x * 0.5f, screen.y * 0.12f)})
            EXPECT_NE(ui.RaycastTop(at), nullptr) << name << " at " << at.x << "," << at.y;
        // Each screen is removed before the next one loads; otherwise a leftover screen could take
        // the tap and hide a gap.
        world->UnloadScene(name);
        Frames(2);
    }
}

TEST_F(SceneFilesTest, DoneDotsOfTheLevelBarKeepTheirNumberVisible) {
    // With five dots on the bar, level 9 falls among 6 to 10, which leaves three finished levels
    // in front of it.
    TheProfile().SetLevel(9);
    Load("HomeJM");
    auto* bar = Find<LevelBar>();
    ASSERT_NE(bar, nullptr);
    world->GetSystem<ui::UiSystem>().Refresh();
    // The finished dots are counted because the loop skips the others; with no mark showing, it
    // would check nothing and still pass.
    int done = 0;
    for (Transform* dot : bar->dotGroup->GetTransform().Children()) {
        // The mark and the number are found by their place among the dot's children, so reordering
        // these in the scene breaks the test.
        SceneObject& mark = dot->GetChild(1)->Owner();
        SceneObject& number = dot->GetChild(3)->Owner();
        if (!mark.ActiveSelf()) continue;
        ++done;
        EXPECT_TRUE(number.ActiveSelf());
        const Rect n = number.GetComponent<ui::RectTransform>()->WorldRect();
        const Vec2 middle{n.x + n.width / 2, n.y + n.height / 2};
        mark.VisitDepthFirst(false, [&](SceneObject& o) {
            // Just the text objects inside the mark are compared, so a background behind the
            // number may cover it.
            if (auto* rt = o.GetComponent<ui::RectTransform>(); rt && o.GetComponent<ui::Text>()) {
                // The test asks whether the tick's rectangle holds the middle of the number;
                // touching its edge is allowed.
                EXPECT_FALSE(rt->WorldRect().Contains(middle))
                    << dot->Owner().Name() << ": the tick sits on the number";
            }
            return true;
        });
    }
    EXPECT_EQ(done, 3);  // levels 6, 7 and 8
}

TEST_F(SceneFilesTest, EveryButtonHandlerNamedInEverySceneFileIsRegistered) {
    // The folder holds scenes of more than one program, so both further sets of components are
    // registered before the loop.
    Stiltano::RegisterComponents();
    tools::RegisterComponents();
    int bindings = 0;
    for (const auto& entry : std::filesystem::directory_iterator(content::Root() / "scenes")) {
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        // Buttons written in the scene itself or in a shared screen it instances.
        if (text.str().find("\"onClick\"") == std::string::npos && text.str().find("\"Screens/") == std::string::npos)
            continue;
        // The file name without its extension is the name the scene is loaded by.
        const std::string name = entry.path().stem().string();
        Scene* scene = Load(name);
        ASSERT_NE(scene, nullptr) << name;
        for (SceneObject* root : scene->Roots()) {
            std::vector<ui::Button*> buttons;
            root->GetComponentsInChildren(buttons, true);
            for (ui::Button* button : buttons)
                for (const std::string& binding : button->Handlers()) {
                    ++bindings;
                    // An empty string means the handler was found; otherwise the returned text
                    // appears in the failure.
                    EXPECT_EQ(button->Unresolved(binding), "")
                        << name << ": " << button->Owner().Name() << " " << binding;
                }
        }
        // Unloading keeps the scenes of earlier files from piling up and running beside the next
        // one.
        world->UnloadScene(name);
        Frames(2);
    }
    // This guards the loop itself: if the text filter stopped matching, no binding would be
    // checked and the test would pass without having tested anything.
    EXPECT_GT(bindings, 20);  // the screens of both games name their handlers
}

// ---- a whole blob run, through the command's headless loop

struct BlobRunTest : HeadlessGameRun {
    // The games must be registered before a run can pick one by name.
    BlobRunTest() { testsupport::RegisterProgramGames(); }
    // Stores the script, then calls the base loop by its full name, because this method hides the
    // inherited Run.
    app::ReportJson Run(const std::string& script, std::string* log = nullptr) {
        Script(script);
        return HeadlessGameRun::Run(log);
    }
};

struct StiltRunTest : BlobRunTest {
    // The base constructor has already registered the games when this one selects the stilt game.
    StiltRunTest() { options.game = Stiltano::kGameName; }
};

TEST_F(BlobRunTest, ARunThatEndsIsCollectedOnTheResultScreenAndTheNextLevelLoads) {
    ASSERT_NE(assets::Resources::LoadPrefab("Levels/Level1"), nullptr);
    // The level is swapped for a short one so the run is over well before the tap at frame 1100.
    // The line before makes sure the replaced path is a real level.
    assets::Resources::Replace("Levels/Level1", JsonNode::parse(kShortBlobLevel));
    options.level = 1;
    // The tap at frame 1100 leaves 400 frames for collecting and for the next level to load.
    options.frames = 1500;
    // Start, let the run land on the stage, then collect on the result screen.
    const app::ReportJson report = Run("5 tap GameplayJM/Canvas/TapToStart\n1100 tap ResultJM/Canvas/GemButton\n");
    // The report is checked for a profile first, since the lines below read values inside it.
    ASSERT_TRUE(report.contains("profile")) << report.dump();
    EXPECT_EQ(report["profile"]["level"], 2) << report.dump();
    EXPECT_GE(report["profile"]["coins"].get<int>(), 100) << report.dump();  // a whole figure's size bonus at least
    EXPECT_EQ(report["blob"]["state"], "Init") << report.dump();             // a fresh run waits on the home screen
    const auto& scenes = report["scenes"];
    // The home scene must be there and the result scene gone; finding both would mean the result
    // screen was never unloaded.
    EXPECT_NE(std::find(scenes.begin(), scenes.end(), "HomeJM"), scenes.end()) << report.dump();
    EXPECT_EQ(std::find(scenes.begin(), scenes.end(), "ResultJM"), scenes.end()) << report.dump();
}

TEST_F(StiltRunTest, ARunThatEndsIsCollectedOnTheResultScreenAndTheLevelLoadsAgain) {
    options.level = 1;
    // The pointer is held from frame 5 to 1300 and released before the tap at 1360, which leaves
    // 140 frames to collect and reload.
    options.frames = 1500;
    // Walk until the run ends (the result screen opens), let go, collect.
    const app::ReportJson report = Run("5 down 270 300\n1300 up\n1360 tap Result/Canvas/GemButton\n");
    ASSERT_TRUE(report.contains("profile")) << report.dump();
    // How far the held walk gets is not fixed here, so the test asks for some coins and not for an
    // exact sum.
    EXPECT_GT(report["profile"]["coins"].get<int>(), 0) << report.dump();
    const auto& scenes = report["scenes"];
    EXPECT_NE(std::find(scenes.begin(), scenes.end(), "Main"), scenes.end()) << report.dump();
    EXPECT_EQ(std::find(scenes.begin(), scenes.end(), "Result"), scenes.end()) << report.dump();
}

}  // namespace
}  // namespace sctest
