/*
 * Keeps a scene object's components and flags and passes changes of its active state on to the
 * world. An object counts as active only if it and its ancestors all are, and a component only if
 * it is also enabled and not being destroyed. Attach, SetActive and SetEnabled change what this
 * depends on, then have the world act on it. Routines go to the world's scheduler with the
 * component as their owner.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

SceneObject::SceneObject(World& world, std::string name) : world_(world), transform_(*this), name_(std::move(name)) {}

// Components go first, while the object (its transform too) is still whole.
SceneObject::~SceneObject() { components_.clear(); }

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        log::Error("Layer {} of '{}' is outside 0 to 31", layer, name_);
        return;
    }
    layer_ = layer;
}

// Walks up to the root; one inactive ancestor, or one still under construction, makes the whole
// subtree inactive.
bool SceneObject::ActiveInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->Parent()) {
        const SceneObject& o = t->Owner();
        if (!o.activeSelf_ || o.underConstruction_) return false;
    }
    return true;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    world_.RefreshActivation(*this);
}

Component* SceneObject::GetComponentByName(std::string_view typeName) const {
    for (auto& c : components_)
        if (c->TypeName() == typeName && !c->IsDestroying()) return c.get();
    return nullptr;
}

Component* SceneObject::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->owner_ = this;
    // MarkDestroying reaches only components already attached, so a late one takes the flag here.
    c->ownerDestroying_ = destroying_;
    components_.push_back(std::move(component));
    if (c->Hooks() & kTriggerHook) triggerListeners_.push_back(c);
    world_.RegisterComponent(*c);
    if (ActiveInHierarchy()) {
        c->created_ = true;
        c->OnCreate();
        // Worked out afresh, since OnCreate may have disabled the component or deactivated the
        // object.
        world_.SetComponentActive(*c, c->enabled_ && !c->IsDestroying() && ActiveInHierarchy());
    }
    return c;
}

void SceneObject::MarkDestroying() {
    destroying_ = true;
    for (auto& c : components_) c->ownerDestroying_ = true;
}

void SceneObject::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (Transform* child : transform_.Children()) child->Owner().SetSceneRecursive(scene);
}

Component::~Component() = default;

Transform& Component::GetTransform() const { return owner_->GetTransform(); }

void Component::SetEnabled(bool enabled) {
    enabled_ = enabled;
    owner_->GetWorld().SetComponentActive(*this, enabled && !IsDestroying() && owner_->ActiveInHierarchy());
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // The refused routine's frame is destroyed with the parameter, without having run, and the
    // empty handle tests false.
    if (!activeNotified_) {
        log::Error("Routine couldn't be started on '{}' because the object is inactive", owner_->Name());
        return {};
    }
    return owner_->GetWorld().Routines().Start(std::move(routine), this);
}

void Component::StopRoutine(RoutineHandle handle) { owner_->GetWorld().Routines().Stop(handle); }

void Component::StopAllRoutines() { owner_->GetWorld().Routines().StopAllOf(this); }

}  // namespace engine
