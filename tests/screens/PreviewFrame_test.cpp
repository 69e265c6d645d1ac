// Skin previews framed by what the model draws: the framing on small fixtures, then the real
// preview screens of both games drawn off-screen at phone, tablet-phone and landscape sizes, and
// the chest room's best prize as a player sees it.
#include "Fixture.h"

#include "screens/CameraImage.h"
#include "screens/ChestRoom.h"
#include "screens/ModelFrame.h"
#include "screens/Shop.h"
#include "screens/Stiltano.h"

#include "framework/Stiltano.h"
#include "stiltano/Player.h"
#include "stiltano/Register.h"

#include "engine/assets/SceneSource.h"
#include "engine/gl/Capture.h"
#include "engine/gl/Context.h"
#include "engine/gl/RenderSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/UiSystem.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace sctest {
namespace {

constexpr int kUiLayer = 5;
constexpr Color kRoomBackdrop{0.22f, 0.14f, 0.42f, 1};
constexpr Color kChestInside{1, 0.45f, 0.62f, 1};

bool Inside(const Rect& inner, const Rect& outer, float slack = 0) {
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
           inner.x + inner.width <= outer.x + outer.width + slack &&
           inner.y + inner.height <= outer.y + outer.height + slack;
}

// ---- the framing, on boxes

struct FrameTest : ScreensFixture {
    // Looks along +z from 10 units back, drawing only the UI layer into a target of this size.
    Camera* ViewCamera(int width, int height) {
        SceneObject* o = world->CreateObject("Camera");
        o->GetTransform().SetPosition({0, 0, -10});
        auto* camera = o->AddComponent<Camera>();
        camera->SetFieldOfView(40);
        camera->SetCullingMask(1 << kUiLayer);
        camera->SetTargetTexture(std::make_shared<RenderTarget>(width, height));
        return camera;
    }
    SceneObject* Box(SceneObject& parent, Vec3 position, Vec3 size, int layer = kUiLayer) {
        SceneObject* o = world->CreateObject("Box", &parent.GetTransform());
        o->SetLayer(layer);
        o->GetTransform().SetLocalPosition(position);
        o->GetTransform().SetLocalScale(size);
        o->AddComponent<MeshFilter>()->SetSharedMesh(primitives::Shared(PrimitiveType::Cube));
        o->AddComponent<MeshRenderer>();
        return o;
    }
    // The unit cube's corners under box, in the camera's viewport.
    static Rect Covered(const Camera& camera, SceneObject& box) {
        Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
        for (float x : {-0.5f, 0.5f})
            for (float y : {-0.5f, 0.5f})
                for (float z : {-0.5f, 0.5f}) {
                    const Vec3 v = camera.WorldToViewportPoint(box.GetTransform().TransformPoint({x, y, z}));
                    lo = glm::min(lo, Vec2(v));
                    hi = glm::max(hi, Vec2(v));
                }
        return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }
};

TEST_F(FrameTest, AModelIsScaledAndCentredToFillTheViewInsideTheMargin) {
    struct Case {
        const char* name;
        int width, height;
        Vec3 position, size;
    };
    const Case cases[] = {
        {"too big, off to the side", 100, 50, {3, 2, 0}, {8, 8, 8}},
        {"tiny", 50, 100, {0, 0, 0}, {0.1f, 0.1f, 0.1f}},
        {"a long pole, far back", 100, 100, {-1, 0, 5}, {0.2f, 30, 0.2f}},
        {"a flat plank in a tall view", 50, 100, {0, -1, 0}, {6, 0.3f, 0.3f}},
        {"turned and deep", 80, 60, {0, 0, 2}, {1, 2, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Camera* camera = ViewCamera(c.width, c.height);
        SceneObject* holder = world->CreateObject("Holder");
        holder->GetTransform().SetRotation(math::Euler({0, 30, 0}));
        SceneObject* box = Box(*holder, c.position, c.size);
        Frame();
        EXPECT_FALSE(screens::Framed(*camera, *holder, 0.1f));
        screens::FitInView(*camera, *holder, 0.1f);
        const Rect r = Covered(*camera, *box);
        EXPECT_NEAR(std::max(r.width, r.height), 0.8f, 0.005f) << Describe(r);
        EXPECT_NEAR(r.x + r.width / 2, 0.5f, 0.005f) << Describe(r);
        EXPECT_NEAR(r.y + r.height / 2, 0.5f, 0.005f) << Describe(r);
        EXPECT_TRUE(Inside(r, {0.1f, 0.1f, 0.8f, 0.8f}, 0.005f)) << Describe(r);
        EXPECT_TRUE(screens::Framed(*camera, *holder, 0.1f));
        world->Destroy(holder);
        world->Destroy(&camera->Owner());
        Frame();
    }
}

// The shop keeps every skin's copy under one holder and shows one; disabled renderers and other
// layers aren't drawn.
TEST_F(FrameTest, OnlyWhatTheCameraDrawsIsFramed) {
    Camera* camera = ViewCamera(100, 100);
    SceneObject* holder = world->CreateObject("Holder");
    Box(*holder, {0, 0, 0}, {20, 20, 20})->SetActive(false);
    Box(*holder, {5, 0, 0}, {30, 1, 1}, 0);
    Box(*holder, {0, -5, 0}, {1, 30, 1})->GetComponent<MeshRenderer>()->SetEnabled(false);
    SceneObject* shown = Box(*holder, {0, 0, 0}, {1, 1, 1});
    Frame();
    screens::FitInView(*camera, *holder, 0.1f);
    const Rect r = Covered(*camera, *shown);
    EXPECT_NEAR(std::max(r.width, r.height), 0.8f, 0.005f) << Describe(r);

    shown->SetActive(false);
    Frame();
    const Vec3 position = holder->GetTransform().Position();
    const Vec3 scale = holder->GetTransform().LocalScale();
    screens::FitInView(*camera, *holder, 0.1f);
    EXPECT_EQ(holder->GetTransform().Position(), position);
    EXPECT_EQ(holder->GetTransform().LocalScale(), scale);
    EXPECT_FALSE(screens::ViewportBounds(*camera, *holder));
}

// An idle animation moves a framed model a little; leaving the margin or shrinking far refits.
TEST_F(FrameTest, AFramedModelIsLeftAloneUntilItLeavesTheMarginOrShrinksAway) {
    Camera* camera = ViewCamera(100, 100);
    SceneObject* holder = world->CreateObject("Holder");
    SceneObject* box = Box(*holder, {0, 0, 0}, {1, 1, 1});
    Frame();
    screens::FitInView(*camera, *holder, 0.1f);
    struct Case {
        const char* name;
        Vec3 position, size;
        bool framed;
    };
    const Case cases[] = {
        {"as fitted", {0, 0, 0}, {1, 1, 1}, true},
        {"a little aside", {0.02f, 0, 0}, {1, 1, 1}, true},
        {"a little smaller", {0, 0, 0}, {0.95f, 0.95f, 0.95f}, true},
        {"grown into the margin's outer half", {0, 0, 0}, {1.1f, 1.1f, 1.1f}, false},
        {"moved into the margin's outer half", {0.2f, 0, 0}, {1, 1, 1}, false},
        {"shrunk to half", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, false},
    };
    for (const Case& c : cases) {
        box->GetTransform().SetLocalPosition(c.position);
        box->GetTransform().SetLocalScale(c.size);
        EXPECT_EQ(screens::Framed(*camera, *holder, 0.1f), c.framed)
            << c.name << " " << Describe(Covered(*camera, *box));
    }
}

// A stilt runner's poles reach far below the road: framed above its ground (the holder's y = 0),
// what stands on the ground fills the view and the rest runs out of it.
TEST_F(FrameTest, AboveItsGroundOnlyWhatStandsOnTheGroundIsFramed) {
    Camera* camera = ViewCamera(100, 100);
    SceneObject* holder = world->CreateObject("Holder");
    SceneObject* body = Box(*holder, {0, 1, 0}, {1, 2, 1});
    SceneObject* pole = Box(*holder, {0.3f, -4, 0}, {0.2f, 10, 0.2f});
    Frame();
    screens::FitInView(*camera, *holder, 0.1f, screens::FramedPart::AboveGround);
    const Rect r = Covered(*camera, *body);
    EXPECT_NEAR(r.height, 0.8f, 0.01f) << Describe(r);
    EXPECT_NEAR(r.y + r.height / 2, 0.5f, 0.01f) << Describe(r);
    EXPECT_LT(Covered(*camera, *pole).y, 0) << "the pole goes on below the view";
    EXPECT_TRUE(screens::Framed(*camera, *holder, 0.1f, screens::FramedPart::AboveGround));
    EXPECT_FALSE(screens::Framed(*camera, *holder, 0.1f));
}

// ---- the real preview screens, drawn

struct ScenePreviewTest : ScreensFixture {
    static void SetUpTestSuite() { context = gl::OffscreenContext::Create(540, 960, contextError); }
    static void TearDownTestSuite() { context.reset(); }

    ScenePreviewTest() {
        Stiltano::RegisterComponents();
        assets::InstallSceneSource(*world);
        if (context) world->GetSystem<gl::RenderSystem>();
    }
    ~ScenePreviewTest() override { Screen::SetSize(540, 960); }

    void Load(std::string_view name) {
        world->LoadScene(name, LoadMode::Additive);
        Frames(2);
        ASSERT_NE(world->FindScene(name), nullptr) << name;
    }
    void Unload(std::string_view name) {
        world->UnloadScene(name);
        Frames(2);
    }
    void Resize(int width, int height) {
        Screen::SetSize(width, height);
        world->GetSystem<ui::UiSystem>().Refresh();
        // The target takes the new size, the camera draws into it, the picture is copied.
        Frames(4);
    }
    static Rect ScreenRect(SceneObject& object) { return object.GetComponent<ui::RectTransform>()->WorldRect(); }
    SceneObject* Find(std::string_view scene, std::string_view path) {
        Scene* s = world->FindScene(scene);
        if (!s) return nullptr;
        const std::size_t slash = path.find('/');
        const std::string_view first = path.substr(0, slash);
        for (SceneObject* root : s->Roots()) {
            if (root->Name() != first) continue;
            if (slash == std::string_view::npos) return root;
            if (Transform* t = root->GetTransform().Find(path.substr(slash + 1))) return &t->Owner();
        }
        return nullptr;
    }
    // What the player sees of the model: the drawn pixels of the preview picture, placed on the
    // picture's rectangle on screen; nothing when the picture is empty. edge tells whether any
    // drawn pixel lies on the picture's border (the model runs out of it), its bottom row left
    // out when bottomOpen (a model framed above its ground goes on below it).
    static std::optional<Rect> DrawnRect(const screens::CameraImage& view, Rect onScreen, bool& edge,
                                         bool bottomOpen = false) {
        const Image& pixels = view.GetTexture().GetImage();
        int x0 = pixels.width, y0 = pixels.height, x1 = -1, y1 = -1;
        edge = false;
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x) {
                if (pixels.At(x, y).a <= 0) continue;
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                edge = edge || x == 0 || y == 0 || x == pixels.width - 1 || (!bottomOpen && y == pixels.height - 1);
            }
        if (x1 < 0) return std::nullopt;
        const float sx = onScreen.width / static_cast<float>(pixels.width);
        const float sy = onScreen.height / static_cast<float>(pixels.height);
        // Texture rows run from the top, screen y from the bottom.
        return Rect{onScreen.x + static_cast<float>(x0) * sx,
                    onScreen.y + static_cast<float>(pixels.height - 1 - y1) * sy, static_cast<float>(x1 - x0 + 1) * sx,
                    static_cast<float>(y1 - y0 + 1) * sy};
    }

    struct Layout {
        const char* scene;
        const char* preview;
        const char* above;  // the title over the preview
        const char* below;  // the control under it
    };
    // At every size: the model is drawn, fits inside its picture without touching its border,
    // and meets neither the title above nor the control below.
    void ExpectFramed(const Layout& layout, const std::string& skin) {
        SceneObject* picture = Find(layout.scene, layout.preview);
        ASSERT_NE(picture, nullptr) << layout.preview;
        auto* view = picture->GetComponent<screens::CameraImage>();
        ASSERT_NE(view, nullptr);
        for (auto [width, height] : {std::pair{540, 960}, {360, 780}, {1080, 1920}, {960, 540}}) {
            Resize(width, height);
            const std::string where = fmt::format("{} {} at {}x{}", layout.scene, skin, width, height);
            const Rect shown = ScreenRect(*picture);
            bool edge = false;
            const auto drawn = DrawnRect(*view, shown, edge, view->aboveGroundOnly);
            ASSERT_TRUE(drawn) << where << ": nothing drawn";
            EXPECT_FALSE(edge) << where << ": the model runs out of its picture";
            EXPECT_TRUE(Inside(*drawn, shown)) << where << ": " << Describe(*drawn) << " in " << Describe(shown);
            // Half the picture's height at least: framed, not lost in a corner.
            EXPECT_GT(drawn->height, shown.height * 0.5f)
                << where << ": " << Describe(*drawn) << " in " << Describe(shown);
            // A stilt runner at its starting height as a player sees it above the road: its body, not
            // its poles, fills the picture.
            if (auto* hips = picture->GetWorld().FindFirst<Stiltano::SplineController>(); hips && hips->tall < 0.1f) {
                Transform* body = hips->GetTransform().Find("Body");
                ASSERT_NE(body, nullptr);
                const auto bodyInView = screens::ViewportBounds(*view->camera.Get(), body->Owner());
                ASSERT_TRUE(bodyInView) << where;
                EXPECT_GT(bodyInView->height, 0.4f)
                    << where << ": the body takes " << bodyInView->height << " of the picture's height";
            }
            for (const char* neighbour : {layout.above, layout.below}) {
                SceneObject* other = Find(layout.scene, neighbour);
                ASSERT_NE(other, nullptr) << neighbour;
                EXPECT_FALSE(Meets(*drawn, ScreenRect(*other)))
                    << where << ": the model " << Describe(*drawn) << " meets " << neighbour << " "
                    << Describe(ScreenRect(*other));
            }
        }
    }
    // Each skin the screen offers; then, when stretch is given, again after it changed the model.
    template <class Game>
    void ExpectRewardFramed(const Layout& layout, const std::function<void(SceneObject&)>& stretch = {}) {
        auto& profile = *framework::Profile<Game>::Instance();
        for (int index = 1; index <= 2; ++index) {
            while (profile.UnlockSkinIndex() < index) profile.CreateNewSkinProgress();
            Load(layout.scene);
            const std::string skin = framework::ShopManager<Game>::Instance()->SkinInProgress(index);
            ExpectFramed(layout, skin);
            if (stretch) {
                stretch(*Find(layout.scene, "SkinWraper"));
                ExpectFramed(layout, skin + " stretched");
            }
            Unload(layout.scene);
        }
    }
    template <class Game, class ShopScreen>
    void ExpectShopFramed(const Layout& layout) {
        Load(layout.scene);
        auto* shop = world->FindFirst<ShopScreen>();
        ASSERT_NE(shop, nullptr);
        for (const std::string& id : framework::ShopManager<Game>::Instance()->Data().skinList) {
            shop->ShowPreview(id);
            ExpectFramed(layout, id);
        }
    }

    static inline std::unique_ptr<gl::OffscreenContext> context;
    static inline std::string contextError;
};

TEST_F(ScenePreviewTest, TheStiltRewardSkinStandsBetweenTheTitleAndTheClaimButton) {
    ASSERT_NE(context, nullptr) << contextError;
    // At its tallest the runner stands on the stilts' far end, its hips raised to the top.
    ExpectRewardFramed<framework::StiltGame>(
        {"RewardSkin", "Canvas/Preview", "Canvas/Header/Title", "Canvas/ClaimButton"}, [](SceneObject& wraper) {
            auto* hips = wraper.GetComponentInChildren<Stiltano::SplineController>();
            ASSERT_NE(hips, nullptr);
            hips->tall = 1;
        });
}

TEST_F(ScenePreviewTest, TheBlobRewardSkinStandsBetweenTheTitleAndTheClaimButton) {
    ASSERT_NE(context, nullptr) << contextError;
    ExpectRewardFramed<framework::BlobGame>(
        {"RewardSkinJM", "Canvas/Preview", "Canvas/Header/Title", "Canvas/ClaimButton"});
}

TEST_F(ScenePreviewTest, EveryStiltSkinInTheShopStaysInsideItsPreviewAboveTheTiles) {
    ASSERT_NE(context, nullptr) << contextError;
    ExpectShopFramed<framework::StiltGame, Stiltano::ShopScene>(
        {"Shop", "Canvas/Preview", "Canvas/Title", "Canvas/Strip"});
}

TEST_F(ScenePreviewTest, EveryBlobSkinInTheShopStaysInsideItsPreviewAboveTheTiles) {
    ASSERT_NE(context, nullptr) << contextError;
    ExpectShopFramed<framework::BlobGame, Jellomo::ShopScene>(
        {"ShopJM", "Canvas/Preview", "Canvas/Title", "Canvas/Strip"});
}

TEST_F(ScenePreviewTest, TheChestRoomsBestPrizeSkinIsFramedUnderItsCaptionAboveTheKeys) {
    ASSERT_NE(context, nullptr) << contextError;
    Load("ChestRoomJM");
    ExpectFramed({"ChestRoomJM", "Canvas/BestPrize/Preview", "Canvas/BestPrize/Caption", "Canvas/Keys"},
                 world->FindFirst<ChestRoom>()->rewardSkin);
}

// Pixels of a rectangle on screen: those near the background colour, and those of neither the
// background nor white (an empty picture draws white).
struct PixelCount {
    int all = 0, background = 0, other = 0;
};
PixelCount CountPixels(const Image& screen, const Rect& r, Color background) {
    const auto near = [](Color a, Color b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 0.15f;
    };
    PixelCount n;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
            const Color c = screen.At(x, screen.height - 1 - y);
            ++n.all;
            if (near(c, background)) ++n.background;
            else if (!near(c, Color(1, 1, 1, 1))) ++n.other;
        }
    return n;
}

// On the screen itself: the skin's colours with the room's backdrop around them where the best
// prize is shown, and with the open chest around them in the chest that gives it.
TEST_F(ScenePreviewTest, ThePlayerSeesTheBestPrizeSkinInTheChestRoomAndInItsChest) {
    ASSERT_NE(context, nullptr) << contextError;
    Load("ChestRoomJM");
    Resize(540, 960);
    auto* room = world->FindFirst<ChestRoom>();
    ASSERT_FALSE(room->rewardSkin.empty());
    const Rect prize = ScreenRect(*Find("ChestRoomJM", "Canvas/BestPrize"));
    const PixelCount shown = CountPixels(gl::ReadPixels(), prize, kRoomBackdrop);
    EXPECT_GT(shown.other, shown.all / 10)
        << shown.other << " skin pixels of " << shown.all << " in " << Describe(prize);
    EXPECT_GT(shown.background, shown.all / 10) << shown.background << " backdrop pixels of " << shown.all;

    room->bestPrizeIndex = 0;
    auto* chest = Find("ChestRoomJM", "Canvas/Chests/Chest4")->GetComponent<ChestItemView>();
    room->OpenChest(*chest);
    Frames(3);
    const Rect inChest = ScreenRect(*chest->model());
    const PixelCount won = CountPixels(gl::ReadPixels(), inChest, kChestInside);
    EXPECT_GT(won.other, won.all / 10) << won.other << " skin pixels of " << won.all << " in " << Describe(inChest);
    EXPECT_GT(won.background, won.all / 10) << won.background << " pixels of the open chest of " << won.all;
}

}  // namespace
}  // namespace sctest
