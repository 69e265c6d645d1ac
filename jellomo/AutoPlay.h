#pragma once
// A bot for unattended runs: taps the start control, then steers with the same pointer drag a
// player would, towards pickups and good gates and away from obstacles and bad gates ahead.
#include "jellomo/Track.h"

#include "framework/BotFinger.h"

#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"

#include <string_view>
#include <vector>

class Level;

namespace Jellomo {

class Gameplay;

class AutoPlay : public engine::Component {
    TWINRUN_COMPONENT("Jellomo.AutoPlay")
public:
    static constexpr std::string_view START_CONTROL = "GameplayJM/Canvas/TapToStart";
    static constexpr int START_DELAY_FRAMES = 10;
    static constexpr float LOOK_AHEAD = 14;
    static constexpr float ROAD_LIMIT = 2.6f;
    static constexpr float LANE_STEP = 0.2f;
    static constexpr float BODY_HALF_WIDTH = 0.75f;

    bool quitWhenOver = false;  // ends the program a second after the run ends

    void OnFrame() override;
    void Reflect(engine::Reflector& r) override {
        r.Field("quitWhenOver", quitWhenOver);
    }

    // How much the bot wants the head at lateral offset x (in the character's frame).
    float LaneScore(float x, float currentX);

private:
    struct Target {
        engine::Ref<engine::Collider> collider;
        engine::Ref<Element> element;
    };
    // A target within reach this frame, in the character's frame.
    struct Ahead {
        float x;       // lateral offset
        float reach;   // how near a lane must come to touch it
        float value;   // what touching it is worth, nearer ones more
    };
    void CollectTargets(::Level& level);
    // Fills ahead_ from the targets: once a frame, shared by every lane.
    void GatherAhead();
    float ScoreLane(float x, float currentX) const;
    void Steer(Gameplay& game);
    // +1 for things worth touching, -1 for things to avoid, 0 for neither.
    static int Worth(const Element& element);

    std::vector<Target> targets_;
    std::vector<Ahead> ahead_;
    engine::Ref<::Level> level_;
    int initFrames_ = 0;
    int overFrames_ = 0;
    framework::BotFinger finger_;
};

}  // namespace Jellomo
