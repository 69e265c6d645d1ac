#pragma once
// Small widgets of the games' screens: the chapter bar of level dots, coin counters, level
// captions, the blob game's home screen and profile caption, a click guard and a billboard.
#include "screens/Screen.h"

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/Text.h"

#include <cmath>

namespace screens {

// The dots of a chapter for a level: the level number on each dot, which is done, current or
// locked, which is special (the chapter's last), and the fill of the line between them.
struct LevelBarLayout {
    int dotAmount = 0;
    int chapterIndex = 0;
    float fill = 0;
    static LevelBarLayout For(int level, int dotAmount);
    // The level number of dot i.
    int Number(int i) const { return i + dotAmount * chapterIndex + 1; }
    // 0 locked, 1 done, 2 current.
    static int Status(int number, int level) { return number == level ? 2 : (level > number ? 1 : 0); }
    bool IsSpecial(int number) const { return dotAmount > 0 && number % dotAmount == 0; }
};

template <class S>
class LevelBar : public engine::Component {
    TWINRUN_COMPONENT(S::kLevelBarType)
    using Svc = Services<S>;

public:
    enum Status { Locked = 0, Done = 1, Current = 2 };

    engine::Ref<engine::ui::CanvasGroup> barGroup;
    engine::Ref<engine::SceneObject> dotGroup;
    engine::Ref<engine::ui::Image> fill;
    int startAppearLevel = 1;
    int dotAmount = 1;
    int chapterIndex = 0;

    void Reflect(engine::Reflector& r) override {
        r.Field("barGroup", barGroup);
        r.Field("dotGroup", dotGroup);
        r.Field("fill", fill);
        r.Field("startAppearLevel", startAppearLevel);
    }

    void OnStart() override { Init(Svc::Level()); }

    void OnActivate() override {
        Svc::template Listen<&LevelBar::OnLevelWarmup>(framework::GameEvent::OnLevelWarmup, this);
        Svc::template Listen<&LevelBar::OnLevelStart>(framework::GameEvent::OnLevelStart, this);
        Svc::template Listen<&LevelBar::OnLevelEnd>(framework::GameEvent::OnLevelEnd, this);
    }
    void OnDeactivate() override {
        Svc::template StopListening<&LevelBar::OnLevelWarmup>(framework::GameEvent::OnLevelWarmup, this);
        Svc::template StopListening<&LevelBar::OnLevelStart>(framework::GameEvent::OnLevelStart, this);
        Svc::template StopListening<&LevelBar::OnLevelEnd>(framework::GameEvent::OnLevelEnd, this);
    }

    // Lays out the chapter's dots for level. A bar without dots stays as it is.
    void Init(int level) {
        this->Owner().SetActive(level >= startAppearLevel);
        engine::SceneObject* dots = dotGroup.Get();
        if (!dots) {
            engine::log::Error("Error: dotGroup is null!");
            return;
        }
        const LevelBarLayout layout = LevelBarLayout::For(level, dots->GetTransform().ChildCount());
        dotAmount = layout.dotAmount;
        chapterIndex = layout.chapterIndex;
        for (int i = 0; i < dotAmount; ++i) {
            engine::SceneObject& dot = dots->GetTransform().GetChild(i)->Owner();
            engine::SceneObject* normal = Marker(dot, 3);
            auto* number = normal ? normal->template GetComponent<engine::ui::Text>() : nullptr;
            if (!number) continue;
            const int n = layout.Number(i);
            SetNumber(number, n);
            SetStatus(dot, LevelBarLayout::Status(n, level));
            SetSpecial(dot, layout.IsSpecial(n));
        }
        if (dotAmount > 0)
            if (engine::ui::Image* line = fill.Get()) line->SetFillAmount(layout.fill);
    }

    static void SetStatus(engine::SceneObject& dot, int status) {
        for (int i = 0; i < 3; ++i) screens::SetActive(Marker(dot, i), status == i);
    }
    static void SetSpecial(engine::SceneObject& dot, bool isSpecial) {
        screens::SetActive(Marker(dot, 3), !isSpecial);
        screens::SetActive(Marker(dot, 4), isSpecial);
    }

    void OnLevelWarmup(framework::GameEvent, engine::Component*, const void*) {}
    void OnLevelStart(framework::GameEvent, engine::Component*, const void*) {}

    // Shows the bar and pops the current dot into a done one.
    void OnLevelEnd(framework::GameEvent, engine::Component*, const void*) {
        engine::ui::CanvasGroup* group = barGroup.Get();
        if (group) group->Owner().SetActive(true);
        engine::SceneObject* dots = dotGroup.Get();
        if (!group || dotAmount <= 0 || !dots) return;
        for (engine::Transform* t : dots->GetTransform().Children()) {
            engine::SceneObject* current = Marker(t->Owner(), 2);
            if (!current || !current->ActiveSelf()) continue;
            t->SetLocalScale({0.9f, 0.9f, 0.9f});
            engine::tween::Scale(*t, 1.1f, 0.35f)
                .SetDelay(1)
                .SetEase(engine::tween::Ease::InOutBack)
                .OnComplete([dot = engine::Ref<engine::SceneObject>(&t->Owner())] {
                    if (!dot) return;
                    screens::SetActive(Marker(*dot, 1), true);
                    screens::SetActive(Marker(*dot, 2), false);
                });
        }
    }

private:
    static engine::SceneObject* Marker(engine::SceneObject& dot, int index) {
        engine::Transform* child = dot.GetTransform().GetChild(index);
        return child ? &child->Owner() : nullptr;
    }
};

// The balance, kept current while active; a screen may post a preview total (an int).
template <class S>
class GlobalCoin : public engine::Component {
    TWINRUN_COMPONENT(S::kGlobalCoinType)
    using Svc = Services<S>;

public:
    engine::Ref<engine::ui::Text> coinText;
    int previewNumber = 0;

    void Reflect(engine::Reflector& r) override {
        r.Field("coinText", coinText);
        r.Field("previewNumber", previewNumber);
    }
    void OnActivate() override {
        Svc::template Listen<&GlobalCoin::OnCoinChange>(framework::GameEvent::OnCoinChange, this);
        Svc::template Listen<&GlobalCoin::OnPreviewCoin>(framework::GameEvent::OnPreviewCoin, this);
        SetNumber(coinText.Get(), Svc::Coins());
    }
    void OnDeactivate() override {
        Svc::template StopListening<&GlobalCoin::OnCoinChange>(framework::GameEvent::OnCoinChange, this);
        Svc::template StopListening<&GlobalCoin::OnPreviewCoin>(framework::GameEvent::OnPreviewCoin, this);
    }
    void OnCoinChange(framework::GameEvent, engine::Component*, const void*) {
        SetNumber(coinText.Get(), Svc::Coins());
    }
    void OnPreviewCoin(framework::GameEvent, engine::Component*, const void* param) {
        if (param) SetNumber(coinText.Get(), *static_cast<const int*>(param));
    }
};

// A button guard: after a click the graphic stops catching the pointer for antiTime seconds of
// game time (so it doesn't expire while the game is frozen).
template <class S>
class AntiDoubleClick : public engine::Component, public engine::ui::PointerReceiver {
    TWINRUN_COMPONENT(S::kAntiDoubleClickType)
public:
    float antiTime = 1;
    engine::Ref<engine::ui::Graphic> clickGraphic;
    float timeSinceAnti = 0;

    void Reflect(engine::Reflector& r) override { r.Field("antiTime", antiTime); }
    void OnCreate() override { clickGraphic = this->Owner().template GetComponent<engine::ui::Graphic>(); }

    void OnPointerClick(const engine::ui::PointerEvent&) override {
        engine::ui::Graphic* graphic = clickGraphic.Get();
        if (!graphic) return;
        timeSinceAnti = antiTime;
        graphic->SetRaycastTarget(false);
    }

    void OnFrame() override {
        if (timeSinceAnti <= 0) return;
        timeSinceAnti -= engine::Time::Delta();
        if (timeSinceAnti <= 0)
            if (engine::ui::Graphic* graphic = clickGraphic.Get()) graphic->SetRaycastTarget(true);
    }
};

// Keeps its object turned like the main camera.
template <class S>
class BillboardObject : public engine::Component {
    TWINRUN_COMPONENT(S::kBillboardObjectType)
public:
    void OnFrame() override {
        if (!camera_) camera_ = engine::Camera::Main(this->Owner().GetWorld());
        if (engine::Camera* camera = camera_.Get()) GetTransform().SetRotation(camera->GetTransform().Rotation());
    }

private:
    engine::Ref<engine::Camera> camera_;
};

// Marks the control tutorial's object; it has no behaviour.
template <class S>
class ControlTutorial : public engine::Component {
    TWINRUN_COMPONENT(S::kControlTutorialType)
};

}  // namespace screens

// ---- The blob game's own widgets.

// The balance caption of the blob game's screens.
class ProfileUI : public engine::Component {
    TWINRUN_COMPONENT("ProfileUI")
    using Svc = screens::Services<screens::BlobScreens>;

public:
    engine::Ref<engine::ui::Text> coinText;
    engine::Ref<engine::ui::Text> levelText;

    void Reflect(engine::Reflector& r) override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnCoinChange(framework::GameEvent, engine::Component*, const void*);
    // Announces the balance and the level to every listener.
    void OnShow();
};

// The blob game's home screen over a run waiting to start.
class HomeScene : public screens::Screen<screens::BlobScreens> {
    TWINRUN_COMPONENT("HomeScene", screens::Screen<screens::BlobScreens>)
    using Svc = screens::Services<screens::BlobScreens>;

public:
    engine::Ref<engine::ui::Text> levelText;
    engine::Ref<engine::ui::Text> globalGemText;
    bool clicked = false;

    void Reflect(engine::Reflector& r) override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnFrame() override;
    void OnCoinChange(framework::GameEvent, engine::Component*, const void*);
    // The first touch, or else the held mouse button, is down outside the user interface.
    bool TapOutsideUI() const;
    void OnNoAds() {}
};

namespace Stiltano {

// "Level" and the saved level.
class LevelText : public engine::Component {
    TWINRUN_COMPONENT("Stiltano.LevelText")
public:
    engine::Ref<engine::ui::Text> levelText;

    void Reflect(engine::Reflector& r) override { r.Field("levelText", levelText); }
    void OnActivate() override {
        screens::SetNumber(levelText.Get(), screens::Services<screens::StiltScreens>::Level(), "Level ");
    }
};

}  // namespace Stiltano
