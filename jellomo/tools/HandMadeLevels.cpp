/*
 * Describes the hand-made levels and their shared parts in C++ and turns them into JSON trees.
 * Each LevelN function lists roads, air lines and bonus stretches; BuildLevel sends each part to
 * its builder, and BuildRoad joins scenery holders with the sorted, numbered elements. Scenery,
 * AirLineTemplate, FinishLine and BonusStretchTemplate build shared templates, which other trees
 * refer to by prefab name. One error string is passed down to the element builder, and
 * HandMadeContent returns either the full list or nothing.
 */
#include "jellomo/tools/HandMadeLevels.h"

#include "framework/Constants.h"
#include "track/Environment.h"

#include <algorithm>
#include <optional>
#include <variant>

// Every element is an instance of its template Elements/<Kind> with overrides: its distance and
// settings and, beside the centre line, every child and root collider shifted sideways (the road
// piece puts the element's own object on the centre line). Scenery holders, finish gates, bonus
// balloons and air-line pickups are instances too.

namespace Jellomo {
namespace {

using authoring::Element;
using authoring::JsonNode;
using authoring::Num;
using authoring::Point;
using authoring::Vec;

// Set on the nodes that are built here without an element prefab to bring a layer: groups and the
// win trigger.
constexpr int kElementLayer = framework::GameConstanst::Element;

// --- primitives ---

JsonNode Shape(const std::string& name, const char* mesh, const Point& position, const Point& scale,
               const JsonNode& color, const Point* rotation = nullptr) {
    JsonNode node = {{"name", name}, {"position", Vec(position)}};
    // Without a rotation the key is left out altogether, not written as zeros.
    if (rotation) node["rotation"] = Vec(*rotation);
    node["scale"] = Vec(scale);
    JsonNode material = {{"color", color}};
    node["components"] =
        JsonNode::array({JsonNode{{"type", "MeshFilter"}, {"mesh", mesh}},
                         JsonNode{{"type", "MeshRenderer"}, {"materials", JsonNode::array({material})}}});
    return node;
}

// A cone of three stacked cylinders narrowing to a tip.
void Cone(JsonNode& out, const std::string& name, double x, double z, double radius, double height,
          const JsonNode& color, const JsonNode& tip) {
    constexpr int tiers = 3;
    for (int i = 0; i < tiers; ++i) {
        // For radius 3 and height 9 the tiers have radius 3, 2 and 1 and centres at y -0.5, 2.5
        // and 5.5, so the foot stands at -2. The height is scaled by h / 2, which makes the tiers
        // meet for a cylinder mesh two units high.
        const double r = radius * (tiers - i) / tiers;
        const double h = height / tiers;
        const double y = -2 + h * (i + 0.5);
        out.push_back(Shape(name + "Tier" + std::to_string(i), "Cylinder", {x, y, z}, {2 * r, h / 2, 2 * r},
                            i == tiers - 1 ? tip : color));
    }
}

// --- scenery holders: one EnvironmentPart, one child per theme, each a handful of primitives
// along about 30 units of road on both sides ---

const JsonNode kBlues = JsonNode::array({JsonNode::array({0.22, 0.45, 0.92, 1}), JsonNode::array({0.4, 0.7, 1.0, 1}),
                                         JsonNode::array({0.86, 0.93, 1.0, 1}), JsonNode::array({0.15, 0.3, 0.7, 1})});
const JsonNode kPurples = JsonNode::array({JsonNode::array({0.55, 0.3, 0.85, 1}), JsonNode::array({0.78, 0.5, 0.95, 1}),
                                           JsonNode::array({0.95, 0.75, 1.0, 1}), JsonNode::array({0.4, 0.2, 0.6, 1})});
const JsonNode kBrights = JsonNode::array({JsonNode::array({1.0, 0.45, 0.6, 1}), JsonNode::array({1.0, 0.85, 0.25, 1}),
                                           JsonNode::array({0.3, 0.9, 0.8, 1}), JsonNode::array({0.6, 0.5, 1.0, 1})});
const JsonNode kCones = JsonNode::array({JsonNode::array({1.0, 0.6, 0.25, 1}), JsonNode::array({1.0, 0.4, 0.45, 1}),
                                         JsonNode::array({0.95, 0.8, 0.35, 1})});
const JsonNode kConeTip = JsonNode::array({1, 0.95, 0.85, 1});
const JsonNode kWater = JsonNode::array({0.2, 0.55, 0.95, 1});
const JsonNode kFoam = JsonNode::array({0.75, 0.92, 1.0, 1});

// Position is the centre of the tower's footprint, and width serves for both horizontal sides. The
// foot's height isn't stored, since Towers works it out.
struct Tower {
    double x, z, width, height;
};
// One free-standing primitive of the Abstract theme; position and scale are used as they stand,
// without the ground offset that towers and cones get.
struct Floating {
    const char* mesh;
    Point position, scale;
    std::optional<Point> rotation;
};
// The radius is that of the lowest tier; Cone narrows it from there.
struct ConeSpot {
    double x, z, radius, height;
};
// One scenery variant's measurements, shared by the themes. Waves holds distances along the
// holder, and each yields a left and a right wave at minus and plus waveX.
struct Layout {
    std::vector<Tower> city;
    std::vector<Floating> floating;
    std::vector<ConeSpot> cones;
    std::vector<double> waves;
    double waveX, waveWidth;
};

// Roadside shapes stand 9 to 12 units from the centre line, backdrop shapes 20 to 26 and mostly
// larger. Both layouts are static, so the returned reference stays valid.
const Layout& SceneryLayout(bool near) {
    static const Layout roadside = {
        {{-10, 4, 4, 9}, {11, 8, 5, 14}, {-12, 15, 5, 18}, {10, 20, 4, 8}, {-10, 26, 4, 12}, {12, 27, 4, 20}},
        {{"Sphere", {-9, 5, 6}, {3, 3, 3}, std::nullopt},
         {"Cube", {10, 7, 12}, {2.5, 2.5, 2.5}, Point{45, 0, 45}},
         {"Capsule", {-11, 8, 20}, {2, 3, 2}, Point{0, 0, 30}},
         {"Sphere", {12, 4, 25}, {2, 2, 2}, std::nullopt},
         {"Cube", {-10, 11, 28}, {2, 2, 2}, Point{30, 45, 0}}},
        {{-10, 6, 3, 9}, {11, 14, 3.5, 12}, {-11, 22, 2.5, 7}, {10, 27, 2.5, 8}},
        {4, 14, 24},
        8,
        6,
    };
    static const Layout backdrop = {
        {{-22, 6, 8, 30}, {24, 12, 9, 40}, {-26, 22, 10, 24}, {22, 28, 7, 34}},
        {{"Sphere", {-20, 14, 8}, {7, 7, 7}, std::nullopt},
         {"Cube", {22, 18, 16}, {6, 6, 6}, Point{30, 20, 45}},
         {"Capsule", {-24, 20, 26}, {4, 7, 4}, Point{0, 0, -25}}},
        {{-22, 10, 7, 24}, {24, 22, 8, 30}},
        {8, 22},
        20,
        12,
    };
    return near ? roadside : backdrop;
}

JsonNode Towers(const std::vector<Tower>& city, const JsonNode& colors) {
    JsonNode out = JsonNode::array();
    for (std::size_t i = 0; i < city.size(); ++i) {
        const Tower& t = city[i];
        // Half the height is added to -2 so that a unit cube stands with its foot at -2: height 9
        // gives a centre at 2.5 and a top at 7. Colours repeat when there are more towers than
        // colours, so with four colours Tower4 looks like Tower0.
        out.push_back(Shape("Tower" + std::to_string(i), "Cube", {t.x, -2 + t.height / 2, t.z},
                            {t.width, t.height, t.width}, colors[i % colors.size()]));
    }
    return out;
}

// The primitives of each theme, by theme name.
JsonNode ThemeObjects(const Layout& layout) {
    // The two cities share one set of towers and differ in palette alone, so moving a tower in the
    // layout moves it in both.
    JsonNode abstract = JsonNode::array(), cones = JsonNode::array(), water = JsonNode::array();
    for (std::size_t i = 0; i < layout.floating.size(); ++i) {
        const Floating& f = layout.floating[i];
        abstract.push_back(Shape("Shape" + std::to_string(i), f.mesh, f.position, f.scale,
                                 kBrights[i % kBrights.size()], f.rotation ? &*f.rotation : nullptr));
    }
    for (std::size_t i = 0; i < layout.cones.size(); ++i) {
        const ConeSpot& c = layout.cones[i];
        Cone(cones, "Cone" + std::to_string(i), c.x, c.z, c.radius, c.height, kCones[i % kCones.size()], kConeTip);
    }
    // The sea lies at -2.2, just under the waves at -2.05, so the foam shows above it.
    water.push_back(Shape("Sea", "Plane", {0, -2.2, 15}, {6, 1, 4}, kWater));
    for (std::size_t i = 0; i < layout.waves.size(); ++i)
        for (int side : {-1, 1}) {
            // The sign mirrors both offset and turn: the left wave is turned -12 degrees and the
            // right one 12. The L or R in the name keeps the two apart.
            const Point rotation = {0, side * 12.0, 0};
            water.push_back(Shape("Wave" + std::to_string(i) + (side < 0 ? "L" : "R"), "Cube",
                                  {side * layout.waveX, -2.05, layout.waves[i]}, {layout.waveWidth, 0.25, 0.8}, kFoam,
                                  &rotation));
        }
    // These keys are looked up by the names in track::kThemeNames, so a theme added there needs an
    // entry here as well.
    return {{"BlueCity", Towers(layout.city, kBlues)},
            {"PurpleCity", Towers(layout.city, kPurples)},
            {"Abstract", abstract},
            {"ConeAbstract", cones},
            {"Water", water}};
}

// "Roadside" picks the near layout and any other name the far one. The component's theme list and
// the children are filled in the same loop, so they have the same order and names.
JsonNode Scenery(const std::string& variant) {
    const JsonNode objects = ThemeObjects(SceneryLayout(variant == "Roadside"));
    JsonNode themes = JsonNode::array(), children = JsonNode::array();
    for (std::string_view theme : track::kThemeNames) {
        themes.push_back(theme);
        // Every theme starts inactive; the template itself doesn't choose one.
        children.push_back({{"name", theme}, {"active", false}, {"children", objects.at(std::string(theme))}});
    }
    JsonNode node = {{"name", variant}};
    node["components"] = JsonNode::array({JsonNode{{"type", "EnvironmentPart"}, {"themes", themes}}});
    node["children"] = std::move(children);
    return node;
}

// --- level parts ---

// A pattern of elements moved along the road as one.
struct Group {
    // Distance of the whole pattern along the road. Members count from 0 within it, so a coin at 4
    // in a group at 54 belongs at 58.
    double at;
    std::vector<Element> members;
};
using Placed = std::variant<Element, Group>;
using Elements = std::vector<Placed>;

// Works for both alternatives because each has a member called at; a new kind of Placed needs one
// too.
double At(const Placed& p) {
    return std::visit([](const auto& e) { return e.at; }, p);
}
// A group has no kind of its own, so it borrows this name, which ShortName cuts to "Group" for
// numbering.
std::string Kind(const Placed& p) {
    return std::holds_alternative<Element>(p) ? std::get<Element>(p).kind : "GroupElement";
}

// Declared early because BuildPlaced and BuildElements call each other. The recursion stops after
// one level, since a group holds elements and not further groups.
JsonNode BuildElements(Elements elements, std::string* error);

JsonNode BuildPlaced(const Placed& placed, const std::string& name, std::string* error) {
    if (const Element* element = std::get_if<Element>(&placed))
        return authoring::ElementInstance(*element, name, error);
    const Group& group = std::get<Group>(placed);
    JsonNode node = {{"name", name}, {"layer", kElementLayer}};
    node["components"] = JsonNode::array({JsonNode{{"type", "Jellomo.GroupElement"}, {"position", Num(group.at)}}});
    // The members go through a fresh call with its own counter, so names start again at 1 inside
    // each group.
    node["children"] = BuildElements(Elements(group.members.begin(), group.members.end()), error);
    return node;
}

// The elements nearest first, each kind numbered from 1.
JsonNode BuildElements(Elements elements, std::string* error) {
    // Sorting comes before numbering, so names follow the road and not the order in the source:
    // moving an element past another of its kind swaps their numbers. The sort is stable, so
    // elements at the same distance, such as an obstacle and the coin beside it, keep their
    // written order.
    std::stable_sort(elements.begin(), elements.end(), [](const Placed& a, const Placed& b) { return At(a) < At(b); });
    JsonNode out = JsonNode::array();
    authoring::KeyCounter counts;
    for (const Placed& placed : elements) {
        const std::string shortName = authoring::ShortName(Kind(placed));
        // Count starts at 0, hence the + 1: the first coin is Coin1.
        out.push_back(BuildPlaced(placed, shortName + std::to_string(counts.Count(shortName) + 1), error));
    }
    return out;
}

using authoring::Place;

// Wraps plain elements as Placed so that they can be joined with lists that hold groups. The +
// used for joining is the one in authoring, found there through the Element inside Placed.
Elements Placements(const std::vector<Element>& elements) { return {elements.begin(), elements.end()}; }

// Coins(14, 4) gives 14, 16.5, 19 and 21.5 on the centre line. A non-zero dx makes the line slant.
Elements Coins(double start, int count, double x = 0, double dx = 0, double gap = 2.5) {
    return Placements(authoring::Line("CoinElement", start, count, x, dx, gap));
}

// Coins in a group: one distance moves the whole line.
Group CoinLine(double at, int count, double x = 0, double dx = 0, double gap = 2.5) {
    // The line starts at 0 because the group carries the distance. In numbering it counts as one
    // Group, and its coins don't affect the numbers of coins outside it.
    return {at, authoring::Line("CoinElement", 0, count, x, dx, gap)};
}

// The pickups stay at one sideways offset: Pickups(66, 0, 2) gives 66 and 69.
Elements Pickups(double at, double x, int count = 1, double gap = 3) {
    return Placements(authoring::Line("BlobElement", at, count, x, 0, gap));
}

// Gives three materials for a road piece, in the order listed. The lookup has no fallback, so a
// level's theme has to be one of these keys.
JsonNode RoadColours(std::string_view theme) {
    static const JsonNode colours = {
        {"BlueCity", {{0.9, 0.94, 1.0, 1}, {0.35, 0.55, 0.95, 1}, {0.25, 0.4, 0.8, 1}}},
        {"PurpleCity", {{0.97, 0.92, 1.0, 1}, {0.7, 0.45, 0.95, 1}, {0.5, 0.3, 0.75, 1}}},
        {"Abstract", {{1.0, 0.97, 0.9, 1}, {0.3, 0.85, 0.8, 1}, {0.2, 0.6, 0.6, 1}}},
        {"ConeAbstract", {{1.0, 0.95, 0.85, 1}, {1.0, 0.6, 0.3, 1}, {0.85, 0.45, 0.3, 1}}},
        {"Water", {{0.98, 0.96, 0.9, 1}, {0.95, 0.8, 0.55, 1}, {0.8, 0.65, 0.45, 1}}},
    };
    JsonNode materials = JsonNode::array();
    for (const JsonNode& colour : colours.at(std::string(theme))) materials.push_back({{"color", colour}});
    return materials;
}

// The levels fill this by position, so the order of the fields matters, and a speed can't be given
// without a curve before it: the last road of Level4 writes out the default 0.4 just to reach its
// speed of 11.
struct Road {
    std::vector<Point> points;
    Elements elements;
    double curve = 0.4;
    int speed = 10;
};
// A flight over a gap; its pickups (kind, sideways offset) hang along the arc.
struct AirLine {
    std::vector<std::pair<std::string, double>> pickups;
};
// Carries no data; its type alone tells BuildLevel to place the bonus template.
struct BonusStretch {};
using Part = std::variant<Road, AirLine, BonusStretch>;

// The same points shape the path and place the scenery, so changing a road moves its holders too.
// Elements keep their distances, so after shortening a road check that the last ones still fit on
// it.
JsonNode BuildRoad(const Road& road, const std::string& name, std::string_view theme, std::string* error) {
    JsonNode path = {{"type", "RoadCreator.GroupPath"}, {"speed", road.speed}};
    path["points"] = JsonNode::array();
    for (const Point& p : road.points) path["points"].push_back(Vec(p));
    path["turnCurvePercent"] = road.curve;
    path["thickness"] = 3;
    JsonNode node = {{"name", name}};
    node["components"] =
        JsonNode::array({std::move(path), JsonNode{{"type", "MeshRenderer"}, {"materials", RoadColours(theme)}}});
    // Scenery comes first among the children, followed by the elements in road order.
    JsonNode children = authoring::SceneryAlong(road.points);
    for (JsonNode& element : BuildElements(road.elements, error)) children.push_back(std::move(element));
    node["children"] = std::move(children);
    return node;
}

// Pickups are numbered by their place in the list, not by kind as on roads: coin, blob, coin
// become Coin1, Blob2 and Coin3. Only the sideways offset is written for them; the list gives no
// distance.
JsonNode BuildAirLine(const AirLine& line, const std::string& name) {
    JsonNode children = JsonNode::array({JsonNode{{"name", "Scenery0"}, {"prefab", "Scenery/Backdrop"}}});
    for (std::size_t i = 0; i < line.pickups.size(); ++i) {
        const auto& [kind, x] = line.pickups[i];
        std::string shortName = kind;
        if (const auto at = shortName.find("Element"); at != std::string::npos) shortName.erase(at, 7);
        children.push_back({{"name", shortName + std::to_string(i + 1)},
                            {"prefab", "Elements/" + kind},
                            {"position", Vec({x, 0, 0})}});
    }
    return {{"name", name}, {"prefab", "Parts/AirLine"}, {"children", children}};
}

JsonNode BuildLevel(int number, std::string_view theme, const std::vector<Part>& parts, std::string* error) {
    JsonNode children = JsonNode::array();
    // Roads and air lines are counted separately from 0, so Level2 holds Road0, Road1, AirLine0
    // and Road2. Bonus stretches get no number, so two in one level would share a name.
    int roads = 0, airLines = 0;
    for (const Part& part : parts) {
        if (const Road* road = std::get_if<Road>(&part))
            children.push_back(BuildRoad(*road, "Road" + std::to_string(roads++), theme, error));
        else if (const AirLine* line = std::get_if<AirLine>(&part))
            children.push_back(BuildAirLine(*line, "AirLine" + std::to_string(airLines++)));
        else children.push_back({{"name", "BonusStretch"}, {"prefab", "Parts/FinishLinePlus"}});
    }
    JsonNode node = {{"name", "Level" + std::to_string(number)}};
    node["components"] = JsonNode::array({JsonNode{{"type", "Level"}, {"theme", theme}}});
    node["children"] = std::move(children);
    return node;
}

// --- shared parts ---

JsonNode AirLineTemplate() {
    JsonNode keys = JsonNode::array();
    // Samples the parabola 4t(1 - t) at eleven points: 0 at both ends, 0.64 at 0.2 and 1 in the
    // middle. Counting in whole steps makes the last key land exactly on 1.
    for (int t = 0; t <= 10; ++t)
        keys.push_back(JsonNode::array({Num(t / 10.0), Num(4 * (t / 10.0) * (1 - t / 10.0))}));
    JsonNode line = {{"type", "Jellomo.AirLine"}, {"speed", 10}, {"length", 16}, {"flyHeight", 3}};
    line["flyCurve"] = {{"keys", keys}};
    JsonNode node = {{"name", "AirLine"}};
    node["components"] = JsonNode::array({std::move(line)});
    return node;
}

void Floor(JsonNode& out, double length, const JsonNode& colour, const JsonNode& stripe) {
    const JsonNode white = JsonNode::array({1, 1, 1, 1});
    out.push_back(Shape("Floor", "Cube", {0, -0.25, length / 2}, {6, 0.5, length}, colour));
    out.push_back(Shape("RailLeft", "Cube", {-3.1, 0.15, length / 2}, {0.2, 0.3, length}, white));
    out.push_back(Shape("RailRight", "Cube", {3.1, 0.15, length / 2}, {0.2, 0.3, length}, white));
    int i = 0;
    // Stripes lie at 5, 15, 25 and so on, strictly before the end: a length of 55 gets five and 60
    // gets six. They rise slightly above the floor, so the two surfaces don't coincide.
    for (int z = 5; z < static_cast<int>(length); z += 10, ++i)
        out.push_back(
            Shape("Stripe" + std::to_string(i), "Cube", {0, 0.01, static_cast<double>(z)}, {6, 0.02, 1.2}, stripe));
}

JsonNode FinishLine() {
    // Ten gates five apart stand at 5 to 50, which leaves five units of floor after the last one.
    // Changing one of these numbers means checking the others.
    constexpr int length = 55, gates = 10, gateGap = 5;
    JsonNode line = {{"type", "Jellomo.FinishLine"},
                     {"speed", 10},
                     {"length", length},
                     {"flyHeight", 0},
                     {"winTrigger", "WinTrigger"}};
    JsonNode children =
        JsonNode::array({JsonNode{{"name", "Scenery0"}, {"prefab", "Scenery/Backdrop"}},
                         JsonNode{{"name", "Scenery1"}, {"prefab", "Scenery/Roadside"}, {"position", {0, 0, 25}}}});
    Floor(children, length, JsonNode::array({0.98, 0.62, 0.2, 1}), JsonNode::array({1, 0.85, 0.3, 1}));
    for (int i = 0; i < gates; ++i)
        children.push_back({{"name", "Gate" + std::to_string(i)},
                            {"prefab", "Elements/GateElement"},
                            {"position", {0, 0, gateGap * (i + 1)}}});
    // The name has to match the winTrigger value given to the FinishLine component above.
    JsonNode trigger = {{"name", "WinTrigger"}, {"layer", kElementLayer}, {"position", {0, 0, 30}}};
    // The box is 12 wide on a floor of 6, so it reaches past both edges. It spans heights -0.5 to
    // 3.5 and is a trigger, so it detects without blocking.
    trigger["components"] = JsonNode::array(
        {JsonNode{{"type", "Jellomo.WinTrigger"}, {"playerLayer", framework::GameConstanst::Player}},
         JsonNode{{"type", "BoxCollider"}, {"isTrigger", true}, {"center", {0, 1.5, 0}}, {"size", {12, 4, 0.5}}}});
    children.push_back(std::move(trigger));
    JsonNode node = {{"name", "FinishLine"}};
    node["components"] = JsonNode::array({std::move(line)});
    node["children"] = std::move(children);
    return node;
}

JsonNode BonusStretchTemplate() {
    // Seven balloons from 25 in steps of 5 end at 55, inside the length of 60. Another lane would
    // put a balloon right at the end.
    constexpr int length = 60, start = 25, spacing = 5;
    // One entry per balloon, moving out from the centre by turns to the right and left. The colour
    // list below has seven entries as well, so the two should change together.
    constexpr double lanes[] = {0, 0.8, -0.8, 1.4, -1.4, 2.0, -2.0};
    const JsonNode colours = {{1.0, 0.3, 0.45, 1}, {1.0, 0.6, 0.2, 1},   {1.0, 0.85, 0.2, 1}, {0.4, 0.85, 0.4, 1},
                              {0.3, 0.7, 1.0, 1},  {0.55, 0.45, 1.0, 1}, {0.9, 0.4, 0.9, 1}};
    JsonNode balloons = JsonNode::array(), names = JsonNode::array(), textColours = JsonNode::array();
    for (std::size_t i = 0; i < std::size(lanes); ++i) {
        const std::string name = "Balloon" + std::to_string(i);
        balloons.push_back(
            {{"name", name},
             {"prefab", "Elements/BonusCoinElement"},
             {"active", false},
             {"position", Vec({lanes[i], 0, static_cast<double>(start + spacing * static_cast<int>(i))})}});
        // The component gets the balloons by name, so this list is filled in the same loop that
        // names the children.
        names.push_back(name);
        textColours.push_back(JsonNode::array({1, 1, 1, 1}));
    }
    // Start and spacing are the same constants that place the balloons, so the component and the
    // children agree on the distances.
    JsonNode plus = {{"type", "Jellomo.FinishLinePlus"},
                     {"speed", 10},
                     {"length", length},
                     {"flyHeight", 0},
                     {"colors", colours},
                     {"textColors", textColours},
                     {"start", start},
                     {"spacing", spacing},
                     {"minFogDistance", 20},
                     {"maxFogDistance", 25},
                     {"bonusElements", names}};
    JsonNode children =
        JsonNode::array({JsonNode{{"name", "Scenery0"}, {"prefab", "Scenery/Roadside"}},
                         JsonNode{{"name", "Scenery1"}, {"prefab", "Scenery/Backdrop"}, {"position", {0, 0, 30}}}});
    Floor(children, length, JsonNode::array({0.55, 0.85, 1.0, 1}), JsonNode::array({1, 1, 1, 1}));
    for (JsonNode& balloon : balloons) children.push_back(std::move(balloon));
    JsonNode node = {{"name", "FinishLinePlus"}};
    node["components"] = JsonNode::array({std::move(plus)});
    node["children"] = std::move(children);
    return node;
}

// --- the levels, from gentle to hard. Distances are along each road piece; x is the sideways
// offset (the road reaches 3 either side, the runner 2.8) ---

JsonNode Actives(bool a, bool b, bool c) { return {{"actives", {a, b, c}}}; }
JsonNode Values(int a, int b, int c) { return {{"values", {a, b, c}}}; }
JsonNode Heights(int a, int b, int c) { return {{"heights", {a, b, c}}}; }
JsonNode Time(double t) { return {{"time", t}}; }
// The whole-number overload keeps Time(2) an integer in the file, while Time(2.5) goes to the one
// above.
JsonNode Time(int t) { return {{"time", t}}; }

// The simple obstacles stand to one side with coins on the other at the same distance: at 36 the
// obstacle is at 1.4 and the coins at -1.6. The first road leaves curve and speed at their
// defaults.
JsonNode Level1(std::string* error) {
    return BuildLevel(1, "PurpleCity",
                      {Road{{{0, 0, 0}, {0, 0, 70}},
                            Coins(14, 4) + Pickups(26, -1.5) + Elements{Place("SimpleObstacle", 36, 1.4)} +
                                Coins(36, 3, -1.6) + Elements{Place("GateElement", 50, -1.3)} + Coins(58, 3, 1.5)},
                       Road{{{0, 0, 0}, {0, 0, 25}, {-18, 0, 55}, {-18, 0, 75}},
                            Coins(8, 3) + Elements{Place("KeyElement", 20, 1.2)} + Pickups(30, 0) +
                                Elements{Place("SimpleObstacle", 44, -1.4)} + Coins(44, 3, 1.5) + Coins(62, 4),
                            0.45}},
                      error);
}

// The second road ends with a MegaKicker at 42 of 45, right before the air line. Parts are listed
// in the order they are built, so the two must stay next to each other.
JsonNode Level2(std::string* error) {
    return BuildLevel(
        2, "BlueCity",
        {Road{{{0, 0, 0}, {0, 0, 60}, {14, 0, 95}},
              Coins(14, 3) + Elements{Place("BreakObstacle", 26, -1.4)} + Coins(26, 3, 1.5) + Pickups(36, 1.5) +
                  Elements{Place("BlockObstacle", 46, 0, Actives(true, false, true))} + Coins(52, 3) +
                  Elements{Place("GateElement", 66, 1.3), Place("SpeedUp", 76, -1.3), Place("SimpleObstacle", 88, 1.4)},
              0.45},
         Road{{{0, 0, 0}, {0, 0, 45}},
              Coins(8, 3, -1.5) + Elements{Place("Kicker", 20, 0)} + Coins(30, 3) + Elements{Place("MegaKicker", 42)}},
         AirLine{{{"CoinElement", 0}, {"CoinElement", 0.8}, {"CoinElement", -0.8}}},
         Road{{{0, 0, 0}, {0, 0, 30}, {-16, 0, 60}, {-16, 0, 80}},
              Pickups(10, 0) + Elements{Place("BlockObstacle", 24, 0, Actives(false, true, true))} + Coins(30, 3, -2) +
                  Elements{Place("Springs", 44, 1.5)} + Coins(44, 3, -1.5) +
                  Elements{Place("BreakObstacle", 58, 1.5), Place("KeyElement", 66, -1.5)},
              0.45}},
        error);
}

JsonNode Level3(std::string* error) {
    // Keeps the patrol on the left, from -2.2 to -0.4, which leaves room for the pickup at 1.8 at
    // the same distance.
    const JsonNode patrol = {{"start", {-2.2, 0.7, 0}}, {"end", {-0.4, 0.7, 0}}, {"random", false}};
    return BuildLevel(
        3, "Abstract",
        {Road{{{0, 0, 0}, {0, 0, 50}, {-15, 0, 85}, {-15, 0, 110}},
              Elements{CoinLine(14, 5, -1.5, 0.75), Place("PatrolObstacle", 32, 0, patrol)} + Pickups(32, 1.8) +
                  Elements{
                      Place("CubeObstacle", 46, 0, Values(1, 0, 1)),
                      Group{54,
                            {Place("BlobElement", 0, -1.5), Place("BlobElement", 0, 1.5), Place("CoinElement", 4, 0)}},
                      Place("MaterialObstacle", 68, 0, Values(2, 0, 1))} +
                  Coins(74, 3, -1.5) + Elements{Place("GateElement", 86, -1.3), Place("SimpleObstacle", 98, 0)} +
                  Coins(98, 3, -2),
              0.45},
         Road{{{0, 0, 0}, {0, 0, 40}, {16, 0, 70}, {16, 0, 90}},
              Elements{Place("SpeedUp", 8, 0), CoinLine(18, 5), Place("CubeObstacle", 38, 0, Values(0, 1, 2)),
                       Place("BlockObstacle", 52, 0, Actives(true, true, false))} +
                  Coins(58, 3, 2) + Pickups(66, 0, 2) + Elements{Place("KeyElement", 80, 1.4)},
              0.45},
         BonusStretch{}},
        error);
}

// The first road drops 4 units between 40 and 70, and its scenery follows the slope because the
// holders use the full direction. The roads run at 11 instead of the default 10.
JsonNode Level4(std::string* error) {
    const JsonNode patrol = {{"start", {0.4, 0.7, 0}}, {"end", {2.2, 0.7, 0}}, {"random", false}, {"time", 0.8}};
    Group diagonal{46, {}};
    // Five coins cross the road from left to right: distances 0 to 10 within the group and offsets
    // -1.8 to 1.8. With the group at 46, the last coin is at 56.
    for (int i = 0; i < 5; ++i) diagonal.members.push_back(Place("CoinElement", i * 2.5, -1.8 + 0.9 * i));
    return BuildLevel(4, "ConeAbstract",
                      {Road{{{0, 0, 0}, {0, 0, 40}, {0, -4, 70}, {0, -4, 100}},
                            Coins(14, 4) + Elements{Place("SpinObstacle", 30, 2.4, Time(2.5))} + Coins(30, 3, -1.8) +
                                Pickups(42, -1.2) +
                                Elements{Place("BoxObstacle", 54, 0, Heights(1, 2, 0)), Place("GateElement", 66, 1.3),
                                         Place("GateElement", 78, -1.3), Place("BoxObstacle", 90, 0, Heights(0, 2, 1))},
                            0.45,
                            11},
                       Road{{{0, 0, 0}, {0, 0, 30}, {-18, 0, 60}, {-18, 0, 84}},
                            Pickups(8, 0, 2) + Elements{Place("PatrolObstacle", 22, 0, patrol)} + Coins(22, 3, -1.5) +
                                Elements{Place("MaterialObstacle", 38, 0, Values(0, 1, -1)), diagonal,
                                         Place("Springs", 62, -1.4), Place("Kicker", 70, 1.4), Place("MegaKicker", 80)},
                            0.45,
                            11},
                       AirLine{{{"CoinElement", 0}, {"BlobElement", 0}, {"CoinElement", 0}}},
                       Road{{{0, 0, 0}, {0, 0, 70}},
                            Coins(8, 3) + Elements{Place("SpinObstacle", 24, -2.4, Time(2))} + Coins(24, 3, 1.8) +
                                Elements{Place("CubeObstacle", 38, 0, Values(2, 0, 0))} + Pickups(46, 0) +
                                Elements{Place("BreakObstacle", 56, -1.4), Place("KeyElement", 56, 1.6)},
                            0.4,
                            11}},
                      error);
}

JsonNode Level5(std::string* error) {
    // Sets no start or end, unlike the patrols in the two levels before, so those stay as the
    // prefab has them.
    const JsonNode patrol = {{"random", true}, {"time", 1.2}};
    return BuildLevel(
        5, "Water",
        {Road{{{0, 0, 0}, {0, 0, 45}, {16, 0, 80}, {16, 0, 105}},
              Coins(14, 4, -1) + Elements{Place("SimpleObstacle", 28, -2), Place("SimpleObstacle", 28, 2)} +
                  Coins(28, 2) + Pickups(38, 0) +
                  Elements{Place("BlockObstacle", 48, 0, Actives(false, true, true)),
                           Place("SpinObstacle", 62, 2.4, Time(2))} +
                  Coins(62, 3, -1.8) + Pickups(70, 0) +
                  Elements{Place("MaterialObstacle", 76, 0, Values(1, 2, 0)), Place("GateElement", 86, -1.3),
                           Place("SpeedUp", 96, 1.3)},
              0.45,
              12},
         Road{{{0, 0, 0}, {0, 0, 30}, {-20, 0, 60}, {-20, 0, 90}, {0, 0, 120}, {0, 0, 140}},
              Pickups(8, -1.5, 2) +
                  Elements{Place("BoxObstacle", 24, 0, Heights(2, 0, 1)), CoinLine(32, 4, -1.5, 1),
                           Place("PatrolObstacle", 50, 0, patrol)} +
                  Pickups(58, 1.8) +
                  Elements{Place("CubeObstacle", 70, 0, Values(1, 1, 0)), Place("BreakObstacle", 84, 1.4)} +
                  Coins(84, 3, -1.6) +
                  Elements{
                      Group{96,
                            {Place("BlobElement", 0, 0), Place("CoinElement", 3, -1.5), Place("CoinElement", 3, 1.5)}},
                      Place("GateElement", 108, 1.3), Place("KeyElement", 120, -1.5), Place("MegaKicker", 132)},
              0.45,
              12},
         AirLine{{{"CoinElement", -1}, {"CoinElement", 0}, {"CoinElement", 1}}},
         Road{{{0, 0, 0}, {0, 0, 35}, {14, 0, 65}, {14, 0, 95}},
              Elements{Place("Kicker", 10, 0)} + Coins(20, 3) +
                  Elements{Place("BoxObstacle", 32, 0, Heights(1, 0, 2)), Place("Springs", 42, 1.5)} +
                  Pickups(48, 0, 2) + Elements{Place("MaterialObstacle", 60, 0, Values(-1, 2, 2))} + Coins(66, 3, -2) +
                  Elements{Place("SpinObstacle", 78, -2.4, Time(1.8))} + Coins(78, 3, 1.8),
              0.45,
              12},
         BonusStretch{}},
        error);
}

}  // namespace

// The error pointer must not be null and its string must be empty on entry, since the result
// depends on it. All entries are built even after one fails, and a later failure overwrites an
// earlier message. Element prefabs are loaded while building, so they must already be available,
// whereas scenery and parts are referred to by name.
authoring::Resources HandMadeContent(std::string* error) {
    authoring::Resources resources = {
        {"Scenery/Roadside", Scenery("Roadside")},
        {"Scenery/Backdrop", Scenery("Backdrop")},
        {"Parts/AirLine", AirLineTemplate()},
        {"Parts/FinishLinePlus", BonusStretchTemplate()},
        {"FinishLine", FinishLine()},
        {"Levels/Level1", Level1(error)},
        {"Levels/Level2", Level2(error)},
        {"Levels/Level3", Level3(error)},
        {"Levels/Level4", Level4(error)},
        {"Levels/Level5", Level5(error)},
    };
    return error->empty() ? resources : authoring::Resources{};
}

}  // namespace Jellomo
