#include "engine/gl/Context.h"

namespace engine::gl {

namespace {
bool contextCurrent = false;
int screenWidth = 0;
int screenHeight = 0;
}  // namespace

bool HasContext() { return contextCurrent; }

void SetContextCurrent(bool current, int width, int height) {
    contextCurrent = current;
    if (current) SetScreenSize(width, height);
}

int ScreenWidth() { return screenWidth; }
int ScreenHeight() { return screenHeight; }

void SetScreenSize(int width, int height) {
    screenWidth = width;
    screenHeight = height;
}

}  // namespace engine::gl
