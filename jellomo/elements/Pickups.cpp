/*
 * Rewards the runner for touching a coin or key and takes the pickup off the track. Init hides the
 * effect object; OnHit ignores a pickup that is already hidden, credits the reward, shows the
 * effect and deactivates the pickup, which is what marks it as collected.
 */
#include "jellomo/elements/Pickups.h"

#include "jellomo/Blob.h"
#include "jellomo/Character.h"
#include "jellomo/Gameplay.h"
#include "jellomo/Level.h"
#include "jellomo/elements/ElementActions.h"

#include "framework/Amounts.h"
#include "framework/Jellomo.h"

#include "engine/platform/Haptics.h"

namespace Jellomo {

void CoinElement::Init() {
    if (earnCoinFx) earnCoinFx->SetActive(false);
}

// A coin hides itself on its first hit; a later contact finds it hidden.
void CoinElement::OnHit(IPlayerCollider&) {
    if (!Owner().ActiveInHierarchy()) return;
    if (Gameplay* game = Gameplay::Instance())
        game->EarnedGem = framework::AddAmounts(game->EarnedGem, GEM_VALUE, "EarnedGem");
    elements::ShowParkedEffect(earnCoinFx.Get());
    Owner().SetActive(false);
    elements::PlaySound("gem", 0.45f);
}

void CoinElement::Reflect(engine::Reflector& r) {
    Element::Reflect(r);
    r.Field("earnCoinFx", earnCoinFx);
}

void KeyElement::Init() {
    if (fx) fx->SetActive(false);
}

void KeyElement::OnHit(IPlayerCollider&) {
    if (!Owner().ActiveInHierarchy()) return;
    // The count goes up before ShowKeyAmount is called, so a display that reads the profile finds
    // the new number.
    if (Profile* profile = Profile::Instance()) profile->SetKeyAmount(profile->KeyAmount() + 1);
    if (Gameplay* game = Gameplay::Instance()) game->ShowKeyAmount();
    elements::ShowParkedEffect(fx.Get());
    Owner().SetActive(false);
    elements::PlaySound("DM-CGS-45", 0.5f);
    engine::Haptics::Selection();
}

void KeyElement::Reflect(engine::Reflector& r) {
    Element::Reflect(r);
    r.Field("fx", fx);
}

}  // namespace Jellomo
