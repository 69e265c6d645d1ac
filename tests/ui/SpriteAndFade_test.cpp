/*
 * Checks that images draw their sprite, or plain colour when the file is missing, and that group
 * fades run, finish and stop as frames advance. The sprite test points the global content root at
 * a temporary folder holding one small picture and puts the old root back afterwards. The fade
 * tests count frames of 1/60 s, so a fade of 0.5 s takes about 30.
 */
#include "UiFixture.h"

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/gl/Capture.h"
#include "engine/render/Texture.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Fade.h"
#include "engine/ui/Image.h"

#include <filesystem>

#include <unistd.h>

namespace engine::ui::testing {
namespace {

class Sprites : public UiFixture {
public:
    void SetUp() override {
        UiFixture::SetUp();
        previousRoot = content::Root();
        // The process id keeps test processes running side by side out of each other's folder.
        root = std::filesystem::temp_directory_path() / ("twinrun-ui-sprites-" + std::to_string(::getpid()));
        content::SetRoot(root);
        // Qualified because plain Image means the UI component in this namespace.
        engine::Image picture(2, 2, {0, 1, 0, 1});
        ASSERT_TRUE(gl::WritePng(picture, content::ResourceFile("UI/Dot", "png")));
    }
    void TearDown() override {
        // The root is global, so it is restored before the folder it points to is deleted.
        content::SetRoot(previousRoot);
        std::filesystem::remove_all(root);
        UiFixture::TearDown();
    }
    std::filesystem::path previousRoot, root;
};

TEST_F(Sprites, ImagesDrawTheirSpriteOrPlainColourWhenItIsMissing) {
    auto* image = AddRectWith<Image>(canvasObject, "icon");
    image->SetSprite("UI/Dot");
    ASSERT_NE(image->SpriteTexture(), nullptr);
    EXPECT_EQ(image->SpriteTexture()->Width(), 2);
    Ui().BuildDrawList();
    ASSERT_EQ(Ui().GetDrawList().Commands().size(), 1u);
    EXPECT_EQ(Ui().GetDrawList().Commands()[0].texture, image->SpriteTexture());

    LogCapture log;
    image->SetSprite("UI/Missing");
    EXPECT_EQ(image->SpriteTexture(), nullptr);
    auto* second = AddRectWith<Image>(canvasObject, "other");
    second->SetSprite("UI/Missing");
    EXPECT_EQ(log.Lines().size(), 1u);  // read (and reported) once
    Ui().BuildDrawList();
    for (const DrawCommand2D& c : Ui().GetDrawList().Commands()) EXPECT_EQ(c.texture, nullptr);
    EXPECT_FALSE(Ui().GetDrawList().Empty());
}

class Fading : public UiFixture {};

TEST_F(Fading, GroupsFadeOnTheTweenLayerAndStopWhenKilled) {
    auto* group = AddRect(canvasObject, "panel")->Owner().AddComponent<CanvasGroup>();
    bool done = false;
    FadeGroup(*group, 0, 0.5f).OnComplete([&] { done = true; });
    float last = group->Alpha();
    // 20 frames are 0.33 s of the 0.5 s fade, so the opacity must lie strictly between 1 and 0.
    for (int i = 0; i < 20; ++i) {
        Frame();
        EXPECT_LE(group->Alpha(), last);
        last = group->Alpha();
    }
    EXPECT_GT(group->Alpha(), 0);
    EXPECT_LT(group->Alpha(), 1);
    EXPECT_TRUE(tween::IsTweening(*group));
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(group->Alpha(), 0);
    EXPECT_TRUE(done);

    // Killing the fade leaves the opacity where it is and skips the completion.
    done = false;
    FadeGroup(*group, 1, 0.5f).OnComplete([&] { done = true; });
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(tween::KillAll(*group), 1);
    const float held = group->Alpha();
    // Runs well past the killed fade's end, so a tween still alive would have moved the opacity.
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_EQ(group->Alpha(), held);
    EXPECT_FALSE(done);

    // A fade dies with its group.
    FadeGroup(*group, 0, 0.5f);
    // No check follows: the frames have to pass without the fade touching the destroyed group.
    world->Destroy(&group->Owner());
    for (int i = 0; i < 40; ++i) Frame();
}

}  // namespace
}  // namespace engine::ui::testing
