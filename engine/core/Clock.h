#pragma once
// The frame clock: game time (scaled), real time (unscaled) and the fixed step.
namespace engine {

struct Clock {
    float deltaTime = 0;           // game seconds of the current frame (scaled, capped)
    float smoothDeltaTime = 0;     // game frame time smoothed over recent frames
    float unscaledDeltaTime = 0;   // real seconds of the current frame
    float timeScale = 1;           // 0 freezes game time
    float fixedDeltaTime = 0.02f;  // game seconds of one fixed step
    float maximumDeltaTime = 1.f / 3.f;
    double time = 0;       // game seconds since start
    double fixedTime = 0;  // game time of the last fixed step
    double realTime = 0;   // real seconds since start
    long long frameCount = 0;
    int targetFrameRate = -1;  // -1: as fast as the back end goes

    // Starts a frame that took realDelta seconds.
    void Advance(float realDelta);
};

// Short read and write access to the current world's clock.
struct Time {
    static float Delta();
    static float SmoothDelta();
    static float UnscaledDelta();
    static float Now();
    static double RealNow();
    static float Scale();
    static void SetScale(float scale);
    static float FixedStep();
    static long long FrameCount();
    static int TargetFrameRate();
    static void SetTargetFrameRate(int fps);
};

}  // namespace engine
