#pragma once
// The world: every scene object, the frame loop's order of notices, scene loading, the clock,
// routines and the engine systems (tweens, physics, rendering) that plug into the frame.
#include "engine/core/Clock.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// An engine service that takes part in the frame. Systems are created on first use per world.
class System {
public:
    virtual ~System() = default;
    virtual void OnInput() {}                    // 1: input is sampled
    virtual void OnPhysicsStep(float /*dt*/) {}  // 2: after each fixed step's notices
    virtual void OnAnimate() {}                  // 4: after routines (tweens advance here)
    virtual void OnRender() {}                   // 6: before end-of-frame routines
    virtual void OnFrameEnd() {}                 // 7: after deferred destruction
    // The world ends: every object has had its last notices and is freed next, and nothing plays
    // or asks again, so what the system keeps for its objects may go at once.
    virtual void OnWorldEnd() {}
};

// Builds scene content by name; set by the asset layer.
struct SceneSource {
    std::function<bool(std::string_view name)> exists;
    std::function<bool(World& world, Scene& scene)> build;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world the engine currently runs; the latest one constructed.
    static World& Current();
    static bool HasCurrent();

    Clock& GetClock() { return clock_; }
    RoutineScheduler& Routines() { return routines_; }

    // Objects. New root objects go into the active scene.
    SceneObject* CreateObject(std::string name, Transform* parent = nullptr);
    // Deferred to the end of the frame. Takes scene objects and components.
    void Destroy(Object* object);
    void Destroy(const Ref<SceneObject>& object) { Destroy(object.Get()); }
    void MarkPersistent(SceneObject& object);  // survives single-mode scene loads

    // Objects built under construction get no notices until EndConstruction, so every setting
    // and reference is in place before the first OnCreate.
    SceneObject* BeginConstruction(std::string name, Transform* parent = nullptr);
    void EndConstruction(SceneObject& root);

    // Scenes.
    void SetSceneSource(SceneSource source) { sceneSource_ = std::move(source); }
    void LoadScene(std::string_view name, LoadMode mode);
    void UnloadScene(std::string_view name);
    Scene* ActiveScene() const { return activeScene_; }
    void SetActiveScene(Scene& scene) { activeScene_ = &scene; }
    Scene* FindScene(std::string_view name) const;
    Scene& PersistentScene() { return *persistentScene_; }
    // Loaded scenes in load order, the persistent scene excluded.
    std::vector<Scene*> LoadedScenes() const;
    bool HasPendingSceneChanges() const { return !sceneRequests_.empty(); }
    Event<Scene&, LoadMode> sceneLoaded;
    Event<Scene&> sceneUnloaded;

    // Finding.
    template <class T>
    T* FindFirst() const {
        for (Component* c : components_)
            if (c->IsActiveAndEnabled() && !c->IsDestroying())
                if (auto* t = ComponentCast<T>(c)) return t;
        return nullptr;
    }
    template <class T>
    void FindAll(std::vector<T*>& out, bool includeInactive = false) const {
        for (Component* c : components_)
            if ((includeInactive || c->IsActiveAndEnabled()) && !c->IsDestroying())
                if (auto* t = ComponentCast<T>(c)) out.push_back(t);
    }
    SceneObject* FindObject(std::string_view name) const;  // first active root or descendant by name

    // The frame, in order; realDelta is the real time the frame took.
    void Frame(float realDelta);
    void NotifyPause(bool paused);
    // Raises the quit notice once; the back end ends the loop afterwards.
    void Quit();
    bool QuitRequested() const { return quitRequested_; }
    // Ends a run that can't go on: logs why as an error, keeps the first reason and raises the
    // quit notice. The run's report carries the reason and the command fails.
    void Fail(std::string reason);
    const std::string& Failure() const { return failure_; }

    template <class T>
    T& GetSystem() {
        const std::size_t id = SystemId<T>();
        if (id >= systems_.size()) systems_.resize(id + 1);
        if (!systems_[id]) systems_[id] = std::make_unique<T>(*this);
        return static_cast<T&>(*systems_[id]);
    }
    template <class T>
    T* FindSystem() const {
        const std::size_t id = SystemId<T>();
        return id < systems_.size() ? static_cast<T*>(systems_[id].get()) : nullptr;
    }

private:
    friend class SceneObject;
    friend class Component;
    friend class Transform;

    struct SceneRequest {
        std::string name;
        LoadMode mode;
        bool unload;
        long long frame;
    };

    static std::size_t NextSystemId();
    template <class T>
    static std::size_t SystemId() {
        static const std::size_t id = NextSystemId();
        return id;
    }

    void RegisterComponent(Component& c);
    // Drops the components gone says are gone from every list of components.
    void ForgetComponents(bool (*gone)(const Component*));
    void RefreshActivation(SceneObject& root);
    void SetComponentActive(Component& c, bool active);
    void ListActive(Component& c, bool active);
    static bool LaterRegistered(const Component* a, const Component* b);
    static bool RegisteredBefore(const Component* a, const Component* b);
    // Calls the hook of each component in the list that has started, in registration order;
    // components the calls switch on join the pass if they come later in that order.
    template <class Fn>
    void RunPass(std::vector<Component*>& list, Fn hook);
    void StartPending();
    void RunFixedSteps();
    void StartAndRunFrame();
    void RunLateFrame();
    void FlushDestruction();
    void DestroyNow(SceneObject& object);
    void DestroyNow(Component& component);
    static void Retire(Component& component);
    // Drops what was destroyed from every list and frees it.
    void ForgetDestroyed();
    void CompleteSceneRequests();
    void LoadSceneNow(const std::string& name, LoadMode mode);
    void UnloadSceneNow(Scene& scene);
    Scene& CreateScene(std::string name, bool persistent);
    Scene& EnsureActiveScene();
    void AddRoot(Scene& scene, SceneObject& object);
    void RemoveRoot(SceneObject& object);
    // A destroyed root leaves its scene's list at once when it is the last, else at the next read.
    void DropRoot(SceneObject& object);

    Clock clock_;
    RoutineScheduler routines_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* persistentScene_ = nullptr;
    Scene* activeScene_ = nullptr;
    Scene* buildingScene_ = nullptr;
    int lastSceneId_ = 0;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<Component*> components_;
    std::uint64_t nextOrder_ = 1;
    // Components that became active before they started: a heap, earliest registered on top;
    // an entry may have gone inactive or started since.
    std::vector<Component*> toStart_;
    std::vector<Component*> startLater_;
    // The active components with each hook, in registration order.
    std::vector<Component*> frameHooks_;
    std::vector<Component*> lateFrameHooks_;
    std::vector<Component*> fixedStepHooks_;
    std::vector<Handle> pendingDestroy_;
    std::vector<std::unique_ptr<Component>> destroyedComponents_;  // freed by ForgetDestroyed
    bool forgetPending_ = false;
    std::vector<SceneRequest> sceneRequests_;
    SceneSource sceneSource_;
    std::vector<std::unique_ptr<System>> systems_;
    bool quitRequested_ = false;
    std::string failure_;
    World* previous_ = nullptr;
};

}  // namespace engine
