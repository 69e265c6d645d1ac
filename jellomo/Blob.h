#pragma once
// The blob body: six body parts below the character's head. Obstacles knock parts off, pickups
// put them back or grow the figure, gates grow or shrink it; below a size of 0.7 it bursts.
#include "jellomo/Track.h"

#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Animator.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tween.h"

#include <array>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace Jellomo {

enum class BlobType { Head = 0, Body = 1, ArmLeft = 2, ArmRight = 3, LegLeft = 4, LegRight = 5 };
inline constexpr int kBlobTypeCount = 6;
inline constexpr std::array<std::string_view, kBlobTypeCount> kBlobTypeNames{"Head",     "Body",    "ArmLeft",
                                                                             "ArmRight", "LegLeft", "LegRight"};
inline std::span<const std::string_view> EnumNames(BlobType) { return kBlobTypeNames; }
inline std::string_view NameOf(BlobType type) { return kBlobTypeNames[static_cast<std::size_t>(type)]; }

class Blob;

// The visible mesh of one body part.
class BlobRenderer : public engine::Component {
    TWINRUN_COMPONENT("Jellomo.BlobRenderer")
public:
    BlobType type = BlobType::Body;

    void Hide() { Owner().SetActive(false); }
    void Show() { Owner().SetActive(true); }
    // Scene files write the type as "blobType": "type" names the component itself.
    void Reflect(engine::Reflector& r) override { r.Field("blobType", type); }
};

// Marks the equipped skin's model.
class SkinModel : public engine::Component {
    TWINRUN_COMPONENT("Jellomo.SkinModel")
public:
    engine::Color mainColor{1, 1, 1, 1};
    engine::Ref<engine::SceneObject> bubble;

    void Reflect(engine::Reflector& r) override {
        r.Field("mainColor", mainColor);
        r.Field("bubble", bubble);
    }
};

// One body part: the thing that touches track elements and hands them a hit.
class BlobMuscle : public engine::Component, public IPlayerCollider {
    TWINRUN_COMPONENT("Jellomo.BlobMuscle")
public:
    static constexpr float SCALE_TIME = 0.35f;

    BlobType type = BlobType::Body;
    bool alive = true;
    engine::Ref<BlobRenderer> blobRenderer;

    Jellomo::Blob* Blob() const { return blob_.Get(); }
    void SetBlob(Jellomo::Blob* blob) { blob_ = blob; }

    // Knocks the part off: it shrinks away and its mesh is hidden.
    void Disconnect();
    // Puts the part back: its mesh shows and it grows back.
    void Connect();

    void OnTriggerEnter(engine::Collider& other) override;
    // Scene files write the type as "blobType": "type" names the component itself.
    void Reflect(engine::Reflector& r) override { r.Field("blobType", type); }

private:
    engine::Ref<Jellomo::Blob> blob_;
    engine::tween::Tween scaleTween;
};

class Blob : public engine::Component {
    TWINRUN_COMPONENT("Jellomo.Blob")
public:
    static constexpr std::string_view EXPLODE_FX_TAG = "EXPLODE_FX_TAG";
    static constexpr std::string_view SPLAT_FX_TAG = "SPLAT_FX_TAG";
    static constexpr std::string_view INCREASE_ANIMATION_TAG = "INCREASE_ANIMATION_TAG";
    static constexpr std::string_view DECREASE_ANIMATION_TAG = "DECREASE_ANIMATION_TAG";
    static constexpr int POOL_SIZE = 2;
    // Knock effects made up front beyond the pools, for knocks close together (five at most within
    // an effect's time in any stored level with the bot).
    static constexpr int KNOCK_FX_SPARES = 6;
    static constexpr float BURST_SIZE = 0.7f;
    static constexpr float RESIZE_TIME = 0.35f;
    static constexpr float EXPLODE_FX_TIME = 5;
    // A splash stays on the road this long, then goes back to its pool for the next knock.
    static constexpr float SPLAT_FX_TIME = 5;

    // Scene settings.
    engine::Ref<engine::SceneObject> explodeFX;
    engine::Ref<engine::SceneObject> splatFX;
    engine::Ref<engine::SceneObject> increaseAnimation;
    engine::Ref<engine::SceneObject> decreaseAnimation;
    float growSize = 0.1f;

    void Init();
    float Size() const { return currentSize; }
    // Regrows the first missing part, or grows by growSize when none is missing.
    void Increase();
    void Increase(float size);
    // Knocks off the touching part and shows the knock's effects.
    void Decrease(IPlayerCollider& collider);
    // Shrinks; below 0.7 the body bursts.
    void Decrease(float amount);
    void Disconnect(BlobMuscle& part);
    void Disconnect(BlobType type);
    void Connect(BlobType type);
    BlobMuscle* GetMissingMuscle() const;
    void UpdateAnimation();
    void BubbleMode();
    void HumanMode();
    void Dead();

    engine::Animator* Animator() const { return animator_.Get(); }
    Jellomo::SkinModel* SkinModel() const { return skinModel_.Get(); }
    engine::SceneObject* BubbleModel() const { return bubbleModel.Get(); }
    bool BubbleOnly() const { return bubbleOnly; }
    BlobMuscle* Muscle(BlobType type) const;
    const std::vector<engine::Ref<BlobMuscle>>& BlobMuscles() const { return blobMuscles; }
    const std::vector<engine::Ref<BlobRenderer>>& BlobRenderers() const { return blobRenderers; }

    void Reflect(engine::Reflector& r) override;

private:
    void ChooseSkin();
    void ShareBubbleMaterial();
    void ColourEffects();
    void CreatePools();
    void CollectParts();
    void ResizeTo(float size);
    bool Attached(BlobType type) const;
    void ShowKnockEffects();

    std::vector<engine::Ref<BlobRenderer>> blobRenderers;
    std::vector<engine::Ref<BlobMuscle>> blobMuscles;
    engine::Ref<engine::Animator> animator_;
    engine::Ref<engine::SceneObject> bubbleModel;
    float currentSize = 1;
    // Body part by type, in the order the types were first found.
    std::vector<std::pair<BlobType, engine::Ref<BlobMuscle>>> muscles;
    engine::Ref<Jellomo::SkinModel> skinModel_;
    engine::tween::Tween resizeTween;
    bool bubbleOnly = false;
};

// The pickup that regrows the body.
class BlobElement : public Element {
    TWINRUN_COMPONENT("Jellomo.BlobElement", Element)
public:
    engine::Ref<engine::SceneObject> model;
    engine::Ref<engine::Renderer> render;

    void Init() override {}
    void ManualValidate() override { Init(); }
    void SetMaterial(const std::shared_ptr<engine::Material>& material);
    void OnHit(IPlayerCollider& collider) override;
    void Reflect(engine::Reflector& r) override;
};

// Starts the landing when the runner passes it.
class WinTrigger : public engine::Component {
    TWINRUN_COMPONENT("Jellomo.WinTrigger")
public:
    int playerLayer = 9;

    void OnTriggerEnter(engine::Collider& other) override;
    void Reflect(engine::Reflector& r) override { r.Field("playerLayer", playerLayer); }
};

}  // namespace Jellomo
