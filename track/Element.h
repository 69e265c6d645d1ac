#pragma once
// Track elements: things that stand on a road piece at a distance along it, optionally nested in
// group elements whose distances add up.
#include "track/TrackGames.h"

#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"

#include <vector>

namespace track {

template <class Track>
class RoadPiece;
template <class Track>
class GroupElement;

template <class Track>
class Element : public engine::Component {
    TWINRUN_COMPONENT_BASE()

    using HitArg = typename Track::HitArg;

    virtual void Init() = 0;
    virtual void OnHit(HitArg& collider) = 0;
    virtual void ManualValidate() {}

    // The distance along the road piece: this element's own plus those of its enclosing groups.
    float Position() const {
        const GroupElement<Track>* group = groupElement.Get();
        return group ? position + group->Position() : position;
    }
    float LocalPosition() const { return position; }
    void SetPosition(float p) { position = p; }
    RoadPiece<Track>* GroupPath() const { return groupPath.Get(); }
    GroupElement<Track>* Group() const { return groupElement.Get(); }

    // Finds the enclosing group and road piece, then moves the element when the piece is ready
    // and the distance changed since the last placement.
    void UpdatePosition();

    void Reflect(engine::Reflector& r) override { r.Field("position", position); }

protected:
    float position = 0;
    engine::Ref<RoadPiece<Track>> groupPath;
    engine::Ref<GroupElement<Track>> groupElement;
    float lastPosition = 0.001f;
};

// A block of elements moved along the road as one.
template <class Track>
class GroupElement final : public Element<Track> {
    TWINRUN_COMPONENT(Track::kGroupElement, Element<Track>)
public:
    // Updates every element of the group's subtree, the group first.
    void Init() override {
        std::vector<Element<Track>*> members;
        this->Owner().GetComponentsInChildren(members);
        for (auto* e : members) e->UpdatePosition();
    }
    void OnHit(typename Track::HitArg&) override {}
    // The Position of the last element of the group's subtree.
    float GetLength() {
        std::vector<Element<Track>*> members;
        this->Owner().GetComponentsInChildren(members);
        return members.empty() ? this->Position() : members.back()->Position();
    }
};

}  // namespace track

#include "track/RoadPiece.h"

namespace track {

template <class Track>
void Element<Track>::UpdatePosition() {
    if constexpr (Track::kKeepsNegativePositions)
        if (position < 0) return;
    engine::Transform* parent = GetTransform().Parent();
    groupElement = parent ? parent->Owner().GetComponent<GroupElement<Track>>() : nullptr;
    if (!groupElement) groupPath = Owner().template GetComponentInParent<RoadPiece<Track>>();
    else groupPath = parent->Owner().template GetComponentInParent<RoadPiece<Track>>();

    RoadPiece<Track>* piece = groupPath.Get();
    if (!piece || !piece->Initialized || lastPosition == position) return;
    const float t = engine::math::Clamp01(Position() / piece->Length());
    GetTransform().SetPosition(piece->GetPointAtTime(t));
    GetTransform().SetRotation(piece->GetDirectionAtTime(t));
    lastPosition = position;
}

}  // namespace track
