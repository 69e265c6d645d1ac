/*
 * Raises a scene-wired notification: code listeners run first, then the calls in their listed
 * order. The first raise looks up each call's component and keeps it in bound_, which runs
 * parallel to calls. Later raises reuse those references, so a target changed afterwards isn't
 * looked up again.
 */
#include "stiltano/Notification.h"

#include "engine/core/Log.h"

namespace Stiltano {
namespace {

// "Stiltano.PlayerLoader.Run" → "Stiltano.PlayerLoader" and "Run".
std::size_t HandlerSplit(std::string_view binding) {
    const std::size_t dot = binding.rfind('.');
    return dot == std::string_view::npos ? 0 : dot;
}

}  // namespace

void Notification::Bind() {
    bindingDone_ = true;
    bound_.clear();
    bound_.reserve(calls.size());
    for (const Call& call : calls) {
        const std::string_view binding = call.handler;
        const std::size_t dot = HandlerSplit(binding);
        engine::SceneObject* target = call.target.Get();
        engine::Component* component = target && dot > 0 ? target->GetComponentByName(binding.substr(0, dot)) : nullptr;
        if (!component)
            engine::log::Error("Notification: '{}' has no component for the handler '{}'",
                               target ? target->Name() : std::string("(no target)"), binding);
        // A failed lookup is stored too, as an empty reference, so that index i means the same
        // call in bound_ and calls.
        bound_.emplace_back(component);
    }
}

void Notification::Raise() {
    listeners.Raise();
    if (!bindingDone_) Bind();
    for (std::size_t i = 0; i < bound_.size() && i < calls.size(); ++i) {
        engine::Component* component = bound_[i].Get();
        if (!component) continue;
        const std::string_view binding = calls[i].handler;
        if (!engine::InvokeHandler(*component, binding.substr(HandlerSplit(binding) + 1))) {
            engine::log::Error("Notification: {} lists no handler '{}'", component->TypeName(), binding);
            // Emptied so that later raises skip this call instead of logging again.
            bound_[i].Reset();
        }
    }
}

}  // namespace Stiltano
