#include "engine/core/Clock.h"

#include "engine/core/World.h"

#include <algorithm>

namespace engine {

void Clock::Advance(float realDelta) {
    realDelta = std::max(realDelta, 0.f);
    ++frameCount;
    unscaledDeltaTime = realDelta;
    realTime += realDelta;
    deltaTime = std::min(realDelta, maximumDeltaTime) * timeScale;
    // The first frame seeds the smoothing; later frames move a fifth of the way.
    smoothDeltaTime = frameCount == 1 ? deltaTime : smoothDeltaTime + (deltaTime - smoothDeltaTime) * 0.2f;
    time += deltaTime;
}

float Time::Delta() { return World::Current().GetClock().deltaTime; }
float Time::SmoothDelta() { return World::Current().GetClock().smoothDeltaTime; }
float Time::UnscaledDelta() { return World::Current().GetClock().unscaledDeltaTime; }
float Time::Now() { return static_cast<float>(World::Current().GetClock().time); }
double Time::RealNow() { return World::Current().GetClock().realTime; }
float Time::Scale() { return World::Current().GetClock().timeScale; }
void Time::SetScale(float scale) { World::Current().GetClock().timeScale = std::max(scale, 0.f); }
float Time::FixedStep() { return World::Current().GetClock().fixedDeltaTime; }
long long Time::FrameCount() { return World::Current().GetClock().frameCount; }
int Time::TargetFrameRate() { return World::Current().GetClock().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { World::Current().GetClock().targetFrameRate = fps; }

}  // namespace engine
