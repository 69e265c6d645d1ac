/*
 * Converts between objects and their textual paths in both directions. Writing climbs from the
 * target to the root and joins the segments in reverse; finding takes one segment at a time off
 * the front of the path and descends. Both sides count only siblings of the same name, in child
 * order, and share the test for a trailing "[digits]", so a written segment reads back as the same
 * child as long as names and order stay the same.
 */
#include "engine/assets/ObjectPath.h"

#include "engine/core/SceneObject.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>
#include <vector>

namespace engine::assets {
namespace {

struct Segment {
    std::string_view name;
    std::size_t occurrence = 0;
};

// The position of a trailing "[digits]" in text, or npos.
std::size_t OccurrenceSuffix(std::string_view text) {
    // The shortest suffix is three characters, "[0]". The check on open below rejects empty
    // brackets: in "Item[]" open is 4, and 4 + 2 exceeds 5.
    if (text.size() < 3 || text.back() != ']') return std::string_view::npos;
    const std::size_t open = text.rfind('[');
    if (open == std::string_view::npos || open + 2 > text.size() - 1) return std::string_view::npos;
    const std::string_view digits = text.substr(open + 1, text.size() - open - 2);
    const bool allDigits =
        std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    // Nine digits at most keep the number within 32 bits. A longer run counts as part of the name,
    // both when writing and when finding.
    return allDigits && digits.size() <= 9 ? open : std::string_view::npos;
}

// "Item[12]" gives the name "Item" and (0 * 10 + 1) * 10 + 2 = 12. The name is a view into text,
// so it lives no longer than the path does.
Segment ParseSegment(std::string_view text) {
    const std::size_t open = OccurrenceSuffix(text);
    if (open == std::string_view::npos) return {text, 0};
    std::size_t occurrence = 0;
    for (char c : text.substr(open + 1, text.size() - open - 2))
        occurrence = occurrence * 10 + static_cast<std::size_t>(c - '0');
    return {text.substr(0, open), occurrence};
}

// These overloads let FindSegment search both a transform's children and a span of root objects.
SceneObject& OwnerOf(Transform* t) { return t->Owner(); }
SceneObject& OwnerOf(SceneObject* o) { return *o; }

template <class List>
SceneObject* FindSegment(const List& list, Segment segment) {
    std::size_t seen = 0;
    for (auto* entry : list) {
        SceneObject& o = OwnerOf(entry);
        if (o.Name() != segment.name) continue;
        // seen rises only on a matching name: for "Item[1]" among Item, Box, Item, the third entry
        // is returned.
        if (seen++ == segment.occurrence) return &o;
    }
    return nullptr;
}

// Splits off the first segment of path.
std::string_view TakeSegment(std::string_view& path) {
    const std::size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    return first;
}

// A name such as "Item[2]" is written "Item[2][0]"; parsing strips only the last bracket and gets
// the name back whole. From here on, plain Segment means this function and hides the struct.
std::string Segment(const std::string& name, std::size_t occurrence) {
    if (occurrence == 0 && OccurrenceSuffix(name) == std::string_view::npos) return name;
    return name + "[" + std::to_string(occurrence) + "]";
}

std::string SegmentOf(const SceneObject& object) {
    std::size_t occurrence = 0;
    if (const Transform* parent = object.GetTransform().Parent())
        for (Transform* sibling : parent->Children()) {
            const SceneObject& s = sibling->Owner();
            if (&s == &object) break;
            occurrence += s.Name() == object.Name();
        }
    return Segment(object.Name(), occurrence);
}

}  // namespace

std::optional<std::string> PathFrom(const SceneObject& root, const SceneObject& target) {
    return PathFrom(root, target, SegmentOf);
}

std::optional<std::string> PathFrom(const SceneObject& root, const SceneObject& target,
                                    const std::function<std::string(const SceneObject&)>& segment) {
    std::vector<const SceneObject*> chain;
    // The root itself is not put in the chain, so a target equal to root gives an empty path, not
    // nullopt. Running out of parents means the target lies outside root.
    for (const SceneObject* o = &target; o != &root;) {
        chain.push_back(o);
        const Transform* parent = o->GetTransform().Parent();
        if (!parent) return std::nullopt;
        o = &parent->Owner();
    }
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if ((*it)->Name().find('/') != std::string::npos) return std::nullopt;
        if (!path.empty()) path += '/';
        path += segment(**it);
    }
    return path;
}

std::vector<std::string> ChildSegments(const SceneObject& parent) {
    std::vector<std::string> segments;
    std::unordered_map<std::string_view, std::size_t> seen;
    for (const Transform* child : parent.GetTransform().Children()) {
        const std::string& name = child->Owner().Name();
        // seen[name] starts at 0 and is raised after use, so Item, Box, Item give "Item", "Box",
        // "Item[1]".
        segments.push_back(Segment(name, seen[name]++));
    }
    return segments;
}

SceneObject* FindByPath(SceneObject& root, std::string_view path) {
    SceneObject* current = &root;
    // TakeSegment shortens path on each round; a segment without a match sets current to null and
    // ends the loop.
    while (current && !path.empty())
        current = FindSegment(current->GetTransform().Children(), ParseSegment(TakeSegment(path)));
    return current;
}

SceneObject* FindByPath(std::span<SceneObject* const> roots, std::string_view path) {
    // An empty path names none of several roots, so it finds nothing here.
    if (path.empty()) return nullptr;
    SceneObject* first = FindSegment(roots, ParseSegment(TakeSegment(path)));
    return first ? FindByPath(*first, path) : nullptr;
}

SceneObject* PathLookup::Find(std::string_view path) {
    SceneObject* current = &root_;
    while (current && !path.empty()) {
        const auto segment = ParseSegment(TakeSegment(path));
        const ByName& children = ChildrenOf(*current);
        const auto named = children.find(segment.name);
        current = named != children.end() && segment.occurrence < named->second.size()
                      ? named->second[segment.occurrence]
                      : nullptr;
    }
    return current;
}

const PathLookup::ByName& PathLookup::ChildrenOf(SceneObject& parent) {
    auto [at, added] = children_.try_emplace(&parent);
    // A parent is indexed on its first visit only, so children added or moved later are not
    // noticed. The vectors keep child order, which makes the occurrence a direct index.
    if (added)
        for (Transform* child : parent.GetTransform().Children())
            at->second[child->Owner().Name()].push_back(&child->Owner());
    return at->second;
}

}  // namespace engine::assets
