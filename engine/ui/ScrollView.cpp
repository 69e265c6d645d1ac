/*
 * Scrolls a content rectangle behind a viewport by changing the content's anchored position.
 * Dragging, gliding and setting a normalised position all go through MoveContent, which keeps the
 * content in bounds, applies the move and raises the change event. While active, the view is
 * registered with the UI system. A drag runs from BeginDrag through Drag to EndDrag and leaves a
 * velocity behind, which Advance then uses up.
 */
#include "engine/ui/ScrollView.h"

#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

namespace {

constexpr float kRestSpeed = 1;  // below this the glide stops

}  // namespace

void ScrollView::Reflect(Reflector& r) {
    r.Field("content", content_);
    r.Field("viewport", viewport_);
    r.Field("horizontal", horizontal_);
    r.Field("vertical", vertical_);
    r.Field("inertia", inertia_);
    r.Field("decelerationRate", decelerationRate_);
}

void ScrollView::OnActivate() { Owner().GetWorld().GetSystem<UiSystem>().AddScrollView(*this); }

void ScrollView::OnDeactivate() {
    dragging_ = false;
    // Uses FindSystem so that deactivating doesn't bring a UI system into being just to leave it.
    if (auto* ui = Owner().GetWorld().FindSystem<UiSystem>()) ui->RemoveScrollView(*this);
}

RectTransform* ScrollView::Content() const { return content_.Get(); }

RectTransform* ScrollView::Viewport() const {
    if (RectTransform* v = viewport_.Get()) return v;
    return Owner().GetComponent<RectTransform>();
}

void ScrollView::SetContent(RectTransform* content) { content_ = content; }
void ScrollView::SetViewport(RectTransform* viewport) { viewport_ = viewport; }

Rect ScrollView::ViewportRect() const {
    const RectTransform* v = Viewport();
    return v ? v->GetRect() : Rect{};
}

// Takes the content's corners through world space into the viewport's frame and bounds them there,
// so a scaled or turned content is measured in the viewport's units. The corners rest on the last
// layout's rectangle.
Rect ScrollView::ContentRect() const {
    const RectTransform* c = Content();
    const RectTransform* v = Viewport();
    if (!c || !v) return {};
    Vec3 corners[4];
    c->WorldCorners(corners);
    const Transform& frame = v->GetTransform();
    Vec2 low(1e30f), high(-1e30f);
    for (const Vec3& corner : corners) {
        const Vec2 p(frame.InverseTransformPoint(corner));
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    return Rect{low.x, low.y, high.x - low.x, high.y - low.y};
}

// With a viewport 100 wide at 0 and a content 300 wide at -50, 200 units are hidden and the result
// is 50 / 200 = 0.25.
Vec2 ScrollView::NormalizedPosition() const {
    const Rect c = ContentRect(), v = ViewportRect();
    const float hiddenX = c.width - v.width, hiddenY = c.height - v.height;
    return {hiddenX > 0 ? (v.x - c.x) / hiddenX : 0.f, hiddenY > 0 ? (v.y - c.y) / hiddenY : 0.f};
}

// Works out where the content's low edge should be and moves it by the difference. Values outside
// 0 to 1 are held back by MoveContent, and an axis with scrolling turned off stays where it is.
void ScrollView::SetNormalizedPosition(Vec2 position) {
    const Rect c = ContentRect(), v = ViewportRect();
    const float hiddenX = std::max(0.f, c.width - v.width), hiddenY = std::max(0.f, c.height - v.height);
    const Vec2 wantedMin(v.x - position.x * hiddenX, v.y - position.y * hiddenY);
    MoveContent(wantedMin - Vec2(c.x, c.y));
}

void ScrollView::SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, NormalizedPosition().y}); }
void ScrollView::SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({NormalizedPosition().x, y}); }

Vec2 ScrollView::ToViewport(Vec2 screenPosition) const {
    const RectTransform* v = Viewport();
    if (!v) return screenPosition;
    const Transform& frame = v->GetTransform();
    // The frame's own depth puts the point in the viewport's plane.
    return Vec2(frame.InverseTransformPoint(Vec3(screenPosition, frame.Position().z)));
}

glm::bvec2 ScrollView::MoveContent(Vec2 delta) {
    RectTransform* content = Content();
    const RectTransform* viewport = Viewport();
    // Reporting both axes as stopped lets Advance end the glide.
    if (!content || !viewport) return {true, true};
    const Rect c = ContentRect(), v = ViewportRect();
    glm::bvec2 stopped{false, false};
    // The content's low edge may range from (view low - hidden) to view low.
    const auto clampAxis = [&](float move, float contentLow, float contentSize, float viewLow, float viewSize,
                               bool& stop) {
        const float hidden = std::max(0.f, contentSize - viewSize);
        const float wanted = contentLow + move;
        // For a viewport of 100 at 0 and a content of 300, the low edge may lie from -200 to 0.
        // From -180 a move of -50 wants -230, is kept at -200, and so applies -20 and reports a
        // stop. A content smaller than the viewport has a range of one point, the viewport's low
        // edge.
        const float kept = std::clamp(wanted, viewLow - hidden, viewLow);
        stop = kept != wanted;
        return kept - contentLow;
    };
    Vec2 applied(0, 0);
    applied.x = horizontal_ ? clampAxis(delta.x, c.x, c.width, v.x, v.width, stopped.x) : 0.f;
    applied.y = vertical_ ? clampAxis(delta.y, c.y, c.height, v.y, v.height, stopped.y) : 0.f;
    if (applied != Vec2(0, 0)) {
        // From the viewport's frame to the frame the content's anchored position lives in.
        const Vec3 world = viewport->GetTransform().TransformVector(Vec3(applied, 0));
        const Transform* parent = content->GetTransform().Parent();
        const Vec2 local = parent ? Vec2(parent->InverseTransformVector(world)) : Vec2(world);
        content->SetAnchoredPosition(content->AnchoredPosition() + local);
    }
    // Runs even when no move was applied, so a position changed by other means is reported here
    // too.
    NotifyIfMoved();
    return stopped;
}

void ScrollView::NotifyIfMoved() {
    const Vec2 position = NormalizedPosition();
    if (position == lastNotified_) return;
    // Stored before the event is raised, so a handler that scrolls to the same position again
    // doesn't raise it a second time.
    lastNotified_ = position;
    onValueChanged.Raise(position);
}

void ScrollView::BeginDrag(Vec2 screenPosition) {
    dragging_ = true;
    velocity_ = {0, 0};
    lastDragPoint_ = ToViewport(screenPosition);
}

void ScrollView::Drag(Vec2 screenPosition, float deltaTime) {
    if (!dragging_) return;
    const Vec2 point = ToViewport(screenPosition);
    const Vec2 delta = point - lastDragPoint_;
    // Follows the pointer even when the content is held at a bound, so dragging back moves it at
    // once.
    lastDragPoint_ = point;
    MoveContent(delta);
    // Blends towards the latest speed to even out jitter: a frame of 0.016 seconds counts for 16
    // percent, one of 0.1 seconds or more replaces the old value.
    if (deltaTime > 0) velocity_ = math::Lerp(velocity_, delta / deltaTime, std::min(1.f, deltaTime * 10));
}

void ScrollView::EndDrag() {
    dragging_ = false;
    if (!inertia_) velocity_ = {0, 0};
}

void ScrollView::Advance(float deltaTime) {
    if (dragging_ || velocity_ == Vec2(0, 0) || deltaTime <= 0) return;
    if (!inertia_) {
        velocity_ = {0, 0};
        return;
    }
    const glm::bvec2 stopped = MoveContent(velocity_ * deltaTime);
    // The power makes the slowdown independent of the frame rate: at 0.135, two steps of half a
    // second each keep about 0.367, which together is again 0.135.
    velocity_ *= std::pow(decelerationRate_, deltaTime);
    // An axis that met its bound loses its speed while the other glides on.
    if (stopped.x || !horizontal_) velocity_.x = 0;
    if (stopped.y || !vertical_) velocity_.y = 0;
    if (glm::length(velocity_) < kRestSpeed) velocity_ = {0, 0};
}

}  // namespace engine::ui
