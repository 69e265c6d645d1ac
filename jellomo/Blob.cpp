/*
 * Turns contacts on the track into changes of the runner's body. A BlobMuscle that touches an
 * element passes itself to that element's OnHit; a BlobElement answers by asking the blob to
 * regrow a part or swell. The state lives in each part's alive flag and in the blob's currentSize;
 * UpdateAnimation derives the pose and the bubble from the flags, while tweens let the visible
 * scale catch up. Blob::Init must run before the rest, since it finds the parts and fills the
 * effect pools. Bursting and the finish trigger both report to Gameplay.
 */
#include "jellomo/Blob.h"

#include "engine/platform/Haptics.h"
#include "jellomo/Character.h"
#include "jellomo/Gameplay.h"

#include "engine/assets/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"

namespace Jellomo {
namespace {

// The rotation that turns direction a onto direction b the shortest way.
engine::Quat FromToRotation(engine::Vec3 a, engine::Vec3 b) {
    a = engine::math::Normalize(a);
    b = engine::math::Normalize(b);
    const float d = engine::math::Dot(a, b);
    if (d > 0.99999f) return engine::math::kIdentity;
    // For opposite directions both 1 + d and the cross product go to zero, so there is nothing to
    // normalise. A half turn about some axis perpendicular to a does the job; kForward steps in
    // when a itself lies along kRight.
    if (d < -0.99999f) {
        engine::Vec3 axis = engine::math::Cross(engine::math::kRight, a);
        if (engine::math::Magnitude(axis) < 1e-3f) axis = engine::math::Cross(engine::math::kForward, a);
        return engine::math::AngleAxis(180, engine::math::Normalize(axis));
    }
    const engine::Vec3 c = engine::math::Cross(a, b);
    return glm::normalize(engine::Quat(1 + d, c.x, c.y, c.z));
}

engine::Renderer* FirstChildRenderer(engine::SceneObject* root) {
    if (!root || root->GetTransform().ChildCount() == 0) return nullptr;
    return root->GetTransform().GetChild(0)->Owner().GetComponent<engine::Renderer>();
}

}  // namespace

// BlobMuscle

void BlobMuscle::Disconnect() {
    alive = false;
    scaleTween.Kill();
    engine::Ref<BlobRenderer> mesh = blobRenderer;
    scaleTween = engine::tween::Scale(GetTransform(), 0.f, SCALE_TIME).OnComplete([mesh] {
        if (mesh) mesh->Hide();
    });
}

void BlobMuscle::Connect() {
    alive = true;
    // The shrink is killed before the mesh is shown; left running, it would fight the new tween
    // and hide the regrown part at its end.
    scaleTween.Kill();
    if (BlobRenderer* mesh = blobRenderer.Get()) mesh->Show();
    scaleTween = engine::tween::Scale(GetTransform(), 1.f, SCALE_TIME);
}

void BlobMuscle::OnTriggerEnter(engine::Collider& other) {
    const Gameplay* game = Gameplay::Instance();
    // Once the landing has begun the run is won: nothing on the track acts any more.
    if (!game || !game->IsPlaying() || game->Finished || !alive) return;
    if (!framework::MaskHasLayer(GameConst::Data().elementLayer, other.Owner().Layer())) return;
    // The collider may sit on a child object, so the element is looked up through the parents.
    if (Element* element = other.Owner().GetComponentInParent<Element>()) element->OnHit(*this);
}

// Blob

void Blob::Reflect(engine::Reflector& r) {
    r.Field("explodeFX", explodeFX);
    r.Field("splatFX", splatFX);
    r.Field("increaseAnimation", increaseAnimation);
    r.Field("decreaseAnimation", decreaseAnimation);
    r.Field("growSize", growSize);
}

// The order matters: the skin is chosen first because the bubble, the material and the effect
// colour come from it, and the effect templates get their look before CreatePools hands them to
// the pools.
void Blob::Init() {
    ChooseSkin();
    Jellomo::SkinModel* skin = skinModel_.Get();
    bubbleModel = skin ? skin->bubble.Get() : nullptr;
    animator_ = Owner().GetComponentInChildren<engine::Animator>();
    ShareBubbleMaterial();
    ColourEffects();
    if (engine::SceneObject* bubble = bubbleModel.Get()) bubble->SetActive(false);
    CreatePools();
    CollectParts();
}

// Each early return keeps the built-in model, for example with no shop, with the default skin or
// with a skin that has no prefab. Otherwise the built-in model is switched off and a copy of the
// equipped one takes its place below the blob.
void Blob::ChooseSkin() {
    skinModel_ = Owner().GetComponentInChildren<Jellomo::SkinModel>();
    ShopManager* shop = ShopManager::Instance();
    if (!shop) return;
    const std::string skin = shop->CurrentSkin();
    if (skin.empty() || skin == ShopManager::DEFAULT_SKIN) return;
    const engine::assets::Prefab* model = shop->GetSkinModel(skin);
    Jellomo::SkinModel* builtIn = skinModel_.Get();
    if (!model || !builtIn) return;
    builtIn->Owner().SetActive(false);
    engine::SceneObject* copy = engine::assets::Instantiate(*model, &GetTransform());
    skinModel_ = copy ? copy->GetComponentInChildren<Jellomo::SkinModel>() : nullptr;
}

// The pickups, the gates and the burst effect's first child get the same material object as the
// bubble. The level has to be built by now, as Gameplay::Init does, or there are no elements to
// receive it.
void Blob::ShareBubbleMaterial() {
    engine::SceneObject* bubble = bubbleModel.Get();
    engine::Renderer* renderer = bubble ? bubble->GetComponentInChildren<engine::Renderer>(true) : nullptr;
    if (!renderer) return;
    const std::shared_ptr<engine::Material> material = renderer->SharedMaterial();
    if (Gameplay* game = Gameplay::Instance()) game->SetBubbleElementMaterial(material);
    if (engine::Renderer* shell = FirstChildRenderer(explodeFX.Get())) shell->SetSharedMaterial(material);
}

void Blob::ColourEffects() {
    const Jellomo::SkinModel* skin = skinModel_.Get();
    const engine::Color c = skin ? skin->mainColor : engine::Color(0, 0, 0, 1);
    if (engine::SceneObject* fx = explodeFX.Get())
        if (auto* particles = fx->GetComponentInChildren<engine::ParticleSystem>(true)) particles->SetStartColor(c);
    if (engine::SceneObject* splat = splatFX.Get())
        if (auto* renderer = splat->GetComponentInChildren<engine::Renderer>(true)) renderer->Material().SetColor(c);
}

void Blob::CreatePools() {
    CoolPool* pool = CoolPool::Instance();
    if (!pool) return;
    // Drops what the pools held before, so the tags are filled from this blob's templates.
    pool->Clear();
    pool->Init(EXPLODE_FX_TAG, explodeFX.Get(), POOL_SIZE);
    pool->Reserve(EXPLODE_FX_TAG, KNOCK_FX_SPARES);
    pool->Init(SPLAT_FX_TAG, splatFX.Get(), POOL_SIZE);
    pool->Reserve(SPLAT_FX_TAG, KNOCK_FX_SPARES);
    pool->Init(INCREASE_ANIMATION_TAG, increaseAnimation.Get(), POOL_SIZE);
    pool->Init(DECREASE_ANIMATION_TAG, decreaseAnimation.Get(), POOL_SIZE);
}

// Pairs each part with the renderer of the same type; if several renderers share a type, the last
// one found is used. blobMuscles keeps every part, while muscles keeps one entry per type, with a
// later part replacing an earlier one.
void Blob::CollectParts() {
    std::vector<BlobRenderer*> renderers;
    Owner().GetComponentsInChildren(renderers);
    blobRenderers.assign(renderers.begin(), renderers.end());
    std::vector<BlobMuscle*> parts;
    Owner().GetComponentsInChildren(parts);
    blobMuscles.assign(parts.begin(), parts.end());
    muscles.clear();
    muscles.reserve(kBlobTypeCount);
    for (BlobMuscle* part : parts) {
        part->blobRenderer = nullptr;
        for (BlobRenderer* renderer : renderers)
            if (renderer->type == part->type) part->blobRenderer = renderer;
        auto it = std::find_if(muscles.begin(), muscles.end(), [&](const auto& e) { return e.first == part->type; });
        if (it != muscles.end()) it->second = part;
        else muscles.emplace_back(part->type, part);
        part->SetBlob(this);
    }
}

BlobMuscle* Blob::Muscle(BlobType type) const {
    for (const auto& [t, part] : muscles)
        if (t == type) return part.Get();
    return nullptr;
}

bool Blob::Attached(BlobType type) const {
    const BlobMuscle* part = Muscle(type);
    return part && part->alive;
}

// The search order of the hierarchy, kept in blobMuscles, decides which lost part comes back
// first.
BlobMuscle* Blob::GetMissingMuscle() const {
    for (const auto& ref : blobMuscles)
        if (BlobMuscle* part = ref.Get(); part && !part->alive) return part;
    return nullptr;
}

// A hit on the body takes both arms and the head instead; the body part itself stays alive, so it
// can still be hit when everything else is gone.
void Blob::Disconnect(BlobMuscle& part) {
    if (part.type != BlobType::Body) {
        Disconnect(part.type);
        return;
    }
    Disconnect(BlobType::ArmLeft);
    Disconnect(BlobType::ArmRight);
    Disconnect(BlobType::Head);
}

// Works on exactly the given type, Body included, unlike the overload that takes a part. A part
// without a mesh is reported and left alone.
void Blob::Disconnect(BlobType type) {
    BlobMuscle* part = Muscle(type);
    if (!part || !part->blobRenderer) {
        engine::log::Error("Not found {}", NameOf(type));
        return;
    }
    part->Disconnect();
    UpdateAnimation();
    engine::Haptics::LightImpact();
}

void Blob::Connect(BlobType type) {
    BlobMuscle* part = Muscle(type);
    if (!part || !part->blobRenderer) {
        engine::log::Error("Not found {}", NameOf(type));
        return;
    }
    part->Connect();
    UpdateAnimation();
}

// One leg gives "oneleg", two give "run", none gives "crawl". With no legs, head or arms left,
// bubbleOnly is set and the bubble replaces the body mesh; with just the head left the figure
// still crawls as a body.
void Blob::UpdateAnimation() {
    bubbleOnly = false;
    const bool left = Attached(BlobType::LegLeft), right = Attached(BlobType::LegRight);
    std::string_view trigger = "run";
    if (left != right) {
        trigger = "oneleg";
    } else if (!left) {
        trigger = "crawl";
        bubbleOnly = !Attached(BlobType::Head) && !Attached(BlobType::ArmLeft) && !Attached(BlobType::ArmRight);
    }
    if (engine::Animator* animator = animator_.Get()) animator->SetTrigger(trigger);
    if (engine::SceneObject* bubble = bubbleModel.Get()) bubble->SetActive(bubbleOnly);
    if (BlobMuscle* body = Muscle(BlobType::Body))
        if (BlobRenderer* mesh = body->blobRenderer.Get()) {
            if (bubbleOnly) mesh->Hide();
            else mesh->Show();
        }
}

// currentSize holds the target at once and the scale follows over RESIZE_TIME. The previous tween
// is killed so that two of them don't pull the scale to different sizes.
void Blob::ResizeTo(float size) {
    resizeTween.Kill();
    resizeTween = engine::tween::Scale(GetTransform(), size, RESIZE_TIME);
}

void Blob::Increase() {
    if (BlobMuscle* missing = GetMissingMuscle()) Connect(missing->type);
    else Increase(growSize);
}

void Blob::Increase(float size) {
    currentSize += size;
    ResizeTo(currentSize);
}

// From size 1, a loss of 0.2 leaves 0.8 and the run goes on; a loss of 0.4 leaves 0.6, below
// BURST_SIZE, so the parts go and the run is lost.
void Blob::Decrease(float amount) {
    currentSize -= amount;
    ResizeTo(currentSize);
    UpdateAnimation();
    if (!(currentSize < BURST_SIZE)) return;
    for (std::size_t i = 0; i < muscles.size(); ++i) Disconnect(muscles[i].first);
    // Removing the last limb made UpdateAnimation switch the bubble on, so it has to be hidden
    // after the loop.
    if (engine::SceneObject* bubble = bubbleModel.Get()) bubble->SetActive(false);
    Dead();
}

void Blob::Decrease(IPlayerCollider& collider) {
    if (auto* part = dynamic_cast<BlobMuscle*>(&collider)) Disconnect(*part);
    // Checked after the part is off, so the knock that takes the last limb already finds the
    // bubble active and costs growSize as well.
    if (engine::SceneObject* bubble = bubbleModel.Get(); bubble && bubble->ActiveSelf()) Decrease(growSize);
    ShowKnockEffects();
}

void Blob::ShowKnockEffects() {
    CoolPool* pool = CoolPool::Instance();
    if (!pool) return;
    engine::Transform& self = GetTransform();
    if (engine::SceneObject* burst = pool->Spawn(EXPLODE_FX_TAG)) {
        burst->GetTransform().SetPosition(self.Position());
        pool->Despawn(EXPLODE_FX_TAG, burst, EXPLODE_FX_TIME);
    }
    if (engine::SceneObject* splat = pool->Spawn(SPLAT_FX_TAG)) {
        engine::Transform& t = splat->GetTransform();
        // The correction starts from the splat's current up direction, so a reused splat that
        // still has an old rotation also ends up aligned with the blob. The random spin about the
        // world's up axis then varies its look.
        t.SetRotation(FromToRotation(t.Up(), self.Up()) * t.Rotation());
        t.Rotate(engine::math::kUp, engine::Random::Range(0.f, 360.f), engine::Space::World);
        t.SetPosition(self.Position());
        pool->Despawn(SPLAT_FX_TAG, splat, SPLAT_FX_TIME);
    }
}

// Goes through the part overload, so the body part stays alive and the bubble comes up; HumanMode
// reverses this for each type.
void Blob::BubbleMode() {
    for (std::size_t i = 0; i < muscles.size(); ++i)
        if (BlobMuscle* part = muscles[i].second.Get()) Disconnect(*part);
}

void Blob::HumanMode() {
    for (std::size_t i = 0; i < muscles.size(); ++i) Connect(muscles[i].first);
}

void Blob::Dead() {
    if (Gameplay* game = Gameplay::Instance()) game->Lose();
}

// BlobElement

void BlobElement::Reflect(engine::Reflector& r) {
    Element::Reflect(r);
    r.Field("model", model);
    r.Field("render", render);
}

void BlobElement::SetMaterial(const std::shared_ptr<engine::Material>& material) {
    if (engine::Renderer* renderer = render.Get()) renderer->SetSharedMaterial(material);
}

// The touching part isn't used: the blob is reached through the current game's character, and
// Increase decides between regrowing and growing.
void BlobElement::OnHit(IPlayerCollider&) {
    Owner().SetActive(false);
    if (const Gameplay* game = Gameplay::Instance())
        if (const Jellomo::Character* character = game->Character())
            if (Blob* blob = character->Blob()) blob->Increase();
    SoundManager::Instance()->PlaySFX("DM-CGS-32", 0.8f);
}

// WinTrigger

void WinTrigger::OnTriggerEnter(engine::Collider& other) {
    // playerLayer is a layer index, compared directly and not as a mask.
    if (other.Owner().Layer() != playerLayer) return;
    Gameplay* game = Gameplay::Instance();
    // Tested before the trigger is switched off, so a contact outside a run doesn't use it up.
    if (!game || !game->IsPlaying()) return;
    Owner().SetActive(false);
    game->Land();
}

}  // namespace Jellomo
