#pragma once
// Pointer, touches and keys of the current frame.
//
// Positions are screen pixels with the origin at the bottom-left corner, x right, y up.
// The mouse is the primary pointer. A back end (the window or an input script) queues events;
// the world's input step (step 1 of the frame) first clears the previous frame's "this frame"
// flags, then applies the queued events in order, then runs the input filters, then the taps.
//
// An input filter sees the frame's input before the UI and the components read it, whatever order
// the world's systems came in, and may consume it: an overlay that takes a press consumes the
// pointer; a full-screen overlay consumes everything.
// Consumed input reads as idle for the rest of the frame, and a press, key or touch that was
// down when consumed stays consumed until it is released (its release is swallowed too).
//
//   if (Input::PointerHeld()) Drag(Input::PointerPosition());
//   if (Input::KeyPressed(Key::Space)) Jump();
#include "engine/core/World.h"
#include "engine/input/Keys.h"
#include "engine/math/Math.h"

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended };

struct Touch {
    int fingerId = 0;
    Vec2 position{0, 0};
    Vec2 delta{0, 0};  // movement this frame
    TouchPhase phase = TouchPhase::Began;
};

struct InputEvent {
    enum class Kind : std::uint8_t {
        PointerDown,
        PointerMove,
        PointerUp,
        KeyDown,
        KeyUp,
        TouchDown,
        TouchMove,
        TouchUp,
        Pause,
        Resume,
        Quit,
        Tap,  // clicks the button at `text` (SCENE/OBJECT/PATH)
    };
    Kind kind = Kind::PointerMove;
    Vec2 position{0, 0};
    Key key = Key::Space;
    int fingerId = 0;
    std::string_view text;  // must outlive the input step that applies it
    int line = 0;           // the input script line it came from, 0 otherwise
};

// Clicks the button a tap names. Installed by the UI layer.
struct TapResult {
    bool clicked = false;
    std::string reason;  // why not, when not clicked
};
using TapHandler = std::function<TapResult(World& world, std::string_view path)>;
// Whether a screen position lies over a user-interface element. Installed by the UI layer.
using OverUiTest = std::function<bool(World& world, Vec2 position)>;

// Sees every event of an input step before it applies, in order (a run's recorder).
class InputObserver {
public:
    virtual ~InputObserver() = default;
    virtual void Observe(const InputEvent& event) = 0;
};

class InputSystem;
// Runs in the input step after the frame's events are applied; see ConsumePointer, ConsumeAll.
using InputFilter = std::function<void(InputSystem& input)>;

class InputSystem final : public System {
public:
    static constexpr std::size_t kMaxTouches = 10;

    explicit InputSystem(World& world);

    // Applied at the next input step, in the order queued.
    void Enqueue(const InputEvent& event);
    void OnInput() override;

    bool PointerHeld() const { return pointerHeld_; }
    bool PointerPressed() const { return pointerPressed_; }
    bool PointerReleased() const { return pointerReleased_; }
    Vec2 PointerPosition() const { return pointerPosition_; }
    Vec2 PointerDelta() const { return PointerConsumed() ? Vec2(0, 0) : pointerPosition_ - pointerPositionBefore_; }

    bool KeyHeld(Key key) const { return keyHeld_[Index(key)]; }
    bool KeyPressed(Key key) const { return keyPressed_[Index(key)]; }
    bool KeyReleased(Key key) const { return keyReleased_[Index(key)]; }

    // Touches in the order their fingers went down; ended ones stay until the next frame.
    std::span<const Touch> Touches() const { return touches_; }
    const Touch* FindTouch(int fingerId) const;

    // Taps from input scripts that found no button, since the world began.
    int FailedTaps() const { return failedTaps_; }

    // Filters run in the order added, every input step; the id removes one. Add and remove them
    // outside the input step.
    int AddFilter(InputFilter filter);
    void RemoveFilter(int id);

    // For the rest of the frame the pointer is not pressed, held or released, doesn't move, and
    // is over no user interface; a held press stays consumed until released.
    void ConsumePointer();
    // The touch is gone for the rest of the frame and followed quietly until it ends.
    void ConsumeTouch(int fingerId);
    // The pointer, every key and touch, and this frame's taps (which fail). Pause, resume and
    // quit are not input of the game and always apply.
    void ConsumeAll();
    // The pointer's input this frame belongs to an overlay (consumed now, or a consumed press).
    bool PointerConsumed() const { return pointerConsumed_ || pointerTaken_; }
    bool AllConsumed() const { return allConsumed_; }

    // Null stops observing. The observer must outlive the system or be removed first.
    void SetObserver(InputObserver* observer) { observer_ = observer; }

    static void SetTapHandler(TapHandler handler);
    static bool HasTapHandler();
    static void SetOverUiTest(OverUiTest test);
    // False while the pointer is consumed.
    bool IsOverUi(Vec2 position) const;

private:
    static std::size_t Index(Key key) { return static_cast<std::size_t>(key); }
    struct Filter {
        int id;
        InputFilter run;
    };

    void BeginFrame();
    void Apply(const InputEvent& event);
    void ApplyTouch(const InputEvent& event);
    bool ApplyTakenTouch(const InputEvent& event);
    void ApplyTap(const InputEvent& event);
    void FailTap(const InputEvent& event, std::string_view reason);
    Touch* FindTouchMutable(int fingerId);

    World& world_;
    InputObserver* observer_ = nullptr;
    std::vector<InputEvent> queue_;
    bool pointerHeld_ = false;
    bool pointerPressed_ = false;
    bool pointerReleased_ = false;
    Vec2 pointerPosition_{0, 0};
    Vec2 pointerPositionBefore_{0, 0};
    std::array<bool, kKeyCount> keyHeld_{};
    std::array<bool, kKeyCount> keyPressed_{};
    std::array<bool, kKeyCount> keyReleased_{};
    std::vector<Touch> touches_;
    int failedTaps_ = 0;

    std::vector<Filter> filters_;
    int nextFilterId_ = 1;
    std::vector<std::size_t> taps_;  // this frame's taps, as indices into queue_
    bool pointerConsumed_ = false;
    bool pointerTaken_ = false;  // a consumed press, until released
    bool allConsumed_ = false;
    std::array<bool, kKeyCount> keyTaken_{};
    std::vector<int> takenFingers_;
};

// Reads the current world's input.
struct Input {
    static InputSystem& State() { return World::Current().GetSystem<InputSystem>(); }

    static bool PointerHeld() { return State().PointerHeld(); }
    static bool PointerPressed() { return State().PointerPressed(); }
    static bool PointerReleased() { return State().PointerReleased(); }
    static Vec2 PointerPosition() { return State().PointerPosition(); }
    static Vec2 PointerDelta() { return State().PointerDelta(); }

    static bool KeyHeld(Key key) { return State().KeyHeld(key); }
    static bool KeyPressed(Key key) { return State().KeyPressed(key); }
    static bool KeyReleased(Key key) { return State().KeyReleased(key); }

    static int TouchCount() { return static_cast<int>(State().Touches().size()); }
    static const Touch& GetTouch(int index) { return State().Touches()[static_cast<std::size_t>(index)]; }

    // The primary pointer, or a touch, over a user-interface element.
    static bool PointerOverUi() { return State().IsOverUi(State().PointerPosition()); }
    static bool TouchOverUi(const Touch& touch) { return State().IsOverUi(touch.position); }
};

}  // namespace engine
