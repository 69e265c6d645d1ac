#pragma once
// What differs between the blob game's and the stilt game's track code.
#include "framework/Games.h"

#include "engine/core/SceneObject.h"

#include <cmath>
#include <string_view>

namespace track {

// Marks the blob's body parts, the colliders that deliver hits to elements.
class IPlayerCollider {
public:
    virtual ~IPlayerCollider() = default;
};

struct BlobTrack {
    using Game = framework::BlobGame;
    using HitArg = IPlayerCollider;  // elements are hit by a body part
    static constexpr bool kKeepsNegativePositions = false;
    static constexpr std::string_view kCornerField = "turnCurvePercent";
    static constexpr std::string_view kRoadPiece = "RoadCreator.GroupPath";
    static constexpr std::string_view kGroupElement = "Jellomo.GroupElement";
    static constexpr std::string_view kEnvironmentPart = "EnvironmentPart";
    static float HalfWidth(float /*width*/) { return 3; }
};

struct StiltTrack {
    using Game = framework::StiltGame;
    using HitArg = engine::SceneObject;  // elements are hit by the touching object
    static constexpr bool kKeepsNegativePositions = true;
    static constexpr std::string_view kCornerField = "smooth";
    static constexpr std::string_view kRoadPiece = "RoadCreatorST.SolidRoad";
    static constexpr std::string_view kGroupElement = "RoadCreatorST.GroupElement";
    static constexpr std::string_view kEnvironmentPart = "RoadCreatorST.EnvironmentPart";
    static float HalfWidth(float width) { return std::fabs(width); }
};

}  // namespace track
