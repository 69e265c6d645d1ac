#pragma once
// The level parts of the blob track besides road pieces: the flight between two road pieces, the
// gate corridor that ends the level, and the stretch with bonus balloons.
#include "jellomo/Track.h"

#include "engine/core/Reflect.h"

#include <vector>

namespace Jellomo {

class BonusCoinElement;
class GateElement;

// A function of t on [0, 1]: keys (t, value) joined by straight lines, flat beyond the ends;
// without keys it is the constant 1.
struct FlyCurve {
    std::vector<engine::Vec2> keys;

    float Evaluate(float t) const;
    void Reflect(engine::Reflector& r) { r.Field("keys", keys); }
};

// The runner's point at t on an arc from start to end lifted by curve(t) × height.
engine::Vec3 FlightPoint(engine::Vec3 start, engine::Vec3 end, const FlyCurve& curve, float height, float t);

class AirLine : public LevelPart {
    TWINRUN_COMPONENT("Jellomo.AirLine", LevelPart)
public:
    float length = 100;
    FlyCurve flyCurve;
    float flyHeight = 3;

    void Init() override;
    engine::Vec3 GetPointAtTime(float t) override;
    engine::Quat GetDirectionAtTime(float t) override;
    float Length() const override { return length; }
    engine::Vec3 EndPoint() const override;
    engine::Vec3 OutDirection() const override;
    bool IsAirLine() const override { return true; }
    void Enter() override;

    void Reflect(engine::Reflector& r) override;

private:
    engine::Vec3 flyingPosition{0, 0, 0};
};

// A part flown straight along its forward for length: the arc from its position to its end point,
// lifted by flyCurve × flyHeight, facing its forward all the way.
class StraightFlight : public LevelPart {
    TWINRUN_COMPONENT_BASE(LevelPart)

    FlyCurve flyCurve;
    float flyHeight = 3;
    float length = 10;

    engine::Vec3 GetPointAtTime(float t) override;
    engine::Quat GetDirectionAtTime(float t) override;
    float Length() const override { return length; }
    engine::Vec3 EndPoint() const override;
    engine::Vec3 OutDirection() const override;

    void Reflect(engine::Reflector& r) override;
};

class FinishLine : public StraightFlight {
    TWINRUN_COMPONENT("Jellomo.FinishLine", StraightFlight)
public:
    static constexpr int MIN_GATES = 5;

    engine::Ref<engine::SceneObject> winTrigger;

    void Init() override;
    bool IsAirLine() const override { return true; }
    void Enter() override;

    int Amount() const { return amount; }
    const std::vector<engine::Ref<GateElement>>& Elements() const { return elements; }

    void Reflect(engine::Reflector& r) override;

private:
    std::vector<engine::Ref<GateElement>> elements;
    int amount = 5;
};

class FinishLinePlus : public StraightFlight {
    TWINRUN_COMPONENT("Jellomo.FinishLinePlus", StraightFlight)
public:
    std::vector<engine::Color> colors;
    std::vector<engine::Color> textColors;
    float start = 25;
    float spacing = 5;
    float minFogDistance = 20;
    float maxFogDistance = 25;
    std::vector<engine::Ref<BonusCoinElement>> bonusElements;

    void Init() override {}
    bool IsAirLine() const override { return false; }
    void Enter() override;
    void Exit() override { active = false; }
    bool Active() const { return active; }

    // Fades the balloons by their distance from the character's head.
    void OnFrame() override;
    void Reflect(engine::Reflector& r) override;

private:
    bool active = false;
};

}  // namespace Jellomo
