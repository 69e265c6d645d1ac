#pragma once
// Writes a live hierarchy as an object tree (the form template files hold).
#include "engine/storage/Json.h"

#include <vector>

namespace engine {
class SceneObject;
}

namespace engine::assets {

// With externals, references outside root are written as {"external": i}, i indexing the handles
// appended there; without, they are written as null and counted.
class Writer {
public:
    Writer(const SceneObject& root, std::vector<Handle>* externals) : root_(root), externals_(externals) {}

    JsonNode Write();
    int DroppedReferences() const { return dropped_; }

private:
    friend class SettingsWriter;
    JsonNode WriteObject(const SceneObject& object);
    JsonNode Reference(Handle handle, RefKind kind);

    const SceneObject& root_;
    std::vector<Handle>* externals_;
    int dropped_ = 0;
};

}  // namespace engine::assets
