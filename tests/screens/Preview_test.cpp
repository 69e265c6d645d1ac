// Skin previews drawn by a camera into its off-screen target: the picture a UI image shows, and
// the stilt game's tool that writes a picture of every skin. Drawn in an off-screen GL context.
#include "Fixture.h"

#include "screens/CameraImage.h"
#include "screens/CaptureSkin.h"

#include "framework/Stiltano.h"
#include "stiltano/Register.h"

#include "engine/gl/Context.h"
#include "engine/gl/RenderSystem.h"
#include "engine/render/Material.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"

#include <cstdlib>

namespace sctest {
namespace {

// Checks real rendered pixels, so the suite shares one off-screen GL context, and a fixture adds
// the render system to its world only when that context exists. The drawing tests start by
// asserting the context, which turns a failed creation into a readable message. They take a camera
// with its own target from PreviewCamera, connect either a UI image or the capture tool to it,
// step frames so the drawing can reach the picture, and then judge colour and alpha. The last test
// checks only how file paths are formed and needs neither context nor world.
struct PreviewTest : ScreensFixture {
    static void SetUpTestSuite() { context = gl::OffscreenContext::Create(64, 64, contextError); }
    static void TearDownTestSuite() { context.reset(); }

    PreviewTest() {
        if (context) world->GetSystem<gl::RenderSystem>();
    }
    // A camera drawing only the UI layer into a target of the given size, looking along +z.
    Camera* PreviewCamera(int width, int height) {
        SceneObject* o = world->CreateObject("PreviewCamera");
        o->GetTransform().SetPosition({0, 1, -6});
        auto* camera = o->AddComponent<Camera>();
        camera->SetCullingMask(1 << Jellomo::GameConstanst::UILayer);
        // Alpha 0 in the background is what lets the tests tell drawn pixels from empty ones.
        camera->SetBackgroundColor({0, 0, 0, 0});
        camera->SetTargetTexture(std::make_shared<RenderTarget>(width, height));
        return camera;
    }

    static inline std::unique_ptr<gl::OffscreenContext> context;
    static inline std::string contextError;
};

TEST_F(PreviewTest, TheImageShowsWhatTheCameraDrawsOffScreen) {
    ASSERT_NE(context, nullptr) << contextError;
    Camera* camera = PreviewCamera(32, 32);
    SceneObject* cube = world->CreateObject("Cube");
    cube->SetLayer(Jellomo::GameConstanst::UILayer);
    cube->GetTransform().SetPosition({0, 1, 0});
    cube->AddComponent<MeshFilter>()->SetSharedMesh(primitives::Shared(PrimitiveType::Cube));
    auto material = std::make_shared<Material>(Color(1, 0, 0, 1));
    // Unlit, so the red read back doesn't depend on lights; this test creates none.
    material->SetUnlit(true);
    cube->AddComponent<MeshRenderer>()->SetSharedMaterial(material);

    SceneObject* root = Canvas("Canvas");
    auto* picture = Child(*root, "Preview")->AddComponent<ui::Image>();
    auto* view = picture->Owner().AddComponent<screens::CameraImage>();
    view->camera = camera;
    view->image = picture;
    Finish(*root);
    // The image must already point at the view's texture before the test steps a frame; later
    // frames only change the pixels.
    EXPECT_EQ(picture->SpriteTexture(), &view->GetTexture());
    Frames(3);
    const Image& pixels = view->GetTexture().GetImage();
    ASSERT_EQ(pixels.width, 32);
    const Color centre = pixels.At(16, 16);
    EXPECT_GT(centre.r, 0.9f);
    EXPECT_LT(centre.g, 0.1f);
    EXPECT_EQ(pixels.At(0, 0).a, 0);  // around the body the picture is see-through
}

TEST_F(PreviewTest, TheCaptureToolWritesAPictureOfEverySkin) {
    ASSERT_NE(context, nullptr) << contextError;
    Stiltano::RegisterComponents();
    const std::filesystem::path data = dir / "data";
    const char* previous = std::getenv("XDG_DATA_HOME");
    // Copied because a later setenv may invalidate the pointer getenv returned. The pointer itself
    // is used afterwards only to tell an unset variable from an empty one.
    const std::string kept = previous ? previous : "";
    setenv("XDG_DATA_HOME", data.c_str(), 1);

    Camera* camera = PreviewCamera(48, 64);
    camera->SetCullingMask(-1);  // the skins keep their own layers
    SceneObject* root = world->BeginConstruction("Capture");
    // The root stands away from the camera's axis, so clear borders can't come from the starting
    // position alone.
    root->GetTransform().SetPosition({0, -2, 4});
    auto* tool = root->AddComponent<Stiltano::CaptureSkin>();
    tool->savePath = "Previews";
    tool->cam = camera;
    world->EndConstruction(*root);
    LogCapture log;
    const auto& skins = Stiltano::ShopManager::Instance()->Data().skinList;
    // Two frames for each skin and two spare: three skins would get 8.
    Frames(static_cast<int>(skins.size()) * 2 + 2);

    for (const std::string& id : skins) {
        const auto picture = LoadPng(data / "twinrun" / "Previews" / (id + ".png"));
        ASSERT_TRUE(picture) << id;
        // The tool reports each skin at error level with exactly this text, so a changed wording
        // or level fails here.
        EXPECT_TRUE(log.Contains(LogLevel::Error, id + ", False")) << id;
        // The whole skin, framed: drawn, and clear of the picture's border.
        int drawn = 0, onBorder = 0;
        for (int y = 0; y < picture->height; ++y)
            for (int x = 0; x < picture->width; ++x) {
                if (picture->At(x, y).a == 0) continue;
                ++drawn;
                if (x == 0 || y == 0 || x == picture->width - 1 || y == picture->height - 1) ++onBorder;
            }
        EXPECT_GT(drawn, 0) << id;
        EXPECT_EQ(onBorder, 0) << id;
    }
    // The copies stay under the tool's root, but none may be left active.
    for (Transform* copy : root->GetTransform().Children()) EXPECT_FALSE(copy->Owner().ActiveSelf());
    if (previous) setenv("XDG_DATA_HOME", kept.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
}

TEST(CaptureSkinRules, PicturesStayInsideTheDataFolder) {
    using Stiltano::CaptureSkin;
    EXPECT_EQ(CaptureSkin::PictureFile("/data", "Skins/Shots", "Mint"),
              std::filesystem::path("/data/Skins/Shots/Mint.png"));
    // A slash is accepted in the folder, as in "Skins/Shots", but not in the id. Parent steps, an
    // absolute folder and an empty folder give no path at all.
    for (auto [folder, id] :
         {std::pair{"../up", "Mint"}, {"/abs", "Mint"}, {"", "Mint"}, {"Shots", "../Mint"}, {"Shots", "a/b"}})
        EXPECT_FALSE(CaptureSkin::PictureFile("/data", folder, id)) << folder << " " << id;
}

}  // namespace
}  // namespace sctest
