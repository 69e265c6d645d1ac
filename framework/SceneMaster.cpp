#include "framework/SceneMaster.h"

#include <SDL.h>

namespace framework {

float BannerShieldHeight(float screenWidthPixels, float dpi) {
    const float density = dpi / 160.f;
    const float widthUnits = screenWidthPixels / density;
    const float bannerUnits = widthUnits <= 720.f ? 50.f : 90.f;
    return bannerUnits * density;
}

float ScreenDpi() {
    float ddpi = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) return ddpi;
    return 160.f;
}

}  // namespace framework
