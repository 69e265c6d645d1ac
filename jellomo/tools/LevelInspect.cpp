/*
 * Turns a blob level template into JSON. InspectLevel checks the game name, then gives
 * track::PrintLevelDescription a callback to InspectLevelResource, which registers the component
 * types, seeds the random generator and passes its own describe step to
 * track::DescribeLevelTemplate. That step finds the Level on the template's root, initialises it
 * and only then lets DescribeLevel walk the parts. Refusals travel back as an empty optional with
 * the reason in *error.
 */
#include "jellomo/tools/LevelInspect.h"

#include "jellomo/Level.h"
#include "jellomo/Register.h"

#include "track/LevelInspectRun.h"

#include "engine/app/Games.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

#include <ostream>
#include <vector>

namespace Jellomo {
namespace {

constexpr std::string_view kGame = "blob";
// Draws made while the level initialises (finish gates, material tiers) repeat from run to run.
constexpr std::uint32_t kInspectSeed = 1;

using track::inspect::Number;
using track::inspect::Vector;
using track::inspect::Vectors;

engine::JsonNode Rotation(engine::Quat q) {
    return engine::JsonNode::array({Number(q.x), Number(q.y), Number(q.z), Number(q.w)});
}

engine::JsonNode DescribeElements(LevelPart& part) {
    std::vector<Element*> found;
    part.Owner().GetComponentsInChildren(found, true);
    engine::JsonNode out = engine::JsonNode::array();
    for (const Element* e : found) {
        engine::JsonNode entry;
        entry["kind"] = std::string(e->TypeName());
        entry["name"] = e->Owner().Name();
        // The state in the hierarchy, so an element that is itself on but sits under an inactive
        // parent is written as false.
        entry["active"] = e->Owner().ActiveInHierarchy();
        entry["position"] = Number(e->Position());
        entry["worldPosition"] = Vector(e->GetTransform().Position());
        out.push_back(std::move(entry));
    }
    return out;
}

void DescribeRoad(const RoadCreator::GroupPath& road, engine::JsonNode& entry) {
    entry["points"] = Vectors(road.points);
    entry["turnCurvePercent"] = Number(road.turnCurvePercent);
    entry["evenlySpacedPoints"] = Vectors(road.Line().evenlySpacedPoints);
    entry["tangents"] = Vectors(road.Line().tangents);
}

engine::JsonNode DescribePart(LevelPart& part) {
    const engine::Transform& t = part.GetTransform();
    engine::JsonNode entry;
    entry["kind"] = std::string(part.TypeName());
    entry["name"] = part.Owner().Name();
    entry["position"] = Vector(t.Position());
    entry["rotation"] = Rotation(t.Rotation());
    entry["length"] = Number(part.Length());
    entry["endPoint"] = Vector(part.EndPoint());
    entry["outDirection"] = Vector(part.OutDirection());
    entry["speed"] = Number(part.Speed());
    entry["isAirLine"] = part.IsAirLine();
    // Road keys are written only for a GroupPath, so a reader of the JSON has to expect parts
    // without points or tangents.
    if (const auto* road = dynamic_cast<const RoadCreator::GroupPath*>(&part)) DescribeRoad(*road, entry);
    entry["elements"] = DescribeElements(part);
    return entry;
}

}  // namespace

engine::JsonNode DescribeLevel(const ::Level& level) {
    engine::JsonNode parts = engine::JsonNode::array();
    // Empty references are skipped, not written as null, so indexes can shift: for A, empty, C the
    // array holds A at 0 and C at 1.
    for (const auto& ref : level.LevelParts())
        if (LevelPart* part = ref.Get()) parts.push_back(DescribePart(*part));
    engine::JsonNode out;
    out["parts"] = std::move(parts);
    return out;
}

std::optional<engine::JsonNode> InspectLevelResource(std::string_view resource, std::string* error) {
    RegisterContentComponents();
    // Seeded on every call and before Init, so a second level inspected in the same process starts
    // from the same random state as the first.
    engine::Random::Seed(kInspectSeed);
    auto describe = [resource](engine::SceneObject* root, std::string* error) -> std::optional<engine::JsonNode> {
        ::Level* level = root ? root->GetComponent<::Level>() : nullptr;
        if (!level) return track::Refuse(error, fmt::format("'{}' holds no Level", resource));
        level->Init();
        // Checked after Init, on the list it leaves. A list holding only empty references passes
        // here and yields an empty parts array.
        if (level->LevelParts().empty()) return track::Refuse(error, fmt::format("'{}' has no level parts", resource));
        return DescribeLevel(*level);
    };
    return track::DescribeLevelTemplate(resource, describe, error);
}

int InspectLevel(std::string_view game, std::string_view resource, std::ostream& out, std::ostream& err) {
    if (game != kGame) {
        err << "twinrun: level inspect reads the blob game's levels; '" << game << "' is not that game\n";
        return 1;
    }
    return track::PrintLevelDescription(
        [resource](std::string* error) { return InspectLevelResource(resource, error); }, out, err);
}

void RegisterLevelInspector() { engine::app::SetLevelInspector(InspectLevel); }

}  // namespace Jellomo
