/*
 * Walks the object trees under the canvases, giving each visited object a rectangle and, when
 * gathering, listing its graphics as nodes with the alpha, clip and raycast state inherited from
 * above. Drawing reads that list forwards and hit tests read it backwards, so the pointer meets
 * the last drawn graphic first. A press is state kept across frames, from BeginPress through
 * TrackPress to EndPress, and ends as a click, a scroll drag or nothing. The frame number of the
 * last build lets later callers in the same frame reuse the draw list.
 */
#include "engine/ui/UiSystem.h"

#include "engine/core/Scene.h"
#include "engine/gl/Context.h"
#include "engine/gl/RenderSystem.h"
#include "engine/gl/UiPass.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/DebugGui.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"

#include <algorithm>

namespace engine::ui {

namespace {

// Rectangles that don't meet give an empty one, never a negative size: spans 0 to 10 and 20 to 30
// give x0 = 20, x1 = 10 and a width of 0.
Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return Rect{x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// Screen bounds of a local rectangle.
Rect ScreenBounds(const Transform& t, const Rect& r) {
    const Mat4& m = t.LocalToWorld();
    // Starts inside out, so that the first corner replaces both bounds. All four corners are
    // needed because a rotation can make any of them the extreme; a rotated rectangle yields its
    // enclosing upright box.
    Vec2 low(1e30f), high(-1e30f);
    for (Vec2 p :
         {Vec2(r.x, r.y), Vec2(r.x + r.width, r.y), Vec2(r.x + r.width, r.y + r.height), Vec2(r.x, r.y + r.height)}) {
        const Vec2 s(m * Vec4(p, 0, 1));
        low = glm::min(low, s);
        high = glm::max(high, s);
    }
    return Rect{low.x, low.y, high.x - low.x, high.y - low.y};
}

// Looks only at the component's own flag, not at whether its object is active; callers check that
// themselves where it matters.
template <class T>
T* Enabled(const SceneObject& object) {
    for (const auto& c : object.Components())
        if (auto* t = ComponentCast<T>(c.get()); t && c->Enabled() && !c->IsDestroying()) return t;
    return nullptr;
}

// A second registration is ignored, so a list holds an item once and keeps its first position.
template <class T>
void AddOnce(std::vector<T*>& list, T& item) {
    if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}

}  // namespace

UiSystem::UiSystem(World& world) : world_(world), alive_(std::make_shared<bool>(true)) {
    canvases_.reserve(16);
    drawOrder_.reserve(16);
    buttons_.reserve(64);
    scrollViews_.reserve(8);
    nodes_.reserve(512);
    drawList_.Reserve(8192, 128);
    pass_ = std::make_unique<gl::UiPass>();
    // The render system keeps this callback, which may outlive the UI system. The weak pointer
    // expires with alive_, so a late call does nothing instead of using a dead this.
    world.GetSystem<gl::RenderSystem>().AddOverlayPass([this, alive = std::weak_ptr<bool>(alive_)](int w, int h) {
        if (!alive.expired()) DrawOverlay(w, h);
    });
}

UiSystem::~UiSystem() {
    // The pass is released only while a GL context still exists.
    if (gl::HasContext()) pass_->Release();
    debuggui::Release(this);
}

void UiSystem::AddCanvas(Canvas& canvas) { AddOnce(canvases_, canvas); }
void UiSystem::RemoveCanvas(Canvas& canvas) { std::erase(canvases_, &canvas); }
void UiSystem::AddButton(Button& button) { AddOnce(buttons_, button); }
void UiSystem::RemoveButton(Button& button) { std::erase(buttons_, &button); }
void UiSystem::AddScrollView(ScrollView& view) { AddOnce(scrollViews_, view); }
void UiSystem::RemoveScrollView(ScrollView& view) { std::erase(scrollViews_, &view); }

Vec2 UiSystem::ScreenSize() const { return Vec2(Screen::Width(), Screen::Height()); }

// ---- layout ----

void UiSystem::SortCanvases() {
    // Sorts a copy, so canvases_ keeps its activation order, which decides between canvases of
    // equal sorting order.
    drawOrder_.assign(canvases_.begin(), canvases_.end());
    // Insertion sort: stable, and no scratch memory.
    for (std::size_t i = 1; i < drawOrder_.size(); ++i)
        for (std::size_t j = i; j > 0 && drawOrder_[j - 1]->SortingOrder() > drawOrder_[j]->SortingOrder(); --j)
            std::swap(drawOrder_[j - 1], drawOrder_[j]);
}

void UiSystem::Refresh() { Walk(true); }
void UiSystem::Layout() { Walk(false); }

// With gather false the rectangles are updated but nodes_ is left empty. Either way the earlier
// nodes are gone, so no node may be held across a call.
void UiSystem::Walk(bool gather) {
    nodes_.clear();
    SortCanvases();
    const Vec2 screen = ScreenSize();
    for (Canvas* canvas : drawOrder_) {
        const Rect& rect = canvas->ApplyLayout(screen, Screen::BottomInset());
        if (auto* own = canvas->Owner().GetComponent<RectTransform>()) own->TakeCanvasRect(rect);
        Collect(canvas->Owner(), rect, Inherited{}, gather);
    }
}

// The inherited state comes by value: what a group or mask changes here reaches this object and
// its descendants, but not its siblings.
void UiSystem::Collect(SceneObject& object, const Rect& rect, Inherited inherited, bool gather) {
    if (!gather) return LayoutChildren(object, rect, inherited, false);
    // Groups and masks are applied in a pass of their own before the graphics are listed, so they
    // affect a graphic on the same object whatever the component order. Nested alphas multiply:
    // 0.5 inside 0.5 gives 0.25.
    for (const auto& c : object.Components()) {
        if (!c->Enabled() || c->IsDestroying()) continue;
        if (auto* group = ComponentCast<const CanvasGroup>(c.get())) {
            inherited.alpha *= group->Alpha();
            inherited.blocksRaycasts = inherited.blocksRaycasts && group->BlocksRaycasts();
        } else if (ComponentCast<const RectMask>(c.get())) {
            const Rect bounds = ScreenBounds(object.GetTransform(), rect);
            // A nested mask can only narrow the clip. The first one replaces it outright, since
            // the default rectangle means nothing until clipped is set.
            inherited.clip = inherited.clipped ? Intersect(inherited.clip, bounds) : bounds;
            inherited.clipped = true;
        }
    }
    // The object's own graphics go in before its children's, which puts a parent beneath its
    // children.
    for (const auto& c : object.Components())
        if (auto* g = ComponentCast<Graphic>(c.get()); g && g->IsActiveAndEnabled() && !g->IsDestroying())
            nodes_.push_back({g, rect, inherited.alpha, inherited.blocksRaycasts, inherited.clipped, inherited.clip});
    LayoutChildren(object, rect, inherited, true);
}

void UiSystem::LayoutChildren(SceneObject& object, const Rect& rect, const Inherited& inherited, bool gather) {
    const auto& children = object.GetTransform().Children();
    for (std::size_t i = 0; i < children.size(); ++i) {
        SceneObject& child = children[i]->Owner();
        // Skipping an inactive child skips its whole subtree, so testing the child's own flag is
        // enough at each level.
        if (!child.ActiveSelf() || child.IsDestroying()) continue;
        if (auto* rt = child.GetComponent<RectTransform>()) {
            Collect(child, rt->ApplyLayout(rect), inherited, gather);
        } else {
            // A plain object keeps its parent's rectangle, seen from its own origin.
            const Vec3 p = child.GetTransform().LocalPosition();
            // With a parent rectangle starting at x = -50 and a child at local x = 20, the child
            // sees it start at -70: the same place on screen.
            Collect(child, Rect{rect.x - p.x, rect.y - p.y, rect.width, rect.height}, inherited, gather);
        }
    }
}

// ---- pointer ----

bool UiSystem::Hits(const Node& node, Vec2 screenPoint) const {
    // The cheap flags come first, then the clip in screen space, and last the rectangle in the
    // graphic's own frame.
    if (!node.graphic->RaycastTarget() || !node.blocksRaycasts) return false;
    if (node.clipped && !node.clip.Contains(screenPoint)) return false;
    const Transform& t = node.graphic->GetTransform();
    // The point is given the graphic's own depth before it is taken into local space, because a
    // canvas element needn't lie at z = 0.
    const Vec3 local = t.InverseTransformPoint(Vec3(screenPoint, t.Position().z));
    return node.rect.Contains(Vec2(local));
}

Graphic* UiSystem::RaycastTop(Vec2 screenPoint) {
    // Hit tests run on a fresh layout, so objects moved or hidden since the last draw are judged
    // as they are now. This rebuilds nodes_, so it must not be called while looping over them.
    Refresh();
    for (std::size_t i = nodes_.size(); i-- > 0;)
        if (Hits(nodes_[i], screenPoint)) return nodes_[i].graphic;
    return nullptr;
}

bool UiSystem::HasReceiver(const SceneObject& object) {
    for (const auto& c : object.Components())
        if (dynamic_cast<const PointerReceiver*>(c.get()) && c->IsActiveAndEnabled() && !c->IsDestroying()) return true;
    return false;
}

// Climbs from the graphic to the nearest object that listens, itself included, so pressing a label
// inside a button presses the button.
SceneObject* UiSystem::ReceiverFor(Graphic* hit) {
    if (!hit) return nullptr;
    for (Transform* t = &hit->GetTransform(); t; t = t->Parent())
        if (HasReceiver(t->Owner())) return &t->Owner();
    return nullptr;
}

void UiSystem::Send(SceneObject& object, Notice notice, const PointerEvent& event) {
    // A receiver may add components; walk by index.
    for (std::size_t i = 0; i < object.Components().size(); ++i) {
        // Fetched anew at each step, because a handler that adds components may move the array's
        // storage.
        Component* c = object.Components()[i].get();
        if (!c->IsActiveAndEnabled() || c->IsDestroying()) continue;
        if (auto* r = dynamic_cast<PointerReceiver*>(c)) (r->*notice)(event);
    }
}

void UiSystem::OnAnimate() {
    // Routing comes first, so the scroll views and button tints below already reflect this frame's
    // press, drag or release.
    RoutePointer();
    const float dt = world_.GetClock().unscaledDeltaTime;
    for (std::size_t i = 0; i < scrollViews_.size(); ++i) scrollViews_[i]->Advance(dt);
    for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->UpdateTint();
}

void UiSystem::RoutePointer() {
    const InputSystem& input = world_.GetSystem<InputSystem>();
    const Vec2 position = input.PointerPosition();
    if (input.PointerPressed() && !debuggui::CapturesPointer()) BeginPress(position);
    if (!pressActive_) return;
    // The release frame is tracked too, so a quick last movement can still turn the press into a
    // drag before it ends.
    if (input.PointerHeld() || input.PointerReleased()) TrackPress(position, world_.GetClock().unscaledDeltaTime);
    // A press taken by an overlay ends without a click.
    if (input.PointerReleased() || !input.PointerHeld()) EndPress(position, !input.PointerConsumed());
}

void UiSystem::BeginPress(Vec2 position) {
    Graphic* hit = RaycastTop(position);
    SceneObject* target = ReceiverFor(hit);
    ScrollView* scroll = nullptr;
    // The innermost active scroll view around the hit takes the drag. It is searched for apart
    // from the target, so a press on plain content can scroll as well.
    for (Transform* t = hit ? &hit->GetTransform() : nullptr; t && !scroll; t = t->Parent())
        if (auto* s = Enabled<ScrollView>(t->Owner()); s && s->IsActiveAndEnabled()) scroll = s;
    pressActive_ = true;
    pressPosition_ = position;
    pressTarget_ = target;
    pressScroll_ = scroll;
    dragging_.Reset();
    // Sent after the press is recorded, with both event positions at the press point.
    if (target) Send(*target, &PointerReceiver::OnPointerDown, {position, position});
}

void UiSystem::TrackPress(Vec2 position, float deltaTime) {
    // Exactly kDragThreshold pixels is still a press; only more starts a drag. Without a scroll
    // view above the hit a press never turns into a drag, however far it moves.
    if (!dragging_ && pressScroll_ && glm::distance(position, pressPosition_) > kDragThreshold) {
        // The press becomes a drag: the pressed control lets go without a click.
        dragging_ = pressScroll_;
        dragging_->BeginDrag(pressPosition_);
        if (SceneObject* target = pressTarget_.Get())
            Send(*target, &PointerReceiver::OnPointerUp, {position, pressPosition_});
        // With the target gone, EndPress sends neither a second up nor a click.
        pressTarget_.Reset();
    }
    if (ScrollView* view = dragging_.Get()) view->Drag(position, deltaTime);
}

void UiSystem::EndPress(Vec2 position, bool mayClick) {
    pressActive_ = false;
    if (ScrollView* view = dragging_.Get()) view->EndDrag();
    dragging_.Reset();
    pressScroll_.Reset();
    // The target is taken out and the press state cleared before any handler runs. It is empty
    // after a drag, or when the press hit no receiver.
    SceneObject* target = pressTarget_.Get();
    pressTarget_.Reset();
    if (!target) return;
    const PointerEvent event{position, pressPosition_};
    // Found before the up notice, whose handler might hide or move the object and so change the
    // answer.
    SceneObject* releasedOn = ReceiverFor(RaycastTop(position));
    Send(*target, &PointerReceiver::OnPointerUp, event);
    // A click needs the release to reach the same receiver as the press; sliding off a button and
    // letting go sends only the up.
    if (mayClick && releasedOn == target) Send(*target, &PointerReceiver::OnPointerClick, event);
}

TapResult UiSystem::Tap(std::string_view path) {
    // "Main/Menu/Play" splits into scene "Main", root "Menu" and the path "Play" below that root;
    // "Main/Menu" names the root itself.
    const std::size_t slash = path.find('/');
    if (slash == std::string_view::npos) return {false, "tap path is not SCENE/OBJECT/PATH"};
    const std::string_view sceneName = path.substr(0, slash);
    const std::string_view objectPath = path.substr(slash + 1);
    const std::size_t rootEnd = objectPath.find('/');
    const std::string_view rootName = objectPath.substr(0, rootEnd);
    Scene* scene = world_.FindScene(sceneName);
    if (!scene) return {false, "no open scene " + std::string(sceneName)};
    SceneObject* object = nullptr;
    for (SceneObject* root : scene->Roots())
        if (root->Name() == rootName && !root->IsDestroying()) {
            object = root;
            break;
        }
    if (object && rootEnd != std::string_view::npos) {
        Transform* found = object->GetTransform().Find(objectPath.substr(rootEnd + 1));
        object = found ? &found->Owner() : nullptr;
    }
    if (!object) return {false, "no object " + std::string(path)};
    if (!object->ActiveInHierarchy()) return {false, std::string(path) + " is inactive"};
    if (!HasReceiver(*object)) return {false, std::string(path) + " has no button"};
    // Receivers other than buttons have no such state and are tapped as they are.
    if (auto* button = Enabled<Button>(*object); button && !button->IsInteractable())
        return {false, std::string(path) + " is not interactable"};
    Vec2 centre{0, 0};
    if (auto* rt = object->GetComponent<RectTransform>()) {
        const Rect r = rt->WorldRect();
        centre = {r.x + r.width / 2, r.y + r.height / 2};
    }
    // The notices go straight to the object in the order of a real click, with no raycast, so a
    // graphic lying over it doesn't stop the tap.
    const PointerEvent event{centre, centre};
    Send(*object, &PointerReceiver::OnPointerDown, event);
    Send(*object, &PointerReceiver::OnPointerUp, event);
    Send(*object, &PointerReceiver::OnPointerClick, event);
    return {true, {}};
}

// ---- drawing ----

void UiSystem::BuildDrawList() {
    Refresh();
    drawList_.Clear();
    for (const Node& node : nodes_) {
        // A fully transparent graphic isn't drawn but stays in nodes_, so it can still take the
        // pointer.
        if (node.alpha <= 0) continue;
        // Set or cleared for each node, so that one node's clip doesn't carry over to the next.
        if (node.clipped) drawList_.SetClip(node.clip);
        else drawList_.ClearClip();
        const Color tint = node.graphic->Tint();
        node.graphic->Build(drawList_, node.rect, node.graphic->GetTransform().LocalToWorld(),
                            Color(tint.r, tint.g, tint.b, tint.a * node.alpha));
    }
    builtFrame_ = world_.GetClock().frameCount;
}

void UiSystem::OnInput() { debuggui::BeginFrame(this, world_); }

void UiSystem::OnRender() {
    // Without a context there is nothing to draw, but the rectangles are still kept current for
    // code that reads them.
    if (!gl::HasContext()) return Layout();
    if (builtFrame_ != world_.GetClock().frameCount) BuildDrawList();
}

void UiSystem::DrawOverlay(int width, int height) {
    // Covers an overlay drawn in a frame whose list OnRender hasn't built.
    if (builtFrame_ != world_.GetClock().frameCount) BuildDrawList();
    pass_->Draw(drawList_, width, height);
    // Comes after the UI pass, so the debug GUI lies on top of the canvases.
    debuggui::Render(this);
}

// ---- the current world ----

bool IsPointerOverUI() {
    World& world = World::Current();
    auto* ui = world.FindSystem<UiSystem>();
    const InputSystem& input = world.GetSystem<InputSystem>();
    // A world without a UI system, or a pointer already consumed, counts as not over the UI.
    return ui && !input.PointerConsumed() && ui->IsOverUi(input.PointerPosition());
}

void ForceLayout() { World::Current().GetSystem<UiSystem>().Refresh(); }

}  // namespace engine::ui
