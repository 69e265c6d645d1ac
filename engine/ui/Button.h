#pragma once
// A clickable control. A click raises onClick for code, then calls the handlers the scene data
// names, each written "TypeName.HandlerName": the handler HandlerName that the Reflect of the
// component of type TypeName lists. That component is looked for on the target object (and
// below it) when one is set, otherwise on the button's object and its ancestors, then anywhere
// in the button's scene. A button that isn't interactable (itself, or through a CanvasGroup
// above it) ignores clicks and shows its graphic dimmed.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Math.h"
#include "engine/ui/Pointer.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine::ui {

class Graphic;

class Button : public Component, public PointerReceiver {
    TWINRUN_COMPONENT("Button")

public:
    void Reflect(Reflector& r) override;
    void OnActivate() override;
    void OnDeactivate() override;

    bool Interactable() const { return interactable_; }
    void SetInteractable(bool interactable) { interactable_ = interactable; }
    // Interactable, and every CanvasGroup above lets its controls take input.
    bool IsInteractable() const;
    bool IsPressed() const { return pressed_; }

    // Clicks the button as the pointer would; false (and nothing called) when not interactable.
    bool Click();
    Event<> onClick;

    const std::vector<std::string>& Handlers() const { return handlers_; }
    void AddHandler(std::string binding) { handlers_.push_back(std::move(binding)); }
    void SetTarget(SceneObject* target) { target_ = target; }
    // Why a click would not reach the handler a binding names, or empty when it would.
    std::string Unresolved(std::string_view binding) const;

    // The graphic the button tints: the one set, else the one on its own object.
    Graphic* TargetGraphic() const;
    void UpdateTint();

    void OnPointerDown(const PointerEvent&) override { pressed_ = true; }
    void OnPointerUp(const PointerEvent&) override { pressed_ = false; }
    void OnPointerClick(const PointerEvent&) override { Click(); }

private:
    void CallHandler(std::string_view binding);
    // The component that answers a binding and its handler's name; *why says what is missing.
    Component* Resolve(std::string_view binding, std::string_view& handler, std::string* why) const;
    Component* FindHandlerOwner(std::string_view typeName) const;

    bool interactable_ = true;
    std::vector<std::string> handlers_;
    Ref<SceneObject> target_;
    Ref<Graphic> targetGraphic_;
    Color normalColor_{1, 1, 1, 1};
    Color pressedColor_{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor_{0.78f, 0.78f, 0.78f, 0.5f};
    bool pressed_ = false;
};

}  // namespace engine::ui
