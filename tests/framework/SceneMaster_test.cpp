/*
 * Drives the scene master, its loading panel and the sound manager against a small project written
 * to disk. The fixture writes a panel template and three empty scenes, then asks for the master,
 * which makes the panel. The tests call the master, let some frames pass and look at which of the
 * panel's objects are active, so countdowns and fades are checked by counting frames. One test
 * needs no fixture and pins the constants of both games.
 */
#include "Fixture.h"

#include "framework/Jellomo.h"
#include "framework/Stiltano.h"

#include <tuple>

#include "engine/audio/Audio.h"

using namespace engine;
using Jellomo::SceneID;
using Jellomo::SceneMasterJM;

namespace {

// Loading starts active and both shields start inactive, so a shield found active was switched on
// by a call.
constexpr const char* kPanel = R"({
  "name": "LoadingPanelJM",
  "components": [
    {"type": "RectTransform"},
    {"type": "CanvasGroup"},
    {"type": "Jellomo.LoadingPanelJM", "panelGroup": "", "loadingObject": "Loading", "shieldObject": "Shield",
     "bannerShield": "Banner"}
  ],
  "children": [
    {"name": "Loading", "components": [{"type": "RectTransform"}]},
    {"name": "Shield", "active": false, "components": [{"type": "RectTransform"}]},
    {"name": "Banner", "active": false, "components": [{"type": "RectTransform", "sizeDelta": [1080, 10]}]}
  ]
})";

struct SceneMasterTest : FrameworkFixture {
    SceneMasterTest() {
        // The template has to be on disk before the first Instance() call, since the master makes
        // its panel from it; the panel is therefore fetched after the master.
        Write("resources/LoadingPanelJM.json", kPanel);
        for (const char* scene : {"GameplayJM", "HomeJM", "ResultJM"})
            Write(std::string("scenes/") + scene + ".json", "[]");
        master = SceneMasterJM::Instance();
        panel = Jellomo::LoadingPanelJM::Instance.Get();
    }
    std::vector<std::string> Open() {
        std::vector<std::string> names;
        for (Scene* s : world.LoadedScenes()) names.push_back(s->Name());
        return names;
    }
    SceneMasterJM* master = nullptr;
    Jellomo::LoadingPanelJM* panel = nullptr;
};

TEST_F(SceneMasterTest, ThePanelIsMadeFromItsTemplateAndSurvives) {
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(master->loadingPanel.Get(), panel);
    EXPECT_TRUE(panel->Owner().GetScene()->IsPersistent());
}

TEST_F(SceneMasterTest, ThePanelStaysHiddenUntilTheFirstShowLoading) {
    ASSERT_NE(panel, nullptr);
    Frames(3);
    EXPECT_FALSE(panel->Owner().ActiveInHierarchy());
    master->ShowLoading(1, false);
    EXPECT_TRUE(panel->Owner().ActiveInHierarchy());
    EXPECT_TRUE(panel->loadingObject->ActiveSelf());
}

TEST_F(SceneMasterTest, TheStiltGamesPanelComesFromItsOwnResource) {
    std::string stiltPanel = kPanel;
    // The lengths 22 and 16 are those of the texts searched for. The second search includes the
    // quotes, so it finds the object's name and not the tail of a component type.
    stiltPanel.replace(stiltPanel.find("Jellomo.LoadingPanelJM"), 22, "Stiltano.LoadingPanel");
    stiltPanel.replace(stiltPanel.find("\"LoadingPanelJM\""), 16, "\"LoadingPanelSTR\"");
    Write("resources/LoadingPanelSTR.json", stiltPanel);
    Stiltano::SceneMaster* stilt = Stiltano::SceneMaster::Instance();
    ASSERT_NE(stilt->loadingPanel.Get(), nullptr);
    EXPECT_EQ(stilt->loadingPanel->Owner().Name(), "LoadingPanelSTR");
    EXPECT_EQ(Stiltano::LoadingPanel::Instance.Get(), stilt->loadingPanel.Get());
    EXPECT_EQ(panel->Owner().Name(), "LoadingPanelJM");
}

TEST(GameConstanstTest, TheTuningValuesOfBothGames) {
    for (auto values : {std::tuple{Jellomo::GameConstanst::Gameplay, Jellomo::GameConstanst::Player,
                                   Jellomo::GameConstanst::Element, Jellomo::GameConstanst::Obstacle,
                                   Jellomo::GameConstanst::UILayer, Jellomo::GameConstanst::COIN_MUL_VALUE},
                        std::tuple{Stiltano::GameConstanst::Gameplay, Stiltano::GameConstanst::Player,
                                   Stiltano::GameConstanst::Element, Stiltano::GameConstanst::Obstacle,
                                   Stiltano::GameConstanst::UILayer, Stiltano::GameConstanst::COIN_MUL_VALUE}})
        EXPECT_EQ(values, std::tuple(8, 9, 10, 11, 5, 5));
    using C = framework::GameConstanst;
    EXPECT_EQ(C::ObstacleTag, "Obstacle");
    EXPECT_EQ(C::FogStartDistanceNear, 80.f);
    EXPECT_EQ(C::FogEndDistanceNear, 150.f);
    EXPECT_EQ(C::FogStartDistanceFar, 80.f);
    EXPECT_EQ(C::FogEndDistanceFar, 150.f);
    EXPECT_EQ(C::FlyHeight, 5.f);
    EXPECT_EQ(C::StartPosition, 6.f);
    EXPECT_EQ(C::START_JUMP_VELOCITY, 10.5f);
    EXPECT_EQ(C::JUMP_GRAVITY, 16.f);
    EXPECT_EQ(Jellomo::AssetManager::levelCount, 60);
}

TEST_F(SceneMasterTest, ShieldCountdownHidesBothWhileThePanelStays) {
    Frame();
    master->ShowLoading(1.5f, true);
    EXPECT_TRUE(panel->shieldObject->ActiveSelf());
    EXPECT_FALSE(panel->loadingObject->ActiveSelf());
    Frames(89);  // 1.48 s of fixed steps: 74 steps, time left 0.02
    EXPECT_TRUE(panel->shieldObject->ActiveSelf());
    // Three more frames add 0.05 s, at least two fixed steps of 0.02 s, which takes the 0.02 s
    // left below zero.
    Frames(3);
    EXPECT_FALSE(panel->shieldObject->ActiveSelf());
    EXPECT_FALSE(panel->loadingObject->ActiveSelf());
    EXPECT_TRUE(panel->Owner().ActiveSelf());
}

TEST_F(SceneMasterTest, CountdownHidesOnTheStepThatGoesBelowZero) {
    Frame();
    master->ShowLoading(0.03f, false);
    world.Frame(0.02f);  // 0.01 left
    EXPECT_TRUE(panel->loadingObject->ActiveSelf());
    world.Frame(0.02f);
    EXPECT_FALSE(panel->loadingObject->ActiveSelf());
}

TEST_F(SceneMasterTest, ShowingDuringAFadeCancelsTheFade) {
    Frame();
    master->ShowLoading(5, false);
    master->HideLoading();
    // Five frames leave the fade under way. If the next ShowLoading didn't stop it, it would
    // switch the panel off within the 30 frames that follow; the last lines show that 30 frames
    // are enough for a whole fade.
    Frames(5);
    master->ShowLoading(5, false);
    Frames(30);
    EXPECT_TRUE(panel->Owner().ActiveSelf());
    EXPECT_EQ(panel->panelGroup->Alpha(), 1.f);
    master->HideLoading();
    Frames(30);
    EXPECT_FALSE(panel->Owner().ActiveSelf());
}

TEST_F(SceneMasterTest, OpenTwiceOpensTwoCopiesAndCloseOfAClosedSceneDoesNothing) {
    master->ReloadScene(SceneID::GameplayJM);
    Frame();
    master->OpenScene(SceneID::HomeJM);
    master->OpenScene(SceneID::HomeJM);
    master->CloseScene(SceneID::ResultJM);
    Frame();
    // The names come in the order of opening, and a scene opened twice is listed twice. ResultJM
    // was never opened, so closing it changed nothing.
    EXPECT_EQ(Open(), (std::vector<std::string>{"GameplayJM", "HomeJM", "HomeJM"}));
    // One close takes away both copies of HomeJM, not just the latest.
    master->CloseScene(SceneID::HomeJM);
    Frame();
    EXPECT_EQ(Open(), (std::vector<std::string>{"GameplayJM"}));
}

TEST_F(SceneMasterTest, BannerShieldHeightFollowsTheScreenDensity) {
    EXPECT_FLOAT_EQ(framework::BannerShieldHeight(1080, 480), 150.f);
    // The density is a third of the one above, but the height falls only from 150 to 90: it
    // doesn't follow the density alone.
    EXPECT_FLOAT_EQ(framework::BannerShieldHeight(1600, 160), 90.f);
    panel->ShowBannerShield(1080, 480);
    // The template's banner is 1080 by 10; the call changes the height and leaves the width.
    EXPECT_FLOAT_EQ(panel->bannerShield->SizeDelta().y, 150.f);
    EXPECT_FLOAT_EQ(panel->bannerShield->SizeDelta().x, 1080.f);
    EXPECT_TRUE(panel->bannerShield->Owner().ActiveSelf());
}

TEST_F(SceneMasterTest, SoundIsGatedByTheSettingAndClipsAreCached) {
    Write("resources/Sounds/pop.json", R"({"duration": 0.1, "layers": [{"wave": "sine", "frequency": 440}]})");
    Audio::ClearPlayedLog();
    Preferences::Instance().SetInt("SoundOn", 0);
    Jellomo::SoundManager* sound = Jellomo::SoundManager::Instance();
    sound->PlaySFX("pop", 1);
    EXPECT_EQ(Audio::PlayCount(), 0);
    // With sound off the clip isn't even loaded: the cache stays empty until the first call that
    // may play.
    EXPECT_TRUE(sound->Dict().empty());
    Preferences::Instance().SetInt("SoundOn", 1);
    sound->PlaySFX("pop", 0.5f);
    sound->PlaySFX("pop", 0.25f);
    EXPECT_EQ(Audio::PlayCount(), 2);
    EXPECT_EQ(sound->Dict().size(), 1u);
    EXPECT_FLOAT_EQ(Audio::PlayedLog().back().volume, 0.25f);
    LogCapture log;
    sound->PlaySFX("missing", 1);
    sound->PlaySFX("missing", 1);
    // A missing clip is reported on both calls; the first failure doesn't silence the second.
    EXPECT_EQ(log.Count(LogLevel::Error, "Sounds/missing not exist"), 2);
}

}  // namespace
