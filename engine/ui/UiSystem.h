#pragma once
// The world's UI: lays out every canvas for the screen, routes the primary pointer to the
// topmost raycast target (presses, clicks, drags to scroll views), glides scroll views, keeps
// button looks current and builds the frame's 2D draw list, which the GL overlay pass draws.
//
// Draw order: canvases by sorting order, then in activation order; within a canvas depth-first,
// later siblings on top. The pointer goes to the topmost target in that order.
//
//   if (!ui::IsPointerOverUI()) Steer();
//   ui::ForceLayout();  // rectangles current now, not only at the next frame
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/render/DrawList2D.h"

#include <memory>
#include <string_view>
#include <vector>

namespace engine::gl {
class UiPass;
}

namespace engine::ui {

class Button;
class Canvas;
class Graphic;
class PointerReceiver;
class ScrollView;
struct PointerEvent;

class UiSystem final : public System {
public:
    static constexpr float kDragThreshold = 10;  // screen pixels a press moves before it drags

    explicit UiSystem(World& world);
    ~UiSystem() override;

    void OnInput() override;    // opens the debug GUI's frame
    void OnAnimate() override;  // pointer routing, scroll glide, button looks
    void OnRender() override;   // the draw list, when there is a GL context to draw it

    // Lays out every canvas for the current screen and gathers what they draw.
    void Refresh();
    // Only lays them out (nothing is drawn headless without a GL context).
    void Layout();
    // The screen the canvases fit (engine::Screen's size).
    Vec2 ScreenSize() const;

    // The topmost raycast target under a screen point, or nothing.
    Graphic* RaycastTop(Vec2 screenPoint);
    bool IsOverUi(Vec2 screenPoint) { return RaycastTop(screenPoint) != nullptr; }
    // Clicks the button at "SCENE/OBJECT/PATH" as the pointer would.
    TapResult Tap(std::string_view path);

    void BuildDrawList();
    // This frame's draw list, built now if the frame hasn't built it.
    const DrawList2D& GetDrawList() {
        if (builtFrame_ != world_.GetClock().frameCount) BuildDrawList();
        return drawList_;
    }

    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);
    void AddButton(Button& button);
    void RemoveButton(Button& button);
    void AddScrollView(ScrollView& view);
    void RemoveScrollView(ScrollView& view);

private:
    struct Inherited {
        float alpha = 1;
        bool blocksRaycasts = true;
        bool clipped = false;
        Rect clip;
    };
    struct Node {
        Graphic* graphic;
        Rect rect;  // in the graphic's own frame
        float alpha;
        bool blocksRaycasts;
        bool clipped;
        Rect clip;
    };
    using Notice = void (PointerReceiver::*)(const PointerEvent&);

    void SortCanvases();
    void Walk(bool gather);
    void Collect(SceneObject& object, const Rect& rect, Inherited inherited, bool gather);
    void LayoutChildren(SceneObject& object, const Rect& rect, const Inherited& inherited, bool gather);
    bool Hits(const Node& node, Vec2 screenPoint) const;
    void RoutePointer();
    void BeginPress(Vec2 position);
    void TrackPress(Vec2 position, float deltaTime);
    void EndPress(Vec2 position, bool mayClick);
    static SceneObject* ReceiverFor(Graphic* hit);
    static bool HasReceiver(const SceneObject& object);
    static void Send(SceneObject& object, Notice notice, const PointerEvent& event);
    void DrawOverlay(int width, int height);

    World& world_;
    std::vector<Canvas*> canvases_;  // in activation order
    std::vector<Canvas*> drawOrder_;
    std::vector<Button*> buttons_;
    std::vector<ScrollView*> scrollViews_;
    std::vector<Node> nodes_;
    DrawList2D drawList_;
    long long builtFrame_ = -1;

    bool pressActive_ = false;
    Vec2 pressPosition_{0, 0};
    Ref<SceneObject> pressTarget_;
    Ref<ScrollView> pressScroll_;
    Ref<ScrollView> dragging_;

    std::shared_ptr<bool> alive_;
    std::unique_ptr<gl::UiPass> pass_;
};

// For the current world.
bool IsPointerOverUI();
void ForceLayout();

}  // namespace engine::ui
