#pragma once
// Writes a live hierarchy as an object tree (the form template files hold).
//
// An object below the root that was made as an instance of a template is written as that
// template plus what differs from it: its header, component settings (by type and index), the
// settings of objects below it (by their path in the template), added components and added
// children. Where an instance no longer has the template's shape (a template object or component
// gone or moved), it is written out in full.
#include "engine/storage/Json.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {
class Component;
class SceneObject;
class World;
}  // namespace engine

namespace engine::assets {

class Writer {
public:
    struct Options {
        // References outside the root are written as {"external": i}, i indexing the handles
        // appended here; without, they are written as null and counted.
        std::vector<Handle>* externals = nullptr;
        // The root itself is written as an instance when it is one (copies keep their template).
        bool rootAsInstance = false;
        // The resource being written: an instance of it is written out in full, never as itself.
        std::string_view savingAs;
        // Instances are written as their template plus what differs; without, everything in full.
        bool instances = true;
    };

    Writer(const SceneObject& root, std::vector<Handle>* externals);
    Writer(const SceneObject& root, Options options);
    ~Writer();

    JsonNode Write();
    int DroppedReferences() const { return dropped_; }

private:
    friend class SettingsWriter;
    struct Diff;

    JsonNode WriteObject(const SceneObject& object, bool asInstance);
    JsonNode WriteComponent(const Component& component, const SceneObject& base, bool compare);
    std::optional<JsonNode> WriteInstance(const SceneObject& object);
    // basePath: where base sits below the template's root ("" for the root).
    bool DiffObject(const SceneObject& live, const SceneObject& base, const std::string& basePath, Diff& diff,
                    JsonNode& out);
    JsonNode DiffComponent(const Component& live, const Component& base, std::size_t index, Diff& diff);
    // An instance of the template as it builds, before any notice; null when it can't be built.
    const SceneObject* Baseline(const std::string& path);
    // A reference in file form (relative to root_); in compare form (relative to base, anything
    // outside it written as {"outside": true}).
    JsonNode Reference(Handle handle, RefKind kind, const SceneObject& base, bool compare);

    // PathFrom's path of target below root, each parent's children named once per write.
    std::optional<std::string> PathBelow(const SceneObject& root, const SceneObject& target);
    const std::string& SegmentOf(const SceneObject& child);

    const SceneObject& root_;
    Options options_;
    std::unordered_map<const SceneObject*, std::string> segments_;  // of the children named so far
    int dropped_ = 0;
    std::unique_ptr<World> scratch_;  // where baselines are built
    std::map<std::string, const SceneObject*, std::less<>> baselines_;
    std::unordered_map<const Component*, JsonNode> baselineSettings_;
};

}  // namespace engine::assets
