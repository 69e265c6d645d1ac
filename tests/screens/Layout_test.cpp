// Every screen scene of both games, laid out at phone, tablet-phone and landscape sizes with the
// bottom banner shown: no button, text or progress bar meets the banner or leaves the screen.
#include "Fixture.h"

#include "screens/ChestRoom.h"
#include "screens/Hud.h"
#include "screens/Rate.h"
#include "screens/Stiltano.h"

#include "framework/Stiltano.h"
#include "stiltano/Register.h"
#include "tools/GameDebug.h"
#include "tools/Register.h"

#include "engine/assets/SceneSource.h"
#include "engine/platform/Overlay.h"
#include "engine/render/Screen.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiSystem.h"

#include <fmt/format.h>

namespace sctest {
namespace {

struct ScreenSize {
    int width, height;
    float bannerHeight;  // 50 density units up to 720 units of width, else 90 (at 160 dpi)
};
constexpr ScreenSize kSizes[] = {{540, 960, 50}, {360, 780, 50}, {1080, 1920, 90}, {960, 540, 90}};

struct LayoutTest : ScreensFixture {
    LayoutTest() {
        Stiltano::RegisterComponents();
        tools::RegisterComponents();
        analytics::Analytics::Initialize(analytics::Keys{"game", "secret"});
        assets::InstallSceneSource(*world);
        StartAds();
    }
    ~LayoutTest() override { Screen::SetSize(540, 960); }

    void Load(std::string_view name) {
        world->LoadScene(name, LoadMode::Additive);
        Frames(2);
        Scene* scene = world->FindScene(name);
        ASSERT_NE(scene, nullptr) << name;
        // Controls that show later (a close button after some openings, a rate panel) count too.
        for (SceneObject* root : scene->Roots())
            if (root->GetComponent<ui::Canvas>()) ShowEverything(*root);
        Frame();
    }
    static void ShowEverything(SceneObject& object) {
        object.SetActive(true);
        if (IsScrollContent(object)) return;  // tiles scroll out of view on purpose
        for (Transform* child : object.GetTransform().Children()) ShowEverything(child->Owner());
    }
    static bool IsScrollContent(SceneObject& object) {
        Transform* parent = object.GetTransform().Parent();
        for (int up = 0; parent && up < 2; ++up, parent = parent->Parent())
            if (auto* view = parent->Owner().GetComponent<ui::ScrollView>(); view && view->Content() && &view->Content()->Owner() == &object)
                return true;
        return false;
    }
    static bool Checked(SceneObject& object) {
        if (object.GetComponent<ui::Button>() || object.GetComponent<ui::Text>()) return true;
        auto* image = object.GetComponent<ui::Image>();
        return image && image->GetFillMethod() != ui::FillMethod::None;  // a progress bar
    }

    // Every fault of the open scenes' canvases, and of the debug overlay drawn over the gameplay
    // scenes, on a screen of this size.
    std::vector<std::string> Faults(const ScreenSize& size) {
        Screen::SetSize(size.width, size.height);
        Frame();
        world->GetSystem<ui::UiSystem>().Refresh();
        const float band = Screen::BottomInset();
        std::vector<std::string> faults;
        if (band != size.bannerHeight) faults.push_back(fmt::format("banner band {} instead of {}", band, size.bannerHeight));
        const auto check = [&](const std::string& what, const Rect& r) {
            const std::string where =
                fmt::format("{} at {}x{}: [{:.0f},{:.0f} {:.0f}x{:.0f}]", what, size.width, size.height, r.x, r.y, r.width, r.height);
            if (r.y < size.bannerHeight - 0.5f) faults.push_back("under the banner: " + where);
            if (r.x < -0.5f || r.y < -0.5f || r.x + r.width > size.width + 0.5f || r.y + r.height > size.height + 0.5f)
                faults.push_back("off the screen: " + where);
        };
        for (Scene* scene : world->LoadedScenes())
            for (SceneObject* root : scene->Roots()) {
                if (!root->GetComponent<ui::Canvas>()) continue;
                root->VisitDepthFirst(false, [&](SceneObject& o) {
                    if (IsScrollContent(o)) return false;
                    auto* rt = o.GetComponent<ui::RectTransform>();
                    if (rt && Checked(o) && rt->Width() > 0 && rt->Height() > 0) check(scene->Name() + "/" + Path(o), rt->WorldRect());
                    return true;
                });
            }
        if (world->FindFirst<tools::JellomoGameDebug>() || world->FindFirst<tools::StiltanoGameDebug>())
            for (auto [button, name] : {std::pair{tools::DebugButton::Prev, "Prev"}, {tools::DebugButton::Next, "Next"}}) {
                const Rect box = tools::DebugButtonBox(button);  // from the top-left, y down
                check(fmt::format("debug {}", name), {box.x, static_cast<float>(size.height) - box.y - box.height, box.width, box.height});
            }
        return faults;
    }
    static std::string Path(SceneObject& o) {
        std::string path = o.Name();
        for (Transform* t = o.GetTransform().Parent(); t; t = t->Parent()) path = t->Owner().Name() + "/" + path;
        return path;
    }
    void ExpectClear(std::initializer_list<const char*> names) {
        for (const char* name : names) Load(name);
        for (const ScreenSize& size : kSizes)
            for (const std::string& fault : Faults(size)) ADD_FAILURE() << fault;
    }
};

TEST_F(LayoutTest, BlobScreensKeepClearOfTheBannerAndInsideTheScreen) {
    TheProfile().SetLevel(8);
    ExpectClear({"HomeJM", "ResultJM", "RewardSkinJM", "ChestRoomJM", "ShopJM"});
}

TEST_F(LayoutTest, StiltScreensKeepClearOfTheBannerAndInsideTheScreen) {
    Stiltano::Profile::Instance()->SetLevel(8);
    ExpectClear({"Main", "Result", "RewardSkin", "Shop"});
}

TEST_F(LayoutTest, GameplayHudsKeepClearOfTheBannerAndInsideTheScreen) {
    ExpectClear({"GameplayJM"});
    world->UnloadScene("GameplayJM");
    Frames(2);
    ExpectClear({"Gameplay"});
}

// A toast shows near the bottom for a few seconds: the buttons of the screen that raised it stay
// uncovered (the chest room with no key left; the home screens after a rating).
TEST_F(LayoutTest, ToastsLeaveTheButtonsOfTheirScreenUncovered) {
    struct Case {
        const char* scene;
        std::function<void()> raise;
    };
    const Case cases[] = {
        {"ChestRoomJM",
         [this] {
             TheProfile().SetKeyAmount(0);
             auto* room = world->FindFirst<ChestRoom>();
             room->OpenChest(*room->chests.front());
         }},
        {"HomeJM", [this] { world->FindFirst<screens::Rate<screens::BlobScreens>>()->OnRateClick(); }},
        {"Main", [this] { world->FindFirst<screens::Rate<screens::StiltScreens>>()->OnRateClick(); }},
    };
    for (const Case& c : cases) {
        Load(c.scene);
        c.raise();
        const std::vector<std::string> shown = Toasts();
        ASSERT_FALSE(shown.empty()) << c.scene;
        for (const ScreenSize& size : kSizes) {
            Screen::SetSize(size.width, size.height);
            Frame();  // the banner takes the new width
            world->GetSystem<ui::UiSystem>().Refresh();
            ASSERT_EQ(Screen::BottomInset(), size.bannerHeight);
            const Rect toast = platform::ToastBox(shown.back(), size.width, size.height);
            for (SceneObject* root : world->FindScene(c.scene)->Roots())
                root->VisitDepthFirst(false, [&](SceneObject& o) {
                    if (!o.GetComponent<ui::Button>()) return true;
                    const Rect r = o.GetComponent<ui::RectTransform>()->WorldRect();
                    EXPECT_FALSE(Meets(r, toast)) << c.scene << "/" << Path(o) << " under the toast \"" << shown.back() << "\" at "
                                                  << size.width << "x" << size.height << ": " << Describe(r) << " and " << Describe(toast);
                    return true;
                });
        }
        world->UnloadScene(c.scene);
        Frames(2);
    }
}

TEST_F(LayoutTest, TheStiltHudShowsItsLevelBesideTheOverlaysGemCounter) {
    Stiltano::Profile::Instance()->SetLevel(12);
    Load("Gameplay");
    Load("Main");
    auto* caption = world->FindFirst<Stiltano::LevelText>();
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->levelText->GetText(), "Level 12");
    for (const ScreenSize& size : kSizes) {
        Screen::SetSize(size.width, size.height);
        world->GetSystem<ui::UiSystem>().Refresh();
        std::vector<Rect> hud, overlay;
        for (SceneObject* root : world->FindScene("Gameplay")->Roots())
            if (root->Name() == "HUD")
                for (Transform* t : root->GetTransform().Children()) hud.push_back(t->Owner().GetComponent<ui::RectTransform>()->WorldRect());
        for (SceneObject* root : world->FindScene("Main")->Roots())
            for (Transform* t : root->GetTransform().Children())
                if (auto* rt = t->Owner().GetComponent<ui::RectTransform>(); rt && t->Owner().GetComponent<ui::Image>())
                    overlay.push_back(rt->WorldRect());
        ASSERT_FALSE(hud.empty());
        for (const Rect& a : hud)
            for (const Rect& b : overlay)
                EXPECT_FALSE(Meets(a, b)) << size.width << "x" << size.height << ": the level box meets " << Describe(b);
    }
}

}  // namespace
}  // namespace sctest
