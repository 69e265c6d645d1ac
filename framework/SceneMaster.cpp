/*
 * Forwards banner height and screen density queries to the engine, keeping its ads header out of
 * SceneMaster.h.
 */
#include "framework/SceneMaster.h"

#include "engine/platform/Ads.h"
#include "engine/render/Screen.h"

namespace framework {

float BannerShieldHeight(float screenWidthPixels, float dpi) {
    return engine::ads::BannerHeight(screenWidthPixels, dpi);
}

float ScreenDpi() { return engine::Screen::Dpi(); }

}  // namespace framework
