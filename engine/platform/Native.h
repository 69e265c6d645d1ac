#pragma once
// The native bridge stand-in: classes and objects reached by name, as a game reaches the phone's
// platform classes and its own plugins, with a desktop activity that shows toast messages.
//
//   native::Object activity = native::Class(native::kPlayerClass).GetStatic<native::Object>("currentActivity");
//   if (!activity) return;                         // headless runs have none unless a test installs one
//   native::Class toast(native::kToastClass);
//   activity.RunOnUiThread([=] { toast.CallStatic<native::Object>("makeText", activity, text, 0).Call("show"); });
//
// Known classes: the player class (static field "currentActivity"), the desktop activity, the
// toast class (static "makeText"(context, text, duration) and "show"), and the plugin classes that
// content/settings/native.json lists (constructed without arguments; their listed methods accept
// any arguments and do nothing). A failed call (unknown class or method, a null object, wrong
// arguments) is logged as an error and reported to the caller.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine::native {

inline constexpr std::string_view kPlayerClass = "twinrun.engine.Player";
inline constexpr std::string_view kActivityClass = "twinrun.engine.DesktopActivity";
inline constexpr std::string_view kToastClass = "android.widget.Toast";

struct Value;
struct Instance;
struct ClassDefinition;
using Args = std::span<const Value>;

// A handle to a native object; empty stands for null.
class Object {
public:
    Object() = default;
    // A new object built by the class's constructor; empty (and logged) when it has none.
    explicit Object(std::string_view className);
    explicit Object(std::string_view className, std::vector<Value> args);

    explicit operator bool() const { return instance_ != nullptr; }
    std::string_view ClassName() const;
    friend bool operator==(const Object&, const Object&) = default;

    // Calls a method. With no result type it returns whether the call succeeded; with one, the
    // result (a default value when the call failed or returned something else).
    template <class R = void, class... A>
    auto Call(std::string_view method, A&&... args) const;
    std::optional<Value> Invoke(std::string_view method, std::vector<Value> args) const;

    // Runs task on the activity's user-interface thread: queued, and run on the main loop at the
    // next frame. Only activities have one; elsewhere it logs an error and drops the task.
    void RunOnUiThread(std::function<void()> task) const;

    Instance* Get() const { return instance_.get(); }
    static Object Wrap(std::shared_ptr<Instance> instance);

private:
    std::shared_ptr<Instance> instance_;
};

struct Value {
    std::variant<std::monostate, bool, int, float, std::string, Object> data;

    Value() = default;
    Value(bool v) : data(v) {}
    Value(int v) : data(v) {}
    Value(float v) : data(v) {}
    Value(std::string v) : data(std::move(v)) {}
    Value(std::string_view v) : data(std::string(v)) {}
    Value(const char* v) : data(std::string(v)) {}
    Value(Object v) : data(std::move(v)) {}

    template <class T>
    const T* As() const {
        return std::get_if<T>(&data);
    }
};

// A class: how it is built, its static fields and methods, and its instance methods.
struct ClassDefinition {
    using Method = std::function<std::optional<Value>(Instance& self, Args args)>;
    using StaticMethod = std::function<std::optional<Value>(Args args)>;

    std::string name;
    std::function<bool(Instance& self, Args args)> construct;  // none: not constructible
    std::map<std::string, std::function<Value()>, std::less<>> staticFields;
    std::map<std::string, StaticMethod, std::less<>> staticMethods;
    std::map<std::string, Method, std::less<>> methods;
    bool hasUiThread = false;
};

struct Instance {
    std::shared_ptr<const ClassDefinition> definition;
    std::map<std::string, Value, std::less<>> fields;
};

class Class {
public:
    explicit Class(std::string_view name);
    explicit operator bool() const { return definition_ != nullptr; }
    std::string_view Name() const { return name_; }

    // The static field's value if it holds a T, else a default T.
    template <class T>
    T GetStatic(std::string_view field) const;
    template <class R = void, class... A>
    auto CallStatic(std::string_view method, A&&... args) const;
    std::optional<Value> InvokeStatic(std::string_view method, std::vector<Value> args) const;
    std::optional<Value> StaticField(std::string_view field) const;

private:
    std::string name_;
    std::shared_ptr<const ClassDefinition> definition_;
};

// Adds a class, or replaces the one of that name (objects already built keep their class).
void DefineClass(ClassDefinition definition);
// Defines the classes content/settings/native.json (or file) lists as plugins.
void DefinePluginClasses(const std::filesystem::path& file);

// The desktop activity the player class reports as "currentActivity". A play session installs
// one, window or headless; outside a session there is none unless a test installs it.
Object InstallDesktopActivity();
void RemoveActivity();
Object CurrentActivity();

// Runs the tasks queued for the user-interface thread; the platform system calls it every frame.
// Tasks may be queued from any thread.
void RunUiThreadTasks();

// Toasts shown by the desktop activity: one at a time, each for its duration, for the overlay
// that draws them (a short text box near the bottom of the screen).
struct ToastView {
    std::string_view text;
    float secondsLeft;
};

class Toasts {
public:
    static constexpr float kShortSeconds = 2;
    static constexpr float kLongSeconds = 3.5f;
    static constexpr int kLengthLong = 1;  // makeText's duration argument: 0 short, 1 long

    static void Enqueue(std::string text, int length);
    static std::optional<ToastView> Current();
    static void Update(float realDelta);
    // Every text shown since the last Reset, in order.
    static const std::vector<std::string>& Shown();
    static void Reset();
};

// Back to the start: the built-in classes only, no activity, no tasks, no toasts.
void ResetBridge();

// ---- templates

template <class R>
R ValueAs(const std::optional<Value>& v) {
    if (v)
        if (const R* r = v->As<R>()) return *r;
    return R{};
}

template <class R, class... A>
auto Object::Call(std::string_view method, A&&... args) const {
    auto result = Invoke(method, std::vector<Value>{Value(std::forward<A>(args))...});
    if constexpr (std::is_void_v<R>) return result.has_value();
    else return ValueAs<R>(result);
}

template <class T>
T Class::GetStatic(std::string_view field) const {
    return ValueAs<T>(StaticField(field));
}

template <class R, class... A>
auto Class::CallStatic(std::string_view method, A&&... args) const {
    auto result = InvokeStatic(method, std::vector<Value>{Value(std::forward<A>(args))...});
    if constexpr (std::is_void_v<R>) return result.has_value();
    else return ValueAs<R>(result);
}

}  // namespace engine::native
