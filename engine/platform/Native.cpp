/*
 * Resolves classes and methods by name at run time against a registry of definitions whose
 * behaviour is stored as callables. A lookup passes through Find, which first has the built-in and
 * plugin classes defined; the call then picks the callable out of the definition and runs it. A
 * failed call logs and yields an empty optional, while a successful one without a result yields an
 * engaged, empty Value. Tasks for the user-interface thread wait in a mutex-guarded list until
 * RunUiThreadTasks drains it, and toasts wait in a queue of their own that Toasts::Update
 * advances.
 */
#include "engine/platform/Native.h"

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

#include <deque>

namespace engine::native {
namespace {

// tasksMutex guards tasks alone. running is the batch being executed and belongs to
// RunUiThreadTasks.
struct Bridge {
    std::map<std::string, std::shared_ptr<const ClassDefinition>, std::less<>> classes;
    bool builtInsDefined = false;
    bool pluginsRead = false;
    Object activity;
    std::mutex tasksMutex;
    std::vector<std::function<void()>> tasks;
    std::vector<std::function<void()>> running;
};

// A toast waits in queue only while current is set: Enqueue promotes into an empty slot at once,
// and Update refills the slot when a toast ends. The float is the seconds left.
struct ToastState {
    std::deque<std::pair<std::string, float>> queue;
    std::optional<std::pair<std::string, float>> current;
    std::vector<std::string> shown;
};

Bridge& TheBridge() {
    static Bridge bridge;
    return bridge;
}

ToastState& TheToasts() {
    static ToastState toasts;
    return toasts;
}

struct PluginClass {
    std::string className;
    std::vector<std::string> methods;
    void Reflect(Reflector& r) {
        r.Field("class", className);
        r.Field("methods", methods);
    }
};

struct PluginSettings {
    std::vector<PluginClass> plugins;
    void Reflect(Reflector& r) { r.Field("plugins", plugins); }
};

// Declared early because makeText needs it, while its definition needs Ready, which in turn needs
// DefineBuiltIns.
std::shared_ptr<const ClassDefinition> Find(std::string_view name);

void DefineBuiltIns() {
    ClassDefinition player;
    player.name = kPlayerClass;
    // The activity is read at each access, so the field follows InstallDesktopActivity and
    // RemoveActivity. With none installed it still succeeds, giving an empty Object and no logged
    // error.
    player.staticFields["currentActivity"] = [] { return Value(TheBridge().activity); };
    DefineClass(std::move(player));

    ClassDefinition activity;
    activity.name = kActivityClass;
    activity.hasUiThread = true;
    DefineClass(std::move(activity));

    ClassDefinition toast;
    toast.name = kToastClass;
    toast.staticMethods["makeText"] = [](Args args) -> std::optional<Value> {
        // As matches the exact variant type, so a duration of 1.0f or true is refused. The context
        // only has to be an Object; an empty one passes.
        if (args.size() != 3 || !args[0].As<Object>() || !args[1].As<std::string>() || !args[2].As<int>()) {
            log::Error("Native: {}.makeText takes (context, text, duration)", kToastClass);
            return std::nullopt;
        }
        auto instance = std::make_shared<Instance>();
        instance->definition = Find(kToastClass);
        instance->fields["text"] = args[1];
        instance->fields["duration"] = args[2];
        return Value(Object::Wrap(std::move(instance)));
    };
    toast.methods["show"] = [](Instance& self, Args) -> std::optional<Value> {
        // Both fields are dereferenced unchecked: the class has no construct, and makeText stores
        // them only after checking their types. Whatever else builds a toast instance must fill
        // them the same way.
        Toasts::Enqueue(*self.fields["text"].As<std::string>(), *self.fields["duration"].As<int>());
        return Value();
    };
    DefineClass(std::move(toast));
}

// Each flag is set before its work because DefineClass calls Ready again; set afterwards, the
// calls would recurse without end. The nested call made for the first built-in finds pluginsRead
// still false and reads the plugins there, before that built-in is stored. A plugin that takes a
// built-in's name is therefore replaced by the built-in.
Bridge& Ready() {
    Bridge& bridge = TheBridge();
    if (!bridge.builtInsDefined) {
        bridge.builtInsDefined = true;
        DefineBuiltIns();
    }
    if (!bridge.pluginsRead) {
        bridge.pluginsRead = true;
        DefinePluginClasses(platform::SettingsFile("native"));
    }
    return bridge;
}

// Returns null for an unknown name and leaves the logging to the caller. The shared pointer keeps
// a definition alive after it is replaced or the registry is cleared.
std::shared_ptr<const ClassDefinition> Find(std::string_view name) {
    Bridge& bridge = Ready();
    auto it = bridge.classes.find(name);
    return it == bridge.classes.end() ? nullptr : it->second;
}

}  // namespace

Object::Object(std::string_view className) : Object(className, std::vector<Value>{}) {}

Object::Object(std::string_view className, std::vector<Value> args) {
    auto definition = Find(className);
    if (!definition) {
        log::Error("Native: no class {}", className);
        return;
    }
    if (!definition->construct) {
        log::Error("Native: {} can't be constructed", className);
        return;
    }
    auto instance = std::make_shared<Instance>();
    instance->definition = definition;
    if (!definition->construct(*instance, args)) {
        log::Error("Native: {} can't be constructed from these arguments", className);
        return;
    }
    // Assigned only once construct has accepted the arguments, so every failure above leaves the
    // handle empty.
    instance_ = std::move(instance);
}

// Skips construct, which is how toasts and the activity come to exist although their classes
// define none.
Object Object::Wrap(std::shared_ptr<Instance> instance) {
    Object o;
    o.instance_ = std::move(instance);
    return o;
}

// The view points into the definition the instance holds, so it must not outlive the last handle
// to that instance.
std::string_view Object::ClassName() const {
    return instance_ ? std::string_view(instance_->definition->name) : std::string_view();
}

std::optional<Value> Object::Invoke(std::string_view method, std::vector<Value> args) const {
    if (!instance_) {
        log::Error("Native: {} called on a null object", method);
        return std::nullopt;
    }
    const auto& methods = instance_->definition->methods;
    auto it = methods.find(method);
    if (it == methods.end()) {
        log::Error("Native: {} has no method {}", ClassName(), method);
        return std::nullopt;
    }
    // Copies of a handle share one instance, so a method that changes its fields changes them for
    // every copy.
    return it->second(*instance_, args);
}

void Object::RunOnUiThread(std::function<void()> task) const {
    if (!instance_ || !instance_->definition->hasUiThread) {
        log::Error("Native: {} has no user-interface thread",
                   instance_ ? ClassName() : std::string_view("a null object"));
        return;
    }
    Bridge& bridge = Ready();
    {
        std::lock_guard lock(bridge.tasksMutex);
        bridge.tasks.push_back(std::move(task));
    }
    // Called after the lock is released. Without a current world the task simply stays queued
    // until RunUiThreadTasks is next called.
    platform::EnsureTicking();
}

// The definition is looked up once, here. Redefining the class later does not affect this handle,
// and an unknown name is logged only when the handle is used.
Class::Class(std::string_view name) : name_(name), definition_(Find(name)) {}

std::optional<Value> Class::InvokeStatic(std::string_view method, std::vector<Value> args) const {
    if (!definition_) {
        log::Error("Native: no class {}", name_);
        return std::nullopt;
    }
    auto it = definition_->staticMethods.find(method);
    if (it == definition_->staticMethods.end()) {
        log::Error("Native: {} has no static method {}", name_, method);
        return std::nullopt;
    }
    return it->second(args);
}

std::optional<Value> Class::StaticField(std::string_view field) const {
    if (!definition_) {
        log::Error("Native: no class {}", name_);
        return std::nullopt;
    }
    auto it = definition_->staticFields.find(field);
    if (it == definition_->staticFields.end()) {
        log::Error("Native: {} has no static field {}", name_, field);
        return std::nullopt;
    }
    return it->second();
}

void DefineClass(ClassDefinition definition) {
    Bridge& bridge = Ready();
    // The name is copied first because the right side of an assignment is evaluated before the
    // left: a subscript using definition.name would read a moved-from string.
    std::string name = definition.name;
    bridge.classes[name] = std::make_shared<const ClassDefinition>(std::move(definition));
}

void DefinePluginClasses(const std::filesystem::path& file) {
    PluginSettings settings;
    // The result is ignored on purpose of the loop below: a missing file leaves plugins empty and
    // nothing is defined.
    platform::ReadSettings(file, settings);
    for (const PluginClass& plugin : settings.plugins) {
        if (plugin.className.empty()) continue;
        ClassDefinition definition;
        definition.name = plugin.className;
        definition.construct = [](Instance&, Args args) { return args.empty(); };
        for (const std::string& method : plugin.methods)
            definition.methods[method] = [](Instance&, Args) -> std::optional<Value> { return Value(); };
        DefineClass(std::move(definition));
    }
}

// Repeated calls return the same activity until RemoveActivity or ResetBridge drops it.
Object InstallDesktopActivity() {
    Bridge& bridge = Ready();
    if (!bridge.activity) {
        auto instance = std::make_shared<Instance>();
        instance->definition = Find(kActivityClass);
        bridge.activity = Object::Wrap(std::move(instance));
    }
    return bridge.activity;
}

void RemoveActivity() { TheBridge().activity = Object(); }
Object CurrentActivity() { return TheBridge().activity; }

// The batch is swapped out under the lock and run without it, so a task may call RunOnUiThread
// without deadlocking on the non-recursive mutex. What it queues lands in tasks and runs on the
// next call.
void RunUiThreadTasks() {
    Bridge& bridge = TheBridge();
    {
        std::lock_guard lock(bridge.tasksMutex);
        if (bridge.tasks.empty()) return;
        bridge.running.swap(bridge.tasks);
    }
    for (auto& task : bridge.running) task();
    bridge.running.clear();
}

void Toasts::Enqueue(std::string text, int length) {
    ToastState& t = TheToasts();
    log::Info("Toast: {}", text);
    t.shown.push_back(text);
    // Any length other than kLengthLong counts as short. With a short toast A and then a long B, A
    // is current with 2 seconds while B waits with its full 3.5.
    t.queue.emplace_back(std::move(text), length == kLengthLong ? kLongSeconds : kShortSeconds);
    if (!t.current) {
        t.current = std::move(t.queue.front());
        t.queue.pop_front();
    }
}

// The returned text is a view into the current toast, so use it before the next Update or Reset.
std::optional<ToastView> Toasts::Current() {
    const ToastState& t = TheToasts();
    if (!t.current) return std::nullopt;
    return ToastView{t.current->first, t.current->second};
}

// Ends at most one toast per call and does not carry the overshoot over: with 0.1 seconds left and
// a delta of 0.5, the next long toast still starts at 3.5.
void Toasts::Update(float realDelta) {
    ToastState& t = TheToasts();
    if (!t.current) return;
    t.current->second -= realDelta;
    if (t.current->second > 0) return;
    t.current.reset();
    if (t.queue.empty()) return;
    t.current = std::move(t.queue.front());
    t.queue.pop_front();
}

const std::vector<std::string>& Toasts::Shown() { return TheToasts().shown; }

void Toasts::Reset() { TheToasts() = ToastState{}; }

// Clearing both flags makes the next Ready define the built-ins and read the settings file again.
// A batch already running is left alone, so calling this from a task does not stop the tasks after
// it.
void ResetBridge() {
    Bridge& bridge = TheBridge();
    bridge.classes.clear();
    bridge.builtInsDefined = false;
    bridge.pluginsRead = false;
    bridge.activity = Object();
    {
        std::lock_guard lock(bridge.tasksMutex);
        bridge.tasks.clear();
    }
    Toasts::Reset();
}

}  // namespace engine::native
