/*
 * Draws small scenes through the GL renderer and checks the outcome, largely by looking at single
 * pixels. A test fills the fixture's world with cameras, lights and shapes, calls Render, and
 * compares the returned picture with colours worked out by hand. The picture is 160 x 240 with row
 * 0 at the top, so (80, 120) is its centre. Cameras stand at z = -10 looking along +z, where one
 * unit on the z = 0 plane covers about 21 pixels. Later tests turn to overlay passes, frames that
 * must not draw, and shader programs that fail to build.
 */
#include "ContentFixture.h"
#include "GlFixture.h"

#include "engine/core/Log.h"
#include "engine/gl/Shader.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextMesh.h"

#include <epoxy/gl.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image.h>
#pragma GCC diagnostic pop

using namespace engine;

namespace {
const Color kBackground{0.1f, 0.2f, 0.3f, 1};
// Differs from the background in each channel, so a fully fogged wall can't be mistaken for the
// cleared screen.
const Color kFog{0.6f, 0.1f, 0.7f, 1};
}  // namespace

TEST_F(GlTest, ClearColourLitSurfaceAndFarFog) {
    AddCamera({0, 1, -10}, kBackground);
    AddLight({0, 0, 0}, {1, 1, 1, 1}, 0.6f);  // shining along +z, straight onto the cube's front
    auto& settings = RenderSettings::Of(world);
    settings.ambientLight = {0.2f, 0.2f, 0.2f, 1};
    settings.fog = true;
    settings.fogMode = FogMode::Linear;
    // The cube's front is 9.5 from the camera, short of the fog's start, so it keeps its lit
    // colour. The wall is 310 away, past the end at 60, and takes on the fog colour entirely.
    settings.fogStartDistance = 30;
    settings.fogEndDistance = 60;
    settings.fogColor = kFog;
    AddShape(PrimitiveType::Cube, {0, 1, 0}, {1, 1, 1}, std::make_shared<Material>(Color{1, 0.5f, 0.25f, 1}));
    // A wall far down the view covering the right side of the screen.
    AddShape(PrimitiveType::Quad, {60, 1, 300}, {100, 400, 1}, std::make_shared<Material>(Color{1, 1, 1, 1}));

    const Image image = Render();
    ASSERT_EQ(image.width, kWidth);
    // The wall spans x = 10 to 110, so this pixel on the left looks past it. The clear colour has
    // to come through without fog.
    EXPECT_TRUE(ColorNear(image.At(20, 120), kBackground));
    EXPECT_TRUE(ColorNear(image.At(140, 120), kFog));
    // Lambert: albedo x (ambient 0.2 + light 0.6 x cos 0).
    EXPECT_TRUE(ColorNear(image.At(80, 120), {0.8f, 0.4f, 0.2f, 1}));
}

TEST_F(GlTest, SurfaceTurnedFromTheLightGetsAmbientOnly) {
    AddCamera({0, 0, -10});
    // The cube's front normal also points along -z, so its cosine with the direction to the light
    // is -1. That has to count as 0: a negative light term would pull the result below the ambient
    // 0.3.
    AddLight({0, 180, 0}, {1, 1, 1, 1}, 1);  // shining along -z: onto the cube's back
    RenderSettings::Of(world).ambientLight = {0.3f, 0.3f, 0.3f, 1};
    AddShape(PrimitiveType::Cube, {0, 0, 0}, {2, 2, 2}, std::make_shared<Material>(Color{1, 1, 1, 1}));
    EXPECT_TRUE(ColorNear(Render().At(80, 120), {0.3f, 0.3f, 0.3f, 1}));
}

TEST_F(GlTest, FogModesMatchTheirFormula) {
    AddCamera({0, 0, -10});
    AddShape(PrimitiveType::Quad, {0, 0, 0}, {100, 100, 1}, Unlit({1, 1, 1, 1}));
    auto& settings = RenderSettings::Of(world);
    settings.fog = true;
    settings.fogColor = {0, 0, 0, 1};
    struct Case {
        FogMode mode;
        float start, end, density;
    };
    // Linear fog works from start and end, the exponential modes from density; the values a mode
    // has no use for stay 0.
    for (const Case c : {Case{FogMode::Linear, 0, 40, 0}, Case{FogMode::Exponential, 0, 0, 0.05f},
                         Case{FogMode::ExponentialSquared, 0, 0, 0.05f}}) {
        settings.fogMode = c.mode;
        settings.fogStartDistance = c.start;
        settings.fogEndDistance = c.end;
        settings.fogDensity = c.density;
        // White seen through black fog shows the surface's share directly as grey: 1 x k + 0 x (1
        // - k). For the linear case that is (40 - 10) / 40 = 0.75. The expected value comes from
        // FogFactor itself, so the drawn fog and that function have to change together.
        const float k = settings.FogFactor(10);
        EXPECT_TRUE(ColorNear(Render().At(80, 120), {k, k, k, 1}, 0.02f)) << "mode " << static_cast<int>(c.mode);
    }
    settings.fog = false;
    EXPECT_TRUE(ColorNear(Render().At(80, 120), {1, 1, 1, 1}));
}

TEST_F(GlTest, EachSubmeshDrawsWithItsOwnMaterial) {
    AddCamera({0, 0, -10});
    auto mesh = std::make_shared<Mesh>("Halves");
    // Two squares side by side, sharing the vertices 2 and 3 on the line x = 0. Submesh 0 covers x
    // from -2 to 0 and submesh 1 from 0 to 2.
    mesh->SetVertices({{-2, -1, 0}, {-2, 1, 0}, {0, 1, 0}, {0, -1, 0}, {2, 1, 0}, {2, -1, 0}});
    mesh->SetTriangles({0, 1, 2, 0, 2, 3}, 0);
    mesh->SetTriangles({3, 2, 4, 3, 4, 5}, 1);
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    SceneObject* o = world.CreateObject("Halves");
    o->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    o->AddComponent<MeshRenderer>()->SetSharedMaterials({Unlit({1, 0, 0, 1}), Unlit({0, 1, 0, 1})});
    const Image image = Render();
    // Pixels 65 and 95 lie about 0.7 units either side of the shared edge, well inside their own
    // halves.
    EXPECT_TRUE(ColorNear(image.At(65, 120), {1, 0, 0, 1}));
    EXPECT_TRUE(ColorNear(image.At(95, 120), {0, 1, 0, 1}));
}

TEST_F(GlTest, ChangedMeshIsUploadedAgain) {
    AddCamera({0, 0, -10});
    auto& r = AddShape(PrimitiveType::Quad, {0, 0, 0}, {1, 1, 1}, Unlit({1, 1, 0, 1}));
    // Create gives a new mesh, so moving its vertices below can't disturb a mesh that other
    // objects use.
    auto mesh = primitives::Create(PrimitiveType::Quad);
    r.Owner().GetComponent<MeshFilter>()->SetSharedMesh(mesh);
    EXPECT_TRUE(ColorNear(Render().At(80, 120), {1, 1, 0, 1}));

    // The first Render has already drawn this mesh, so the second one must notice the change. The
    // quad then covers x from 2.5 to 3.5 and leaves the centre empty; a stale copy would still
    // show yellow there.
    std::vector<Vec3> moved = mesh->Vertices();
    for (Vec3& v : moved) v.x += 3;  // off the centre
    mesh->SetVertices(moved);
    mesh->RecalculateBounds();
    EXPECT_TRUE(ColorNear(Render().At(80, 120), kBackground));
}

TEST_F(GlTest, BlendShapeWeightWidensTheDrawnMesh) {
    AddCamera({0, 0, -10});
    auto mesh = primitives::Create(PrimitiveType::Quad);
    std::vector<Vec3> wide = mesh->Vertices();
    for (Vec3& v : wide) v.x *= 5;
    mesh->AddBlendShapeTarget("Wide", wide);
    // Set by hand to the half width of 2.5 that the quad reaches at full weight, since its
    // undeformed vertices reach only 0.5.
    mesh->SetBounds(Bounds{{0, 0, 0}, {2.5f, 0.5f, 0}});
    SceneObject* o = world.CreateObject("Body");
    auto* skin = o->AddComponent<SkinnedMeshRenderer>();
    skin->SetSharedMesh(mesh);
    skin->SetSharedMaterial(Unlit({0, 1, 1, 1}));

    // 1.5 units right of centre: outside the quad at 0, inside at 100 (half width 2.5), on the
    // edge region at 50 (half width 1.5 reaches just there, so test 1.2 instead).
    const int right15 = 80 + static_cast<int>(1.5f / (10 * std::tan(math::kDeg2Rad * 30) * kWidth / kHeight) * 80);
    // At a distance of 10 the view is 10 x tan 30 = 5.77 units high from centre to edge and 5.77 x
    // 160 / 240 = 3.85 wide. So 1.5 units fall on pixel 80 + 31 = 111, and 1.2 units on 80 + 24 =
    // 104.
    const int right12 = 80 + static_cast<int>(1.2f / (10 * std::tan(math::kDeg2Rad * 30) * kWidth / kHeight) * 80);
    struct Case {
        float weight;
        int x;
        bool covered;
    };
    // At weight 50 the half width is 0.5 + 0.5 x (2.5 - 0.5) = 1.5, which covers pixel 104. Pixel
    // 114 is about 1.65 units out, so the three extra pixels keep that check clear of the edge.
    for (const Case c :
         {Case{0, right12, false}, Case{50, right12, true}, Case{50, right15 + 3, false}, Case{100, right15, true}}) {
        skin->SetBlendShapeWeight(0, c.weight);
        const Color px = Render().At(c.x, 120);
        EXPECT_TRUE(ColorNear(px, c.covered ? Color{0, 1, 1, 1} : kBackground))
            << "weight " << c.weight << " x " << c.x;
    }
}

TEST_F(GlTest, TransparentSurfacesBlendBackToFront) {
    AddCamera({0, 0, -10}, {0, 0, 0, 1});
    // Added nearest first: drawing must still go back to front.
    AddShape(PrimitiveType::Quad, {0, 0, 0}, {4, 4, 1}, Unlit({0, 0, 1, 0.5f}));
    AddShape(PrimitiveType::Quad, {0, 0, 2}, {4, 4, 1}, Unlit({1, 0, 0, 0.5f}));
    // Far red over black gives (0.5, 0, 0), then near blue over that gives (0.25, 0, 0.5). Drawn
    // in the order of adding, the result would be (0.5, 0, 0.25).
    EXPECT_TRUE(ColorNear(Render().At(80, 120), {0.25f, 0, 0.5f, 1}));
}

TEST_F(GlTest, TransparentSurfaceDoesNotHideWhatIsBehind) {
    AddCamera({0, 0, -10}, {0, 0, 0, 1});
    AddShape(PrimitiveType::Quad, {0, 0, 0}, {4, 4, 1}, Unlit({1, 0, 0, 0.5f}));
    // The opaque quad is added last and lies behind. It must be drawn before the see-through one,
    // or at least not be rejected by its depth; the blend is then half red and half white, (1,
    // 0.5, 0.5).
    AddShape(PrimitiveType::Quad, {0, 0, 5}, {4, 4, 1}, Unlit({1, 1, 1, 1}));
    EXPECT_TRUE(ColorNear(Render().At(80, 120), {1, 0.5f, 0.5f, 1}));
}

TEST_F(GlTest, OffscreenTargetAndDepthOrderedCameras) {
    Camera& offscreen = AddCamera({0, 0, -10}, {0, 1, 0, 1});
    offscreen.SetTargetTexture(std::make_shared<RenderTarget>(64, 32));
    Camera& back = AddCamera({0, 0, -10}, {1, 0, 0, 1});
    back.SetDepth(0);
    Camera& front = AddCamera({0, 0, -10});
    front.SetDepth(1);
    // Clearing colour here would wipe the red picture that the back camera, with its lower depth,
    // has just drawn. Clearing depth lets the front layer be drawn over whatever is there.
    front.SetClearFlags(ClearFlags::DepthOnly);
    front.SetCullingMask(1 << 8);
    SceneObject* onlyFront = &AddShape(PrimitiveType::Cube, {0, 0, 0}, {2, 2, 2}, Unlit({0, 0, 1, 1})).Owner();
    onlyFront->SetLayer(8);
    // The cube on layer 8 is taken out of the other two cameras' masks, so blue on the screen can
    // come only from the front camera and the offscreen target stays at its green clear colour.
    back.SetCullingMask(~(1 << 8));
    offscreen.SetCullingMask(~(1 << 8));

    const Image screen = Render();
    EXPECT_TRUE(ColorNear(screen.At(5, 5), {1, 0, 0, 1}));     // the back camera's clear survives
    EXPECT_TRUE(ColorNear(screen.At(80, 120), {0, 0, 1, 1}));  // the front camera adds its layer
    const Image target = gl::ReadPixels(*offscreen.TargetTexture());
    ASSERT_EQ(target.width, 64);
    ASSERT_EQ(target.height, 32);
    EXPECT_TRUE(ColorNear(target.At(32, 16), {0, 1, 0, 1}));
}

TEST_F(GlTest, DepthTextureIsDarkerNearby) {
    Camera& cam = AddCamera({0, 0, -10});
    // The depth texture holds distance as a share of the far plane: a surface 20 away reads 20 /
    // 100 = 0.2, and a pixel with nothing in it reads 1.
    cam.SetFarClipPlane(100);
    cam.SetDepthTextureEnabled(true);
    AddShape(PrimitiveType::Quad, {0, 0, 10}, {3, 3, 1}, Unlit({1, 1, 1, 1}));  // 20 in front
    Render();
    ASSERT_TRUE(cam.DepthTexture());
    const Image depth = gl::ReadPixels(*cam.DepthTexture());
    ASSERT_EQ(depth.width, kWidth);
    EXPECT_NEAR(depth.At(80, 120).r, 0.2f, 0.02f);
    EXPECT_NEAR(depth.At(5, 5).r, 1.f, 0.01f);
}

TEST_F(GlTest, ParticleBurstShowsItsStartColour) {
    AddCamera({0, 0, -10}, {0, 0, 0, 1});
    SceneObject* o = world.CreateObject("Burst");
    auto* fx = o->AddComponent<ParticleSystem>();
    // Without speed or gravity the particles stay at the centre, where the pixel is read. At size
    // 2 they cover about 41 pixels, far short of the corner that has to stay black.
    fx->SetStartSpeed(0);
    fx->SetGravityModifier(0);
    fx->SetStartSize(2);
    fx->SetStartColor({1, 0.5f, 0, 1});
    fx->Play();
    const Image image = Render();
    EXPECT_TRUE(ColorNear(image.At(80, 120), {1, 0.5f, 0, 1}, 0.05f));
    EXPECT_TRUE(ColorNear(image.At(5, 5), {0, 0, 0, 1}));
}

TEST_F(GlTest, TextMeshDrawsGlyphsInItsColour) {
    AddCamera({0, 0, -10}, {0, 0, 0, 1});
    auto* text = world.CreateObject("Label")->AddComponent<TextMesh>();
    text->SetCharacterSize(3);
    text->SetColor({1, 1, 0, 1});
    const auto countYellow = [](const Image& image) {
        int n = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (ColorNear(image.At(x, y), {1, 1, 0, 1}, 0.1f)) ++n;
        return n;
    };
    // A text mesh that has been given no text draws nothing, so the yellow counted later must come
    // from the glyphs.
    EXPECT_EQ(countYellow(Render()), 0);
    text->SetText("x5");
    const int lit = countYellow(Render());
    EXPECT_GT(lit, 100);
    // Drawn readable from the front: the "x" left of the "5", around the anchor at the centre.
    const Image image = Render();
    int left = 0, right = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.At(x, y).r > 0.5f) (x < 80 ? left : right)++;
    EXPECT_GT(left, 20);
    EXPECT_GT(right, 20);
}

TEST_F(GlTest, ScreenshotPngIsTopRowFirst) {
    AddCamera({0, 0, -10}, {0, 0, 0, 1});
    // A wide quad over the upper part of the view only.
    AddShape(PrimitiveType::Quad, {0, 4, 0}, {20, 4, 1}, Unlit({1, 1, 1, 1}));
    const Image image = Render();
    // The quad spans y from 2 to 6. Row 10 looks at about y = 5.3 and row 230 at about -5.3, so a
    // picture turned upside down would swap the two results.
    EXPECT_TRUE(ColorNear(image.At(80, 10), {1, 1, 1, 1}));
    EXPECT_TRUE(ColorNear(image.At(80, 230), {0, 0, 0, 1}));

    const std::string file = ::testing::TempDir() + "render_shots/frame.png";
    // Removing the whole directory means WriteScreenshotPng has to create it, and no file from an
    // earlier run can satisfy the checks.
    std::filesystem::remove_all(::testing::TempDir() + "render_shots");
    ASSERT_TRUE(gl::WriteScreenshotPng(file));
    int w = 0, h = 0, n = 0;
    // The last argument asks for four channels whatever the file holds, which is why the offsets
    // below step by 4. The result is null on failure, and otherwise has to be released with
    // stbi_image_free.
    unsigned char* png = stbi_load(file.c_str(), &w, &h, &n, 4);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    // The red byte at column 80 of row 10 is at (10 x 160 + 80) x 4 = 6720. Rows in the file count
    // from the top, as they do in Image.
    EXPECT_EQ(png[(10 * w + 80) * 4], 255);
    EXPECT_EQ(png[(230 * w + 80) * 4], 0);
    stbi_image_free(png);
}

TEST_F(GlTest, BrokenMeshIsReportedOnceAndSkipped) {
    LogCapture log;
    AddCamera({0, 0, -10});
    auto mesh = std::make_shared<Mesh>("Bad");
    mesh->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    // Index 7 points past the three vertices. Drawing it would read outside the vertex data, so
    // the whole mesh is left out.
    mesh->SetTriangles({0, 1, 7}, 0);
    mesh->RecalculateBounds();
    SceneObject* o = world.CreateObject("Bad");
    o->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    o->AddComponent<MeshRenderer>();
    Render();
    // The second frame meets the same bad mesh again, and the error count must still be 1.
    Render();
    EXPECT_EQ(log.Count(LogLevel::Error, "Mesh 'Bad' has triangle indices beyond its 3 vertices; it isn't drawn"), 1);
    EXPECT_EQ(renderer->DrawCalls(), 0);
}

TEST_F(GlTest, OverlayPassesRunAfterTheCamerasWithTheScreenSize) {
    AddCamera({0, 0, -10});
    std::vector<std::string> calls;
    // The returned number is what RemoveOverlayPass takes. Passes run in the order they were
    // added, and removing one leaves the others in place.
    const int first = renderer->AddOverlayPass(
        [&](int w, int h) { calls.push_back("a " + std::to_string(w) + "x" + std::to_string(h)); });
    renderer->AddOverlayPass([&](int, int) { calls.push_back("b"); });
    Render();
    EXPECT_EQ(calls, (std::vector<std::string>{"a 160x240", "b"}));
    renderer->RemoveOverlayPass(first);
    calls.clear();
    Render();
    EXPECT_EQ(calls, std::vector<std::string>{"b"});
}

TEST_F(GlTest, WithoutAContextNothingIsDrawn) {
    AddCamera({0, 0, -10});
    AddShape(PrimitiveType::Cube, {0, 0, 0}, {1, 1, 1}, Unlit({1, 1, 1, 1}));
    int overlays = 0;
    renderer->AddOverlayPass([&](int, int) { ++overlays; });
    world.Frame(1.f / 60);
    EXPECT_GT(renderer->DrawCalls(), 0);
    // The frame without a context must neither draw nor call the overlay, so the draw count, which
    // starts afresh with a frame, falls to 0 and overlays stays at 1.
    gl::SetContextCurrent(false);
    world.Frame(1.f / 60);
    gl::SetContextCurrent(true, kWidth, kHeight);
    EXPECT_EQ(renderer->DrawCalls(), 0);
    EXPECT_EQ(overlays, 1);
    // GPU copies of the earlier context are made again.
    EXPECT_TRUE(ColorNear(Render().At(80, 120), {1, 1, 1, 1}));
}

// Frames run with drawing off leave the last drawn picture as it was, overlays included.
TEST_F(GlTest, FramesWithDrawingOffLeaveThePictureAlone) {
    AddCamera({0, 0, -10});
    engine::SceneObject& cube = AddShape(PrimitiveType::Cube, {0, 0, 0}, {1, 1, 1}, Unlit({1, 1, 1, 1})).Owner();
    int overlays = 0;
    renderer->AddOverlayPass([&](int, int) { ++overlays; });
    EXPECT_TRUE(ColorNear(Render().At(80, 120), {1, 1, 1, 1}));
    renderer->SetDrawing(false);
    // With the cube hidden, a frame that did draw would show the background at the centre. White
    // there shows that the old picture was kept.
    cube.SetActive(false);
    EXPECT_TRUE(ColorNear(Render().At(80, 120), {1, 1, 1, 1}));
    EXPECT_EQ(renderer->DrawCalls(), 0);
    EXPECT_EQ(overlays, 1);
    renderer->SetDrawing(true);
    // Turning drawing on again brings the hidden cube's absence to the screen, and the overlay
    // runs once more.
    EXPECT_TRUE(ColorNear(Render().At(80, 120), kBackground));
    EXPECT_EQ(overlays, 2);
}

TEST_F(GlTest, TextureShowsTheImageUpright) {
    AddCamera({0, 0, -10}, {0, 0, 0, 1});
    Image picture(2, 2, {0, 0, 1, 1});  // bottom row blue
    picture.Set(0, 0, {1, 0, 0, 1});    // top row red
    picture.Set(1, 0, {1, 0, 0, 1});
    auto texture = std::make_shared<Texture>(std::move(picture));
    // Point filtering keeps the four texels as flat blocks, so the rows read below show pure red
    // and pure blue instead of a mix.
    texture->SetFilter(TextureFilter::Point);
    auto material = Unlit({1, 1, 1, 1});
    material->SetMainTexture(texture);
    AddShape(PrimitiveType::Quad, {0, 0, 0}, {4, 4, 1}, material);
    const Image image = Render();
    // The quad covers rows 78 to 162 or so, and rows 100 and 140 fall near the middle of its upper
    // and lower half. Column 80 is on the border of two texels, which doesn't matter because both
    // texels in a row have the same colour.
    EXPECT_TRUE(ColorNear(image.At(80, 100), {1, 0, 0, 1}));
    EXPECT_TRUE(ColorNear(image.At(80, 140), {0, 0, 1, 1}));
}

// A program is built with one question to the driver; a stage that doesn't compile is still named
// in the log, and a link error is logged as one.
TEST_F(GlTest, ProgramsThatFailSayWhichStageOrTheLink) {
    const char* vertex =
        "layout(location = 0) in vec3 aPosition;\nout vec2 vUv;\n"
        "void main() { vUv = aPosition.xy; gl_Position = vec4(aPosition, 1.0); }\n";
    const char* fragment = "in vec2 vUv;\nout vec4 oColor;\nvoid main() { oColor = vec4(vUv, 0.0, 1.0); }\n";
    const char* broken = "void main() { this is not GLSL; }\n";
    // Compiles, but a program's stage needs a main to link.
    const char* noMain = "out vec4 oColor;\nvoid paint() { oColor = vec4(1.0); }\n";
    struct Case {
        const char* vertex;
        const char* fragment;
        const char* logged;  // nullptr: builds
    } cases[] = {
        {vertex, fragment, nullptr},
        {broken, fragment, "Shader 'probe' (vertex) doesn't compile"},
        {vertex, broken, "Shader 'probe' (fragment) doesn't compile"},
        {vertex, noMain, "Shader 'probe' doesn't link"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        const unsigned program = gl::BuildProgram("probe", c.vertex, c.fragment);
        if (!c.logged) {
            EXPECT_NE(program, 0u);
            EXPECT_TRUE(log.Lines().empty());
            // On success the caller owns the program and has to delete it; a failed build returns
            // 0, which leaves nothing to delete.
            glDeleteProgram(program);
            continue;
        }
        EXPECT_EQ(program, 0u) << c.logged;
        // One line and no more: a stage that fails to compile must not bring a link error after
        // it.
        ASSERT_EQ(log.Lines().size(), 1u) << c.logged;
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
        // rfind with position 0 tests whether the line starts with the expected text. What follows
        // may be the driver's own wording, so it isn't compared.
        EXPECT_EQ(log.Lines()[0].text.rfind(c.logged, 0), 0u) << log.Lines()[0].text;
    }
}
