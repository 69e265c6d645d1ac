#pragma once
// Builds scene objects from object trees (templates, scene files, copies of live objects).
//
// Everything is built under construction: objects first, then every component's settings with
// references resolved among the objects of the file they were written in, and only then the
// notices, so OnCreate sees all settings and references in place.
#include "engine/storage/Json.h"

#include <deque>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {
class Component;
class SceneObject;
class Transform;
class World;
}  // namespace engine

namespace engine::assets {

class Prefab;

// Checks the shape the builder relies on and reports the first fault with source and object path:
// an object node is a JSON object; "prefab" is a text; "components" and "addedComponents" are lists
// of objects, each naming its "type"; "children" is a list of object nodes; "objects" is an object
// whose values are object nodes.
bool CheckObjectTree(const JsonNode& node, std::string_view source);
// A scene file: a list of object nodes.
bool CheckSceneTree(const JsonNode& list, std::string_view source);

class Builder {
public:
    // The objects one file's references resolve among.
    struct File {
        std::string source;                    // for messages
        SceneObject* root = nullptr;           // a template's root: paths start below it
        std::vector<SceneObject*> roots;       // a scene's roots: a path's first name picks one
        std::span<const Handle> externals;     // a copy's references to objects outside it
        std::shared_ptr<const JsonNode> tree;  // a kept file's tree: objects record their origin in it
    };

    explicit Builder(World& world) : world_(world) {}
    ~Builder() { Finish(); }
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    File& AddFile(std::string source);
    // Builds node and its descendants as a child of parent (a root of the active or loading scene
    // when parent is null). Nothing when the node names a template that can't be built.
    SceneObject* Build(const JsonNode& node, Transform* parent, File& file);
    // An instance of a template, its references resolving within it.
    SceneObject* Build(const Prefab& prefab, Transform* parent);
    // Reads all settings, gives every built component its loaded notice, then ends construction
    // of every built root, in build order.
    void Finish();
    // Reads all settings and leaves the built roots under construction, so they never get a notice:
    // for objects that are only looked at and thrown away with their world.
    void FinishWithoutNotices();

private:
    struct Pending {
        Component* component;
        const JsonNode* entry;
        const File* file;
        std::size_t objectPath;  // in objectPaths_
        bool isOverride;         // settings over a template's: unknown ones are reported
    };

    SceneObject* BuildNode(const JsonNode& node, Transform* parent, File& file, const std::string& parentPath);
    SceneObject* BuildInstance(const JsonNode& node, Transform* parent, const File& file,
                               const std::string& parentPath);
    SceneObject* CreateObject(const std::string& name, Transform* parent);
    void ApplyOverrides(const JsonNode& node, SceneObject& object, File& file, const std::string& path);
    void ApplyObjectOverride(const JsonNode& node, SceneObject& object, File& file, const std::string& path);
    void OverrideComponents(const JsonNode& node, SceneObject& object, const File& file, const std::string& path);
    void AddComponents(const JsonNode& node, std::string_view key, SceneObject& object, const File& file,
                       const std::string& path);
    void AddChildren(const JsonNode& node, SceneObject& object, File& file, const std::string& path);
    std::size_t KeepObjectPath(const std::string& path);
    void ReadSettings(const Pending& pending);
    void ReportUnknownSettings(const Pending& pending);
    void ReadAllSettings();

    World& world_;
    std::deque<File> files_;
    std::vector<Pending> pending_;
    std::vector<Component*> built_;  // every component made, for the loaded notice
    std::vector<SceneObject*> constructionRoots_;
    std::vector<std::string> objectPaths_;           // of objects with pending settings, for messages
    std::size_t usedPaths_ = 0;                      // the rest are kept for their storage
    std::vector<const std::string*> openTemplates_;  // resource paths being built, against cycles
    int depth_ = 0;                                  // 0 while building an object that starts a construction
    std::map<std::string, std::vector<std::string>, std::less<>> settingNames_;  // by component type
};

}  // namespace engine::assets
