#pragma once
// Behaviour attached to a scene object, driven by the world's notices.
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <typeinfo>

namespace engine {

class SceneObject;
class Transform;
class Reflector;
class Collider;

// Declares a component type's registered name (the name scene files use), and which per-frame
// hooks the type (or a base between it and Component) overrides, so passes visit only those.
#define TWINRUN_COMPONENT(NAME)                                                          \
public:                                                                                  \
    static constexpr std::string_view kTypeName = NAME;                                  \
    std::string_view TypeName() const override { return kTypeName; }                     \
    unsigned Hooks() const override {                                                    \
        return ::engine::HooksOf<std::remove_cvref_t<decltype(*this)>>();               \
    }                                                                                    \
                                                                                         \
private:

// The per-frame hooks a component type overrides.
enum ComponentHook : unsigned { kFrameHook = 1, kLateFrameHook = 2, kFixedStepHook = 4, kAllHooks = 7 };

class Component : public Object {
public:
    ~Component() override;

    virtual std::string_view TypeName() const = 0;
    // Which of OnFrame, OnLateFrame and OnFixedStep the type overrides (all, unless declared
    // with TWINRUN_COMPONENT).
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
    bool IsDestroying() const;  // this component or its object awaits destruction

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
    bool gone_ = false;  // destroyed, awaiting its world's ForgetDestroyed
};

template <class T>
constexpr unsigned HooksOf() {
    unsigned hooks = 0;
    if (!std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>) hooks |= kFrameHook;
    if (!std::is_same_v<decltype(&T::OnLateFrame), void (Component::*)()>) hooks |= kLateFrameHook;
    if (!std::is_same_v<decltype(&T::OnFixedStep), void (Component::*)()>) hooks |= kFixedStepHook;
    return hooks;
}

// dynamic_cast<T*>(component), remembering for the first dynamic types it meets where their T part
// lies (or that they have none), so walks over many components compare type_info pointers instead
// of searching class hierarchies. Nothing is allocated.
template <class T>
T* ComponentCast(Component* component) {
    struct Seen {
        const std::type_info* type;
        std::ptrdiff_t offset;  // kNone: not a T
    };
    constexpr std::ptrdiff_t kNone = PTRDIFF_MIN;
    constexpr std::size_t kRemembered = 16;
    thread_local Seen seen[kRemembered];
    thread_local std::size_t count = 0;
    const std::type_info* type = &typeid(*component);
    for (std::size_t i = 0; i < count; ++i) {
        if (seen[i].type != type) continue;
        if (seen[i].offset == kNone) return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<char*>(component) + seen[i].offset);
    }
    T* cast = dynamic_cast<T*>(component);
    if (count < kRemembered)
        seen[count++] = {type, cast ? reinterpret_cast<char*>(cast) - reinterpret_cast<char*>(component) : kNone};
    return cast;
}

}  // namespace engine
