/*
 * Passes contacts with boosters and jump pads on to the run: the speed booster calls the
 * controller, while the pads make the controller's runner jump. The booster remembers its first
 * hit and switches its colliders off; the pads keep no state and react to each contact.
 */
#include "jellomo/elements/Boosters.h"

#include "jellomo/Blob.h"
#include "jellomo/Character.h"
#include "jellomo/Gameplay.h"
#include "jellomo/Level.h"
#include "jellomo/elements/ElementActions.h"

#include "engine/tween/Tween.h"

namespace Jellomo {

void SpeedUp::OnHit(IPlayerCollider&) {
    if (acted_) return;
    acted_ = true;
    elements::SwitchOffColliders(Owner());
    if (Gameplay* game = Gameplay::Instance()) game->SpeedUp();
}

void Kicker::OnHit(IPlayerCollider&) {
    if (Character* runner = elements::Runner()) runner->Jump();
}

void Kicker::Reflect(engine::Reflector& r) {
    Element::Reflect(r);
    r.Field("model", model);
}

void Springs::OnHit(IPlayerCollider&) {
    if (Character* runner = elements::Runner()) runner->Jump();
    // The top pops up even when there is no runner to throw.
    if (model) engine::tween::MoveLocalY(model->GetTransform(), TOP_HEIGHT, TOP_TIME);
}

void Springs::Reflect(engine::Reflector& r) {
    Element::Reflect(r);
    r.Field("model", model);
}

void Item::Init() { elements::ReportNotImplemented(kTypeName); }
void Item::OnHit(IPlayerCollider&) { elements::ReportNotImplemented(kTypeName); }

}  // namespace Jellomo
