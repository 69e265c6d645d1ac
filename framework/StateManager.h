#pragma once
// A keyed state machine: states registered under enumeration values, one current, entered with
// the machine's owner. Keys of different enumeration types never match.
#include "framework/Games.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>

namespace framework {

// An enumeration whose values have names (an EnumNames(E) found beside it): only such
// enumerations key a state machine, so every state prints by name.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
    EnumNames(E{});
};

// An enumeration value of a named enumeration type.
class StateKey {
public:
    template <NamedEnum E>
    static StateKey Of(E value) {
        StateKey k(typeid(E), static_cast<int>(value));
        const auto names = EnumNames(E{});
        const auto i = static_cast<std::size_t>(value);
        k.named_ = static_cast<int>(value) >= 0 && i < names.size() && !names[i].empty();
        k.name_ = k.named_ ? std::string(names[i]) : std::to_string(static_cast<int>(value));
        return k;
    }
    template <class E>
    requires std::is_enum_v<E>
    bool Is(E value) const { return type_ == std::type_index(typeid(E)) && value_ == static_cast<int>(value); }

    const std::string& Name() const { return name_; }
    // Whether the value has a name of its own (else Name() is its number).
    bool Named() const { return named_; }
    friend bool operator==(const StateKey& a, const StateKey& b) { return a.type_ == b.type_ && a.value_ == b.value_; }
    friend bool operator<(const StateKey& a, const StateKey& b) {
        return a.type_ != b.type_ ? a.type_ < b.type_ : a.value_ < b.value_;
    }

private:
    StateKey(std::type_index type, int value) : type_(type), value_(value) {}
    std::type_index type_;
    int value_;
    std::string name_;
    bool named_ = false;
};

// The owner handed to Enter; states cast it to what they expect.
using StateOwner = engine::Object*;

class State {
public:
    virtual ~State() = default;
    virtual void Enter(StateOwner data) = 0;
    virtual void Exit() = 0;
    virtual void Execute() = 0;
};

// A gameplay state that keeps the owner as its game when the owner is a GameClass.
template <class GameClass>
class GameStateBase : public State {
public:
    void Enter(StateOwner data) override { game = dynamic_cast<GameClass*>(data); }

protected:
    GameClass* game = nullptr;
};

template <class Game>
class StateManager {
public:
    void Configure(StateOwner owner) { owner_ = owner; }

    // A key already registered, or a value without a name, is refused; the first registration stays.
    template <NamedEnum E>
    bool AddState(E key, std::unique_ptr<State> state) {
        const StateKey k = StateKey::Of(key);
        if (!k.Named()) {
            engine::log::Error("State key {} has no name; the state is not registered", k.Name());
            return false;
        }
        if (states_.contains(k)) {
            engine::log::Error("An item with the same key has already been added. Key: {}", k.Name());
            return false;
        }
        states_.emplace(k, std::move(state));
        return true;
    }

    // Exits the current state (even when it is the same key) and enters the new one. An unknown
    // key is reported and changes nothing.
    template <NamedEnum E>
    bool ChangeState(E key) {
        const StateKey k = StateKey::Of(key);
        auto it = states_.find(k);
        if (it == states_.end()) {
            engine::log::Error("{} {} selectionMode exist in state stack", Game::kStateWord, k.Name());
            return false;
        }
        if (currentState_) {
            lastState_ = currentState_;
            currentState_->Exit();
        }
        stateKey_ = k;
        currentState_ = it->second.get();
        currentState_->Enter(owner_);
        engine::log::Warning("Change state to: {}", k.Name());
        return true;
    }

    void UpdateExecute() {
        if (currentState_) currentState_->Execute();
    }

    const std::optional<StateKey>& CurrentStateKey() const { return stateKey_; }
    template <class E>
    bool IsIn(E key) const {
        return stateKey_ && stateKey_->Is(key);
    }
    State* CurrentState() const { return currentState_; }
    State* LastState() const { return lastState_; }

private:
    std::optional<StateKey> stateKey_;
    std::map<StateKey, std::unique_ptr<State>> states_;
    State* currentState_ = nullptr;
    State* lastState_ = nullptr;
    StateOwner owner_ = nullptr;
};

}  // namespace framework
