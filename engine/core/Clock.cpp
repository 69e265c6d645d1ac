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

namespace {
// Outside any world the clock reads as a fresh one and writes go nowhere.
Clock& CurrentClock() {
    static Clock idle;
    return World::HasCurrent() ? World::Current().GetClock() : (idle = Clock{});
}
}  // namespace

float Time::Delta() { return CurrentClock().deltaTime; }
float Time::SmoothDelta() { return CurrentClock().smoothDeltaTime; }
float Time::UnscaledDelta() { return CurrentClock().unscaledDeltaTime; }
float Time::Now() { return static_cast<float>(CurrentClock().time); }
double Time::RealNow() { return CurrentClock().realTime; }
float Time::Scale() { return CurrentClock().timeScale; }
void Time::SetScale(float scale) { CurrentClock().timeScale = std::max(scale, 0.f); }
float Time::FixedStep() { return CurrentClock().fixedDeltaTime; }
long long Time::FrameCount() { return CurrentClock().frameCount; }
int Time::TargetFrameRate() { return CurrentClock().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { CurrentClock().targetFrameRate = fps; }

}  // namespace engine
