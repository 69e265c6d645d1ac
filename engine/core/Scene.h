#pragma once
// A loaded scene: its name and root objects in order.
#include <string>
#include <vector>

namespace engine {

class SceneObject;

enum class LoadMode { Single, Additive };

class Scene {
public:
    Scene(int id, std::string name, bool persistent) : id_(id), name_(std::move(name)), persistent_(persistent) {}

    int Id() const { return id_; }
    const std::string& Name() const { return name_; }
    // The scene of objects that survive scene loads.
    bool IsPersistent() const { return persistent_; }
    const std::vector<SceneObject*>& Roots() const {
        DropDestroyedRoots();
        return roots_;
    }
    bool IsUnloading() const { return unloading_; }

private:
    friend class World;
    friend class Transform;
    friend class SceneObject;
    // Roots destroyed meanwhile leave the list in one pass, when it is next read.
    void DropDestroyedRoots() const;
    int id_;
    std::string name_;
    bool persistent_;
    bool unloading_ = false;
    mutable std::vector<SceneObject*> roots_;
    mutable bool destroyedRoots_ = false;
};

}  // namespace engine
