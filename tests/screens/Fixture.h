#pragma once
// A world for the screens: preferences in a temporary file, the real content (skins, catalogue),
// the ad stand-in, toasts through the desktop activity, and scene loads recorded by name (a
// screen scene is built by a builder the test registers, everything else loads empty).
#include "support/ScratchStore.h"

#include "screens/Jellomo.h"
#include "screens/Register.h"

#include "framework/Jellomo.h"
#include "framework/Register.h"
#include "jellomo/Register.h"
#include "services/Register.h"
#include "track/Register.h"

#include "engine/app/RegisterAll.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Ads.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Native.h"
#include "engine/platform/OpenUrl.h"
#include "engine/platform/Platform.h"
#include "engine/storage/Preferences.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include "support/TestAds.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sctest {

using namespace engine;

inline bool Meets(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
inline std::string Describe(const Rect& r) {
    return fmt::format("[{:.1f},{:.1f} {:.1f}x{:.1f}]", r.x, r.y, r.width, r.height);
}

// The blob game's screens with a run the test sets.
struct TestRun {
    static inline bool hasRun = true;
    static inline bool won = true;
    static inline int earned = 40;
};
struct BlobRun : screens::BlobScreens {
    static bool HasRun() { return TestRun::hasRun; }
    static bool Won() { return TestRun::won; }
    static int EarnedGem() { return TestRun::earned; }
};
// The stilt game's rules on the blob game's services, for the rules that differ.
struct StiltRules : screens::StiltScreens {
    using Game = framework::BlobGame;
    using SceneID = framework::BlobScene;
    static constexpr SceneID kGameplayScene = SceneID::GameplayJM;
    static constexpr SceneID kResultScene = SceneID::ResultJM;
    static constexpr SceneID kRewardSkinScene = SceneID::RewardSkinJM;
    static constexpr SceneID kChestRoomScene = SceneID::ChestRoomJM;
    static constexpr SceneID kShopScene = SceneID::ShopJM;
    static bool HasRun() { return TestRun::hasRun; }
    static bool Won() { return TestRun::won; }
    static int EarnedGem() { return TestRun::earned; }
};

struct ScreensFixture : ::testing::Test {
    ScreensFixture() {
        framework::ResetSingletons();
        engine::RegisterAllComponents();
        framework::RegisterComponents();
        track::RegisterTrackComponents();
        Jellomo::RegisterComponents();
        services::RegisterComponents();
        screens::RegisterComponents();
        Preferences::Instance().Open(dir / "prefs.sqlite");
        assets::Resources::Clear();
        ads::AdSdk::Reset();
        native::ResetBridge();
        native::InstallDesktopActivity();
        kelvaneJM::Utils::PluginReady = false;
        analytics::Analytics::Reset();
        analytics::Analytics::SetEventsFile(dir / "events.jsonl");
        platform::ResetOpenedUrls();
        services::AdsMediator::instance.Reset();
        TestRun::hasRun = true;
        TestRun::won = true;
        TestRun::earned = 40;
        world = std::make_unique<World>();
        InstallRecordingScenes();
        platform::EnsureTicking();
    }
    ~ScreensFixture() override {
        world.reset();
        ads::AdSdk::Reset();
        native::ResetBridge();
        framework::ResetSingletons();
        Preferences::Instance().Close();
        assets::Resources::Clear();
        Time::SetScale(1);
    }

    // Scene loads: "+Name" additive, "=Name" single, "-Name" unloaded by name.
    void InstallRecordingScenes() {
        world->SetSceneSource({[](std::string_view) { return true; },
                               [this](World&, Scene& scene) {
                                   if (auto it = builders.find(scene.Name()); it != builders.end()) it->second();
                                   return true;
                               }});
        world->sceneLoaded.Subscribe(
            [this](Scene& s, LoadMode mode) { scenes.push_back((mode == LoadMode::Single ? "=" : "+") + s.Name()); });
        // Unloads asked for by name; those a single-mode load makes on its own are left out.
        world->sceneUnloaded.Subscribe([this](Scene& s) {
            if (s.IsUnloading()) scenes.push_back("-" + s.Name());
        });
    }
    // Loads a screen scene built by build (the scene is then the one its objects live in).
    void OpenScene(const std::string& name, std::function<void()> build) {
        builders[name] = std::move(build);
        world->LoadScene(name, LoadMode::Additive);
        Frames(2);
        scenes.clear();
    }

    void Frame(float dt = 1 / 60.f) { world->Frame(dt); }
    void Frames(int n, float dt = 1 / 60.f) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }
    void Seconds(float s, float dt = 1 / 60.f) { Frames(static_cast<int>(s / dt + 0.5f), dt); }

    static ::Profile& TheProfile() { return *::Profile::Instance(); }
    static Jellomo::ShopManager& Shop() { return *Jellomo::ShopManager::Instance(); }
    // The catalogue of the content: "Default", "Mint", "Sunset".
    static const std::vector<std::string>& Catalogue() { return Shop().Data().skinList; }
    static void OwnAll() {
        for (const auto& id : Catalogue())
            if (!Shop().Owned(id)) Shop().Unlock(id, false);
    }

    // The ad manager with every ad filling; rewarded and interstitial ads ready.
    services::AdsMediator* StartAds(float fillRate = 1, float adSeconds = 1) {
        ads::AdSdk::Instance().Configure(testads::WithUnits(testads::Settings(0.05f, adSeconds, fillRate)));
        SceneObject* object = world->CreateObject("Ads");
        world->MarkPersistent(*object);
        auto* m = object->AddComponent<services::AdsMediator>();
        for (ads::Format f : {ads::Format::Interstitial, ads::Format::Rewarded}) {
            ads::AdSdk::Instance().Events(f).displayed.Subscribe(
                [this](const ads::AdInfo& ad) { ++displayed[ad.format]; });
            ads::AdSdk::Instance().Events(f).displayFailed.Subscribe(
                [this](const ads::AdInfo& ad, ads::ErrorCode) { ++displayed[ad.format]; });
        }
        Seconds(0.3f);
        return m;
    }
    // Ready ads asked for: displayed, or refused while another is on screen.
    int Shown(ads::Format f) const {
        auto it = displayed.find(f);
        return it == displayed.end() ? 0 : it->second;
    }
    static std::vector<std::string> Toasts() {
        native::RunUiThreadTasks();
        return native::Toasts::Shown();
    }

    // UI building.
    SceneObject* Canvas(const std::string& name) {
        SceneObject* root = world->BeginConstruction(name);
        root->AddComponent<ui::Canvas>();
        root->AddComponent<ui::RectTransform>();
        return root;
    }
    SceneObject* Child(SceneObject& parent, const std::string& name) {
        SceneObject* o = world->CreateObject(name, &parent.GetTransform());
        o->AddComponent<ui::RectTransform>();
        return o;
    }
    ui::Text* AddText(SceneObject& parent, const std::string& name) {
        return Child(parent, name)->AddComponent<ui::Text>();
    }
    ui::Button* AddButton(SceneObject& parent, const std::string& name) {
        SceneObject* o = Child(parent, name);
        o->AddComponent<ui::Image>();
        return o->AddComponent<ui::Button>();
    }
    void Finish(SceneObject& root) { world->EndConstruction(root); }

    testsupport::ScratchDir scratch{"screens"};
    std::filesystem::path dir = scratch.Path();
    std::unique_ptr<World> world;
    std::map<std::string, std::function<void()>> builders;
    std::vector<std::string> scenes;
    std::map<ads::Format, int> displayed;
};

}  // namespace sctest
