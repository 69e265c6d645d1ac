#pragma once
// Objects named by paths relative to a file's root: child names separated by '/'. A segment
// "Name[k]" is the k-th child (from 0) called Name; a plain "Name" is the first. A name that itself
// ends in "[digits]" is therefore written with an explicit "[0]". The empty path is the root.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {
class SceneObject;
}

namespace engine::assets {

// The path of target below root; nothing when target is not root or below it, or when a name on
// the way holds a '/'.
std::optional<std::string> PathFrom(const SceneObject& root, const SceneObject& target);
// As above, naming each object on the way with segment(object).
std::optional<std::string> PathFrom(const SceneObject& root, const SceneObject& target,
                                    const std::function<std::string(const SceneObject&)>& segment);

// The path segment of each child of parent, in order ("Item", "Item[1]"), all in one pass (a
// name holding a '/' makes no usable segment; callers check the names they use).
std::vector<std::string> ChildSegments(const SceneObject& parent);

// The object at path below root (root itself for the empty path), or nothing.
SceneObject* FindByPath(SceneObject& root, std::string_view path);
// As FindByPath, the first segment choosing among roots.
SceneObject* FindByPath(std::span<SceneObject* const> roots, std::string_view path);

// FindByPath for many paths below one root: each parent on the way has its children indexed by
// name once, where FindByPath scans them for each path ("Item[k]" among thousands of Items). The
// objects' names must stay as they are while it is used.
class PathLookup {
public:
    explicit PathLookup(SceneObject& root) : root_(root) {}
    SceneObject* Find(std::string_view path);

private:
    using ByName = std::unordered_map<std::string_view, std::vector<SceneObject*>>;
    const ByName& ChildrenOf(SceneObject& parent);

    SceneObject& root_;
    std::unordered_map<const SceneObject*, ByName> children_;
};

}  // namespace engine::assets
