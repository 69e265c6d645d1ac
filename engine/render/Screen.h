#pragma once
// The size in pixels of the screen the main view is drawn to (the window, or the off-screen
// surface of a headless run). Screen points have their origin at the bottom-left, x right, y up.
namespace engine {

struct Screen {
    static int Width();
    static int Height();
    // Dots per inch; 160 (one pixel per density-independent unit) unless the window knows better.
    static float Dpi();
    // Pixels at the bottom of the screen covered by a bar (the ad banner); screens lay their
    // controls out above it.
    static float BottomInset();
    static void SetBottomInset(float pixels);
    // Set by whoever owns the window or the off-screen surface.
    static void SetSize(int width, int height);
    static void SetDpi(float dpi);
};

}  // namespace engine
