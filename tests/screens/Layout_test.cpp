// Every screen scene of both games, laid out at phone, tablet-phone and landscape sizes with the
// bottom banner shown: no button, text or progress bar (nor the debug overlay's buttons) meets the
// banner or leaves the screen; no toast covers a button of the screen that raised it; every text
// of the home screens and HUDs stands on an image it contrasts with; and over real runs, no HUD
// text covers a text drawn in 3D and no result text or control covers the figure it shows.
#include "Fixture.h"
#include "support/HeadlessGameRun.h"

#include "screens/ChestRoom.h"
#include "screens/Hud.h"
#include "screens/ModelFrame.h"
#include "screens/Rate.h"
#include "screens/Stiltano.h"

#include "app/RegisterGames.h"
#include "framework/Stiltano.h"
#include "jellomo/Gameplay.h"
#include "stiltano/FinishLine.h"
#include "stiltano/Register.h"
#include "tools/GameDebug.h"
#include "tools/Register.h"

#include "engine/app/Session.h"
#include "engine/assets/SceneSource.h"
#include "engine/audio/Audio.h"
#include "engine/platform/Overlay.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiSystem.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <set>

namespace sctest {
namespace {

// Loads real scenes on top of each other, switches on all that their canvases hold, and measures
// the resulting rectangles at several screen sizes. Load prepares a scene, Faults resizes the
// screen and collects a line of text for each breach, and ExpectClear joins the two and reports
// every line as a failure. Faults looks at all loaded scenes, so a scene that should not be
// measured has to be unloaded first. The last test compares two scenes with each other instead of
// with the screen edge.
struct ScreenSize {
    int width, height;
    float bannerHeight;  // 50 density units up to 720 units of width, else 90 (at 160 dpi)
};
// The banner height follows the width, not the shorter side: 540 and 360 wide give 50, while the
// landscape 960x540 gives 90 like the 1080 wide screen.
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
            if (auto* view = parent->Owner().GetComponent<ui::ScrollView>();
                view && view->Content() && &view->Content()->Owner() == &object)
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
        if (band != size.bannerHeight)
            faults.push_back(fmt::format("banner band {} instead of {}", band, size.bannerHeight));
        const auto check = [&](const std::string& what, const Rect& r) {
            const std::string where = fmt::format("{} at {}x{}: [{:.0f},{:.0f} {:.0f}x{:.0f}]", what, size.width,
                                                  size.height, r.x, r.y, r.width, r.height);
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
                    if (rt && Checked(o) && rt->Width() > 0 && rt->Height() > 0)
                        check(scene->Name() + "/" + Path(o), rt->WorldRect());
                    return true;
                });
            }
        if (world->FindFirst<tools::JellomoGameDebug>() || world->FindFirst<tools::StiltanoGameDebug>())
            for (auto [button, name] : {std::pair{tools::DebugButton::Prev, "Prev"},
                                        {tools::DebugButton::Next, "Next"},
                                        {tools::DebugButton::SaveReplay, "Save replay"}}) {
                const Rect box = tools::DebugButtonBox(button);  // from the top-left, y down
                check(fmt::format("debug {}", name),
                      {box.x, static_cast<float>(size.height) - box.y - box.height, box.width, box.height});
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
    // Without this the second pass would measure the first game's HUD again.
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
                    EXPECT_FALSE(Meets(r, toast))
                        << c.scene << "/" << Path(o) << " under the toast \"" << shown.back() << "\" at " << size.width
                        << "x" << size.height << ": " << Describe(r) << " and " << Describe(toast);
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
                for (Transform* t : root->GetTransform().Children())
                    hud.push_back(t->Owner().GetComponent<ui::RectTransform>()->WorldRect());
        for (SceneObject* root : world->FindScene("Main")->Roots())
            for (Transform* t : root->GetTransform().Children())
                if (auto* rt = t->Owner().GetComponent<ui::RectTransform>(); rt && t->Owner().GetComponent<ui::Image>())
                    overlay.push_back(rt->WorldRect());
        ASSERT_FALSE(hud.empty());
        for (const Rect& a : hud)
            for (const Rect& b : overlay)
                EXPECT_FALSE(Meets(a, b))
                    << size.width << "x" << size.height << ": the level box meets " << Describe(b);
    }
}

// Where the glyphs of a text lie on screen: its preferred size placed in its rectangle by its
// alignment.
Rect InkRect(const ui::Text& text) {
    const auto* rt = text.Owner().GetComponent<ui::RectTransform>();
    const Rect box = rt->WorldRect();
    const float scale = rt->Width() > 0 ? box.width / rt->Width() : 1;
    const Vec2 ink = glm::min(text.PreferredSize() * scale, Vec2(box.width, box.height));
    const int align = static_cast<int>(text.Alignment());
    const float x = box.x + (box.width - ink.x) * static_cast<float>(align % 3) / 2;
    const float y = box.y + (box.height - ink.y) * static_cast<float>(2 - align / 3) / 2;
    return {x, y, ink.x, ink.y};
}

// ---- the home overlays drawn over their level: every text stands out from what is behind it

// Relative luminance of a colour in sRGB.
float Luminance(Color c) {
    const auto linear = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}
float Contrast(float a, float b) { return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f); }

// The contrast of a text with the image under it, at its worst over whatever the 3D view shows
// through (black or white behind a translucent image).
float WorstContrast(Color text, Color backing) {
    float worst = 1e9f;
    for (const Color& world : {Color(0, 0, 0, 1), Color(1, 1, 1, 1)}) {
        const auto over = [](Color top, Color below) {
            return Color(top.r * top.a + below.r * (1 - top.a), top.g * top.a + below.g * (1 - top.a),
                         top.b * top.a + below.b * (1 - top.a), 1);
        };
        const Color behind = over(backing, world);
        worst = std::min(worst, Contrast(Luminance(over(text, behind)), Luminance(behind)));
    }
    return worst;
}

// Every shown text of the open scenes' canvases stands on an image (a button, a box, a backdrop)
// it contrasts with, whatever the 3D view behind it shows: by 2 at least, for the bold large
// captions on bright buttons these screens use.
constexpr float kLeastContrast = 2;
std::vector<std::string> IllegibleTexts(World& world) {
    std::vector<std::string> faults;
    for (Scene* scene : world.LoadedScenes())
        for (SceneObject* root : scene->Roots()) {
            if (!root->GetComponent<ui::Canvas>()) continue;
            std::vector<std::pair<Rect, Color>> images;  // in drawing order
            root->VisitDepthFirst(false, [&](SceneObject& o) {
                if (const auto* image = o.GetComponent<ui::Image>();
                    image && image->IsActiveAndEnabled() && image->GetColor().a > 0)
                    images.emplace_back(o.GetComponent<ui::RectTransform>()->WorldRect(), image->GetColor());
                const auto* text = o.GetComponent<ui::Text>();
                if (!text || !text->IsActiveAndEnabled() || text->GetText().empty()) return true;
                const Rect ink = InkRect(*text);
                const auto under = std::find_if(images.rbegin(), images.rend(), [&](const auto& image) {
                    const Rect& r = image.first;
                    return ink.x >= r.x - 1 && ink.y >= r.y - 1 && ink.x + ink.width <= r.x + r.width + 1 &&
                           ink.y + ink.height <= r.y + r.height + 1;
                });
                const std::string what = fmt::format("{}/{} \"{}\"", scene->Name(), o.Name(), text->GetText());
                if (under == images.rend()) faults.push_back(what + " stands on the 3D view alone");
                else if (const float c = WorstContrast(text->GetColor(), under->second); c < kLeastContrast)
                    faults.push_back(
                        fmt::format("{}: contrast {:.2f} with the image under it ({:.2f},{:.2f},{:.2f},{:.2f})", what,
                                    c, under->second.r, under->second.g, under->second.b, under->second.a));
                return true;
            });
        }
    return faults;
}

TEST_F(LayoutTest, EveryTextOfTheHomeScreensAndHudsStandsOutWhateverTheLevelShows) {
    // Each gameplay scene opens its home screen.
    for (const char* gameplay : {"GameplayJM", "Gameplay"}) {
        world->LoadScene(gameplay, LoadMode::Single);
        Frames(4);
        world->GetSystem<ui::UiSystem>().Refresh();
        for (const std::string& fault : IllegibleTexts(*world)) ADD_FAILURE() << fault;
    }
}

// ---- screens over the 3D view of a real run: no text on a figure or a sign

Rect Union(const Rect& a, const Rect& b) {
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.x + a.width, b.x + b.width) - x0, std::max(a.y + a.height, b.y + b.height) - y0};
}

struct RunViewTest : HeadlessGameRun {
    RunViewTest() {
        twinrun::RegisterGames();
        options.level = 1;
        options.autoplay = true;
    }
    ~RunViewTest() override {
        Stop();
        app::ClearGames();
        Screen::SetSize(540, 960);
    }
    // Ends the run; the next starts the process's services afresh, as a new process would.
    void Stop() {
        if (!session) return;
        session.reset();
        Audio::Shutdown();
        framework::ResetSingletons();
        ads::AdSdk::Reset();
        services::AdsMediator::instance.Reset();
        std::filesystem::remove(options.prefsFile);
    }
    void Start(const std::string& game) {
        options.game = game;
        Screen::SetSize(540, 960);
        Audio::Init(Audio::Mode::Headless);
        std::string error;
        session = app::Session::Start(app::FindGame(options.game), options, app::Backend::Headless, &error);
        ASSERT_NE(session, nullptr) << error;
    }
    World& GetWorld() { return session->GetWorld(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) session->RunFrame(1 / 60.f);
    }
    // Plays until done() holds; false when five minutes pass first.
    bool PlayUntil(const std::function<bool()>& done) {
        for (int frame = 0; frame < 5 * 60 * 60; ++frame) {
            if (done()) return true;
            session->RunFrame(1 / 60.f);
        }
        return false;
    }
    void Resize(const ScreenSize& size) {
        Screen::SetSize(size.width, size.height);
        Frames(1);
        GetWorld().GetSystem<ui::UiSystem>().Refresh();
    }
    // The screen pixels the meshes drawn under root cover in the main camera's view (each mesh by
    // its vertices; a deformed one, or a flat text, by its bounds), clipped to the screen.
    std::optional<Rect> OnScreen(SceneObject& root) {
        const Camera* camera = Camera::Main(GetWorld());
        if (!camera) return std::nullopt;
        Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
        const auto add = [&](const Mat4& toWorld, Vec3 local) {
            const Vec3 p = camera->WorldToScreenPoint(Vec3(toWorld * Vec4(local, 1)));
            if (p.z <= 0) return;
            lo = glm::min(lo, Vec2(p));
            hi = glm::max(hi, Vec2(p));
        };
        root.VisitDepthFirst(false, [&](SceneObject& o) {
            for (const auto& component : o.Components()) {
                const auto* renderer = dynamic_cast<const Renderer*>(component.get());
                if (!renderer || !renderer->IsActiveAndEnabled() || !camera->Draws(o.Layer())) continue;
                const Mesh* mesh = renderer->DrawnMesh();
                if (!mesh) continue;
                const Mat4& toWorld = o.GetTransform().LocalToWorld();
                if (dynamic_cast<const MeshRenderer*>(renderer) && mesh->BlendShapeCount() == 0) {
                    for (const Vec3& v : mesh->Vertices()) add(toWorld, v);
                    continue;
                }
                const Bounds b = renderer->LocalBounds();
                for (int corner = 0; corner < 8; ++corner)
                    add(toWorld,
                        b.center + Vec3(corner & 1 ? 1 : -1, corner & 2 ? 1 : -1, corner & 4 ? 1 : -1) * b.extents);
            }
            return true;
        });
        const float x0 = std::max(lo.x, 0.f), y0 = std::max(lo.y, 0.f);
        const float x1 = std::min(hi.x, static_cast<float>(Screen::Width())),
                    y1 = std::min(hi.y, static_cast<float>(Screen::Height()));
        if (x1 <= x0 || y1 <= y0) return std::nullopt;
        return Rect{x0, y0, x1 - x0, y1 - y0};
    }
    // Every shown text of the scene whose glyphs meet the rectangle, and every button or progress
    // bar that does.
    std::vector<std::string> ControlsOn(std::string_view sceneName, const Rect& figure) {
        std::vector<std::string> found;
        Scene* scene = GetWorld().FindScene(sceneName);
        if (!scene) return {"no scene " + std::string(sceneName)};
        for (SceneObject* root : scene->Roots())
            root->VisitDepthFirst(false, [&](SceneObject& o) {
                std::optional<Rect> drawn;
                if (const auto* text = o.GetComponent<ui::Text>();
                    text && text->IsActiveAndEnabled() && !text->GetText().empty())
                    drawn = InkRect(*text);
                else if (o.GetComponent<ui::Button>() || LayoutTest::Checked(o))
                    drawn = o.GetComponent<ui::RectTransform>()->WorldRect();
                if (drawn && drawn->width > 0 && drawn->height > 0 && Meets(*drawn, figure))
                    found.push_back(fmt::format("{} {}", o.Name(), Describe(*drawn)));
                return true;
            });
        return found;
    }
    // The result screen opens over the end of the run and its collect button pops up; the figure
    // it shows in 3D, over a second of its dance at each size, meets no text of the screen.
    void ExpectResultClearOf(const std::function<std::vector<SceneObject*>()>& figures, std::string_view resultScene) {
        ASSERT_TRUE(PlayUntil([&] { return GetWorld().FindScene(resultScene) != nullptr; }));
        Frames(150);
        for (const ScreenSize& size : kSizes) {
            Resize(size);
            std::optional<Rect> covered;
            for (int frame = 0; frame < 60; frame += 5) {
                for (SceneObject* figure : figures())
                    if (const auto r = OnScreen(*figure)) covered = covered ? Union(*covered, *r) : *r;
                Frames(5);
            }
            ASSERT_TRUE(covered) << size.width << "x" << size.height << ": no figure in view";
            for (const std::string& control : ControlsOn(resultScene, *covered))
                ADD_FAILURE() << resultScene << " at " << size.width << "x" << size.height << ": " << control
                              << " on the figure " << Describe(*covered);
        }
    }
    // The shown texts of the canvases of these scenes, with where their glyphs lie.
    std::vector<std::pair<const ui::Text*, Rect>> HudTexts(std::initializer_list<std::string_view> scenes) {
        std::vector<std::pair<const ui::Text*, Rect>> texts;
        for (std::string_view name : scenes)
            if (Scene* scene = GetWorld().FindScene(name))
                for (SceneObject* root : scene->Roots())
                    root->VisitDepthFirst(false, [&](SceneObject& o) {
                        if (const auto* text = o.GetComponent<ui::Text>();
                            text && text->IsActiveAndEnabled() && !text->GetText().empty())
                            texts.emplace_back(text, InkRect(*text));
                        return true;
                    });
        return texts;
    }
    std::unique_ptr<app::Session> session;
};

// The stilt HUD and overlay stand over the road ahead, where the gates' formulas and the finish
// sign come into view: at no frame of a whole run of the first level does one of their texts
// meet a text drawn in 3D.
TEST_F(RunViewTest, TheStiltHudLeavesTheFormulasAndTheFinishSignInView) {
    for (const ScreenSize& size : kSizes) {
        Screen::SetSize(size.width, size.height);
        Start("stilt");
        std::set<std::string> faults;
        std::vector<TextMesh*> signs;
        ASSERT_TRUE(PlayUntil([&] {
            signs.clear();
            GetWorld().FindAll(signs);
            const auto hud = HudTexts({"Gameplay", "Main"});
            for (TextMesh* sign : signs)
                if (const auto drawn = OnScreen(sign->Owner()))
                    for (const auto& [text, ink] : hud)
                        if (Meets(ink, *drawn))
                            faults.insert(fmt::format("\"{}\" on \"{}\"", text->GetText(), sign->Text()));
            return GetWorld().FindScene("Result") != nullptr;
        }));
        for (const std::string& fault : faults) ADD_FAILURE() << size.width << "x" << size.height << ": " << fault;
        Stop();
    }
}

TEST_F(RunViewTest, TheBlobResultKeepsItsNumbersOffTheDancingFigure) {
    Start("blob");
    ExpectResultClearOf([] { return std::vector<SceneObject*>{&Jellomo::Gameplay::Instance()->Character()->Owner()}; },
                        "ResultJM");
}

TEST_F(RunViewTest, TheStiltResultKeepsItsNumbersOffTheBoss) {
    Start("stilt");
    ExpectResultClearOf(
        [this] {
            std::vector<SceneObject*> shown;
            if (auto* finish = GetWorld().FindFirst<Stiltano::FinishLine>(); finish && finish->boss.Get())
                shown.push_back(&finish->boss.Get()->Owner());
            return shown;
        },
        "Result");
}

}  // namespace
}  // namespace sctest
