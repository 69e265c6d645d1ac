#pragma once
// Reflect visitors: a component lists its settings once, and loading, saving, copying and
// inspection all walk that one list.
//
//   void Reflect(Reflector& r) override {
//       r.Field("speed", speed);
//       r.Field("target", target);        // Ref<SceneObject> or Ref<SomeComponent>
//       r.Field("points", points);        // std::vector of any reflected type
//       r.Handler("OnCloseClicked", [this] { OnCloseClicked(); });
//   }
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class SceneObject;
class Component;

// What a reference field may point at.
struct RefKind {
    bool toObject;                          // a scene object rather than a component
    bool (*accepts)(const Object* object);  // the component's type test
};

template <class T>
RefKind RefKindOf() {
    if constexpr (std::is_same_v<T, SceneObject>)
        return {true, [](const Object* o) { return dynamic_cast<const T*>(o) != nullptr; }};
    else
        return {false,
                [](const Object* o) { return ComponentCast<const T>(dynamic_cast<const Component*>(o)) != nullptr; }};
}

template <class T>
concept ReflectedRecord = requires(T& t, class Reflector& r) {
    t.Reflect(r);
};

class Reflector {
public:
    static constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);
    virtual ~Reflector() = default;

    virtual void Field(std::string_view name, bool& value) = 0;
    virtual void Field(std::string_view name, int& value) = 0;
    virtual void Field(std::string_view name, float& value) = 0;
    virtual void Field(std::string_view name, std::string& value) = 0;
    virtual void Field(std::string_view name, Vec2& value) = 0;
    virtual void Field(std::string_view name, Vec3& value) = 0;
    virtual void Field(std::string_view name, Vec4& value) = 0;
    virtual void Field(std::string_view name, Quat& value) = 0;
    virtual void Field(std::string_view name, Color& value) = 0;
    // An enumeration kept by name; names[i] names the value i. Empty names keep numbers.
    virtual void EnumField(std::string_view name, int& value, std::span<const std::string_view> names) = 0;
    virtual void RefField(std::string_view name, Handle& handle, RefKind kind) = 0;
    // A nested record: false when the reader has none under this name (fields keep their values).
    virtual bool BeginRecord(std::string_view name) = 0;
    virtual void EndRecord() = 0;
    // A list: returns the element count to visit (kAbsent when the reader has no such list).
    virtual std::size_t BeginList(std::string_view name, std::size_t currentSize) = 0;
    virtual void EndList() = 0;
    // A handler that buttons and tools may call by name.
    virtual void Handler(std::string_view /*name*/, const std::function<void()>& /*fn*/) {}
    // Readers note a setting read but refused (why says what it must be); other visitors ignore it.
    virtual void Refuse(std::string_view /*name*/, std::string_view /*why*/) {}

    // A setting usable only where usable(value) holds: a value read that fails it is refused and
    // the setting keeps what it had.
    template <class T, class Usable>
    void Field(std::string_view name, T& value, Usable&& usable, std::string_view why) {
        T read = value;
        Field(name, read);
        if (usable(std::as_const(read))) value = std::move(read);
        else Refuse(name, why);
    }

    template <class T>
    void Field(std::string_view name, Ref<T>& ref) {
        Handle h = ref.GetHandle();
        RefField(name, h, RefKindOf<T>());
        ref = Ref<T>::FromHandle(h);
    }

    template <class E>
    requires std::is_enum_v<E>
    void Field(std::string_view name, E& value) {
        int v = static_cast<int>(value);
        if constexpr (requires { EnumNames(E{}); }) EnumField(name, v, EnumNames(E{}));
        else EnumField(name, v, {});
        value = static_cast<E>(v);
    }

    template <ReflectedRecord T>
    void Field(std::string_view name, T& record) {
        if (!BeginRecord(name)) return;
        record.Reflect(*this);
        EndRecord();
    }

    template <class T>
    void Field(std::string_view name, std::vector<T>& list) {
        static_assert(!std::is_same_v<T, bool>, "use std::vector<int> for flags");
        const std::size_t n = BeginList(name, list.size());
        if (n == kAbsent) return;
        list.resize(n);
        for (auto& element : list) Field(std::string_view{}, element);
        EndList();
    }
};

// A usable-value test for Reflector::Field: low <= value <= high, which no NaN passes.
template <class T>
constexpr auto Within(T low, T high) {
    return [low, high](const T& value) { return value >= low && value <= high; };
}

// Calls the handler of that name that the component's Reflect lists; false when it lists none.
bool InvokeHandler(Component& component, std::string_view handlerName);
// Whether the component's Reflect lists a handler of that name (nothing is called).
bool HasHandler(Component& component, std::string_view handlerName);

}  // namespace engine
