/*
 * Computes the chapter bar's layout and drives the blob game's balance caption and home screen.
 * Both widgets listen for coin changes only while active and re-read the balance from the shared
 * services, ignoring the event's arguments. The home screen also fills its texts on activation,
 * whereas the caption waits for an event, which OnShow can post.
 */
#include "screens/Hud.h"

#include "engine/input/Input.h"

namespace screens {

// Integer chapters of dotAmount levels. Without dots there is no chapter to lay out; with a
// single dot there is no line between dots, so its fill stays empty.
LevelBarLayout LevelBarLayout::For(int level, int dotAmount) {
    LevelBarLayout layout;
    layout.dotAmount = dotAmount > 0 ? dotAmount : 0;
    if (layout.dotAmount == 0) return layout;
    // Levels count from 1, hence level - 1. Level 7 with 5 dots: 6 / 5 gives chapter 1 (dots 6 to
    // 10), and 6 % 5 = 1 step of 1/4 fills 0.25.
    layout.chapterIndex = (level - 1) / layout.dotAmount;
    if (layout.dotAmount > 1)
        layout.fill =
            (1.f / static_cast<float>(layout.dotAmount - 1)) * static_cast<float>((level - 1) % layout.dotAmount);
    return layout;
}

}  // namespace screens

// ---- ProfileUI

void ProfileUI::Reflect(engine::Reflector& r) {
    r.Field("coinText", coinText);
    r.Field("levelText", levelText);
}

void ProfileUI::OnActivate() { Svc::Listen<&ProfileUI::OnCoinChange>(framework::GameEvent::OnCoinChange, this); }

// Only its own listener goes: other widgets' coin listeners stay.
void ProfileUI::OnDeactivate() {
    Svc::StopListening<&ProfileUI::OnCoinChange>(framework::GameEvent::OnCoinChange, this);
}

void ProfileUI::OnCoinChange(framework::GameEvent, engine::Component*, const void*) {
    screens::SetNumber(coinText.Get(), Svc::Coins());
}

void ProfileUI::OnShow() {
    auto* bus = Svc::Bus::Instance();
    if (!bus) return;
    // This object's own listener fills coinText from this event, so the widget must already be
    // active.
    bus->PostNotification(framework::GameEvent::OnCoinChange, this, nullptr);
    bus->PostNotification(framework::GameEvent::OnLevelChange, this, nullptr);
}

// ---- HomeScene

void HomeScene::Reflect(engine::Reflector& r) {
    r.Field("levelText", levelText);
    r.Field("globalGemText", globalGemText);
    r.Handler("OnNoAds", [this] { OnNoAds(); });
}

void HomeScene::OnActivate() {
    Svc::Listen<&HomeScene::OnCoinChange>(framework::GameEvent::OnCoinChange, this);
    screens::SetNumber(globalGemText.Get(), Svc::Coins());
    screens::SetNumber(levelText.Get(), Svc::Level(), "LEVEL ");
}

void HomeScene::OnDeactivate() {
    Svc::StopListening<&HomeScene::OnCoinChange>(framework::GameEvent::OnCoinChange, this);
}

void HomeScene::OnCoinChange(framework::GameEvent, engine::Component*, const void*) {
    screens::SetNumber(globalGemText.Get(), Svc::Coins());
}

void HomeScene::OnFrame() {
    // Latches: once set, the input is no longer tested, and nothing here resets it.
    if (!clicked && TapOutsideUI()) clicked = true;
}

bool HomeScene::TapOutsideUI() const {
    const engine::InputSystem& input = Owner().GetWorld().GetSystem<engine::InputSystem>();
    // While there are touches the first one decides alone; the mouse is not consulted even if that
    // touch is over the interface.
    if (!input.Touches().empty()) return !input.IsOverUi(input.Touches().front().position);
    if (input.PointerHeld()) return !input.IsOverUi(input.PointerPosition());
    return false;
}
