#pragma once
// A named node of a scene: tag, layer, active flag, transform and components.
#include "engine/core/Component.h"
#include "engine/core/MemoryPool.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Scene;
class World;

// An object's components, in the order they were added; the buffer comes from the pool, beside
// the object.
using ComponentList = std::vector<std::unique_ptr<Component>, pool::Allocator<std::unique_ptr<Component>>>;

class SceneObject : public Object {
public:
    SceneObject(World& world, std::string name);
    ~SceneObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int Layer() const { return layer_; }
    void SetLayer(int layer);

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);
    bool IsDestroying() const { return destroying_; }

    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }
    Scene* GetScene() const { return scene_; }
    World& GetWorld() const { return world_; }

    template <class T, class... A>
    T* AddComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    Component* AddComponent(std::unique_ptr<Component> component) { return Attach(std::move(component)); }

    const ComponentList& Components() const { return components_; }
    // The components whose type hears trigger notices, in the order of Components().
    const std::vector<Component*>& TriggerListeners() const { return triggerListeners_; }
    // Room for n components, for builders that know how many are coming.
    void ReserveComponents(std::size_t n) { components_.reserve(n); }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = ComponentCast<T>(c.get()); t && !c->IsDestroying()) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (auto* t = ComponentCast<T>(c.get()); t && !c->IsDestroying()) out.push_back(t);
    }
    Component* GetComponentByName(std::string_view typeName) const;

    // Where the content builder made this object from: the node of a kept file (which the shared
    // pointer keeps alive), so writers can tell a template's objects from ones added later. Empty
    // for objects made by code or from files that aren't kept.
    struct Origin {
        std::shared_ptr<const void> file;
        const void* node = nullptr;
    };
    const Origin& GetOrigin() const { return origin_; }
    void SetOrigin(Origin origin) { origin_ = std::move(origin); }
    // The template this object is an instance of (its root); empty when none.
    const std::string& TemplatePath() const { return templatePath_; }
    void SetTemplatePath(std::string path) { templatePath_ = std::move(path); }

    // Depth-first, this object first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) {
        T* found = nullptr;
        VisitDepthFirst(includeInactive, [&](SceneObject& o) {
            found = o.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) {
        VisitDepthFirst(includeInactive, [&](SceneObject& o) {
            o.GetComponents<T>(out);
            return true;
        });
    }
    // The nearest on this object or its ancestors.
    template <class T>
    T* GetComponentInParent() {
        for (Transform* t = &transform_; t; t = t->Parent())
            if (T* c = t->Owner().GetComponent<T>()) return c;
        return nullptr;
    }

    // Visits this object and its descendants depth-first while fn returns true; inactive
    // subtrees are skipped unless includeInactive.
    template <class Fn>
    bool VisitDepthFirst(bool includeInactive, Fn&& fn) {
        if (!includeInactive && !ActiveInHierarchy()) return true;
        if (!fn(*this)) return false;
        for (Transform* child : transform_.Children())
            if (!child->Owner().VisitDepthFirst(includeInactive, fn)) return false;
        return true;
    }

private:
    friend class World;
    friend class Transform;
    Component* Attach(std::unique_ptr<Component> component);
    void SetSceneRecursive(Scene* scene);
    void MarkDestroying();

    // What destruction reads comes first, in the object's first two cache lines (the transform's
    // hierarchy leads it); freeing reads the strings too.
    World& world_;
    Scene* scene_ = nullptr;
    ComponentList components_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool destroying_ = false;
    bool underConstruction_ = false;
    Transform transform_;
    std::vector<Component*> triggerListeners_;
    std::string name_;
    std::string tag_ = "Untagged";
    Origin origin_;
    std::string templatePath_;
};

}  // namespace engine
