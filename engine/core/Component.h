#pragma once
// Behaviour attached to a scene object, driven by the world's notices.
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace engine {

class SceneObject;
class Transform;
class Reflector;
class Collider;

// Declares a component type: its registered name (the name scene files use), its type record (the
// chain of declared types above it, for type tests) and which per-frame hooks and trigger notices
// the type (or a base between it and Component) overrides, so passes and notices visit only those. A type below another
// declared component type names that nearest one after the name: TWINRUN_COMPONENT("Jellomo.Kicker", Element).
#define TWINRUN_COMPONENT(NAME, ...)                                                                          \
    TWINRUN_COMPONENT_BASE(__VA_ARGS__)                                                                       \
    static constexpr std::string_view kTypeName = NAME;                                                       \
    std::string_view TypeName() const override { return kTypeName; }                                          \
    unsigned Hooks() const override {                                                                         \
        using TwinrunSelf = std::remove_cvref_t<decltype(*this)>;                                             \
        return ::engine::HooksOf(&TwinrunSelf::OnFrame, &TwinrunSelf::OnLateFrame, &TwinrunSelf::OnFixedStep, \
                                 &TwinrunSelf::OnTriggerEnter, &TwinrunSelf::OnTriggerExit);                  \
    }                                                                                                         \
                                                                                                              \
private:

// The type record alone, for a base that is looked up but not registered (an abstract element).
#define TWINRUN_COMPONENT_BASE(...)                                                              \
public:                                                                                          \
    using ComponentParent = ::engine::ParentOr<__VA_ARGS__>;                                     \
    static constexpr ::engine::ComponentType kComponentType =                                    \
        ::engine::ComponentType::Below(ComponentParent::kComponentType);                         \
    const ::engine::ComponentType& GetComponentType() const override {                           \
        static_assert(std::is_base_of_v<ComponentParent, std::remove_cvref_t<decltype(*this)>>); \
        return kComponentType;                                                                   \
    }

class Component;
template <class Parent = Component>
using ParentOr = Parent;

// A declared component type: its depth below Component and the declared types above it, so a type
// test is one comparison.
struct ComponentType {
    static constexpr int kMaxDepth = 8;
    int depth = 0;
    const ComponentType* above[kMaxDepth] = {};  // above[d]: the declared type at depth d

    static constexpr ComponentType Below(const ComponentType& parent) {
        ComponentType type;
        type.depth = parent.depth + 1;
        for (int d = 0; d < parent.depth; ++d) type.above[d] = parent.above[d];
        type.above[parent.depth] = &parent;
        return type;
    }
    // This type is other or lies below it.
    bool IsA(const ComponentType& other) const {
        return this == &other || (other.depth < depth && above[other.depth] == &other);
    }
};

// The per-frame hooks a component type overrides, and whether it hears trigger notices.
enum ComponentHook : unsigned {
    kFrameHook = 1,
    kLateFrameHook = 2,
    kFixedStepHook = 4,
    kTriggerHook = 8,  // OnTriggerEnter or OnTriggerExit
    kAllHooks = 15
};

class Component : public Object {
public:
    ~Component() override;

    virtual std::string_view TypeName() const = 0;
    static constexpr ComponentType kComponentType{};
    virtual const ComponentType& GetComponentType() const { return kComponentType; }
    // Which of OnFrame, OnLateFrame, OnFixedStep and the trigger notices the type overrides (all,
    // unless declared with TWINRUN_COMPONENT).
    virtual unsigned Hooks() const { return kAllHooks; }
    // Lists the settings kept in scene files; the same list copies, saves and inspects them.
    virtual void Reflect(Reflector&) {}

    SceneObject& Owner() const { return *owner_; }
    Transform& GetTransform() const;

    // A disabled component gets no per-frame notices; its object stays as it is.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and its object active in the hierarchy.
    bool IsActiveAndEnabled() const { return activeNotified_; }
    bool IsDestroying() const {
        return destroying_ || ownerDestroying_;
    }  // this component or its object awaits destruction

    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Notices. Loaded comes once to a component built from a file or a copy, active or not, when
    // all its settings are read and before any other notice: the place to reserve what play needs.
    // Created comes once, when the object is first active; started before the first frame.
    virtual void OnLoaded() {}
    virtual void OnCreate() {}
    virtual void OnActivate() {}
    virtual void OnStart() {}
    virtual void OnFrame() {}
    virtual void OnLateFrame() {}
    virtual void OnFixedStep() {}
    virtual void OnDeactivate() {}
    virtual void OnDestroy() {}
    virtual void OnPause(bool /*paused*/) {}
    virtual void OnQuit() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}

private:
    friend class SceneObject;
    friend class World;

    SceneObject* owner_ = nullptr;
    std::uint64_t order_ = 0;  // registration order in its world
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool activeNotified_ = false;
    bool destroying_ = false;
    bool ownerDestroying_ = false;  // kept with the object's flag, so passes read the component alone
    bool gone_ = false;             // destroyed, awaiting its world's ForgetDestroyed
};

// The hooks overridden below Component, told by the class each hook's pointer belongs to. The macro
// takes the pointers inside the type's own member, so hooks it declares private count too.
template <class Frame, class LateFrame, class FixedStep, class Enter, class Exit>
constexpr unsigned HooksOf(Frame, LateFrame, FixedStep, Enter, Exit) {
    using Base = void (Component::*)();
    using Notice = void (Component::*)(Collider&);
    return (std::is_same_v<Frame, Base> ? 0u : kFrameHook) | (std::is_same_v<LateFrame, Base> ? 0u : kLateFrameHook) |
           (std::is_same_v<FixedStep, Base> ? 0u : kFixedStepHook) |
           (std::is_same_v<Enter, Notice> && std::is_same_v<Exit, Notice> ? 0u : kTriggerHook);
}

// T declares its own type record (Component does too).
template <class T>
concept DeclaredComponent = std::is_same_v<decltype(&T::GetComponentType), const ComponentType& (T::*)() const>;

// The component as a T, or null: by the type records for component types, by dynamic_cast for an
// interface a component may carry beside Component.
template <class T>
T* ComponentCast(Component* component) {
    if constexpr (std::is_base_of_v<Component, T>) {
        static_assert(DeclaredComponent<std::remove_const_t<T>>,
                      "declare the type with TWINRUN_COMPONENT or TWINRUN_COMPONENT_BASE");
        return component && component->GetComponentType().IsA(T::kComponentType) ? static_cast<T*>(component) : nullptr;
    } else {
        return dynamic_cast<T*>(component);
    }
}
template <class T>
const T* ComponentCast(const Component* component) {
    return ComponentCast<const T>(const_cast<Component*>(component));
}

}  // namespace engine
