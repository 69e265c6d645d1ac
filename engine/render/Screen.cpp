/*
 * Keeps the size, density and bottom inset in variables of this file, so the whole program shares
 * one screen. The setters replace unusable values; a width or height below 1 becomes 1, never
 * zero.
 */
#include "engine/render/Screen.h"

namespace engine {

namespace {
int screenWidth = 540;
int screenHeight = 960;
float screenDpi = 160;
float bottomInset = 0;
}  // namespace

int Screen::Width() { return screenWidth; }
int Screen::Height() { return screenHeight; }
float Screen::Dpi() { return screenDpi; }
float Screen::BottomInset() { return bottomInset; }
void Screen::SetBottomInset(float pixels) { bottomInset = pixels > 0 ? pixels : 0; }

void Screen::SetSize(int width, int height) {
    screenWidth = width > 0 ? width : 1;
    screenHeight = height > 0 ? height : 1;
}

void Screen::SetDpi(float dpi) { screenDpi = dpi > 0 ? dpi : 160; }

}  // namespace engine
