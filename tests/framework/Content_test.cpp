// Checks the game content the framework relies on: sound definitions, loading panels and
// configuration assets.
#include "framework/Jellomo.h"
#include "framework/Register.h"
#include "framework/Stiltano.h"

#include "engine/assets/Instantiate.h"
#include "engine/assets/Resources.h"
#include "engine/audio/Clip.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/render/Register.h"
#include "engine/ui/Register.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct ContentTest : ::testing::Test {
    // The root is set before the cache is emptied and the singletons are reset, so what the tests
    // load comes from the source content and not from an earlier test.
    ContentTest() {
        content::SetRoot(TWINRUN_SOURCE_CONTENT);
        assets::Resources::Clear();
        framework::ResetSingletons();
        framework::RegisterComponents();
        RegisterRenderComponents();
        RegisterUiComponents();
    }
    // The body runs before the world member is destroyed, so singletons and cached prefabs go
    // while the world still exists.
    ~ContentTest() override {
        framework::ResetSingletons();
        assets::Resources::Clear();
    }
    World world;
};

TEST_F(ContentTest, EverySoundTheGamesPlayIsDefinedAndSynthesises) {
    LogCapture log;
    for (const char* name :
         {"DM-CGS-46", "DM-CGS-15", "DM-CGS-44", "DM-CGS-47", "DM-CGS-45", "DM-CGS-32", "gem", "hit-01", "punch",
          "bubble", "tearing", "explosion", "hit-03", "collect", "jump-02", "block", "win", "lose"}) {
        const AudioClip* clip = audio::Clips::Load(std::string("Sounds/") + name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_GT(clip->Length(), 0.05f) << name;
        EXPECT_LT(clip->Length(), 2.f) << name;
    }
    // Loading may not log anything, not even a warning. The text after << is evaluated just when
    // the check fails, so front() isn't reached on an empty list.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
}

// Instantiates the prefab and checks that its root carries a Panel which is the class's current
// Instance and sits in a persistent scene. A failed ASSERT leaves this helper but not the calling
// test, so the second panel is still checked.
template <class Panel>
void ExpectPanelFilled(const char* resource) {
    const assets::Prefab* prefab = assets::Resources::LoadPrefab(resource);
    ASSERT_NE(prefab, nullptr) << resource;
    SceneObject* root = assets::Instantiate(*prefab);
    ASSERT_NE(root, nullptr);
    Panel* panel = root->GetComponent<Panel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->panelGroup && panel->loadingObject && panel->shieldObject && panel->bannerShield) << resource;
    EXPECT_EQ(Panel::Instance.Get(), panel);
    EXPECT_TRUE(root->GetScene()->IsPersistent());
}

TEST_F(ContentTest, BothLoadingPanelsHaveTheirFourFieldsFilled) {
    LogCapture log;
    ExpectPanelFilled<Jellomo::LoadingPanelJM>("LoadingPanelJM");
    ExpectPanelFilled<Stiltano::LoadingPanel>("LoadingPanelSTR");
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
}

TEST_F(ContentTest, TheStiltConfigurationNamesItsLayersAndTag) {
    const auto& data = Stiltano::GameConst::Data();
    EXPECT_EQ(data.playerLayer, framework::GameConstanst::Player);
    EXPECT_EQ(data.playertag, "Player");
    // elementLayer is a mask and is tested for one layer in it, unlike playerLayer, which is
    // compared as a single layer number.
    EXPECT_TRUE(framework::MaskHasLayer(data.elementLayer, framework::GameConstanst::Element));
}

}  // namespace
