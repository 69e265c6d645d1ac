/*
 * Drives the stilt runner through a simulated finger, deciding afresh each frame whether to walk
 * and towards which lane. When a new game appears, its trigger items are collected once and split:
 * still ones are sorted into rows along the road, moving ones get a ring of recorded poses. A
 * depth-limited search over the rows picks the lane, and a nearby moving hazard may then replace
 * it with the lane that hazard sweeps least. Moving hazards are taken to repeat, so their future
 * poses are read from the recording one period back. Recording therefore has to run every frame,
 * before any decision that relies on it.
 */
#include "stiltano/AutoPlay.h"

#include "stiltano/FinishLine.h"
#include "stiltano/Formula.h"
#include "stiltano/Gameplay.h"
#include "stiltano/Items.h"
#include "stiltano/Player.h"
#include "stiltano/PlayerController.h"

#include "framework/RunnerMotion.h"
#include "framework/Stiltano.h"

#include "engine/core/Clock.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

namespace Stiltano {
namespace {

constexpr float kDeadScore = -1e6f;
constexpr float kFrameTime = 1 / 60.f;
constexpr float kCrossingStep = 0.5f;  // between the lanes measured in front of a moving hazard
// Both ends count, hence the extra one: 2 * 4 / 0.5 + 1 = 17 lanes, from -4 to 4.
constexpr int kCrossingLanes = static_cast<int>(2 * AutoPlay::LANE_LIMIT / kCrossingStep) + 1;

// The item's own trigger volume, with what moves it: a Spin or Patrol whose moved part holds it.
float MovingPeriod(engine::Component& item) {
    // Climbs from the item towards the root and takes the first mover whose moved part holds the
    // item. A Spin repeats after its time. A Patrol has to go out and come back, so a sleep of 1
    // and a time of 2 give 2 * (1 + 2) = 6 seconds.
    for (engine::Transform* t = &item.GetTransform(); t; t = t->Parent()) {
        engine::SceneObject& o = t->Owner();
        if (const auto* spin = o.GetComponent<Spin>();
            spin && spin->move && item.GetTransform().IsChildOf(spin->move->GetTransform()))
            return spin->time;
        if (const auto* patrol = o.GetComponent<Patrol>();
            patrol && patrol->move && item.GetTransform().IsChildOf(patrol->move->GetTransform()))
            return 2 * (patrol->sleep + patrol->time);
    }
    // Zero marks a still item; Collect relies on this to choose between rows and tracks.
    return 0;
}

float HalfWidth(const engine::ColliderShape& shape) {
    return shape.kind == engine::ColliderShape::Kind::Box ? shape.halfExtents.x : shape.radius;
}

// Asked again at each use, because an item may be destroyed, disabled or deactivated after Collect
// stored it. The references are checked before anything is read through them.
bool Armed(const AutoPlay::Item& item) {
    const engine::Collider* c = item.collider.Get();
    return c && item.item && c->Enabled() && c->IsTrigger() && c->Owner().ActiveInHierarchy();
}

}  // namespace

// Reduces a formula to a straight line by evaluating it at 0 and at 1, which is exact only for
// formulas linear in the value. A value of 1 is 100 hundredths, hence the division. If the results
// are 50 and 250, then b = 50 and a = 2. An empty formula, or one that fails to evaluate, leaves
// the change invalid, and Apply then returns the value untouched.
AutoPlay::Change AutoPlay::ChangeOf(std::string_view formula, bool tall) {
    Change change;
    if (formula.empty()) return change;
    const std::optional<double> at0 = formula::Evaluate(formula::Expression(0, formula, tall), nullptr);
    const std::optional<double> at1 = formula::Evaluate(formula::Expression(1, formula, tall), nullptr);
    if (!at0 || !at1) return change;
    change.b = *at0;
    change.a = (*at1 - *at0) / 100;
    change.valid = true;
    return change;
}

float AutoPlay::Change::Apply(float value) const {
    if (!valid) return value;
    // The value is first rounded to whole hundredths, so float noise doesn't reach the formula.
    // With a = 2 and b = 50, 0.3 becomes 30, then 110, then 1.1.
    return static_cast<float>(engine::math::RoundToInt(static_cast<float>(a * std::round(value * 100) + b))) / 100;
}

AutoPlay::Body AutoPlay::Apply(const Item& item, Body body) {
    switch (item.kind) {
        case Kind::TallGate:
        case Kind::Cutter: body.tall = item.tall.Apply(body.tall); break;
        case Kind::WeightGate: body.weight = item.weight.Apply(body.weight); break;
        case Kind::Scaler:
        case Kind::Bomb:
            body.weight = item.weight.Apply(body.weight);
            body.tall = item.tall.Apply(body.tall);
            break;
        case Kind::Barrier:
            // Only the larger measure is changed, and a tie goes to height. Which one is hit thus
            // depends on the items applied before, so the search must apply items in road order.
            if (body.weight > body.tall) body.weight = item.weight.Apply(body.weight);
            else body.tall = item.tall.Apply(body.tall);
            break;
        case Kind::Gem: body.gems += Gem::kValue; break;
        case Kind::Kicker: break;
    }
    return body;
}

void AutoPlay::OnFrame() {
    Gameplay* game = Gameplay::Instance();
    PlayerLoader* loader = game ? game->PlayerLoader() : nullptr;
    PlayerController* controller = loader ? loader->Owner().GetComponentInParent<PlayerController>() : nullptr;
    Player* body = loader ? loader->Player.Get() : nullptr;
    if (!controller || !body) return;
    // A different Gameplay object means the stored items belong to another level. They are
    // gathered again, and the clock restarts together with the emptied tracks, so sample times in
    // a ring never run backwards.
    if (game_.Get() != game) {
        Collect(*game, *controller);
        waitFrames_ = 0;
        clock_ = 0;
        finger_.Forget();
    }
    clock_ += engine::Time::Delta();
    // Runs before the early returns below, so hazards are also watched during the start delay and
    // while the runner stands. Predict has nothing to go on until a period has been seen.
    Record(clock_);

    if (body->Out() || FinishLine::Finished || !controller->Enabled()) {
        finger_.Release();
        // The counter comes last in the condition, so it advances only on frames where the result
        // scene is found. Testing for equality makes Quit run once, on the 60th such frame.
        if (quitWhenOver &&
            Owner().GetWorld().FindScene(framework::kStiltSceneNames[static_cast<std::size_t>(SceneID::Result)]) &&
            ++overFrames_ == QUIT_DELAY_FRAMES)
            Owner().GetWorld().Quit();
        return;
    }
    // Counts from 1 on the frame of collection, so the first 19 frames do nothing and the 20th is
    // the first to steer.
    if (++waitFrames_ < START_DELAY_FRAMES) return;

    const engine::Camera* camera = engine::Camera::Main(Owner().GetWorld());
    engine::SceneObject* frame = frame_.Get();
    if (!camera || !frame) return;
    const engine::Transform& runner = controller->GetTransform();
    const engine::Vec3 local = runner.LocalPosition();
    const float radius = controller->character ? controller->character->Radius() : 0.5f;
    // Gems start at 0 because the search only compares lanes with each other; a total already
    // collected would add the same to each.
    const Body now{body->Tall(), body->Weight(), 0};
    float lane = ChooseLane(local.z, local.x, now, radius);
    lane = CrossingLane(local.z, lane, radius);

    const engine::Vec3 world = runner.Position();
    const engine::Vec3 laneWorld = frame->GetTransform().TransformPoint({lane, local.y, local.z});
    // The finger stays down during a jump, when the way ahead is clear, or when standing here
    // would be hit too, since waiting then gains nothing. The lane is turned into world
    // coordinates first because hazard poses are recorded in world space.
    const bool walk = controller->Jumping() ||
                      WalkingIsSafe(clock_, world, laneWorld.x, controller->Speed(), radius, false) ||
                      !WalkingIsSafe(clock_, world, world.x, 0, radius, true);
    // A player who finds no gap goes through after a while.
    standingFrames_ = walk ? 0 : standingFrames_ + 1;
    // The 480th standing frame in a row presses on, about 8 seconds at 60 frames a second. The
    // count keeps growing until a frame is judged fit for walking, so the runner doesn't stop
    // again halfway through the hazard.
    if (!walk && standingFrames_ < MAX_WAIT_FRAMES) {
        finger_.Release();
        return;
    }
    // Pressing and steering take separate frames: the finger goes down with the runner's current
    // x, and is dragged towards the lane from the next frame on. After a release it has to be
    // pressed again before it can steer.
    if (!finger_.Pressed()) finger_.Press(*camera, framework::DragSteer::TOUCH_DEPTH, local.x);
    else finger_.SteerTo(*camera, framework::DragSteer::TOUCH_DEPTH, framework::DragSteer::DRAG_SCALE, lane);
}

// Rebuilds everything derived from the level. The order matters: items first, then tracks and road
// order, then rows, and lane options last, since each step reads the one before. Rows, order and
// tracks hold indices into items_, so that list must not be reordered or shortened afterwards.
void AutoPlay::Collect(Gameplay& game, PlayerController& controller) {
    game_ = &game;
    engine::Transform* parent = controller.GetTransform().Parent();
    // Positions along and across the road are measured in the runner's parent, or in the runner's
    // own object when it has no parent.
    frame_ = parent ? &parent->Owner() : &controller.Owner();
    const engine::Transform& frame = frame_->GetTransform();
    items_.clear();
    tracks_.clear();
    order_.clear();
    rows_.clear();
    items_.reserve(MAX_ITEMS);

    auto add = [&](Kind kind, engine::Component& c) {
        engine::Collider* collider = c.Owner().GetComponent<engine::Collider>();
        // Items without a collider on the same object are left out. Past MAX_ITEMS the rest are
        // dropped in gathering order, so kickers and gems go before gates do.
        if (!collider || items_.size() >= MAX_ITEMS) return;
        Item item{kind, {}, {}, &c, collider};
        auto formulas = [&](std::string_view tall, std::string_view weight) {
            item.tall = ChangeOf(tall, true);
            item.weight = ChangeOf(weight, false);
        };
        switch (kind) {
            case Kind::TallGate: formulas(static_cast<TallGate&>(c).calculation, {}); break;
            case Kind::WeightGate: formulas({}, static_cast<WeightGate&>(c).calculation); break;
            case Kind::Scaler:
                formulas(static_cast<Scaler&>(c).calculationTall, static_cast<Scaler&>(c).calculationWeight);
                break;
            case Kind::Bomb: formulas(static_cast<Bomb&>(c).calculation, static_cast<Bomb&>(c).calculation); break;
            case Kind::Cutter: formulas(static_cast<Cutter&>(c).calculation, {}); break;
            case Kind::Barrier:
                formulas(static_cast<Barrier&>(c).calculation, static_cast<Barrier&>(c).calculation);
                break;
            default: break;
        }
        item.period = MovingPeriod(c);
        item.moving = item.period > 0;
        // Fixed at collection, which suffices for still items. For moving ones, the later checks
        // read the live collider or the recorded poses instead.
        const engine::Vec3 p = frame.InverseTransformPoint(collider->ShapePosition());
        item.z = p.z;
        item.x = p.x;
        item.halfWidth = HalfWidth(collider->Shape());
        items_.push_back(item);
    };
    auto gather = [&]<typename T>(Kind kind) {
        std::vector<T*> found;
        game.Owner().GetComponentsInChildren(found);
        for (T* c : found) add(kind, *c);
    };
    gather.template operator()<TallGate>(Kind::TallGate);
    gather.template operator()<WeightGate>(Kind::WeightGate);
    gather.template operator()<Scaler>(Kind::Scaler);
    gather.template operator()<Bomb>(Kind::Bomb);
    gather.template operator()<Cutter>(Kind::Cutter);
    gather.template operator()<Barrier>(Kind::Barrier);
    gather.template operator()<Gem>(Kind::Gem);
    gather.template operator()<Kicker>(Kind::Kicker);

    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
        const Item& item = items_[static_cast<std::size_t>(i)];
        if (item.moving) {
            Track track{i, {}, 0, false, {}};
            // Room for one and a half periods at 60 frames a second, plus 8 spare: a period of 2
            // seconds gives 188 samples. The size must not change later, as the ring arithmetic
            // depends on it.
            track.samples.resize(static_cast<std::size_t>(std::ceil(item.period * 1.5f / kFrameTime)) + 8);
            track.exposure.reserve(kCrossingLanes);
            tracks_.push_back(std::move(track));
        } else {
            order_.push_back(i);
        }
    }
    std::sort(order_.begin(), order_.end(), [&](int a, int b) {
        return items_[static_cast<std::size_t>(a)].z < items_[static_cast<std::size_t>(b)].z;
    });
    // Rows: static items other than gems, close together along the road. Gems count toward the row
    // they lie before.
    float rowStart = -1e9f;
    for (std::size_t k = 0; k < order_.size(); ++k) {
        const Item& item = items_[static_cast<std::size_t>(order_[k])];
        if (item.kind == Kind::Gem) continue;
        // Depth is measured from the row's first item, not from the previous one. Items at 10, 11
        // and 11.6 make two rows: 11 joins the first, while 11.6 is 1.6 past its start and opens a
        // new one. The entry stored is a position in order_, not an item index.
        if (item.z - rowStart > ROW_DEPTH) {
            rows_.push_back(static_cast<int>(k));
            rowStart = item.z;
        }
    }
    FindOptions(controller.character ? controller.character->Radius() : 0.5f);
}

void AutoPlay::Record(float now) {
    for (Track& track : tracks_) {
        const engine::Collider* c = items_[static_cast<std::size_t>(track.item)].collider.Get();
        if (!c || track.samples.empty()) continue;
        // The rotation is stored inverted because Hits needs it that way, for many samples per
        // frame.
        track.samples[track.next] = {now, c->ShapePosition(), glm::inverse(c->ShapeRotation())};
        // Once the ring has wrapped, next points at the oldest sample, which is the one
        // overwritten next. Predict starts its ordering from there.
        track.next = (track.next + 1) % track.samples.size();
        if (track.next == 0) track.full = true;
    }
}

// The sample nearest in time to one period before `time` (a moving item is where it was then), the
// first in the ring among equals. Samples never get older from the oldest on round the ring.
bool AutoPlay::Predict(const Track& track, float time, Sample& out) const {
    // With a period of 2 seconds, a question about time 10.5 is answered by the sample recorded
    // nearest to 8.5.
    const float period = items_[static_cast<std::size_t>(track.item)].period;
    const float past = time - period;
    const std::size_t size = track.samples.size();
    const std::size_t count = track.full ? size : track.next;
    if (count == 0) return false;
    const std::size_t oldest = track.full ? track.next : 0;
    auto ring = [&](std::size_t k) { return (oldest + k) % size; };  // k-th oldest
    auto distance = [&](std::size_t k) { return std::fabs(track.samples[ring(k)].time - past); };
    // The wanted moment lies before the recording began, so there is no answer yet.
    if (past < track.samples[oldest].time) return false;
    // The first sample at or after past; the nearest lie on either side of it.
    std::size_t lo = 0, hi = count;
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (track.samples[ring(mid)].time < past) lo = mid + 1;
        else hi = mid;
    }
    // If the search ran off the end, only the newest sample is a candidate; if it stopped at the
    // start, only the oldest. Otherwise the two neighbours compete.
    std::size_t first = lo > 0 ? lo - 1 : lo, last = lo < count ? lo : lo - 1;
    const float best = std::min(distance(first), distance(last));
    // Narrows the pair to the nearer one, or keeps both when they tie. The range then widens over
    // equal distances, which occur when the clock stood still and several samples share one time.
    if (distance(first) > best) first = last;
    if (distance(last) > best) last = first;
    while (first > 0 && distance(first - 1) == best) --first;
    while (last + 1 < count && distance(last + 1) == best) ++last;
    // A run of equals that crosses the end of the array contains slot 0, which is then the lowest
    // slot of the run.
    const bool wraps = oldest + first < size && oldest + last >= size;
    out = track.samples[wraps ? 0 : ring(first)];
    // A sample more than one frame away from the wanted moment doesn't count as a prediction.
    return best <= kFrameTime;
}

bool AutoPlay::Hits(const engine::ColliderShape& shape, const Sample& pose, engine::Vec3 runner, float radius) {
    // Brings the runner into the hazard's own axes, so a turned box can be tested as an upright
    // one. Only the footprint is compared; height is ignored. Growing the shape by the runner's
    // radius lets the runner be treated as a point: a half extent of 1 and a radius of 0.5 reach
    // 1.5 from the centre.
    const engine::Vec3 local = pose.inverseRotation * (runner - pose.position);
    if (shape.kind == engine::ColliderShape::Kind::Box)
        return std::fabs(local.x) < shape.halfExtents.x + radius && std::fabs(local.z) < shape.halfExtents.z + radius;
    return std::hypot(local.x, local.z) < shape.radius + radius;
}

// Steps through the next 1.1 seconds frame by frame and compares the runner's place at each step
// with the predicted pose of each armed hazard nearby. A walking runner is placed in lane x from
// the first step on; with standing set, x and speed are not used.
bool AutoPlay::WalkingIsSafe(float now, engine::Vec3 runner, float x, float speed, float radius, bool standing) const {
    const int steps = static_cast<int>(WAIT_HORIZON / kFrameTime);
    for (const Track& track : tracks_) {
        const Item& item = items_[static_cast<std::size_t>(track.item)];
        if (!Armed(item)) continue;
        const engine::Vec3 at = item.collider->ShapePosition();
        // Hazards beyond the distance walked within the horizon, plus 6, are skipped: at a speed
        // of 5 that is 5 * 1.1 + 6 = 11.5 ahead.
        const float reach = (standing ? 0 : speed * WAIT_HORIZON) + 6;
        if (at.z < runner.z - 6 || at.z > runner.z + reach) continue;
        const engine::ColliderShape shape = item.collider->Shape();
        for (int k = 1; k <= steps; ++k) {
            const float t = static_cast<float>(k) * kFrameTime;
            const engine::Vec3 p = standing ? runner : engine::Vec3(x, runner.y, runner.z + speed * t);
            Sample pose;
            // A pose that can't be predicted counts as a hit, so the answer is true only when
            // every step was checked.
            if (!Predict(track, now + t, pose)) return false;  // not watched long enough yet
            if (Hits(shape, pose, p, radius)) return false;
        }
    }
    return true;
}

// In front of a moving hazard, the lane where it sweeps the least of the road, the planned lane
// among equals.
float AutoPlay::CrossingLane(float runnerZ, float planned, float radius) {
    const engine::Transform& frame = frame_->GetTransform();
    Track* next = nullptr;
    float nextZ = 1e9f;
    for (Track& track : tracks_) {
        const Item& item = items_[static_cast<std::size_t>(track.item)];
        if (!Armed(item)) continue;
        const float z = frame.InverseTransformPoint(item.collider->ShapePosition()).z;
        const engine::ColliderShape shape = item.collider->Shape();
        const float reach = shape.kind == engine::ColliderShape::Kind::Box
                                ? std::max(shape.halfExtents.x, shape.halfExtents.z)
                                : shape.radius;
        // Keeps the nearest hazard that isn't behind yet. One counts as behind only when its
        // widest reach plus the runner's radius has been passed, so the lane isn't given up while
        // the runner is still beside it.
        if (z + reach + radius < runnerZ || z - runnerZ > APPROACH || z >= nextZ) continue;
        next = &track, nextZ = z;
    }
    // The planned lane stands until the ring is full. Measure goes through every slot, and
    // unfilled ones hold no recorded pose.
    if (!next || !next->full) return planned;
    if (next->exposure.empty()) Measure(*next, radius);
    float best = planned, bestExposure = 1e9f;
    for (std::size_t i = 0; i < next->exposure.size(); ++i) {
        const float x = -LANE_LIMIT + static_cast<float>(i) * kCrossingStep;
        // Exposures are whole numbers of hits, while the widest change, 8 units, adds only 0.08.
        // Distance therefore decides between equal lanes but never outweighs a single hit.
        const float e = next->exposure[i] + 0.01f * std::fabs(x - planned);
        if (e < bestExposure) bestExposure = e, best = x;
    }
    return best;
}

// For each lane, how much of the last period the hazard spent over its stretch of road.
void AutoPlay::Measure(Track& track, float radius) {
    const Item& item = items_[static_cast<std::size_t>(track.item)];
    const engine::Transform& frame = frame_->GetTransform();
    const engine::Vec3 centre = item.collider->ShapePosition();
    const float centreZ = frame.InverseTransformPoint(centre).z;
    const engine::ColliderShape shape = item.collider->Shape();
    track.exposure.assign(kCrossingLanes, 0);  // in the room the track reserved when it was made
    for (int i = 0; i < kCrossingLanes; ++i) {
        const float x = -LANE_LIMIT + static_cast<float>(i) * kCrossingStep;
        int hits = 0;
        // Tests 25 spots along the road, from 6 before the hazard's centre to 6 past it, against
        // every recorded pose. The sum grows with both the length of road covered and the time
        // spent there.
        for (float dz = -SWEEP_REACH; dz <= SWEEP_REACH; dz += 0.5f) {
            const engine::Vec3 p = frame.TransformPoint({x, 0, centreZ + dz});
            for (const Sample& pose : track.samples) hits += Hits(shape, pose, {p.x, centre.y, p.z}, radius);
        }
        track.exposure[static_cast<std::size_t>(i)] = static_cast<float>(hits);
    }
}

bool AutoPlay::Touches(const Item& item, float x, float radius) const {
    // Touching the edge exactly doesn't count. An item at 1 with half width 1 and a runner radius
    // of 0.5 is touched from lanes strictly between -0.5 and 2.5.
    return std::fabs(x - item.x) < item.halfWidth + radius;
}

float AutoPlay::ChooseLane(float runnerZ, float currentX, const Body& body, float radius) const {
    // The first row not yet passed.
    int row = 0;
    while (row < static_cast<int>(rows_.size()) && RowEnd(row) + radius <= runnerZ) ++row;
    // With no row left ahead, the runner keeps its lane.
    if (row >= static_cast<int>(rows_.size())) return currentX;
    float best = currentX, bestScore = -1e30f;
    for (float x : options_[static_cast<std::size_t>(row)]) {
        // The small charge for moving stops the runner from drifting between equally good lanes.
        // Crossing 8 units costs 0.4, still less than 0.01 of height or weight, which is worth
        // 0.5.
        const float score = Search(row, SEARCH_ROWS, x, body, radius, runnerZ) - 0.05f * std::fabs(x - currentX);
        if (score > bestScore) bestScore = score, best = x;
    }
    return best;
}

float AutoPlay::RowEnd(int row) const {
    const int next = row + 1 < static_cast<int>(rows_.size()) ? rows_[static_cast<std::size_t>(row + 1)]
                                                              : static_cast<int>(order_.size());
    float z = -1e9f;
    for (int k = rows_[static_cast<std::size_t>(row)]; k < next; ++k) {
        const Item& item = items_[static_cast<std::size_t>(order_[static_cast<std::size_t>(k)])];
        // Gems that follow a row sit in its index range, and counting them would keep the row
        // current after its last gate or hazard was passed.
        if (item.kind != Kind::Gem) z = std::max(z, item.z);
    }
    return z;
}

// The lanes worth telling apart in each row: one in the middle of every stretch of the road that
// touches the same things, kept clear of their edges.
void AutoPlay::FindOptions(float radius) {
    // One item at 0 with half width 1 and a runner radius of 0.5 has its edges at -1.5 and 1.5.
    // Lanes within 0.3 of those are dropped, leaving -4 to -2, -1 to 1 and 2 to 4, so the options
    // are -3, 0 and 3. The options hold for this radius only.
    options_.assign(rows_.size(), {});
    const int rows = static_cast<int>(rows_.size());
    for (int row = 0; row < rows; ++row) {
        const int begin = rows_[static_cast<std::size_t>(row)];
        const int end = row + 1 < rows ? rows_[static_cast<std::size_t>(row + 1)] : static_cast<int>(order_.size());
        std::uint64_t runMask = 0;
        float runStart = 0, runEnd = 0;
        bool inRun = false;
        auto close = [&] {
            if (inRun) options_[static_cast<std::size_t>(row)].push_back((runStart + runEnd) / 2);
            inRun = false;
        };
        for (float x = -LANE_LIMIT; x <= LANE_LIMIT + 1e-4f; x += LANE_STEP) {
            std::uint64_t mask = 0;
            bool edge = false;
            // Each entry of the row owns one bit of the mask, so the loop stops at 64; a larger
            // shift would be undefined.
            for (int k = begin; k < end && k - begin < 64; ++k) {
                const Item& item = items_[static_cast<std::size_t>(order_[static_cast<std::size_t>(k)])];
                if (item.kind == Kind::Gem) continue;
                if (std::fabs(std::fabs(x - item.x) - (item.halfWidth + radius)) < EDGE_MARGIN) edge = true;
                if (Touches(item, x, radius)) mask |= std::uint64_t{1} << (k - begin);
            }
            // The run is closed before the new lane is looked at, so a lane near an edge or with
            // different contacts never becomes part of it.
            if (edge || (inRun && mask != runMask)) close();
            if (edge) continue;
            if (!inRun) inRun = true, runMask = mask, runStart = x;
            runEnd = x;
        }
        close();
    }
}

// The best total the runner can reach when it takes lane x through row and the rows after it.
float AutoPlay::Search(int row, int depth, float x, const Body& body, float radius, float runnerZ) const {
    const int rows = static_cast<int>(rows_.size());
    auto leaf = [&](const Body& b) {
        // Height and weight weigh 50 per unit against gems: 0.5 tall and 0.3 heavy without gems
        // scores 40. Negating the value lets the same maximising search play to lose.
        const float value = static_cast<float>(b.gems) + (b.tall + b.weight) * 50;
        return seekWorst ? -value : value;
    };
    if (row >= rows) return leaf(body);
    const int begin = rows_[static_cast<std::size_t>(row)];
    const int end = row + 1 < rows ? rows_[static_cast<std::size_t>(row + 1)] : static_cast<int>(order_.size());
    // Rows starting more than LOOK_AHEAD in front of the runner are not planned for; the state
    // reached so far is scored instead.
    if (items_[static_cast<std::size_t>(order_[static_cast<std::size_t>(begin)])].z > runnerZ + LOOK_AHEAD)
        return leaf(body);

    // Gems on the way to the row, then the row itself.
    Body b = body;
    const int from = row > 0 ? rows_[static_cast<std::size_t>(row - 1)] : 0;
    for (int k = from; k < end; ++k) {
        const Item& item = items_[static_cast<std::size_t>(order_[static_cast<std::size_t>(k)])];
        if (k < begin && item.kind != Kind::Gem) continue;
        // Used-up or disabled items, those already passed and those the lane misses leave the body
        // as it is.
        if (!Armed(item) || item.z + radius <= runnerZ || !Touches(item, x, radius)) continue;
        b = Apply(item, b);
        // Death ends the branch at once. Normally it scores near -1e6, and the row is added so
        // that dying later is preferred: row 3 gives -999997, row 1 only -999999. When playing to
        // lose, the sign flips and an earlier death scores higher.
        if (b.Dead()) return seekWorst ? 1e6f - static_cast<float>(row) : kDeadScore + static_cast<float>(row);
    }
    if (depth <= 1 || row + 1 >= rows) return leaf(b);
    float best = -1e30f;
    // Every lane of the next row starts from the same body, and the best outcome counts for this
    // lane. The work multiplies with the options of each row, which is why depth is capped. A next
    // row without options falls back to scoring the body as it stands.
    for (float next : options_[static_cast<std::size_t>(row + 1)])
        best = std::max(best, Search(row + 1, depth - 1, next, b, radius, runnerZ));
    return best == -1e30f ? leaf(b) : best;
}

}  // namespace Stiltano
