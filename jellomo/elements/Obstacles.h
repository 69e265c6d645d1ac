#pragma once
// The blob game's harmful track elements: knock-off obstacles, lane obstacles and material walls.
#include "jellomo/elements/Element.h"

#include "engine/physics/Collider.h"
#include "engine/tween/Tween.h"

#include <vector>

namespace Jellomo {

// The lane a point at local x falls in, for n lanes each s wide, centred on x = 0; lanes outside
// [0, n - 1] come out as they fall.
int LaneIndex(float x, float s, int n);

// Knocks the touching body part off.
class SimpleObstacle final : public Element {
    TWINRUN_COMPONENT("Jellomo.SimpleObstacle", Element)
public:
    void Init() override {}
    void OnHit(IPlayerCollider& collider) override;
};

// Blocks switched on or off one by one, each with its own box collider on the obstacle.
class BlockObstacle final : public Element {
    TWINRUN_COMPONENT("Jellomo.BlockObstacle", Element)
public:
    void Init() override;
    void OnHit(IPlayerCollider& collider) override;
    void ManualValidate() override { Init(); }
    void Reflect(engine::Reflector& r) override;

    std::vector<engine::Ref<engine::SceneObject>> blocks;
    std::vector<bool> actives;
    std::vector<engine::Ref<engine::BoxCollider>> colliders;
};

// Moves back and forth between two local points forever.
class PatrolObstacle final : public Element {
    TWINRUN_COMPONENT("Jellomo.PatrolObstacle", Element)
public:
    void Init() override;
    void OnHit(IPlayerCollider& collider) override;
    void ManualValidate() override;
    void Reflect(engine::Reflector& r) override;

    engine::Vec3 start{0};
    engine::Vec3 end{0};
    float time = 1;
    float delay = 0.5f;
    engine::tween::Ease ease = engine::tween::Ease::Linear;
    engine::Ref<engine::SceneObject> move;
    bool random = false;
    engine::tween::Tween mySequence;
};

// Turns to the given local Euler angles again and again.
class SpinObstacle final : public Element {
    TWINRUN_COMPONENT("Jellomo.SpinObstacle", Element)
public:
    void Init() override;
    void OnHit(IPlayerCollider& collider) override;
    void Reflect(engine::Reflector& r) override;

    engine::Vec3 end{0};
    float time = 1;
    engine::tween::Ease ease = engine::tween::Ease::Linear;
    engine::Ref<engine::SceneObject> move;
    engine::tween::Tween mySequence;
};

// Knocks off the first body part that touches it and bursts into fragments.
class BreakObstacle final : public Element {
    TWINRUN_COMPONENT("Jellomo.BreakObstacle", Element)
public:
    void Init() override {}
    void OnHit(IPlayerCollider& collider) override;
    void Reflect(engine::Reflector& r) override;

    std::vector<engine::Ref<engine::SceneObject>> fragments;

private:
    bool acted_ = false;
};

// A stack of unit cubes (its children, bottom first) with a box collider as tall as the stack.
class ColumnBox final : public engine::Component {
    TWINRUN_COMPONENT("Jellomo.ColumnBox")
public:
    void Reflect(engine::Reflector& r) override;

    int Height() const { return height_; }
    // Shows the lowest h cubes and fits the collider to them; 0 (or less) hides the column.
    void SetHeight(int h);
    void Increase() { SetHeight(height_ + 1); }
    void Decrease() { SetHeight(height_ - 1); }

    engine::Ref<engine::BoxCollider> boxCollider;

private:
    int height_ = 0;
};

// Stacks of boxes across the road; a hit takes one box off the stack of its lane.
class BoxObstacle final : public Element {
    TWINRUN_COMPONENT("Jellomo.BoxObstacle", Element)
public:
    void Init() override;
    void OnHit(IPlayerCollider& collider) override;
    void ManualValidate() override { Init(); }
    void Reflect(engine::Reflector& r) override;

    std::vector<engine::Ref<ColumnBox>> columns;
    std::vector<int> heights;
};

// One cube per lane, each absorbing as many hits as its value.
class CubeObstacle final : public Element {
    TWINRUN_COMPONENT("Jellomo.CubeObstacle", Element)
public:
    void Init() override;
    void OnHit(IPlayerCollider& collider) override;
    void ManualValidate() override { Init(); }
    void Reflect(engine::Reflector& r) override;

    std::vector<engine::Ref<engine::SceneObject>> cubes;
    std::vector<int> values;

private:
    // The lane width, read from the first cube at Init: a burst cube shrinks to nothing.
    float laneWidth_ = 0;
};

// A wall of material blocks, one tier (0 to 2) per lane, that shrinks the blob when its trunk
// runs into it; an empty lane (tier below 0) switches the wall off.
class MaterialObstacle final : public Element {
    TWINRUN_COMPONENT("Jellomo.MaterialObstacle", Element)
public:
    static constexpr int TIER_COUNT = 3;

    void Init() override;
    void OnHit(IPlayerCollider& collider) override;
    void ManualValidate() override { Init(); }
    void Reflect(engine::Reflector& r) override;

    // The smallest tier (0 for a wall without lanes).
    int MinValue() const;
    // How much a hit on a lane of that tier shrinks the blob, and the punch volume.
    static float ShrinkAmount(int tier) { return 0.05f + 0.05f * static_cast<float>(tier); }
    static float PunchVolume(int tier) { return 0.2f + 0.25f * static_cast<float>(tier); }

    std::vector<engine::Ref<engine::SceneObject>> blockMaterials;
    std::vector<int> values;
    bool hited = false;
    float hitSpeed = 0;
    engine::Ref<engine::BoxCollider> boxCollider;
};

// A placeholder kind: reports that it has no behaviour.
class Obstacle final : public Element {
    TWINRUN_COMPONENT("Jellomo.Obstacle", Element)
public:
    void Init() override;
    void OnHit(IPlayerCollider& collider) override;
};

// Marks a coloured block; no behaviour.
class ColorBlock final : public engine::Component {
    TWINRUN_COMPONENT("Jellomo.ColorBlock")
};

}  // namespace Jellomo
