/*
 * Turns clicks into handler calls and picks the graphic's tint from the button's state. Activation
 * registers the button with the UiSystem and deactivation takes it out again. A click is checked
 * once, raises onClick, then resolves each binding string to a component by type name and calls
 * the handler there. Unresolved goes through the same lookup without calling anything.
 */
#include "engine/ui/Button.h"

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"

#include <fmt/format.h>

namespace engine::ui {

namespace {

// "ResultScene" names the type "ResultScene", and also a namespaced "Game::ResultScene".
bool NamesType(std::string_view registered, std::string_view wanted) {
    if (registered == wanted) return true;
    // The registered name must be strictly longer, so that a character before the match exists.
    // "MyResultScene" fails for "ResultScene" because that character is 'y', not a separator.
    if (registered.size() <= wanted.size() || !registered.ends_with(wanted)) return false;
    const char before = registered[registered.size() - wanted.size() - 1];
    return before == ':' || before == '.';
}

Component* FindOn(const SceneObject& object, std::string_view typeName) {
    for (const auto& c : object.Components())
        if (!c->IsDestroying() && NamesType(c->TypeName(), typeName)) return c.get();
    return nullptr;
}

Component* FindBelow(SceneObject& root, std::string_view typeName) {
    Component* found = nullptr;
    // The visitor answers false once there is a match, since a further visit would overwrite
    // found.
    root.VisitDepthFirst(true, [&](SceneObject& o) {
        found = FindOn(o, typeName);
        return found == nullptr;
    });
    return found;
}

}  // namespace

void Button::Reflect(Reflector& r) {
    r.Field("interactable", interactable_);
    r.Field("onClick", handlers_);
    r.Field("target", target_);
    r.Field("targetGraphic", targetGraphic_);
    r.Field("normalColor", normalColor_);
    r.Field("pressedColor", pressedColor_);
    r.Field("disabledColor", disabledColor_);
}

void Button::OnActivate() { Owner().GetWorld().GetSystem<UiSystem>().AddButton(*this); }

void Button::OnDeactivate() {
    // Without this, a button switched off in mid-press could come back in its pressed colour.
    pressed_ = false;
    if (Graphic* g = TargetGraphic()) g->SetTint(normalColor_);
    if (auto* ui = Owner().GetWorld().FindSystem<UiSystem>()) ui->RemoveButton(*this);
}

bool Button::IsInteractable() const {
    if (!interactable_) return false;
    // Starts at the button's own object and climbs to the root; a single active group that refuses
    // input is enough, and inactive groups don't count.
    for (Transform* t = &GetTransform(); t; t = t->Parent())
        for (const auto& c : t->Owner().Components())
            if (auto* group = ComponentCast<const CanvasGroup>(c.get()); group && group->IsActiveAndEnabled())
                if (!group->Interactable()) return false;
    return true;
}

Graphic* Button::TargetGraphic() const {
    if (Graphic* g = targetGraphic_.Get()) return g;
    return Owner().GetComponent<Graphic>();
}

void Button::UpdateTint() {
    Graphic* g = TargetGraphic();
    if (!g) return;
    if (!IsInteractable()) g->SetTint(disabledColor_);
    else g->SetTint(pressed_ ? pressedColor_ : normalColor_);
}

bool Button::Click() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return false;
    // The state isn't tested again after this, so the named handlers still run if onClick makes
    // the button non-interactable.
    onClick.Raise();
    // A handler may add handlers (walk by index, on a copy of each) or destroy the button (its
    // list lives until the end of the frame).
    for (std::size_t i = 0; i < handlers_.size(); ++i) CallHandler(std::string(handlers_[i]));
    return true;
}

void Button::CallHandler(std::string_view binding) {
    std::string_view handler;
    std::string why;
    Component* owner = Resolve(binding, handler, &why);
    if (!owner) {
        // A binding that fails is only logged, and Click goes on to the next one.
        log::Warning("Button '{}': {}", Owner().Name(), why);
        return;
    }
    if (!InvokeHandler(*owner, handler))
        log::Warning("Button '{}': {} has no handler {}", Owner().Name(), binding.substr(0, binding.rfind('.')),
                     handler);
}

std::string Button::Unresolved(std::string_view binding) const {
    std::string_view handler;
    std::string why;
    Component* owner = Resolve(binding, handler, &why);
    if (owner && !HasHandler(*owner, handler))
        why = fmt::format("{} has no handler {}", binding.substr(0, binding.rfind('.')), handler);
    return why;
}

Component* Button::Resolve(std::string_view binding, std::string_view& handler, std::string* why) const {
    const std::size_t dot = binding.rfind('.');
    // The last dot splits the binding, so "Game.ResultScene.Show" means type "Game.ResultScene"
    // and handler "Show". "Show", ".Show" and "ResultScene." are refused. The handler returned is
    // a view into binding and must not outlive it.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == binding.size()) {
        *why = fmt::format("handler '{}' is not written Type.Handler", binding);
        return nullptr;
    }
    const std::string_view typeName = binding.substr(0, dot);
    handler = binding.substr(dot + 1);
    Component* owner = FindHandlerOwner(typeName);
    if (!owner) *why = fmt::format("no {} for handler {}", typeName, handler);
    return owner;
}

// The first component of the right type wins, even if it lacks the handler. A live target confines
// the search to itself and what is below it, with no fallback to the ancestors or the scene.
Component* Button::FindHandlerOwner(std::string_view typeName) const {
    if (SceneObject* target = target_.Get()) return FindBelow(*target, typeName);
    for (Transform* t = &GetTransform(); t; t = t->Parent())
        if (Component* c = FindOn(t->Owner(), typeName)) return c;
    if (Scene* scene = Owner().GetScene())
        for (SceneObject* root : scene->Roots())
            if (Component* c = FindBelow(*root, typeName)) return c;
    return nullptr;
}

}  // namespace engine::ui
