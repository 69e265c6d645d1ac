/*
 * Turns elements, given as a kind, a distance and a sideways offset, into JSON nodes that name a
 * prefab and list what differs from it. ElementInstance loads and checks the prefab and, for an
 * offset other than zero, walks its tree to write shifted collider centres and child positions.
 * Numbers computed here pass through Num, while an element's own settings are copied as given.
 * SceneryAlong needs road points alone, and WriteResources saves finished trees.
 */
#include "jellomo/tools/ElementInstances.h"

#include "engine/assets/Instantiate.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/storage/Json.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <regex>

namespace Jellomo::authoring {
namespace {

Point Sub(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double Length(const Point& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }
Point Normalise(const Point& a) {
    const double n = Length(a);
    // A vector too short to have a direction gives zero instead of dividing by almost nothing, so
    // two equal road points yield no NaN.
    return n > 1e-5 ? Point{a[0] / n, a[1] / n, a[2] / n} : Point{0, 0, 0};
}

// A missing, short or non-numeric entry reads as 0, so the shifting code needs no checks of its
// own.
double Component(const JsonNode& list, std::size_t i) {
    return list.is_array() && i < list.size() && list[i].is_number() ? list[i].get<double>() : 0.0;
}

// Every root collider with a centre, shifted by dx; the second of a type names its index.
JsonNode ShiftedColliders(const JsonNode& tree, double dx) {
    JsonNode out = JsonNode::array();
    KeyCounter seen;
    for (const JsonNode& component : tree.value("components", JsonNode::array())) {
        const std::string type = component.value("type", "");
        // Counted before the filter below, so a collider without a centre still uses up its index:
        // if the first of two BoxColliders has none, the second is still written with index 1.
        const int index = seen.Count(type);
        if (!type.ends_with("Collider") || !component.contains("center")) continue;
        const JsonNode& c = component["center"];
        JsonNode entry = JsonNode::object();
        entry["type"] = type;
        entry["center"] = Vec({Component(c, 0) + dx, Component(c, 1), Component(c, 2)});
        if (index) entry["index"] = index;
        out.push_back(std::move(entry));
    }
    return out;
}

// Every child's position shifted by dx, by its path in the template.
JsonNode ShiftedChildren(const JsonNode& tree, double dx) {
    static const std::regex numbered(R"(\[\d+\]$)");
    JsonNode out = JsonNode::object();
    KeyCounter seen;
    for (const JsonNode& child : tree.value("children", JsonNode::array())) {
        const std::string name = child.value("name", "Object");
        const int k = seen.Count(name);
        // A repeat gets its count, as in "Coin" then "Coin[1]". A name that already ends in a
        // bracketed number gets one even the first time, "Coin[1][0]", so it can't be mistaken for
        // the second "Coin".
        const std::string key = k || std::regex_search(name, numbered) ? name + "[" + std::to_string(k) + "]" : name;
        const JsonNode p = child.value("position", JsonNode::array({0, 0, 0}));
        JsonNode moved = JsonNode::object();
        moved["position"] = Vec({Component(p, 0) + dx, Component(p, 1), Component(p, 2)});
        out[key] = std::move(moved);
    }
    return out;
}

}  // namespace

JsonNode Num(double x) {
    char text[64];
    // Rounding goes through decimal text, so 0.1 + 0.2 comes back as exactly the double that 0.3
    // reads as. A tiny negative such as -0.0004 becomes -0.0 and then the integer 0.
    std::snprintf(text, sizeof text, "%.3f", x);
    const double r = std::strtod(text, nullptr);
    if (r == std::trunc(r)) return static_cast<std::int64_t>(r);
    return r;
}

JsonNode Vec(const Point& p) { return JsonNode::array({Num(p[0]), Num(p[1]), Num(p[2])}); }

Element Place(std::string kind, double at, double x, JsonNode settings) {
    return {std::move(kind), at, x, std::move(settings)};
}

// Line("CoinElement", 36, 3, -1.6, 0, 2.5) gives coins at 36, 38.5 and 41, all at x -1.6. A count
// of zero or less gives an empty list.
std::vector<Element> Line(const std::string& kind, double at, int count, double x, double dx, double gap) {
    std::vector<Element> out;
    for (int i = 0; i < count; ++i) out.push_back(Place(kind, at + i * gap, x + i * dx));
    return out;
}

int KeyCounter::Count(std::string_view key) {
    auto found = std::find_if(seen_.begin(), seen_.end(), [&](const auto& entry) { return entry.first == key; });
    if (found == seen_.end()) {
        seen_.emplace_back(std::string(key), 1);
        return 0;
    }
    // The postfix increment returns the count from before this call, in step with the 0 returned
    // for a new key.
    return found->second++;
}

std::string ShortName(std::string_view kind) {
    std::string out(kind);
    for (std::size_t at; (at = out.find("Element")) != std::string::npos;) out.erase(at, 7);
    return out.empty() ? "Element" : out;
}

JsonNode ElementInstance(const Element& element, const std::string& name, std::string* error) {
    const std::string resource = "Elements/" + element.kind;
    const engine::assets::Prefab* prefab = engine::assets::Resources::LoadPrefab(resource);
    const std::string type = "Jellomo." + element.kind;
    // The order of these tests matters: the prefab and a non-empty component list must be
    // established before component 0 is read.
    if (!prefab || prefab->Tree().value("components", JsonNode::array()).empty() ||
        prefab->Tree()["components"][0].value("type", "") != type) {
        if (error) *error = resource + " is missing or its first component isn't " + type;
        return {};
    }
    JsonNode settings = JsonNode::object();
    settings["type"] = type;
    settings["position"] = Num(element.at);
    // Copied after type and distance, so a setting with either of those keys would replace the
    // value set above.
    for (auto it = element.settings.begin(); it != element.settings.end(); ++it) settings[it.key()] = it.value();
    JsonNode node = JsonNode::object();
    node["name"] = name;
    node["prefab"] = resource;
    node["components"] = JsonNode::array({std::move(settings)});
    // On the centre line the prefab's own centres and positions already hold, so no overrides are
    // written.
    if (element.x != 0) {
        for (JsonNode& collider : ShiftedColliders(prefab->Tree(), element.x))
            node["components"].push_back(std::move(collider));
        node["objects"] = ShiftedChildren(prefab->Tree(), element.x);
    }
    return node;
}

// Holders are counted by a segment's horizontal length, and a remainder under 30 gets none: a 70
// unit segment has two, at 0 and 30, and a 25 unit one has none. Since k runs on across segments,
// the two prefabs keep alternating through bends. Fewer than two points give an empty array.
JsonNode SceneryAlong(const std::vector<Point>& points) {
    constexpr double every = 30;
    JsonNode holders = JsonNode::array();
    int k = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const Point& a = points[i];
        const Point d = Sub(points[i + 1], a);
        const double span = Length({d[0], 0, d[2]});
        const Point direction = Normalise(d);
        const double yaw = std::atan2(direction[0], direction[2]) * (180.0 / std::numbers::pi);
        for (int j = 0; j < static_cast<int>(std::floor(span / every)); ++j, ++k) {
            const double along = j * every;
            JsonNode holder = JsonNode::object();
            holder["name"] = "Scenery" + std::to_string(k);
            holder["prefab"] = k % 2 == 0 ? "Scenery/Roadside" : "Scenery/Backdrop";
            holder["position"] =
                Vec({a[0] + direction[0] * along, a[1] + direction[1] * along, a[2] + direction[2] * along});
            holder["rotation"] = Vec({0, yaw, 0});
            holders.push_back(std::move(holder));
        }
    }
    return holders;
}

bool WriteResources(const Resources& resources, std::ostream& err) {
    // Stops at the first failure; resources written before it stay on disk.
    for (const auto& [resource, tree] : resources)
        if (!engine::assets::SaveTemplateText(tree, resource, 100)) {
            err << "twinrun: " << resource << " could not be written\n";
            return false;
        }
    return true;
}

}  // namespace Jellomo::authoring
