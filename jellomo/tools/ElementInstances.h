#pragma once
// Pieces of the blob game's hand-made templates: element instances with their overrides, scenery
// holders along a road, and the numbers and file form they are written in.
#include "engine/storage/Json.h"

#include <array>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Jellomo::authoring {

using engine::JsonNode;
using Point = std::array<double, 3>;

// Authoring arithmetic rounded to three decimals, a whole value written as a whole number.
JsonNode Num(double x);
JsonNode Vec(const Point& p);

// One element: a kind (its template is Elements/<kind>) at a distance along the road, maybe
// beside the centre line, with settings of its own.
struct Element {
    std::string kind;
    double at = 0;
    double x = 0;
    JsonNode settings = JsonNode::object();
};

// An element of the kind at a distance, sideways offset x, with settings of its own.
Element Place(std::string kind, double at = 0, double x = 0, JsonNode settings = JsonNode::object());
// count elements of the kind, the i-th gap * i further along and dx * i further sideways.
std::vector<Element> Line(const std::string& kind, double at, int count, double x, double dx, double gap);

template <class T>
std::vector<T> operator+(std::vector<T> a, const std::vector<T>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// How many times each key was seen before, for numbering names.
class KeyCounter {
public:
    // 0 the first time key is given, 1 the next, and so on.
    int Count(std::string_view key);

private:
    std::vector<std::pair<std::string, int>> seen_;
};

// The element's short name, numbered in the lists: "CoinElement" gives "Coin".
std::string ShortName(std::string_view kind);

// An instance of the element's template named name: its distance and settings set and, beside
// the centre line, its children and colliders shifted sideways. Empty, with *error set, when the
// template is missing or isn't one of this kind.
JsonNode ElementInstance(const Element& element, const std::string& name, std::string* error);

// Scenery holders every 30 units along each control segment, turned with it, roadside first.
JsonNode SceneryAlong(const std::vector<Point>& points);

// A list of resources and their trees, written under the content folder as <resource>.json.
using Resources = std::vector<std::pair<std::string, JsonNode>>;
// Writes each in the hand-made form (json::DumpIndented); false, with the file on err, when one can't be.
bool WriteResources(const Resources& resources, std::ostream& err);

}  // namespace Jellomo::authoring
