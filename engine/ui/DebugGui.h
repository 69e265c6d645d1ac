#pragma once
// The immediate-mode debug GUI (Dear ImGui), for tools and developer overlays. Call it from a
// component's per-frame code; what it draws appears over the frame's UI.
//
// The GUI starts with the frame after the first call (the calls of that first frame draw nothing).
//
// Boxes are in GUI coordinates: pixels with the origin at the TOP-left corner, y down (unlike
// the rest of the engine). Without a GL context every call does nothing and buttons are false.
//
//   const int h = DebugGui::ScreenHeight() * 2 / 100;
//   DebugGui::Label({0, 0, float(DebugGui::ScreenWidth()), float(h)}, text, h, {0, 0, 0.5f, 1});
//   DebugGui::SetButtonFontSize(50);
//   if (DebugGui::Button({DebugGui::ScreenWidth() - 150.f, DebugGui::ScreenHeight() - 70.f, 150, 70}, "Next")) ...
#include "engine/math/Math.h"
#include "engine/render/Font.h"

#include <string_view>

namespace engine {
class World;
}

namespace engine::ui {

struct DebugGui {
    static bool Active();  // a GUI frame is open (a GL context exists)
    static int ScreenWidth();
    static int ScreenHeight();

    static void Label(const Rect& box, std::string_view text, float fontSize, Color colour,
                      TextAlign align = TextAlign::UpperLeft);
    // True in the frame the button is clicked.
    static bool Button(const Rect& box, std::string_view text);
    // The font size of the buttons that follow in this frame (0: the GUI's own size).
    static void SetButtonFontSize(float size);
};

// The frame of the GUI, driven by the UI system that owns it (the first with a GL context).
namespace debuggui {
void BeginFrame(const void* owner, World& world);
void Render(const void* owner);
void Release(const void* owner);
// A GUI button is under the pointer or held: the canvases leave the press to the GUI.
bool CapturesPointer();
}  // namespace debuggui

}  // namespace engine::ui
