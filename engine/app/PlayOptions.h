#pragma once
// The settings of one run of the main loop, as the command line gives them.
#include "engine/core/Log.h"

#include <cstdint>
#include <optional>
#include <string>

namespace engine::app {

struct ScreenSize {
    int width = 540;
    int height = 960;
};

struct PlayOptions {
    std::string game;  // empty: the first registered game, else the boot scene alone
    std::optional<int> level;
    bool headless = false;
    std::optional<long long> frames;
    std::optional<double> seconds;
    std::string inputFile;
    bool autoplay = false;
    bool debug = false;  // the developer overlay from the start
    std::optional<std::uint32_t> seed;
    std::string prefsFile;  // empty: Preferences::DefaultPath()
    std::string screenshotFile;
    ScreenSize size;
    bool sizeGiven = false;  // --size was on the command line
    LogLevel logLevel = LogLevel::Info;
    std::string recordFile;     // write the run as a recording (window runs keep their own too)
    bool verify = false;        // replaying a recording: compare the outcome with the recorded one
    bool replayWindow = false;  // headless, but the platform behaves as in the window it was recorded in
};

inline constexpr double kHeadlessFrameRate = 60.0;
inline constexpr double kHeadlessFrameTime = 1.0 / kHeadlessFrameRate;
inline constexpr long long kDefaultFrames = 600;
// A game that plays itself ends its own run; this only bounds a run that never ends.
inline constexpr long long kAutoplayFrames = 60 * 60 * 5;
// The longest run asked for by --frames or --seconds: a day at 60 frames a second.
inline constexpr long long kMaxFrames = 60LL * 60 * 60 * 24;
// The largest picture --screenshot captures (4096x4096); bigger sizes are refused.
inline constexpr long long kMaxScreenshotPixels = 4096LL * 4096;
inline constexpr std::uint32_t kDefaultHeadlessSeed = 1;
inline constexpr const char* kBootScene = "Boot";

// "540x960" → {540, 960}; nothing unless both sides are whole numbers from 1 to 16384.
std::optional<ScreenSize> ParseScreenSize(std::string_view text);
// round(seconds × 60), saturated to the range of long long.
long long FramesForSeconds(double seconds);
// --frames, else round(--seconds × 60), else kAutoplayFrames with --autoplay, else kDefaultFrames.
long long FrameLimit(const PlayOptions& options);

}  // namespace engine::app
