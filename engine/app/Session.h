#pragma once
// One run of the main loop, whichever back end drives it: the world, its input script and
// preferences, the frame count, and the final report.
#include "engine/app/Games.h"
#include "engine/app/PlayOptions.h"
#include "engine/app/Recording.h"
#include "engine/core/World.h"
#include "engine/input/InputScript.h"

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

namespace engine::app {

// Browser: a window whose page reads the final report, so a self-playing run ends with its game.
enum class Backend { Headless, Window, Browser };

class Session {
public:
    // Reads the input script, opens the preferences, seeds the random source, starts the platform
    // block of the report (PlatformReport.h), registers the components, builds the world, lets the game configure it
    // and asks for its boot scene. Headless runs stop at FrameLimit() and seed with kDefaultHeadlessSeed unless told;
    // windows run until closed (or --frames/--seconds) and seed from the system unless told.
    // Nothing, and *error says why, when the run is refused before it starts.
    static std::unique_ptr<Session> Start(const GameEntry* game, const PlayOptions& options, Backend backend,
                                          std::string* error);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    World& GetWorld() { return *world_; }
    InputSystem& Input() { return *input_; }
    std::uint32_t Seed() const { return seed_; }

    // The quit notice was raised, or the frame limit (if any) is reached.
    bool Done() const;
    // Queues this frame's scripted input, then runs the frame. While paused the frame still runs
    // and draws, but no time passes (game or real) and the audio holds.
    void RunFrame(float realDelta);
    void SetPaused(bool paused);
    bool Paused() const { return paused_; }
    long long Frames() const { return frames_; }

    // Writes the bound framebuffer to the PNG file; on failure says so on err, in the report
    // ("screenshot":"not written") and in the exit code.
    void TakeScreenshot(const std::string& file, std::ostream& err);

    // Raises the quit notice unless the run already quit, then builds the final report; a recorded
    // run writes its recording ("recording":"not written" when it can't).
    ReportJson Finish(double seconds);
    // 0, or 1 when the run went wrong on the way (the game couldn't go on: "failed":reason; a
    // scripted tap found no button; a screenshot or the recording could not be written; progress
    // could not be stored: "saved":{"failed":N,"reason":...}).
    // Asked after Finish, it counts the saves made at quit too.
    int ExitCode() const;

private:
    Session() = default;
    void LearnRecordedLevel();
    void WriteRecording(ReportJson& report);

    std::optional<InputScript> script_;
    std::optional<InputScriptPlayer> player_;
    std::unique_ptr<World> world_;
    InputSystem* input_ = nullptr;
    std::optional<long long> frameLimit_;
    long long frames_ = 0;
    std::uint32_t seed_ = 0;
    bool screenshotFailed_ = false;
    bool recordingFailed_ = false;
    bool paused_ = false;
    std::unique_ptr<RunRecorder> recorder_;
    std::string recordFile_;
};

// Brings the log in line with the options: its minimum level, and standard error for its lines.
void ConfigureLog(const PlayOptions& options);
// The game `play` runs: --game by name, else the first registered, else none (the boot scene alone).
// Nothing with *error set when --game names no registered game.
std::optional<const GameEntry*> ChooseGame(const PlayOptions& options, std::string* error);

}  // namespace engine::app
