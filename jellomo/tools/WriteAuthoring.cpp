#include "jellomo/tools/WriteAuthoring.h"

#include "jellomo/tools/ElementInstances.h"

#include "framework/Constants.h"

#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"

#include <algorithm>

// Each list runs from easy to hard: the generator's difficulty limits how far into the block,
// obstacle and single lists a draw may reach. Pickups and walls are drawn from the whole list, so
// every wall pattern must be survivable at any level: its lanes differ by at most one tier, and the
// pickups laid in front of it (at least its smallest tier) make up for the shrink. Pickups stay
// near the centre line, within reach from any lane the pattern before them left the runner in.
//
// The generator lays a pattern's members out from the pattern's distance to its last member's
// distance plus 5 and begins its fill check at 20 units, so patterns stay at most 20 long and
// roads at least 240 long, which keeps every element on its piece (the generator's template
// test holds them to it).

namespace Jellomo {
namespace {

using authoring::Element;
using authoring::JsonNode;
using authoring::Num;
using authoring::Point;
using Members = std::vector<Element>;

constexpr std::string_view kFolder = "Authoring";

using authoring::Place;

Members Coins(double at, int n, double x = 0, double gap = 2.5, double dx = 0) {
    return authoring::Line("CoinElement", at, n, x, dx, gap);
}

Members Pickups(double at, int n, double x = 0, double gap = 3, double dx = 0) {
    return authoring::Line("BlobElement", at, n, x, dx, gap);
}

Element Wall(double at, std::array<int, 3> tiers) { return Place("MaterialObstacle", at, 0, {{"values", tiers}}); }
Element Block(double at, std::array<bool, 3> actives) { return Place("BlockObstacle", at, 0, {{"actives", actives}}); }

// Distances run along the road from the pattern's start; x is the sideways offset (lanes at -2,
// 0 and 2; the runner reaches 2.8 either side).
constexpr bool T = true, F = false;

const std::vector<Members>& Baby() {
    static const std::vector<Members> lists = {
        Pickups(0, 2),
        Pickups(0, 2, -0.4) + Coins(7, 2, -0.4),
        Pickups(0, 3, -0.4, 3, 0.4),
        Coins(0, 2, -1.6) + Coins(0, 2, 1.6) + Pickups(5, 2),
        Pickups(0, 3, 0.4),
    };
    return lists;
}

const std::vector<Members>& Color() {
    static const std::vector<Members> lists = {
        Coins(0, 2) + Members{Wall(6, {1, 1, 1})},
        Members{Wall(0, {0, 0, 0})} + Coins(4, 2),
        Coins(0, 3, -1.5, 2.5, 0.75) + Members{Wall(8, {1, 2, 1})},
        Members{Wall(0, {2, 1, 2})} + Coins(4, 3),
        Coins(0, 2, 1.5) + Members{Wall(6, {2, 2, 2})},
        Members{Wall(0, {1, 1, 1})} + Coins(4, 2) + Members{Wall(10, {1, 1, 1})},
    };
    return lists;
}

const std::vector<Members>& Blocks() {
    static const std::vector<Members> lists = {
        Members{Block(0, {T, F, T})} + Coins(3, 3),
        Coins(0, 2, -2) + Members{Block(5, {F, T, T})} + Coins(8, 2, -2),
        Members{Place("CubeObstacle", 0, 0, {{"values", {1, 0, 1}}})} + Coins(3, 3),
        Members{Place("BoxObstacle", 0, 0, {{"heights", {0, 2, 1}}})} + Coins(0, 3, -2),
        Members{Block(0, {T, T, F})} + Coins(4, 2, 1.5, 2.5, -1.5) + Members{Block(12, {T, F, T})},
        Members{Place("CubeObstacle", 0, 0, {{"values", {2, 1, 0}}}),
                Place("BoxObstacle", 12, 0, {{"heights", {0, 1, 2}}})} +
            Coins(4, 3, 2, 2.5, -1.5),
        Members{Block(0, {F, T, T}), Place("CubeObstacle", 10, 0, {{"values", {1, 0, 2}}}), Block(20, {T, T, F})} +
            Coins(2, 2, -2) + Coins(7, 3, 0, 3) + Coins(15, 2, 2),
    };
    return lists;
}

const std::vector<Members>& Obstacles() {
    static const JsonNode patrol = {{"start", {0.4, 0.7, 0}}, {"end", {2.2, 0.7, 0}}, {"random", false}, {"time", 0.8}};
    static const std::vector<Members> lists = {
        Members{Place("SimpleObstacle", 0, -1.4)} + Coins(0, 3, 1.5),
        Members{Place("BreakObstacle", 0, 1.4)} + Coins(0, 3, -1.5),
        Members{Place("SimpleObstacle", 0, -2), Place("SimpleObstacle", 0, 2)} + Coins(3, 3),
        Members{Place("SpinObstacle", 2, 2.4, {{"time", 2.5}})} + Coins(0, 3, -1.8),
        Members{Place("PatrolObstacle", 0, 0, patrol)} + Pickups(0, 2, -1.6),
        Members{Place("SimpleObstacle", 0, -1.4), Place("BreakObstacle", 10, 1.4)} + Coins(0, 3, 1.5) +
            Coins(10, 3, -1.5),
        Members{Place("SpinObstacle", 0, -2.4, {{"time", 2}}), Place("SimpleObstacle", 12, 1.6)} + Coins(0, 3, 1.8) +
            Coins(12, 3, -1.5),
    };
    return lists;
}

const Members& Singles() {
    static const Members list = {
        Place("CoinElement"),
        Place("BlobElement", 0, 1.2),
        Place("KeyElement", 0, -1.2),
        Place("SpeedUp"),
        Place("GateElement", 0, 1.3),
        Place("Springs", 0, -1.5),
        Place("Kicker"),
        Place("SimpleObstacle", 0, 1.4),
        Place("BreakObstacle", 0, -1.4),
        Place("SpinObstacle", 0, 2.4, {{"time", 2}}),
    };
    return list;
}

// Road pieces: gentle bends, hills and dips, scenery holders along them, a neutral slab (the
// level's theme is drawn when it is generated).
struct Road {
    std::string name;
    std::vector<Point> points;
};

const std::vector<Road>& Roads() {
    static const std::vector<Road> roads = {
        {"RoadShort", {{0, 0, 0}, {0, 0, 70}, {14, 3, 125}, {14, 3, 175}, {0, 0, 250}}},
        {"RoadMedium", {{0, 0, 0}, {0, 0, 80}, {-16, -4, 140}, {-16, -4, 200}, {0, 2, 260}, {0, 2, 306}}},
        {"RoadLong", {{0, 0, 0}, {0, 0, 90}, {18, 4, 150}, {18, 4, 210}, {0, -2, 280}, {0, -2, 330}, {0, 0, 368}}},
    };
    return roads;
}

JsonNode Info(const std::string& name, int rank, int count) {
    return {{"type", "Jellomo.ElementInfo"},
            {"id", name},
            {"difficulty", Num(static_cast<double>(rank) / std::max(count - 1, 1))}};
}

// A group element: its members, nearest first, at distances from the group's own.
JsonNode Pattern(const std::string& name, int rank, int count, Members members, std::string* error) {
    std::stable_sort(members.begin(), members.end(), [](const Element& a, const Element& b) { return a.at < b.at; });
    JsonNode children = JsonNode::array();
    authoring::KeyCounter counts;
    for (const Element& member : members) {
        const std::string shortName = authoring::ShortName(member.kind);
        const std::string name = shortName + std::to_string(counts.Count(shortName) + 1);
        children.push_back(authoring::ElementInstance(member, name, error));
    }
    JsonNode node = {{"name", name}, {"layer", framework::GameConstanst::Element}};
    node["components"] = JsonNode::array({JsonNode{{"type", "Jellomo.GroupElement"}}, Info(name, rank, count)});
    node["children"] = std::move(children);
    return node;
}

JsonNode RoadPiece(const Road& road) {
    static const std::array<JsonNode, 3> colours = {JsonNode::array({0.95, 0.95, 0.97, 1}),
                                                    JsonNode::array({0.62, 0.64, 0.72, 1}),
                                                    JsonNode::array({0.46, 0.48, 0.56, 1})};
    JsonNode path = {{"type", "RoadCreator.GroupPath"}, {"speed", 10}};
    path["points"] = JsonNode::array();
    for (const Point& p : road.points) path["points"].push_back(authoring::Vec(p));
    path["turnCurvePercent"] = 0.45;
    path["thickness"] = 3;
    JsonNode materials = JsonNode::array();
    for (const JsonNode& colour : colours) materials.push_back({{"color", colour}});
    JsonNode renderer = {{"type", "MeshRenderer"}, {"materials", materials}};
    JsonNode node = {{"name", road.name}};
    node["components"] = JsonNode::array({std::move(path), std::move(renderer)});
    node["children"] = authoring::SceneryAlong(road.points);
    return node;
}

// The wide ramp of Elements/MegaKicker as a jump pad that throws the runner into the air.
JsonNode MegaKicker(std::string* error) {
    const engine::assets::Prefab* prefab = engine::assets::Resources::LoadPrefab("Elements/MegaKicker");
    if (!prefab) {
        *error = "Elements/MegaKicker is missing";
        return {};
    }
    JsonNode node = prefab->Tree();
    node["components"][0] = {{"type", "Jellomo.Kicker"}, {"model", "Ramp"}};
    return node;
}

std::string In(std::string_view rest) { return std::string(kFolder) + "/" + std::string(rest); }

}  // namespace

authoring::Resources AuthoringTemplates(std::string* error) {
    authoring::Resources resources;
    JsonNode holder = JsonNode::array();
    auto add = [&](std::string resource, JsonNode tree) {
        holder.push_back({{"name", tree.value("name", "")}, {"prefab", resource}});
        resources.emplace_back(std::move(resource), std::move(tree));
    };
    JsonNode level = {{"name", "Level"}};
    level["components"] = JsonNode::array({JsonNode{{"type", "Level"}, {"theme", "PurpleCity"}}});
    add(In("Level"), std::move(level));
    add(In("MegaKicker"), MegaKicker(error));
    JsonNode roads = JsonNode::array();
    for (const Road& road : Roads()) {
        add(In("Roads/" + road.name), RoadPiece(road));
        roads.push_back("Templates/" + road.name);
    }

    auto list = [&](std::string_view prefix, int count, auto&& make) {
        JsonNode refs = JsonNode::array();
        for (int i = 0; i < count; ++i) {
            const std::string name = std::string(prefix) + std::to_string(i);
            add(In(std::string(prefix) + "/" + name), make(name, i));
            refs.push_back("Templates/" + name);
        }
        return refs;
    };
    auto patterns = [&](std::string_view prefix, const std::vector<Members>& layouts) {
        const int count = static_cast<int>(layouts.size());
        return list(prefix, count,
                    [&](const std::string& name, int i) { return Pattern(name, i, count, layouts[i], error); });
    };
    JsonNode baby = patterns("Baby", Baby()), color = patterns("Color", Color()), block = patterns("Block", Blocks()),
             obstacle = patterns("Obstacle", Obstacles());
    const int singles = static_cast<int>(Singles().size());
    JsonNode single = list("Single", singles, [&](const std::string& name, int i) {
        JsonNode node = authoring::ElementInstance(Singles()[i], name, error);
        node["addedComponents"] = JsonNode::array({Info(name, i, singles)});
        return node;
    });
    if (!error->empty()) return {};

    JsonNode analysis = {{"type", "Jellomo.ElementAnalysis"},
                         {"levelTemplate", "Templates/Level"},
                         {"groupPaths", roads},
                         {"babyPatterns", baby},
                         {"colorPatterns", color},
                         {"blockPatterns", block},
                         {"obstaclePatterns", obstacle},
                         {"singlePatterns", single},
                         {"megaKicker", "Templates/MegaKicker"},
                         {"ELEMENT_DISTANCE", 5}};
    JsonNode generator = {{"name", "LevelGenerator"}};
    generator["components"] = JsonNode::array({JsonNode{{"type", "Jellomo.LevelGenerate"}}, std::move(analysis)});
    generator["children"] = JsonNode::array({JsonNode{{"name", "Templates"}, {"active", false}, {"children", holder}}});
    resources.emplace_back(In("LevelGenerator"), std::move(generator));
    return resources;
}

}  // namespace Jellomo
