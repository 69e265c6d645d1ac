#pragma once
// A notification wired in scene data: raising it calls code listeners, then each bound handler
// ("TypeName.Handler", a handler the component's Reflect lists) on its target object.
#include "engine/core/Event.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"

#include <string>
#include <string_view>
#include <vector>

namespace Stiltano {

class Notification {
public:
    struct Call {
        engine::Ref<engine::SceneObject> target;
        std::string handler;
        void Reflect(engine::Reflector& r) {
            r.Field("target", target);
            r.Field("handler", handler);
        }
    };

    engine::Event<> listeners;
    std::vector<Call> calls;

    void Reflect(engine::Reflector& r) { r.Field("calls", calls); }
    // A call whose target lacks the named component or handler is reported once and skipped.
    void Raise();
    // Makes room for the calls' components, so the first raise in play allocates nothing.
    void Reserve() { bound_.reserve(calls.size()); }

private:
    // The component each call names, found at the first raise.
    void Bind();
    std::vector<engine::Ref<engine::Component>> bound_;
    bool bindingDone_ = false;
};

}  // namespace Stiltano
