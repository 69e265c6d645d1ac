#pragma once
// Whole real levels of both games, headless through the command's own session, frame by frame:
// which frames are in play, how many heap allocations each made (counted at malloc by
// CountingMalloc.h, which this header brings in: include it in one source file of a program) and
// how long they took.
//
// Play runs from the first frame that ends in play (the blob game's Play state; the stilt game's
// gameplay once its runner was told to walk, standing or not) up to the last frame before the run leaves play or asks
// for a scene (the result screen).
#include "support/CountingMalloc.h"

#include "app/RegisterGames.h"
#include "jellomo/Gameplay.h"
#include "stiltano/Gameplay.h"
#include "stiltano/PlayerController.h"

#include "framework/Singleton.h"

#include "engine/app/Games.h"
#include "engine/app/Session.h"
#include "engine/assets/Resources.h"
#include "engine/audio/Audio.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/storage/Json.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

// Under `valgrind --tool=callgrind --collect-atstart=no`, only frames that begin in play are counted.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define LEVELRUN_TOGGLE_COLLECT() CALLGRIND_TOGGLE_COLLECT
#else
#define LEVELRUN_TOGGLE_COLLECT() ((void)0)
#endif

namespace levelrun {

struct Plan {
    std::string game = "blob";  // "blob" or "stilt"
    int level = 1;
    bool autoplay = false;
    std::string script;  // input script lines; none when empty
    double seconds = 0;  // 0: the game's own bound
};

// Heap allocations and objects made: scene objects and components come from the engine's pool,
// which the C heap doesn't see.
inline long long Allocations() { return CountingMalloc::Allocations() + engine::Object::Made(); }

struct Result {
    bool started = false;
    long long frames = 0;
    long long playFrames = 0;
    long long playAllocations = 0;
    long long worstFrameAllocations = 0;
    long long worstFrame = -1;
    double playSeconds = 0;
    std::string report;  // the final report line
};

inline Stiltano::PlayerController* StiltRunner() {
    Stiltano::Gameplay* g = Stiltano::Gameplay::Instance();
    Stiltano::PlayerLoader* loader = g ? g->PlayerLoader() : nullptr;
    return loader ? loader->Owner().GetComponentInParent<Stiltano::PlayerController>() : nullptr;
}

inline bool InPlay(const std::string& game) {
    if (game == "blob") {
        const Jellomo::Gameplay* g = Jellomo::Gameplay::Instance();
        return g && g->IsPlaying();
    }
    const Stiltano::PlayerController* runner = StiltRunner();
    return runner && runner->Started();
}

// The pointer goes down once the stilt gameplay runs and drags to x within a few frames.
inline std::string StiltSteer(int towardX) {
    const int step = (towardX - 270) / 4;
    std::string s = "10 down 270 300\n";
    for (int i = 1; i <= 4; ++i) s += std::to_string(10 + 2 * i) + " move " + std::to_string(270 + step * i) + " 300\n";
    return s;
}

// afterFrame, when given, sees the session after every frame.
inline Result Run(const Plan& plan, const std::function<void(engine::app::Session&)>& afterFrame = {}) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("twinrun-levelrun-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::remove(dir / "prefs.sqlite");
    engine::app::PlayOptions options;
    options.game = plan.game;
    options.level = plan.level;
    options.headless = true;
    options.autoplay = plan.autoplay;
    options.prefsFile = (dir / "prefs.sqlite").string();
    if (plan.seconds > 0) options.seconds = plan.seconds;
    if (!plan.script.empty()) {
        options.inputFile = (dir / "input.txt").string();
        std::ofstream(options.inputFile) << plan.script;
    }

    framework::ResetSingletons();
    engine::assets::Resources::Clear();
    engine::app::ClearRunReports();
    twinrun::RegisterGames();
    engine::Screen::SetSize(options.size.width, options.size.height);
    engine::Audio::Init(engine::Audio::Mode::Headless);
    Result result;
    std::string error;
    auto session =
        engine::app::Session::Start(engine::app::FindGame(plan.game), options, engine::app::Backend::Headless, &error);
    if (!session) {
        result.report = "not started: " + error;
    } else {
        bool playing = false, over = false;
        while (!session->Done()) {
            const long long before = Allocations();
            const auto t0 = std::chrono::steady_clock::now();
            if (playing) LEVELRUN_TOGGLE_COLLECT();
            session->RunFrame(static_cast<float>(engine::app::kHeadlessFrameTime));
            if (playing) LEVELRUN_TOGGLE_COLLECT();
            const auto t1 = std::chrono::steady_clock::now();
            const long long made = Allocations() - before;
            const bool inPlay = !over && InPlay(plan.game) && !session->GetWorld().HasPendingSceneChanges();
            if (playing && inPlay) {
                ++result.playFrames;
                result.playAllocations += made;
                result.playSeconds += std::chrono::duration<double>(t1 - t0).count();
                if (made > result.worstFrameAllocations) {
                    result.worstFrameAllocations = made;
                    result.worstFrame = session->Frames();
                }
            }
            if (afterFrame) afterFrame(*session);
            if (playing && !inPlay) over = true;
            playing = inPlay;
            result.started = result.started || inPlay;
        }
        result.frames = session->Frames();
        result.report = engine::app::ReportLine(
            session->Finish(static_cast<double>(session->Frames()) / engine::app::kHeadlessFrameRate));
    }
    session.reset();
    engine::Audio::Shutdown();
    framework::ResetSingletons();
    engine::assets::Resources::Clear();
    engine::app::ClearRunReports();
    std::filesystem::remove_all(dir);
    return result;
}

}  // namespace levelrun
