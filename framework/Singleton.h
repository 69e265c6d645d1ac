#pragma once
// The games' process-wide service accessor: T::Instance() adopts the first active T in the
// loaded scenes, or creates one on a new object that survives scene loads. Once T's instance is
// destroyed or has heard the quit notice, Instance() warns and returns null for good.
#include "framework/Games.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace framework {

// Per-type static state is cleared between worlds (tests and tools build several in one process).
void ResetSingletons();
void AddSingletonReset(void (*reset)());

template <class T, class Game>
class Singleton : public engine::Component {
    TWINRUN_COMPONENT_BASE()

    static T* Instance() {
        if (shuttingDown_) {
            engine::log::Warning("{} Instance '{}' already destroyed. Returning null.", Game::kSingletonTag,
                                 T::kTypeName);
            return nullptr;
        }
        std::lock_guard<std::recursive_mutex> lock(Mutex());
        EnsureResetRegistered();
        // A creation step that asks for its own instance (directly or through another singleton
        // it creates) gets the one being created.
        if (creating_) return creating_;
        if (!instance_) {
            if (T* found = engine::World::Current().FindFirst<T>()) instance_ = found;
        }
        if (!instance_) {
            engine::World& world = engine::World::Current();
            engine::SceneObject* object =
                world.CreateObject(std::string(T::kTypeName) + std::string(Game::kSingletonSuffix));
            world.MarkPersistent(*object);
            auto component = std::make_unique<T>();
            T* created = component.get();
            creating_ = created;
            object->AddComponent(std::move(component));
            creating_ = nullptr;
            instance_ = created;
        }
        return instance_.Get();
    }

    // Whether T has an instance right now, without adopting or creating one.
    static bool Exists() { return !shuttingDown_ && instance_; }
    static bool ShuttingDown() { return shuttingDown_; }

    void OnQuit() override { shuttingDown_ = true; }
    void OnDestroy() override { shuttingDown_ = true; }

private:
    static std::recursive_mutex& Mutex() {
        static std::recursive_mutex m;
        return m;
    }
    static void EnsureResetRegistered() {
        static bool registered = false;
        if (registered) return;
        registered = true;
        AddSingletonReset([] {
            shuttingDown_ = false;
            creating_ = nullptr;
            instance_.Reset();
        });
    }

    static inline bool shuttingDown_ = false;
    static inline engine::Ref<T> instance_;
    static inline T* creating_ = nullptr;
};

}  // namespace framework
