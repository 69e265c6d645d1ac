#pragma once
// Players for whole runs: they tap the start control, steer with the arrow keys towards a lane
// they choose each frame, and end the program a little after the run is over.
#include "LevelsFixture.h"

#include "jellomo/AutoPlay.h"
#include "jellomo/Blob.h"
#include "jellomo/Character.h"
#include "jellomo/elements/GateElement.h"

#include "framework/Jellomo.h"

#include "engine/input/Input.h"
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

namespace levelstest {

class KeyPlayer {
public:
    static constexpr int kStartFrame = 10;
    static constexpr int kFramesAfterTheEnd = 30;
    static constexpr float kLaneTolerance = 0.12f;

    virtual ~KeyPlayer() = default;

    void Frame(app::Session& session) {
        using Jellomo::Gameplay;
        Gameplay* game = Gameplay::Instance();
        if (!game) return;
        // Counts calls made in Init, not session frames. The equality sends the tap once, even if
        // the game stays in Init afterwards.
        if (game->StateManager().IsIn(Gameplay::GameState::Init)) {
            if (++initFrames_ == kStartFrame)
                Send(session, InputEvent::Kind::Tap, Key::Space, Jellomo::AutoPlay::START_CONTROL);
            return;
        }
        // The run is over, so both keys are let go before the countdown to Quit, which again fires
        // on one exact call.
        if (!game->IsPlaying()) {
            Hold(session, Key::Left, false);
            Hold(session, Key::Right, false);
            if (++overFrames_ == kFramesAfterTheEnd) session.GetWorld().Quit();
            return;
        }
        // Still playing but landed: steering stops, and a key held at this moment stays down until
        // the run is over. Only the first such frame is recorded, and 0 means no landing.
        if (game->Finished) {
            if (!landedAtFrame_) landedAtFrame_ = session.Frames();
            return;
        }
        const float x = game->Character()->Head()->LocalPosition().x;
        const float target = Target(*game);
        // The tolerance leaves a dead band that stops the keys flickering around the lane. For a
        // target of 1.5, Right is held below 1.38, Left above 1.62, and neither in between.
        Hold(session, Key::Right, x < target - kLaneTolerance);
        Hold(session, Key::Left, x > target + kLaneTolerance);
        lowestSize_ = std::min(lowestSize_, game->Character()->Blob()->Size());
    }

    long long LandedAtFrame() const { return landedAtFrame_; }
    float LowestSize() const { return lowestSize_; }

protected:
    // The head's sideways offset to steer to in this frame.
    virtual float Target(Jellomo::Gameplay& game) = 0;

private:
    // Sends an event only when the wanted state differs from the remembered one, so calling it
    // each frame is cheap. Any key but Left shares Right's state.
    void Hold(app::Session& session, Key key, bool held) {
        bool& state = key == Key::Left ? left_ : right_;
        if (state == held) return;
        state = held;
        Send(session, held ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp, key, {});
    }

    static void Send(app::Session& session, InputEvent::Kind kind, Key key, std::string_view text) {
        InputEvent e;
        e.kind = kind;
        e.key = key;
        e.text = text;
        session.Input().Enqueue(e);
    }

    int initFrames_ = 0;
    int overFrames_ = 0;
    bool left_ = false;
    bool right_ = false;
    long long landedAtFrame_ = 0;
    float lowestSize_ = 10;
};

// From `from` on part `part` on, keep the head at `x`.
struct Lane {
    int part;
    float from;
    float x;
};

// Follows a lane plan written for one level.
class PlannedPlayer final : public KeyPlayer {
public:
    explicit PlannedPlayer(std::vector<Lane> plan) : plan_(std::move(plan)) {}

protected:
    // The last matching entry wins, so a plan must be sorted by part and then distance. With {0,
    // 22, -1.5} and {0, 44, 1.5}, distance 30 on part 0 gives -1.5. Entries for earlier parts
    // still match, and with no match the middle, 0, is used.
    float Target(Jellomo::Gameplay& game) override {
        const int part = game.Level()->PartIndex();
        const float distance = game.Level()->TravelDistance();
        float x = 0;
        for (const Lane& lane : plan_)
            if (lane.part < part || (lane.part == part && lane.from <= distance)) x = lane.x;
        return x;
    }

private:
    std::vector<Lane> plan_;
};

// Looks a little way ahead and steers for the lane with the most good things and the fewest
// harmful ones: obstacles and mace gates to avoid, everything else to take. A reckless player
// wants the opposite.
class LookAheadPlayer final : public KeyPlayer {
public:
    explicit LookAheadPlayer(bool reckless = false) : reckless_(reckless) {}

    static constexpr float kLookAhead = 14;
    static constexpr float kReach = 2.6f;
    static constexpr float kStep = 0.2f;
    static constexpr float kBodyHalfWidth = 0.75f;

    // The lane this player steers to in this frame, for players that hand it parts of a level.
    float TargetFor(Jellomo::Gameplay& game) { return Target(game); }

protected:
    float Target(Jellomo::Gameplay& game) override {
        // Things are gathered once per level, on the first call or when the level object changes.
        if (level_.Get() != game.Level()) Collect(*game.Level());
        const Jellomo::Character& character = *game.Character();
        const float current = character.Head()->LocalPosition().x;
        const float body = kBodyHalfWidth * character.Blob()->Size();
        float best = current, bestScore = -1e9f;
        // The small allowance keeps rounding in the repeated additions from dropping the last lane
        // at 2.6. On equal scores the leftmost lane stays, as only a higher score replaces it.
        for (float x = -kReach; x <= kReach + 1e-4f; x += kStep) {
            const float score = Score(character.GetTransform(), x, current, body);
            if (score > bestScore) bestScore = score, best = x;
        }
        return best;
    }

private:
    struct Thing {
        Ref<Collider> collider;
        Ref<Jellomo::Element> element;
    };

    void Collect(Level& level) {
        level_ = &level;
        things_.clear();
        std::vector<Collider*> colliders;
        level.Owner().GetComponentsInChildren(colliders, true);
        for (Collider* c : colliders)
            if (auto* e = c->Owner().GetComponentInParent<Jellomo::Element>()) things_.push_back({c, e});
    }

    // The gate check must come first: a gate is judged by its visible mace, whatever its layer.
    static int Worth(const Jellomo::Element& element) {
        if (const auto* gate = dynamic_cast<const Jellomo::GateElement*>(&element))
            return gate->maceModel && gate->maceModel->ActiveSelf() ? -1 : 1;
        return element.Owner().Layer() == Jellomo::GameConstanst::Obstacle ? -1 : 1;
    }

    // A small cost per unit moved decides between otherwise equal lanes. At 10 ahead the weight is
    // 1 / 2.5 = 0.4, so a good thing adds 0.4 and a harmful one takes away 1.6, while moving 2
    // sideways costs just 0.1.
    float Score(const Transform& frame, float x, float current, float body) const {
        float score = -0.05f * std::fabs(x - current);
        for (const Thing& t : things_) {
            const Collider* collider = t.collider.Get();
            const Jellomo::Element* element = t.element.Get();
            if (!collider || !element || !collider->IsInPhysics()) continue;
            // In the character's frame z is the distance ahead and x the sideways offset, so lanes
            // compare directly with p.x even when the road turns.
            const Vec3 p = frame.InverseTransformPoint(collider->ShapePosition());
            if (p.z < -0.5f || p.z > kLookAhead) continue;
            const ColliderShape shape = collider->Shape();
            const float half = shape.kind == ColliderShape::Kind::Box ? shape.halfExtents.x : shape.radius;
            // Counts only what the body would overlap: at size 1, a half width of 0.5 is met when
            // the centres are less than 1.25 apart.
            if (std::fabs(x - p.x) >= half + body) continue;
            const float weight = 1 / (1 + 0.15f * std::max(p.z, 0.f));
            // Recklessness flips the verdict, so harmful things then earn the weight and good ones
            // cost four times it.
            const bool good = (Worth(*element) > 0) != reckless_;
            score += good ? weight : -4 * weight;
        }
        return score;
    }

    bool reckless_;
    Ref<Level> level_;
    std::vector<Thing> things_;
};

}  // namespace levelstest
