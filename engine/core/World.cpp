/*
 * Runs the life of scene objects and components: creation, activation, start, per-frame hooks,
 * deferred destruction and scene changes. Frame drives it in a fixed order and, near its end,
 * flushes what Destroy queued and carries out the scene requests of earlier frames. Registration
 * gives a component a rising order number, and the start heap and hook lists are ordered by it.
 * Destruction has two halves: DestroyNow sends the notices and marks things as gone, then
 * ForgetDestroyed clears the raw pointers and frees the memory. Hooks may call back into the
 * world, so loops around them use indices and flags are set before the call.
 */
#include "engine/core/World.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace engine {
namespace {
// Worlds nest: each keeps the one before it in previous_ and puts it back when it ends, so they
// must end in the reverse order of their making.
World* gCurrent = nullptr;

// A hook may create another system (first GetSystem), growing the list; indexing survives that.
template <class Fn>
void ForEachSystem(std::vector<std::unique_ptr<System>>& systems, Fn fn) {
    // Slots can be null: ids are handed out per system type for the whole process, so a world may
    // lack a system whose slot lies below another's.
    for (std::size_t i = 0; i < systems.size(); ++i)
        if (System* s = systems[i].get()) fn(*s);
}
}  // namespace

World::World() : previous_(gCurrent) {
    gCurrent = this;
    objects_.reserve(1024);
    components_.reserve(2048);
    toStart_.reserve(2048);
    startLater_.reserve(256);
    frameHooks_.reserve(512);
    lateFrameHooks_.reserve(256);
    fixedStepHooks_.reserve(256);
    pendingDestroy_.reserve(256);
    persistentScene_ = &CreateScene("DontDestroyOnLoad", true);
}

World::~World() {
    for (auto& scene : scenes_) {
        scene->DropDestroyedRoots();
        while (!scene->roots_.empty()) DestroyNow(*scene->roots_.back());
    }
    ForEachSystem(systems_, [](System& s) { s.OnWorldEnd(); });
    // Every object has had its notices and goes with the world: the lists of components empty at
    // once, and the objects are freed in the order they were made, which is their order in memory.
    for (auto* list : {&components_, &toStart_, &frameHooks_, &lateFrameHooks_, &fixedStepHooks_}) list->clear();
    destroyedComponents_.clear();
    objects_.clear();
    // After the objects, so a system is still there while components and objects are being freed.
    systems_.clear();
    gCurrent = previous_;
}

World& World::Current() { return *gCurrent; }
bool World::HasCurrent() { return gCurrent != nullptr; }

// The counter is shared by all worlds, which gives a system type the same index in each world's
// systems_.
std::size_t World::NextSystemId() {
    static std::size_t next = 0;
    return next++;
}

// ---- objects ----

SceneObject* World::CreateObject(std::string name, Transform* parent) {
    auto owned = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject* o = owned.get();
    objects_.push_back(std::move(owned));
    if (parent) {
        o->transform_.parent_ = parent;
        parent->children_.push_back(&o->transform_);
        o->scene_ = parent->Owner().scene_;
    } else {
        // The scene being built comes before the active one, so roots made during an additive load
        // land in the new scene.
        AddRoot(buildingScene_ ? *buildingScene_ : EnsureActiveScene(), *o);
    }
    return o;
}

SceneObject* World::BeginConstruction(std::string name, Transform* parent) {
    SceneObject* o = CreateObject(std::move(name), parent);
    o->underConstruction_ = true;
    return o;
}

void World::EndConstruction(SceneObject& root) {
    root.underConstruction_ = false;
    RefreshActivation(root);
}

// Marks the target at once but queues only its handle. A second call returns at the destroying_
// test, so nothing is queued twice by repeated calls. A handle is kept because the target can be
// gone by the flush, as when a notice queues an object of a scene that is just being unloaded.
void World::Destroy(Object* object) {
    if (!object) return;
    if (auto* o = dynamic_cast<SceneObject*>(object)) {
        if (o->destroying_) return;
        o->VisitDepthFirst(true, [](SceneObject& d) {
            d.MarkDestroying();
            return true;
        });
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        if (c->destroying_) return;
        c->destroying_ = true;
    } else {
        return;
    }
    pendingDestroy_.push_back(object->GetHandle());
}

// Moves the whole tree, since only roots are listed in a scene. RemoveRoot must run first: it
// finds the old list through root.scene_, which AddRoot overwrites.
void World::MarkPersistent(SceneObject& object) {
    SceneObject& root = object.transform_.Root().Owner();
    if (root.scene_ == persistentScene_) return;
    RemoveRoot(root);
    AddRoot(*persistentScene_, root);
}

// Heap order for the components waiting to start: the earliest registered on top.
bool World::LaterRegistered(const Component* a, const Component* b) { return a->order_ > b->order_; }
bool World::RegisteredBefore(const Component* a, const Component* b) { return a->order_ < b->order_; }

// Order numbers rise and are not reused, so appending keeps components_ sorted, and the binary
// searches in ListActive and RunPass find exactly one place for a component.
void World::RegisterComponent(Component& c) {
    c.order_ = nextOrder_++;
    components_.push_back(&c);
}

void World::ForgetComponents(bool (*gone)(const Component*)) {
    for (auto* list : {&components_, &toStart_, &frameHooks_, &lateFrameHooks_, &fixedStepHooks_})
        std::erase_if(*list, gone);
    // Erasing keeps the other lists sorted but can break the heap's shape, so the heap is built
    // again.
    std::make_heap(toStart_.begin(), toStart_.end(), LaterRegistered);
}

void World::ListActive(Component& c, bool active) {
    // A component switched on, off and on again before its start has two entries here.
    // StartPending starts it on the first and drops the second because started_ is set by then.
    if (active && !c.started_) {
        toStart_.push_back(&c);
        std::push_heap(toStart_.begin(), toStart_.end(), LaterRegistered);
    }
    // Passes skip what awaits destruction; ForgetDestroyed drops it from every list at once.
    if (!active && c.IsDestroying()) return;
    const unsigned hooks = c.Hooks();
    for (auto [hook, list] : {std::pair{kFrameHook, &frameHooks_}, std::pair{kLateFrameHook, &lateFrameHooks_},
                              std::pair{kFixedStepHook, &fixedStepHooks_}}) {
        if (!(hooks & hook)) continue;
        // Keeps the list in registration order: with orders 3, 7 and 9 listed, a component of
        // order 5 goes in before 7.
        const auto at = std::lower_bound(list->begin(), list->end(), &c, RegisteredBefore);
        if (active) list->insert(at, &c);
        else if (at != list->end() && *at == &c) list->erase(at);
    }
}

// activeNotified_ makes OnActivate and OnDeactivate alternate, whatever the number of calls. The
// flag and the lists are updated before the notice, so a component that switches itself off inside
// OnActivate finds its entry in place and is taken out properly.
void World::SetComponentActive(Component& c, bool active) {
    if (c.activeNotified_ == active) return;
    c.activeNotified_ = active;
    ListActive(c, active);
    if (active) {
        c.OnActivate();
    } else {
        routines_.StopAllOf(&c);
        c.OnDeactivate();
    }
}

// Walks a subtree and brings its components in line with the present state. OnCreate comes once,
// before the first OnActivate, and also goes to disabled components of an active object. Indices
// are used because a notice may add components or children.
void World::RefreshActivation(SceneObject& object) {
    const bool active = object.ActiveInHierarchy();
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        if (active && !c.created_) {
            c.created_ = true;
            c.OnCreate();
        }
        // The hierarchy is asked again rather than reusing active, because OnCreate or an earlier
        // component's notice may have switched the object off.
        SetComponentActive(c, active && c.enabled_ && !c.IsDestroying() && object.ActiveInHierarchy());
    }
    for (std::size_t i = 0; i < object.transform_.children_.size(); ++i)
        RefreshActivation(object.transform_.children_[i]->Owner());
}

// Searches in creation order, so among active objects of the same name the earliest made wins.
SceneObject* World::FindObject(std::string_view name) const {
    for (auto& o : objects_)
        if (o->name_ == name && !o->destroying_ && o->ActiveInHierarchy()) return o.get();
    return nullptr;
}

// ---- destruction ----
//
// Destroyed objects and components leave at once for everything that looks for them: their
// handles are released, so Refs to them test false, and every walk skips them as destroying. The
// lists of components and objects drop them in one pass, and their memory is freed, when the
// destruction in progress is over (ForgetDestroyed), so destroying N objects costs O(N).

void World::FlushDestruction() {
    // Destroy notices may ask for more destruction; those go in the same flush.
    for (std::size_t i = 0; i < pendingDestroy_.size(); ++i) {
        Object* o = handles::Resolve(pendingDestroy_[i]);
        if (!o) continue;
        // Destroy queues nothing but scene objects and components, so what isn't the first must be
        // the second.
        if (auto* so = dynamic_cast<SceneObject*>(o)) DestroyNow(*so);
        else DestroyNow(static_cast<Component&>(*o));
    }
    pendingDestroy_.clear();
    ForgetDestroyed();
}

// Works in separate walks over the subtree: first all components are deactivated, then OnDestroy
// is sent, and only then are handles released. An OnDestroy can therefore still reach other parts
// of the dying tree through their handles.
void World::DestroyNow(SceneObject& object) {
    object.VisitDepthFirst(true, [this](SceneObject& o) {
        o.MarkDestroying();
        for (std::size_t i = 0; i < o.components_.size(); ++i) SetComponentActive(*o.components_[i], false);
        return true;
    });
    object.VisitDepthFirst(true, [](SceneObject& o) {
        for (std::size_t i = 0; i < o.components_.size(); ++i) {
            Component& c = *o.components_[i];
            // Components that never had OnCreate get no OnDestroy, and clearing the flag first
            // keeps the notice from coming twice.
            if (c.created_) {
                c.created_ = false;
                c.OnDestroy();
            }
        }
        return true;
    });
    // Has to precede the walk below, because DropRoot finds the list through object.scene_, which
    // that walk clears.
    if (object.transform_.parent_) object.transform_.DetachFromParent();
    else DropRoot(object);

    // Everything below is flagged and out of its scene; ForgetDestroyed frees it.
    object.VisitDepthFirst(true, [](SceneObject& o) {
        // A null scene together with destroying_ tells ForgetDestroyed that the object may be
        // freed. An object that is only queued is destroying but still has its scene.
        o.scene_ = nullptr;
        handles::Release(o.GetHandle());
        for (auto& c : o.components_) Retire(*c);
        return true;
    });
    forgetPending_ = true;
}

void World::DestroyNow(Component& component) {
    SetComponentActive(component, false);
    if (component.created_) {
        component.created_ = false;
        component.OnDestroy();
    }
    Retire(component);
    auto& list = component.owner_->components_;
    const auto at = std::find_if(list.begin(), list.end(),
                                 [&](const std::unique_ptr<Component>& c) { return c.get() == &component; });
    if (at != list.end()) {
        // Ownership moves here instead of ending, since components_ and the hook lists hold raw
        // pointers to the component until ForgetDestroyed clears them.
        destroyedComponents_.push_back(std::move(*at));
        list.erase(at);
    }
    std::erase(component.owner_->triggerListeners_, &component);
    forgetPending_ = true;
}

void World::Retire(Component& component) {
    // Set only once the notices are over, unlike destroying_, which Destroy sets while the
    // component still waits in the queue.
    component.gone_ = true;
    handles::Release(component.GetHandle());
}

// The order matters: the lists of pointers and the scenes' roots are cleaned while the objects are
// still alive, because both tests read the objects themselves. Memory is freed last.
void World::ForgetDestroyed() {
    if (!forgetPending_) return;
    forgetPending_ = false;
    ForgetComponents([](const Component* c) { return c->gone_; });
    for (auto& scene : scenes_) scene->DropDestroyedRoots();
    destroyedComponents_.clear();  // before the objects: a component may reach its object as it goes
    std::erase_if(objects_,
                  [](const std::unique_ptr<SceneObject>& o) { return o->destroying_ && o->scene_ == nullptr; });
}

// ---- scenes ----

Scene& World::CreateScene(std::string name, bool persistent) {
    // Ids start at 1. Scenes are held by pointer, so a Scene reference stays good when the vector
    // grows.
    scenes_.push_back(std::make_unique<Scene>(++lastSceneId_, std::move(name), persistent));
    return *scenes_.back();
}

Scene& World::EnsureActiveScene() {
    if (!activeScene_) activeScene_ = &CreateScene("Untitled", false);
    return *activeScene_;
}

void World::AddRoot(Scene& scene, SceneObject& object) {
    scene.roots_.push_back(&object);
    object.SetSceneRecursive(&scene);
}

// Avoids a search for each root. With roots A, B, C, dropping C pops it; dropping A only sets the
// flag, and the next DropDestroyedRoots removes A because its scene is null by then.
void World::DropRoot(SceneObject& object) {
    Scene* scene = object.scene_;
    if (!scene) return;
    if (!scene->roots_.empty() && scene->roots_.back() == &object) scene->roots_.pop_back();
    else scene->destroyedRoots_ = true;  // object.scene_ is cleared next
}

void Scene::DropDestroyedRoots() const {
    if (!destroyedRoots_) return;
    destroyedRoots_ = false;
    std::erase_if(roots_, [this](const SceneObject* o) { return o->GetScene() != this; });
}

void World::RemoveRoot(SceneObject& object) {
    if (!object.scene_) return;
    // From the back: scenes close and worlds end last root first.
    auto& roots = object.scene_->roots_;
    const auto at = std::find(roots.rbegin(), roots.rend(), &object);
    // A reverse iterator's base is one element further on, so it is advanced first: for the last
    // of three roots, next(at).base() is begin + 2, that root itself.
    if (at != roots.rend()) roots.erase(std::next(at).base());
}

Scene* World::FindScene(std::string_view name) const {
    // Skipping scenes that are unloading means a second unload request for a name takes another
    // scene of that name or finds none.
    for (auto& s : scenes_)
        if (!s->persistent_ && !s->unloading_ && s->name_ == name) return s.get();
    return nullptr;
}

std::vector<Scene*> World::LoadedScenes() const {
    std::vector<Scene*> out;
    for (auto& s : scenes_)
        if (!s->persistent_) out.push_back(s.get());
    return out;
}

void World::LoadScene(std::string_view name, LoadMode mode) {
    if (!sceneSource_.exists || !sceneSource_.exists(name)) {
        log::Error("Scene '{}' couldn't be loaded because it is not among the game's scenes", name);
        return;
    }
    // Only queued, with the frame number, so the scene doesn't change under the code that is
    // asking.
    sceneRequests_.push_back({std::string(name), mode, false, clock_.frameCount});
}

void World::UnloadScene(std::string_view name) {
    Scene* scene = FindScene(name);
    if (!scene) {
        log::Warning("Scene '{}' is not loaded; nothing to unload", name);
        return;
    }
    scene->unloading_ = true;
    // The mode is a filler here; CompleteSceneRequests doesn't read it for an unload.
    sceneRequests_.push_back({std::string(name), LoadMode::Additive, true, clock_.frameCount});
}

void World::CompleteSceneRequests() {
    std::size_t done = 0;
    for (; done < sceneRequests_.size(); ++done) {
        // A request made in frame 10 is left alone in frame 10 and carried out in frame 11.
        // Requests are queued in frame order, so the first one too recent ends the loop.
        if (sceneRequests_[done].frame >= clock_.frameCount) break;
        // A copy, because scene handlers may ask for more scenes and make the vector move its
        // elements.
        const SceneRequest request = sceneRequests_[done];
        if (request.unload) {
            for (auto& s : scenes_)
                if (s->unloading_ && s->name_ == request.name) {
                    UnloadSceneNow(*s);
                    // Needed at once: UnloadSceneNow has erased from scenes_, so the loop's
                    // iterator can't be used again.
                    break;
                }
        } else {
            LoadSceneNow(request.name, request.mode);
        }
    }
    sceneRequests_.erase(sceneRequests_.begin(), sceneRequests_.begin() + static_cast<std::ptrdiff_t>(done));
}

void World::UnloadSceneNow(Scene& scene) {
    scene.DropDestroyedRoots();
    while (!scene.roots_.empty()) DestroyNow(*scene.roots_.back());
    // Frees the objects before the event, so handlers receive a scene that is emptied but still
    // exists.
    ForgetDestroyed();
    sceneUnloaded.Raise(scene);
    if (activeScene_ == &scene) activeScene_ = nullptr;
    // Frees the scene the parameter refers to; nothing after this may touch it. If it was the
    // active one, the earliest loaded scene left takes over, or none, and then EnsureActiveScene
    // makes one when a root needs it.
    std::erase_if(scenes_, [&](const std::unique_ptr<Scene>& s) { return s.get() == &scene; });
    if (!activeScene_)
        for (auto& s : scenes_)
            if (!s->persistent_) {
                activeScene_ = s.get();
                break;
            }
}

void World::LoadSceneNow(const std::string& name, LoadMode mode) {
    if (mode == LoadMode::Single) {
        // Backwards, because UnloadSceneNow erases the entry at i and shifts those after it.
        for (std::size_t i = scenes_.size(); i-- > 0;)
            if (!scenes_[i]->persistent_) UnloadSceneNow(*scenes_[i]);
    }
    Scene& scene = CreateScene(name, false);
    if (mode == LoadMode::Single || !activeScene_) activeScene_ = &scene;
    buildingScene_ = &scene;
    const bool built = sceneSource_.build && sceneSource_.build(*this, scene);
    buildingScene_ = nullptr;
    if (!built) log::Error("Scene '{}' couldn't be built", name);
    sceneLoaded.Raise(scene, mode);
}

// ---- the frame ----

void World::Frame(float realDelta) {
    clock_.Advance(realDelta);
    ForEachSystem(systems_, [](System& s) { s.OnInput(); });
    RunFixedSteps();
    StartAndRunFrame();
    routines_.ResumeTimed(clock_.time, clock_.realTime, clock_.frameCount);
    ForEachSystem(systems_, [](System& s) { s.OnAnimate(); });
    RunLateFrame();
    ForEachSystem(systems_, [](System& s) { s.OnRender(); });
    routines_.ResumeEndOfFrame(clock_.frameCount);
    FlushDestruction();
    CompleteSceneRequests();
    // Flushes again for what notices, scene builders and scene handlers queued while requests were
    // carried out, so it is gone before OnFrameEnd.
    FlushDestruction();
    ForEachSystem(systems_, [](System& s) { s.OnFrameEnd(); });
}

// Stays in step with a list that hooks may change. With orders 3, 5, 8 and 5 running, switching 3
// off leaves 5, 8: index 1 no longer holds 5, so the search for the first order above 5 gives 8.
// Switching on 4 instead also leads to 8, and 4 waits for the next pass.
template <class Fn>
void World::RunPass(std::vector<Component*>& list, Fn hook) {
    std::size_t i = 0;
    while (i < list.size()) {
        Component* c = list[i];
        const std::uint64_t order = c->order_;
        if (c->started_ && !c->IsDestroying()) (c->*hook)();
        if (i < list.size() && list[i] == c) {
            ++i;
        } else {
            // The call switched components on or off: go on after this one.
            i = static_cast<std::size_t>(
                std::upper_bound(list.begin(), list.end(), order,
                                 [](std::uint64_t o, const Component* x) { return o < x->order_; }) -
                list.begin());
        }
    }
}

void World::RunFixedSteps() {
    const float frameDelta = clock_.deltaTime;
    // Hooks read the fixed step as deltaTime during this pass; the frame's own value is put back
    // below.
    clock_.deltaTime = clock_.fixedDeltaTime;
    // Catches up in whole steps. With a step of 0.02, fixedTime 0.10 and time 0.145, it runs to
    // 0.12 and 0.14 and leaves 0.005 for later frames. The small tolerance keeps rounding from
    // putting off a step that is just due.
    while (clock_.fixedTime + clock_.fixedDeltaTime <= clock_.time + 1e-7) {
        clock_.fixedTime += clock_.fixedDeltaTime;
        RunPass(fixedStepHooks_, &Component::OnFixedStep);
        ForEachSystem(systems_, [this](System& s) { s.OnPhysicsStep(clock_.fixedDeltaTime); });
    }
    clock_.deltaTime = frameDelta;
}

void World::StartPending() {
    // In registration order. Components registered during the pass, and those switched on by a
    // start but registered before the one starting, wait for the next frame.
    const std::uint64_t limit = nextOrder_;
    std::uint64_t visited = 0;
    startLater_.clear();
    while (!toStart_.empty() && toStart_.front()->order_ < limit) {
        std::pop_heap(toStart_.begin(), toStart_.end(), LaterRegistered);
        Component* c = toStart_.back();
        toStart_.pop_back();
        if (c->started_ || !c->activeNotified_) continue;  // it joins again when it next activates
        // If 7 starts and switches on 4, then 4 comes to the top next; being below 7 it is set
        // aside. Pushing it back inside the loop would pop it again at once.
        if (c->order_ <= visited) {
            startLater_.push_back(c);
            continue;
        }
        visited = c->order_;
        if (c->IsDestroying()) continue;
        // Set before the call, so a component that goes off and on inside OnStart isn't queued for
        // another start.
        c->started_ = true;
        c->OnStart();
    }
    for (Component* c : startLater_) {
        toStart_.push_back(c);
        std::push_heap(toStart_.begin(), toStart_.end(), LaterRegistered);
    }
}

void World::StartAndRunFrame() {
    // Comes first, so a component gets its first OnFrame in the frame it starts.
    StartPending();
    RunPass(frameHooks_, &Component::OnFrame);
}

void World::RunLateFrame() { RunPass(lateFrameHooks_, &Component::OnLateFrame); }

void World::NotifyPause(bool paused) {
    // Counted beforehand, so components registered by a notice are left out of this round.
    const std::size_t n = components_.size();
    for (std::size_t i = 0; i < n; ++i)
        if (components_[i]->activeNotified_) components_[i]->OnPause(paused);
}

void World::Fail(std::string reason) {
    log::Error("{}", reason);
    // Later failures are logged too, but only the first reason is kept.
    if (failure_.empty()) failure_ = std::move(reason);
    Quit();
}

void World::Quit() {
    if (quitRequested_) return;
    // Set before the notices, so an OnQuit that calls Quit or Fail doesn't start a second round.
    quitRequested_ = true;
    const std::size_t n = components_.size();
    for (std::size_t i = 0; i < n; ++i)
        if (components_[i]->activeNotified_) components_[i]->OnQuit();
}

}  // namespace engine
