/*
 * Makes a gate a coin toss between growing and shrinking the blob. Init shows one of the two
 * models, and the hit reads the outcome back from the blob model's active state, so that state
 * must stay untouched in between. After its single effect the gate hides both models.
 */
#include "jellomo/elements/GateElement.h"

#include "jellomo/Blob.h"
#include "jellomo/elements/ElementActions.h"

#include "engine/core/Random.h"

namespace Jellomo {

void GateElement::Init() {
    hitCollider = Owner().GetComponentInChildren<engine::Collider>(true);
    // The upper bound is excluded, so the draw is 0 or 1 with even odds.
    const bool blob = engine::Random::Range(0, 2) == 1;
    if (blobModel) blobModel->SetActive(blob);
    if (maceModel) maceModel->SetActive(!blob);
}

// Acts once, for a body part of a blob: the blob model grows the blob, the mace shrinks it.
void GateElement::OnHit(IPlayerCollider& collider) {
    BlobMuscle* muscle = elements::AsMuscle(collider);
    Blob* blob = muscle ? muscle->Blob() : nullptr;
    // Tested before acted_ is set, so a contact by something other than a blob's part leaves the
    // gate unused.
    if (!blob || acted_) return;
    acted_ = true;
    if (hitCollider) hitCollider->SetEnabled(false);
    if (blobModel && blobModel->ActiveSelf()) {
        blob->Increase(SIZE_STEP);
        elements::PlaySound("DM-CGS-32", 1);
    } else {
        blob->Decrease(SIZE_STEP);
        elements::PlaySound("hit-01", 1);
    }
    if (blobModel) blobModel->SetActive(false);
    if (maceModel) maceModel->SetActive(false);
}

void GateElement::SetMaterial(std::shared_ptr<engine::Material> mat) {
    if (render) render->SetSharedMaterial(std::move(mat));
}

void GateElement::Reflect(engine::Reflector& r) {
    Element::Reflect(r);
    r.Field("blobModel", blobModel);
    r.Field("maceModel", maceModel);
    r.Field("render", render);
}

}  // namespace Jellomo
