#pragma once
// A bot for unattended stilt runs. It plays with the pointer only, as a player would: it holds
// the finger down to walk, drags it to change lanes and lifts it to stand. It reads the formulas of
// the gates and hazards ahead and picks, row by row, the lanes that leave the runner tallest and
// heaviest; it waits in front of moving hazards until walking on clears them.
#include "framework/BotFinger.h"

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"

#include <cstdint>
#include <vector>

namespace Stiltano {

class Gameplay;
class Player;
class PlayerController;

class AutoPlay : public engine::Component {
    TWINRUN_COMPONENT("Stiltano.AutoPlay")
public:
    static constexpr int START_DELAY_FRAMES = 20;
    static constexpr int QUIT_DELAY_FRAMES = 60;
    static constexpr float LOOK_AHEAD = 40;
    static constexpr int SEARCH_ROWS = 4;
    static constexpr float LANE_STEP = 0.25f;
    static constexpr float LANE_LIMIT = 4;       // the runner's reach either side: road half-width less its radius
    static constexpr float EDGE_MARGIN = 0.3f;   // lanes this close to an item's edge are too close to call
    static constexpr float ROW_DEPTH = 1.5f;     // items closer than this along the road make one row
    static constexpr float WAIT_HORIZON = 1.1f;  // seconds of walking checked against moving hazards
    static constexpr int MAX_ITEMS = 256;
    static constexpr int MAX_WAIT_FRAMES = 480;  // in front of one hazard
    static constexpr float APPROACH = 14;        // a moving hazard this far ahead sets the lane
    static constexpr float SWEEP_REACH = 6;      // how far along the road a moving hazard can reach

    bool quitWhenOver = false;  // ends the program a second after the result opens
    bool seekWorst = false;     // plays to lose: shows that a level can be lost

    void Reflect(engine::Reflector& r) override {
        r.Field("quitWhenOver", quitWhenOver);
        r.Field("seekWorst", seekWorst);
    }
    void OnFrame() override;

    // The state of the runner the search carries: height, weight and gems, in game units.
    struct Body {
        float tall = 0.2f, weight = 0.2f;
        int gems = 0;
        bool Dead() const { return weight <= 0 || tall <= 0.1f; }
    };
    enum class Kind : std::uint8_t { TallGate, WeightGate, Scaler, Bomb, Cutter, Barrier, Gem, Kicker };
    // A formula's effect on a value counted in hundredths: round(a × hundredths + b).
    struct Change {
        double a = 1, b = 0;
        bool valid = false;
        float Apply(float value) const;
    };
    static Change ChangeOf(std::string_view formula, bool tall);
    // One trigger item on the road, as the bot sees it.
    struct Item {
        Kind kind;
        Change tall, weight;  // of its height and weight formulas
        engine::Ref<engine::Component> item;
        engine::Ref<engine::Collider> collider;
        bool moving = false;
        float period = 0;  // seconds after which a moving item is where it was
        float z = 0;       // along the road, at collection
        float halfWidth = 0;
        float x = 0;  // across the road, in the runner's frame
    };
    // The body after the item acts on it, as the item's own code would change it.
    static Body Apply(const Item& item, Body body);

private:
    struct Sample {
        float time;
        engine::Vec3 position;
        engine::Quat inverseRotation;  // takes world directions into the item's frame
    };
    struct Track {
        int item;
        std::vector<Sample> samples;  // ring of the last period and a half
        std::size_t next = 0;
        bool full = false;
        std::vector<float> exposure;  // per lane, measured once
    };

    void Collect(Gameplay& game, PlayerController& controller);
    void Record(float now);
    float ChooseLane(float runnerZ, float currentX, const Body& body, float radius) const;
    float Search(int row, int depth, float x, const Body& body, float radius, float runnerZ) const;
    float RowEnd(int row) const;
    void FindOptions(float radius);
    bool Touches(const Item& item, float x, float radius) const;
    float CrossingLane(float runnerZ, float planned, float radius);
    void Measure(Track& track, float radius);
    bool WalkingIsSafe(float now, engine::Vec3 runner, float x, float speed, float radius, bool standing) const;
    bool Predict(const Track& track, float time, Sample& out) const;
    static bool Hits(const engine::ColliderShape& shape, const Sample& pose, engine::Vec3 runner, float radius);

    std::vector<Item> items_;
    std::vector<int> rows_;                    // first item index of each row of static items, in road order
    std::vector<int> order_;                   // static item indices in road order
    std::vector<std::vector<float>> options_;  // lanes worth telling apart, per row
    std::vector<Track> tracks_;
    engine::Ref<Gameplay> game_;
    engine::Ref<engine::SceneObject> frame_;  // the runner's parent: the road's frame
    int waitFrames_ = 0;
    int standingFrames_ = 0;
    int overFrames_ = 0;
    float clock_ = 0;
    framework::BotFinger finger_;
};

}  // namespace Stiltano
