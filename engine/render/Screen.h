#pragma once
// The size in pixels of the screen the main view is drawn to (the window, or the off-screen
// surface of a headless run). Screen points have their origin at the bottom-left, x right, y up.
namespace engine {

struct Screen {
    static int Width();
    static int Height();
    // Set by whoever owns the window or the off-screen surface.
    static void SetSize(int width, int height);
};

}  // namespace engine
