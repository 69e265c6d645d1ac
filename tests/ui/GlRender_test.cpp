// Draws a small canvas and the debug GUI into an off-screen GL context and reads pixels back.
#include "UiFixture.h"

#include "engine/gl/Capture.h"
#include "engine/gl/Context.h"
#include "engine/gl/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/DebugGui.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <cstdlib>

namespace engine::ui::testing {
namespace {

constexpr int kWidth = 270, kHeight = 480;  // a quarter of the reference: scale 0.25

// Pixel at screen point (x, y), origin bottom-left.
Color At(const engine::Image& image, int x, int y) { return image.At(x, image.height - 1 - y); }

bool Near(Color c, Color want, float tolerance = 0.05f) {
    return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
           std::abs(c.b - want.b) <= tolerance;
}

// Share of pixels in a screen box that are bright in all channels.
float WhiteShare(const engine::Image& image, int x0, int y0, int x1, int y1) {
    int white = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++all) {
            const Color c = At(image, x, y);
            white += c.r > 0.8f && c.g > 0.8f && c.b > 0.8f;
        }
    return all ? static_cast<float>(white) / all : 0;
}

class Overlay : public Component {
    TWINRUN_COMPONENT("TestOverlay")

public:
    void OnFrame() override {
        DebugGui::Label({0, 0, static_cast<float>(DebugGui::ScreenWidth()), 40}, "WWWWWW", 40, {1, 1, 1, 1});
        DebugGui::SetButtonFontSize(50);
        const float w = static_cast<float>(DebugGui::ScreenWidth()), h = static_cast<float>(DebugGui::ScreenHeight());
        if (DebugGui::Button({w - 150, h - 70, 150, 70}, "Next")) ++pressed;
    }
    int pressed = 0;
};

class GlRender : public UiFixture {
public:
    void SetUp() override {
        std::string error;
        context = gl::OffscreenContext::Create(kWidth, kHeight, error);
        if (!context) GTEST_SKIP() << "no off-screen GL context: " << error;
        UiFixture::SetUp();
        Screen::SetSize(kWidth, kHeight);
        world->GetSystem<gl::RenderSystem>();
    }
    void TearDown() override {
        UiFixture::TearDown();
        context.reset();
    }
    std::unique_ptr<gl::OffscreenContext> context;
};

TEST_F(GlRender, DrawsTextFilledImageAndButtonOverTheScene) {
    auto* background =
        AddRect(canvasObject, "background", {0, 0}, {0, 0}, {0, 0}, {1, 1})->Owner().AddComponent<Image>();
    background->SetColor({0, 0, 0, 1});
    // Screen box x 35..235, y 315..365, filled from the left up to x 135.
    auto* bar = AddRectWith<Image>(canvasObject, "bar", {0, 400}, {800, 200});
    bar->SetColor({1, 0, 0, 1});
    bar->SetFillMethod(FillMethod::Horizontal);
    bar->SetFillAmount(0.5f);
    // Screen box x 85..185, y 115..165.
    RectTransform* buttonRect = AddRect(canvasObject, "button", {0, -400}, {400, 200});
    auto* buttonImage = buttonRect->Owner().AddComponent<Image>();
    buttonImage->SetColor({0, 0, 1, 1});
    auto* button = buttonRect->Owner().AddComponent<Button>();
    // A large white "H" centred on the screen.
    auto* text = AddRectWith<Text>(canvasObject, "label", {0, 0}, {1080, 600});
    text->SetText("H");
    text->SetFontSize(400);
    text->SetAlignment(TextAlign::MiddleCenter);
    text->SetColor({1, 1, 1, 1});

    Frame();
    engine::Image shot = gl::ReadPixels();
    if (const char* dump = std::getenv("TWINRUN_UI_SHOT")) gl::WritePng(shot, dump);
    ASSERT_EQ(shot.width, kWidth);
    EXPECT_TRUE(Near(At(shot, 60, 340), {1, 0, 0})) << "filled half";
    EXPECT_TRUE(Near(At(shot, 200, 340), {0, 0, 0})) << "unfilled half";
    EXPECT_TRUE(Near(At(shot, 135, 140), {0, 0, 1})) << "button";
    EXPECT_TRUE(Near(At(shot, 20, 20), {0, 0, 0})) << "background";
    const float ink = WhiteShare(shot, 85, 190, 185, 290);
    EXPECT_GT(ink, 0.1f) << "glyph pixels";
    EXPECT_LT(ink, 0.7f) << "a glyph, not a box";

    button->SetInteractable(false);
    Frame();
    shot = gl::ReadPixels();
    const Color dimmed = At(shot, 135, 140);
    EXPECT_NEAR(dimmed.b, 0.78f * 0.5f, 0.03f);
    EXPECT_LT(dimmed.r, 0.02f);
}

TEST_F(GlRender, DebugGuiDrawsLabelsAndAnswersButtonPresses) {
    auto* overlay = world->CreateObject("debug")->AddComponent<Overlay>();
    // A canvas button right under the GUI's button, which must not take the GUI's press.
    RectTransform* under = AddRect(canvasObject, "under", {0, 0}, {600, 280}, {1, 0}, {1, 0}, {1, 0});
    under->Owner().AddComponent<Image>();
    int underClicks = 0;
    under->Owner().AddComponent<Button>()->onClick.Subscribe([&] { ++underClicks; });
    for (int i = 0; i < 2; ++i) Frame();
    engine::Image shot = gl::ReadPixels();
    if (const char* dump = std::getenv("TWINRUN_UI_GUI_SHOT")) gl::WritePng(shot, dump);
    EXPECT_GT(WhiteShare(shot, 0, kHeight - 40, kWidth, kHeight), 0.05f) << "label at the top";

    // The button sits in the bottom-right corner: screen x 120..270, y 0..70.
    MoveTo({195, 35});
    MoveTo({195, 35});
    Press({195, 35});
    Frame();
    Release();
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(overlay->pressed, 1);
    EXPECT_EQ(underClicks, 0);
}

// Notes whether a GUI frame is open, and asks for the GUI once told to.
class GuiWatcher : public Component {
    TWINRUN_COMPONENT("TestGuiWatcher")

public:
    void OnFrame() override {
        open.push_back(DebugGui::Active());
        if (ask) DebugGui::Label({0, 0, 10, 10}, "x", 10, {1, 1, 1, 1});
    }
    bool ask = false;
    std::vector<bool> open;
};

// Dear ImGui starts only once something asks for the GUI, from the next frame on.
TEST_F(GlRender, DebugGuiStartsOnlyOnceAskedFor) {
    auto* watcher = world->CreateObject("watcher")->AddComponent<GuiWatcher>();
    for (int i = 0; i < 2; ++i) Frame();
    watcher->ask = true;
    for (int i = 0; i < 2; ++i) Frame();
    EXPECT_EQ(watcher->open, (std::vector<bool>{false, false, false, true}));
}

// A clipped element drawn last leaves no clip behind: the next frame's clear covers the screen.
TEST_F(GlRender, AClippedElementLeavesTheNextFrameWhole) {
    auto* full = AddRect(canvasObject, "full", {0, 0}, {0, 0}, {0, 0}, {1, 1})->Owner().AddComponent<Image>();
    full->SetColor({1, 0, 0, 1});
    RectTransform* mask = AddRect(canvasObject, "mask", {0, 0}, {200, 200});
    mask->Owner().AddComponent<RectMask>();
    mask->Owner().AddComponent<Image>()->SetColor({0, 0, 1, 1});
    Frame();
    engine::Image shot = gl::ReadPixels();
    ASSERT_TRUE(Near(At(shot, 10, 10), {1, 0, 0})) << "the full-screen element";
    full->Owner().SetActive(false);
    mask->Owner().SetActive(false);
    Frame();
    shot = gl::ReadPixels();
    EXPECT_TRUE(Near(At(shot, 10, 10), {0, 0, 0})) << "cleared outside the clip";
    EXPECT_TRUE(Near(At(shot, kWidth / 2, kHeight / 2), {0, 0, 0})) << "cleared inside it";
}

TEST(DebugGuiWithoutContext, DoesNothing) {
    ASSERT_FALSE(gl::HasContext());
    World world;
    world.Frame(1.f / 60);
    DebugGui::Label({0, 0, 100, 100}, "x", 20, {1, 1, 1, 1});
    EXPECT_FALSE(DebugGui::Button({0, 0, 100, 100}, "x"));
    EXPECT_FALSE(DebugGui::Active());
}

}  // namespace
}  // namespace engine::ui::testing
