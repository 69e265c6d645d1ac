#pragma once
// The world's tween pool and its per-frame pass (frame step 4: game time, then real time).
//
// Records live in fixed chunks, so a record never moves while callbacks create more; a freed
// record keeps its step list's capacity for the next tween. Handles carry a serial that no other
// record of the process ever gets, so a handle outlives its tween harmlessly.
#include "engine/core/InlineFunction.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine::tween {

enum class Property : std::uint8_t {
    None,  // a delayed call: only time passes
    Sequence,
    Position,
    LocalPosition,
    LocalScale,
    Rotation,
    LocalRotation,
    Jump,
    LocalJump,
    Custom,  // through get and set
};

inline constexpr std::uint32_t kNoRecord = 0xffffffffu;
inline constexpr float kBeforeStart = -1e30f;

struct Step {
    enum class Place : std::uint8_t { Append, Join, Insert, Interval };
    std::uint32_t record = kNoRecord;  // none for an interval
    Place place = Place::Append;
    float at = 0;     // Insert: the time; Interval: the length
    float start = 0;  // laid out when the sequence first runs
    float length = 0;
    bool done = false;  // completed in the current cycle
};

// Fields the per-frame pass reads come first, so a running tween touches few cache lines.
struct alignas(64) Record {
    std::uint32_t serial = 0;  // 0 while free
    Property property = Property::None;
    RotateMode rotateMode = RotateMode::Shortest;
    std::int8_t axis = -1;  // -1: every component; 0, 1, 2: x, y or z only
    Ease ease = kDefaultEase;
    LoopType loopType = LoopType::Restart;
    bool realTime = false;
    bool relative = false;
    bool fixedStart = false;  // start and end known already (From, Value)
    bool started = false;     // start value taken
    bool laidOut = false;
    bool dead = false;
    std::uint32_t parent = kNoRecord;  // the sequence driving this record
    double elapsed = 0;
    Handle target;  // slot 0: none
    float delay = 0;
    float duration = 0;
    int loops = 1;
    int jumps = 1;
    float jumpHeight = 0;
    Vec4 start{0};
    Vec4 end{0};
    std::function<void()> onStep;
    // Sequences: the steps and where the sweep stands in the current cycle.
    std::vector<Step> steps;
    long long cycle = 0;
    float lastTime = kBeforeStart;
    long long bornFrame = 0;
    Quat startRotation{1, 0, 0, 0};
    Quat endRotation{1, 0, 0, 0};
    // Custom tweens: inline, so wrapping a caller's std::function allocates nothing more.
    InlineFunction<Vec4(), 48> get;
    InlineFunction<void(const Vec4&), 48> set;
    std::function<void()> onComplete;
};

class TweenSystem : public System {
public:
    explicit TweenSystem(World& world);

    void OnAnimate() override;

    Tween Create(Property property, const Object* target);
    // The live record of a handle; null once it finished, was killed or lost its target.
    Record* Find(Tween t);
    const Record* Find(Tween t) const;

    void Kill(Tween t, bool complete);
    int KillAll(const Object& target, bool complete);
    bool IsTweening(const Object& target) const;
    void From(Tween t, const Vec4* start);  // null: the end value becomes the start
    void AddStep(Tween sequence, Tween step, Step::Place place, float at);
    float Duration(Tween t);
    // Top-level tweens and sequences still running.
    int ActiveCount() const;

private:
    static constexpr std::uint32_t kChunk = 256;

    Record& At(std::uint32_t index) { return chunks_[index / kChunk][index % kChunk]; }
    const Record& At(std::uint32_t index) const { return chunks_[index / kChunk][index % kChunk]; }
    void Grow();
    void Free(std::uint32_t index);
    void Compact();

    void Advance(bool realTime, float delta, long long frame);
    bool Goto(Record& r, double time);
    void Begin(Record& r);
    void Apply(Record& r, float progress);
    Vec4 Read(Record& r);
    void SweepSequence(Record& s, long long cycle, float time);
    void SweepSteps(Record& s, float time);
    void Rewind(Record& s);
    void Layout(Record& s);
    double Length(Record& r);
    void Finish(Record& r);
    void CompleteNow(Record& r);
    bool TargetsAlive(const Record& r) const;
    bool Touches(const Record& r, Handle target) const;
    bool IsAncestor(std::uint32_t candidate, std::uint32_t index) const;

    World& world_;
    std::vector<std::unique_ptr<Record[]>> chunks_;
    std::vector<std::uint32_t> free_;
    std::vector<std::uint32_t> order_;  // top-level records in creation order
    int passing_ = 0;
};

}  // namespace engine::tween
