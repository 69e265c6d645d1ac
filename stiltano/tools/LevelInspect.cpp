/*
 * Turns a stilt level's object tree into JSON for a reader or a tool. InspectLevelResource
 * registers the components and hands a callback to the track's template loader; the callback finds
 * the road, initialises it and calls DescribeLevel on the root. DescribeLevel reads the tree in
 * three passes: road parts in road order, items kind by kind, then the runner. InspectLevel wraps
 * the same call for the command line.
 */
#include "stiltano/tools/LevelInspect.h"

#include "stiltano/FinishLine.h"
#include "stiltano/Items.h"
#include "stiltano/PlayerController.h"
#include "stiltano/Register.h"

#include "track/LevelInspectRun.h"
#include "track/Road.h"

#include "engine/core/Log.h"

#include <fmt/format.h>

#include <ostream>
#include <vector>

namespace Stiltano {
namespace {

using track::inspect::Number;
using track::inspect::Vector;
using track::inspect::Vectors;

// The last three keys exist only for a SolidRoad, so a reader of the JSON must treat them as
// optional for other kinds of part.
engine::JsonNode DescribePart(RoadCreatorST::RoadPart& part) {
    const engine::Transform& t = part.GetTransform();
    engine::JsonNode entry;
    entry["kind"] = std::string(part.TypeName());
    entry["name"] = part.Owner().Name();
    entry["position"] = Vector(t.Position());
    entry["length"] = Number(part.Length());
    entry["endPoint"] = Vector(part.EndPoint());
    entry["outDirection"] = Vector(part.OutDirection());
    if (const auto* road = dynamic_cast<const RoadCreatorST::SolidRoad*>(&part)) {
        entry["points"] = Vectors(road->points);
        entry["smooth"] = Number(road->turnCurvePercent);
        entry["evenlySpacedPoints"] = Vectors(road->Line().evenlySpacedPoints);
    }
    return entry;
}

// Kind, name, world position and the settings that decide what the item does.
engine::JsonNode Entry(engine::Component& c) {
    engine::JsonNode entry;
    entry["kind"] = std::string(c.TypeName());
    entry["name"] = c.Owner().Name();
    entry["position"] = Vector(c.GetTransform().Position());
    return entry;
}

// Appends an entry for each T below level, inactive objects included. The search goes by
// component, not by object, so one item can give several entries: a Spinner shows up as a Cutter
// named "Arm" and as a Spin on its root.
template <class T, class Fill>
void Describe(engine::SceneObject& level, engine::JsonNode& out, Fill fill) {
    std::vector<T*> found;
    level.GetComponentsInChildren(found, true);
    for (T* c : found) {
        engine::JsonNode entry = Entry(*c);
        fill(*c, entry);
        out.push_back(std::move(entry));
    }
}

}  // namespace

// Elements come out grouped by kind in the order of the calls below, not by their place along the
// road; sort by position z to get the order a runner meets them.
engine::JsonNode DescribeLevel(engine::SceneObject& level) {
    engine::JsonNode parts = engine::JsonNode::array();
    if (auto* road = level.GetComponentInChildren<RoadCreatorST::Road>())
        for (RoadCreatorST::RoadPart* part : road->RoadParts()) parts.push_back(DescribePart(*part));

    engine::JsonNode elements = engine::JsonNode::array();
    auto formula = [](auto& item, engine::JsonNode& e) { e["formula"] = item.calculation; };
    auto none = [](auto&, engine::JsonNode&) {};
    Describe<TallGate>(level, elements, formula);
    Describe<WeightGate>(level, elements, formula);
    Describe<Scaler>(level, elements, [](Scaler& s, engine::JsonNode& e) {
        e["tallFormula"] = s.calculationTall;
        e["weightFormula"] = s.calculationWeight;
    });
    Describe<Bomb>(level, elements, formula);
    Describe<Cutter>(level, elements, formula);
    Describe<Barrier>(level, elements, formula);
    Describe<Gem>(level, elements, none);
    Describe<Kicker>(level, elements, none);
    Describe<Spin>(level, elements, [](Spin& s, engine::JsonNode& e) {
        e["end"] = Vector(s.end);
        e["time"] = Number(s.time);
    });
    Describe<Patrol>(level, elements, [](Patrol& p, engine::JsonNode& e) {
        e["start"] = Vector(p.start);
        e["end"] = Vector(p.end);
        e["time"] = Number(p.time);
        e["sleep"] = Number(p.sleep);
        e["delay"] = Number(p.delay);
    });
    Describe<FinishLine>(level, elements, none);

    engine::JsonNode out;
    out["parts"] = std::move(parts);
    out["elements"] = std::move(elements);
    if (auto* runner = level.GetComponentInChildren<PlayerController>()) {
        engine::JsonNode r = Entry(*runner);
        r["speed"] = Number(runner->speed);
        r["roadWidth"] = Number(runner->roadWidth);
        // Time to rise and fall back to the take-off height: with velocity 9 and gravity 18 it is
        // 9 / 18 * 2 = 1 second.
        r["jumpTime"] = Number(runner->jumpVelocity / runner->jumpGravity * 2);
        out["runner"] = std::move(r);
    } else {
        // An explicit null keeps the "runner" key in the output of a level without one.
        out["runner"] = nullptr;
    }
    return out;
}

std::optional<engine::JsonNode> InspectLevelResource(std::string_view resource, std::string* error) {
    RegisterContentComponents();
    auto describe = [resource](engine::SceneObject* root, std::string* error) -> std::optional<engine::JsonNode> {
        auto* road = root ? root->GetComponentInChildren<RoadCreatorST::Road>() : nullptr;
        if (!road) return track::Refuse(error, fmt::format("'{}' holds no stilt road", resource));
        // Must come before DescribeLevel, which reads the parts' lengths, end points and centre
        // lines.
        road->Init();
        return DescribeLevel(*root);
    };
    return track::DescribeLevelTemplate(resource, describe, error);
}

int InspectLevel(std::string_view resource, std::ostream& out, std::ostream& err) {
    return track::PrintLevelDescription(
        [resource](std::string* error) { return InspectLevelResource(resource, error); }, out, err);
}

}  // namespace Stiltano
