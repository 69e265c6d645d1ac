#pragma once
// A template: the parsed object tree of content/resources/<path>.json, kept by Resources.
#include "engine/storage/JsonText.h"

#include <memory>
#include <string>

namespace engine::assets {

class Prefab {
public:
    // tree is one object node whose shape has been checked (see CheckObjectTree).
    Prefab(std::string resourcePath, std::string file, JsonNode tree);
    ~Prefab();

    const std::string& ResourcePath() const { return resourcePath_; }
    // The file it came from, for messages.
    const std::string& File() const { return file_; }
    const JsonNode& Tree() const { return *tree_; }
    // The tree, shared with the objects built from it (see SceneObject::Origin).
    const std::shared_ptr<const JsonNode>& SharedTree() const { return tree_; }

private:
    friend struct Resources;
    std::string resourcePath_;
    std::string file_;
    std::shared_ptr<const JsonNode> tree_;
};

}  // namespace engine::assets
