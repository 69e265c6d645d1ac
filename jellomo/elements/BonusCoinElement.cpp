/*
 * Settles a runner's contact with a bonus balloon, either paying a reward or ending the flight.
 * The first contact during an unfinished run decides the outcome, and acted_ blocks later ones.
 * The remaining methods set the balloon's look and skip references that are not set.
 */
#include "jellomo/elements/BonusCoinElement.h"

#include "jellomo/Blob.h"
#include "jellomo/Character.h"
#include "jellomo/Gameplay.h"
#include "jellomo/Level.h"
#include "jellomo/elements/ElementActions.h"

#include "framework/Amounts.h"

namespace Jellomo {

namespace {
const engine::Vec3 kHeadPoint{0, 0.5f, 0};
const engine::Vec3 kPaidModelPosition{0, 0.04f, 1.2f};

void SetMaterialAlpha(engine::Renderer* renderer, std::size_t slot, float alpha) {
    if (!renderer) return;
    const auto& materials = renderer->Materials();
    // The slot check lets callers name a material the renderer may lack; a balloon with one
    // material just ignores slot 1.
    if (slot < materials.size() && materials[slot]) materials[slot]->SetAlpha(alpha);
}
}  // namespace

void BonusCoinElement::Init() {
    if (earnCoinFx) earnCoinFx->Owner().SetActive(false);
    if (model) model->SetActive(false);
}

// Pays out when the head passes within radius of the effect point; a miss ends the flight.
void BonusCoinElement::OnHit(IPlayerCollider&) {
    Gameplay* game = Gameplay::Instance();
    if (!game || game->Finished || acted_) return;
    // Set before the outcome is known, so a miss uses up the balloon just as a payout does.
    acted_ = true;
    elements::SwitchOffColliders(Owner());

    Character* runner = game->Character();
    engine::Transform* head = runner ? runner->Head() : nullptr;
    // Without a head or an effect point there is no distance to measure, so the contact counts as
    // a miss.
    if (!head || !earnCoinFx) {
        game->Land();
        return;
    }
    const engine::Vec3 headPoint = head->TransformPoint(kHeadPoint);
    // The collider only triggers the check; the head's distance decides it. With radius 1.5, a
    // distance of 1.4 pays, while exactly 1.5 lands the runner.
    if (engine::math::Distance(headPoint, earnCoinFx->GetTransform().Position()) < radius) {
        // Shared by all balloons: starting from 1, three paid balloons make it 4.
        XCount += 1;
        game->EarnedGem = framework::AddAmounts(game->EarnedGem, BONUS_GEM_VALUE, "EarnedGem");
        // Moves the effect out from under this element before the balloon is hidden, so the burst
        // stays visible.
        elements::ShowParkedEffect(&earnCoinFx->Owner());
        if (balloonRender) balloonRender->Owner().SetActive(false);
        if (model) model->GetTransform().SetLocalPosition(kPaidModelPosition);
        elements::PlaySound("DM-CGS-32", 0.5f);
    } else {
        game->Land();
    }
}

void BonusCoinElement::SetColor(engine::Color mainColor, engine::Color) {
    if (balloonRender) balloonRender->Material().SetColor(mainColor);
    if (earnCoinFx) earnCoinFx->SetStartColor(mainColor);
    if (textRender) textRender->Material().SetColor(engine::Color{1, 1, 1, 1});
}

void BonusCoinElement::SetAlpha(float alpha) {
    SetMaterialAlpha(balloonRender.Get(), 0, alpha);
    SetMaterialAlpha(balloonRender.Get(), 1, alpha);
    SetMaterialAlpha(textRender.Get(), 0, alpha);
}

void BonusCoinElement::SetText(std::string_view text) {
    if (textMesh) textMesh->SetText(text);
}

void BonusCoinElement::Reflect(engine::Reflector& r) {
    Element::Reflect(r);
    r.Field("model", model);
    r.Field("earnCoinFx", earnCoinFx);
    r.Field("textMesh", textMesh);
    r.Field("balloonRender", balloonRender);
    r.Field("textRender", textRender);
    r.Field("radius", radius);
    r.Field("offset", offset);
}

}  // namespace Jellomo
