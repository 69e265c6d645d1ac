/*
 * Finds a component's handler by name by running its Reflect with a visitor that leaves the
 * settings alone. InvokeHandler and HasHandler share that walk and differ only in whether the
 * match is called.
 */
#include "engine/core/Reflect.h"

#include "engine/core/Component.h"

namespace engine {
namespace {

// Looks only at handlers; settings, records and lists are passed over.
class HandlerInvoker final : public Reflector {
public:
    HandlerInvoker(std::string_view name, bool call) : name_(name), call_(call) {}
    bool Invoked() const { return invoked_; }

    void Field(std::string_view, bool&) override {}
    void Field(std::string_view, int&) override {}
    void Field(std::string_view, float&) override {}
    void Field(std::string_view, std::string&) override {}
    void Field(std::string_view, Vec2&) override {}
    void Field(std::string_view, Vec3&) override {}
    void Field(std::string_view, Vec4&) override {}
    void Field(std::string_view, Quat&) override {}
    void Field(std::string_view, Color&) override {}
    using Reflector::Field;
    void EnumField(std::string_view, int&, std::span<const std::string_view>) override {}
    void RefField(std::string_view, Handle&, RefKind) override {}
    // Refusing the record makes Reflector::Field skip its Reflect, so handlers listed inside
    // nested records aren't found.
    bool BeginRecord(std::string_view) override { return false; }
    void EndRecord() override {}
    // kAbsent makes the vector overload return before it resizes; a count of 0 would empty the
    // component's list.
    std::size_t BeginList(std::string_view, std::size_t) override { return kAbsent; }
    void EndList() override {}

    void Handler(std::string_view name, const std::function<void()>& fn) override {
        // The first handler of a name wins; later duplicates are ignored.
        if (invoked_ || name != name_) return;
        invoked_ = true;
        if (call_) fn();
    }

private:
    // Views the caller's text, which must stay alive for the whole walk.
    std::string_view name_;
    bool call_;
    // Means "found" when call_ is false.
    bool invoked_ = false;
};

}  // namespace

bool InvokeHandler(Component& component, std::string_view handlerName) {
    HandlerInvoker invoker(handlerName, true);
    component.Reflect(invoker);
    return invoker.Invoked();
}

bool HasHandler(Component& component, std::string_view handlerName) {
    HandlerInvoker finder(handlerName, false);
    component.Reflect(finder);
    return finder.Invoked();
}

}  // namespace engine
