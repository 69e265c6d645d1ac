/*
 * Turns scene ids into names for the current world's load and unload calls, and runs a timed
 * loading panel beside them. The master instantiates the panel once and keeps it hidden;
 * ShowLoading activates it, the fixed step counts showLoadingTime down, and HideLoading fades it
 * out and deactivates it. Loading a scene doesn't touch the panel, so callers pair the show and
 * hide calls themselves. When no panel could be created, those calls do nothing.
 */
#pragma once
// Opens, closes and reloads the game's scenes by SceneID, and drives the persistent loading panel.
#include "framework/Singleton.h"

#include "engine/assets/Instantiate.h"
#include "engine/assets/Resources.h"
#include "engine/core/Reflect.h"
#include "engine/render/Screen.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Fade.h"
#include "engine/ui/RectTransform.h"

#include <string>

namespace framework {

// Banner height in pixels: 50 density-independent units up to 720 units of screen width, else 90.
float BannerShieldHeight(float screenWidthPixels, float dpi);
// The screen's dots per inch (160 when the platform doesn't say).
float ScreenDpi();

template <class Game>
class LoadingPanel : public engine::Component {
    TWINRUN_COMPONENT(Game::kLoadingPanel)
public:
    static inline engine::Ref<LoadingPanel> Instance;

    engine::Ref<engine::ui::CanvasGroup> panelGroup;
    engine::Ref<engine::SceneObject> loadingObject;
    engine::Ref<engine::SceneObject> shieldObject;
    engine::Ref<engine::ui::RectTransform> bannerShield;

    void Reflect(engine::Reflector& r) override {
        r.Field("panelGroup", panelGroup);
        r.Field("loadingObject", loadingObject);
        r.Field("shieldObject", shieldObject);
        r.Field("bannerShield", bannerShield);
    }

    void OnCreate() override {
        Instance = this;
        Owner().GetWorld().MarkPersistent(Owner());
    }
    void OnDestroy() override {
        // Another panel may have taken Instance since, so only its current holder clears it.
        if (Instance.Get() == this) Instance.Reset();
    }

    void ShowBannerShield() { ShowBannerShield(static_cast<float>(engine::Screen::Width()), ScreenDpi()); }
    void ShowBannerShield(float screenWidthPixels, float dpi) {
        engine::ui::RectTransform* strip = bannerShield.Get();
        if (!strip) return;
        // Only the height changes; the strip keeps its width.
        strip->SetSizeDelta({strip->SizeDelta().x, BannerShieldHeight(screenWidthPixels, dpi)});
        strip->Owner().SetActive(true);
    }
};

template <class Game>
class SceneMaster : public Singleton<SceneMaster<Game>, Game> {
    TWINRUN_COMPONENT(Game::kSceneMaster, Singleton<SceneMaster<Game>, Game>)
public:
    using SceneID = typename Game::SceneID;

    engine::Ref<LoadingPanel<Game>> loadingPanel;
    // Time left before the panel's contents are hidden; it keeps falling below 0 while the panel
    // stays active.
    float showLoadingTime = 0;

    void OnCreate() override {
        const engine::assets::Prefab* prefab = engine::assets::Resources::LoadPrefab(Game::kLoadingPanelResource);
        if (!prefab) return;
        if (engine::SceneObject* panel = engine::assets::Instantiate(*prefab))
            loadingPanel = panel->template GetComponentInChildren<LoadingPanel<Game>>(true);
        // The panel stays hidden until the first ShowLoading.
        if (LoadingPanel<Game>* panel = loadingPanel.Get()) panel->Owner().SetActive(false);
    }

    void OpenScene(SceneID scene) { World().LoadScene(Name(scene), engine::LoadMode::Additive); }
    void CloseScene(SceneID scene) {
        // A scene that isn't loaded is ignored, and one already unloading isn't asked to unload
        // again.
        for (engine::Scene* s : World().LoadedScenes())
            if (s->Name() == Name(scene) && !s->IsUnloading()) World().UnloadScene(s->Name());
    }
    void ReloadScene(SceneID scene) { World().LoadScene(Name(scene), engine::LoadMode::Single); }

    void ShowLoading(float time, bool useShield) {
        LoadingPanel<Game>* panel = loadingPanel.Get();
        if (!panel) return;
        panel->Owner().SetActive(true);
        if (auto* o = panel->loadingObject.Get()) o->SetActive(!useShield);
        if (auto* o = panel->shieldObject.Get()) o->SetActive(useShield);
        if (auto* group = panel->panelGroup.Get()) {
            // A fade left by HideLoading would otherwise go on lowering the alpha and then
            // deactivate the panel just shown.
            engine::tween::KillAll(*group);
            group->SetAlpha(1);
        }
        showLoadingTime = time;
    }

    void HideLoading() {
        LoadingPanel<Game>* panel = loadingPanel.Get();
        if (!panel) return;
        engine::ui::CanvasGroup* group = panel->panelGroup.Get();
        // Without a group there is nothing to fade, and the panel stays active.
        if (!group) return;
        engine::tween::KillAll(*group);
        engine::ui::FadeGroup(*group, 0.f, 0.2f)
            .OnComplete([panelObject = engine::Ref<engine::SceneObject>(&panel->Owner())] {
                // The panel may be destroyed before the fade ends, so the callback holds a Ref and
                // checks it.
                if (panelObject) panelObject->SetActive(false);
            });
    }

    void ShowBannerShield() {
        if (auto* panel = loadingPanel.Get()) panel->ShowBannerShield();
    }

    void OnFixedStep() override {
        LoadingPanel<Game>* panel = loadingPanel.Get();
        // The countdown stands still while the panel is hidden.
        if (!panel || !panel->Owner().ActiveInHierarchy()) return;
        showLoadingTime -= engine::Time::FixedStep();
        // From 0.05 with a step of 0.02 the time goes 0.03, 0.01, -0.01, so the third step hides
        // both objects. The panel itself stays active until HideLoading's fade completes.
        if (showLoadingTime < 0) {
            if (auto* o = panel->loadingObject.Get()) o->SetActive(false);
            if (auto* o = panel->shieldObject.Get()) o->SetActive(false);
        }
    }

private:
    static engine::World& World() { return engine::World::Current(); }
    // The id's value is the index into the name table, so ids must count up from 0 in the table's
    // order.
    static std::string_view Name(SceneID scene) { return EnumNames(scene)[static_cast<std::size_t>(scene)]; }
};

}  // namespace framework
