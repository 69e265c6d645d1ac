#pragma once
// The game event bus: listeners keyed by GameEvent, called synchronously by PostNotification.
#include "framework/Singleton.h"

#include <array>
#include <memory>
#include <vector>

namespace framework {

enum class GameEvent { OnCoinChange = 0, OnLevelChange, OnLevelWarmup, OnLevelStart, OnLevelEnd, OnPreviewCoin };
inline constexpr int kGameEventCount = 6;

// A listener: a target object and one of its methods. Two listeners bound to the same target and
// method are equal. A listener whose target has been destroyed is skipped.
class OnEvent {
public:
    using Thunk = void (*)(engine::Object* target, GameEvent type, engine::Component* sender, const void* param);

    template <auto Method, class T>
    static OnEvent Bind(T* target) {
        return OnEvent(target->GetHandle(),
                       [](engine::Object* o, GameEvent type, engine::Component* sender, const void* param) {
                           (static_cast<T*>(o)->*Method)(type, sender, param);
                       });
    }

    bool IsAlive() const { return engine::handles::Resolve(target_) != nullptr; }
    void operator()(GameEvent type, engine::Component* sender, const void* param) const {
        if (engine::Object* o = engine::handles::Resolve(target_)) thunk_(o, type, sender, param);
    }
    friend bool operator==(const OnEvent& a, const OnEvent& b) {
        return a.target_ == b.target_ && a.thunk_ == b.thunk_;
    }

private:
    OnEvent(engine::Handle target, Thunk thunk) : target_(target), thunk_(thunk) {}
    engine::Handle target_;
    Thunk thunk_;
};

template <class Game>
class EventManager : public Singleton<EventManager<Game>, Game> {
    TWINRUN_COMPONENT(Game::kEventManager, Singleton<EventManager<Game>, Game>)
public:
    void AddListener(GameEvent type, OnEvent listener) {
        auto& slot = listeners_[Index(type)];
        if (!slot) slot = std::make_shared<std::vector<OnEvent>>();
        slot->push_back(listener);
    }

    void PostNotification(GameEvent type, engine::Component* sender = nullptr, const void* param = nullptr) {
        // The post walks the list the event had when it began, even if the event is removed
        // meanwhile. Its length is read again before every call: listeners added to it during the
        // post are reached, and one removing itself shifts the next out of this post.
        const std::shared_ptr<std::vector<OnEvent>> list = listeners_[Index(type)];
        if (!list) return;
        for (std::size_t i = 0; i < list->size(); ++i) {
            const OnEvent listener = (*list)[i];
            listener(type, sender, param);
        }
    }

    void RemoveEvent(GameEvent type) { listeners_[Index(type)].reset(); }

    void RemoveEvent(GameEvent type, OnEvent listener) {
        auto& slot = listeners_[Index(type)];
        if (!slot) return;
        for (auto it = slot->begin(); it != slot->end(); ++it)
            if (*it == listener) {
                slot->erase(it);
                return;
            }
    }

    // Drops listeners of destroyed targets, then events left without listeners.
    void RemoveRedundancies() {
        for (auto& slot : listeners_) {
            if (!slot) continue;
            std::erase_if(*slot, [](const OnEvent& l) { return !l.IsAlive(); });
            if (slot->empty()) slot.reset();
        }
    }

    bool HasEntry(GameEvent type) const { return listeners_[Index(type)] != nullptr; }
    std::size_t ListenerCount(GameEvent type) const {
        const auto& slot = listeners_[Index(type)];
        return slot ? slot->size() : 0;
    }

    void OnCreate() override {
        sceneLoadedToken_ =
            this->Owner().GetWorld().sceneLoaded.Subscribe([this](engine::Scene&, engine::LoadMode mode) {
                if (mode == engine::LoadMode::Single) RemoveRedundancies();
            });
    }
    void OnDestroy() override {
        this->Owner().GetWorld().sceneLoaded.Unsubscribe(sceneLoadedToken_);
        Singleton<EventManager<Game>, Game>::OnDestroy();
    }

private:
    static std::size_t Index(GameEvent type) { return static_cast<std::size_t>(type); }

    std::array<std::shared_ptr<std::vector<OnEvent>>, kGameEventCount> listeners_;
    engine::Event<engine::Scene&, engine::LoadMode>::Token sceneLoadedToken_ = 0;
};

}  // namespace framework
