#pragma once
// A bot for unattended runs: taps the start control, then steers with the same pointer drag a
// player would. Each frame it weighs every lane against what lies ahead: pickups, gems, keys and
// good gates to take, the wall lane of the lowest tier, bonus balloons through their middle, and
// obstacles, mace gates and the sweep of moving obstacles to keep clear of.
#include "jellomo/Track.h"

#include "framework/BotFinger.h"

#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"

#include <string_view>
#include <vector>

class Level;

namespace Jellomo {

class BlobMuscle;
class Character;
class Gameplay;

class AutoPlay : public engine::Component {
    TWINRUN_COMPONENT("Jellomo.AutoPlay")
public:
    static constexpr std::string_view START_CONTROL = "GameplayJM/Canvas/TapToStart";
    static constexpr int START_DELAY_FRAMES = 10;
    static constexpr float LOOK_AHEAD = 14;
    static constexpr float ROAD_LIMIT = 2.6f;
    static constexpr float LANE_STEP = 0.2f;
    // The figure's half width when its body parts can't be measured.
    static constexpr float BODY_HALF_WIDTH = 0.75f;
    // Room kept between the figure and anything harmful.
    static constexpr float SAFETY = 0.15f;
    // How deep the figure must reach into something it wants to touch it for sure.
    static constexpr float AIM = 0.3f;
    // How near the middle of a bonus balloon the head must pass for the balloon to pay.
    static constexpr float BALLOON_AIM = 0.5f;
    // Things nearer than this are met before the figure can change lanes: every lane on the way
    // from where it is to where it goes must be clear of them.
    static constexpr float SWEEP_AHEAD = 1.2f;

    bool quitWhenOver = false;  // ends the program a second after the run ends

    void OnFrame() override;
    void Reflect(engine::Reflector& r) override { r.Field("quitWhenOver", quitWhenOver); }

    // How much the bot wants the head at lateral offset x (in the character's frame).
    float LaneScore(float x, float currentX);

private:
    struct Target {
        engine::Ref<engine::Collider> collider;
        engine::Ref<Element> element;
    };
    // Something within reach this frame, in the character's frame.
    struct Ahead {
        float left, right;  // lateral span
        float value;        // what touching it is worth, nearer ones more; negative for harm
        bool trunkOnly;     // only the trunk touches it (material walls)
        bool sweep;         // met before the figure can change lanes
        bool aimed;         // good things: the figure must reach well into the span
    };
    // Where the figure's body parts reach sideways from the head, in the character's frame.
    struct Figure {
        float left = -BODY_HALF_WIDTH, right = BODY_HALF_WIDTH;  // whole figure
        float trunk = 0;                                         // the trunk's centre
        float back = BODY_HALF_WIDTH;                            // reach behind its centre
    };
    // Lateral and forward extents of a collider in the character's frame.
    struct Span {
        float left, right, nearZ, farZ;
    };

    void CollectTargets(::Level& level, const Character& character);
    void MeasureFigure(const Character& character);
    // Fills ahead_ from the targets: once a frame, shared by every lane.
    void GatherAhead();
    void AddAhead(const Target& target, const engine::Mat4& toCharacter);
    void AddLanes(const Element& element, const engine::Mat4& toCharacter, const Span& span);
    void Push(float left, float right, float value, const Span& span, bool trunkOnly, bool aimed);
    // currentX is where the head is, lastX the lane chosen the frame before.
    float ScoreLane(float x, float currentX, float lastX) const;
    bool Touches(const Ahead& a, float x, float currentX) const;
    void Steer(Gameplay& game);
    // What touching the element is worth: positive for things to take, negative for harm.
    static float Worth(const Element& element);

    std::vector<Target> targets_;
    std::vector<Ahead> ahead_;
    struct Part {
        engine::Ref<BlobMuscle> muscle;
        engine::Ref<engine::Collider> collider;
    };
    std::vector<Part> parts_;  // the figure's body parts
    Figure figure_;
    float lane_ = 0;  // the lane steered to last
    engine::Ref<::Level> level_;
    int initFrames_ = 0;
    int overFrames_ = 0;
    framework::BotFinger finger_;
};

}  // namespace Jellomo
