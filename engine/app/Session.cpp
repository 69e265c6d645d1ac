/*
 * Runs a game from its options to its final report: Start sets up process-wide state and the
 * world, RunFrame is called until Done, Finish builds the report, and ExitCode sums up what went
 * wrong. The seed, run mode, preferences, activity and current recorder are shared by the whole
 * process, so the destructor undoes most of that setup. Failures during the run are kept as flags
 * or counters and don't stop it; they surface in the report, the exit code or both.
 */
#include "engine/app/Session.h"
#include "engine/storage/Json.h"

#include "engine/app/PlatformReport.h"
#include "engine/app/PrefsCommand.h"
#include "engine/app/RegisterAll.h"
#include "engine/assets/SceneSource.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/gl/Capture.h"
#include "engine/gl/RenderSystem.h"
#include "engine/platform/Native.h"
#include "engine/platform/Platform.h"
#include "engine/render/Screen.h"
#include "engine/storage/Preferences.h"

#include <fmt/format.h>

#include <ostream>
#include <random>

namespace engine::app {
namespace {

std::filesystem::path PreferencesFile(const PlayOptions& options) {
    return options.prefsFile.empty() ? Preferences::DefaultPath() : std::filesystem::path(options.prefsFile);
}

// The result is kept in seed_, which goes into the recording and the report, so even a randomly
// seeded run can be repeated.
std::uint32_t ChooseSeed(const PlayOptions& options, Backend backend) {
    if (options.seed) return *options.seed;
    if (backend == Backend::Headless) return kDefaultHeadlessSeed;
    return std::random_device{}();
}

}  // namespace

void ConfigureLog(const PlayOptions& options) {
    log::SetMinimumLevel(options.logLevel);
    log::PrintToStderr(true);
}

// Three outcomes: a game, an engaged optional holding null when no game is registered and none was
// named, and nullopt for an unknown name. Callers must test the optional before the pointer.
std::optional<const GameEntry*> ChooseGame(const PlayOptions& options, std::string* error) {
    if (options.game.empty()) return Games().empty() ? nullptr : &Games().front();
    if (const GameEntry* game = FindGame(options.game)) return game;
    if (error) {
        std::string known;
        for (const GameEntry& g : Games()) known += (known.empty() ? "" : ", ") + g.name;
        *error = known.empty() ? fmt::format("game '{}' is not available yet", options.game)
                               : fmt::format("unknown game '{}' (games: {})", options.game, known);
    }
    return std::nullopt;
}

std::unique_ptr<Session> Session::Start(const GameEntry* game, const PlayOptions& options, Backend backend,
                                        std::string* error) {
    std::unique_ptr<Session> s(new Session());
    if (!options.inputFile.empty()) {
        s->script_ = InputScript::Load(options.inputFile, error);
        // The script is read first, so a bad file refuses the run before the seed, run mode or
        // preferences are changed.
        if (!s->script_) return nullptr;
        s->player_.emplace(*s->script_);
    }
    const bool unattended = backend == Backend::Headless || (backend == Backend::Browser && options.autoplay);
    // A desktop window without a frame or second limit leaves frameLimit_ empty, so only a quit
    // request ends it.
    if (unattended || options.frames || options.seconds) s->frameLimit_ = FrameLimit(options);
    s->seed_ = ChooseSeed(options, backend);
    Random::Seed(s->seed_);
    platform::SetRunSeed(s->seed_);
    // A headless replay of a window run reports Window mode, so code that asks the platform takes
    // the same path as when it was recorded.
    const bool windowed = backend != Backend::Headless || options.replayWindow;
    platform::SetRunMode(windowed ? platform::RunMode::Window : platform::RunMode::Headless);
    // Headless runs play on the same stand-in device as a window: its toasts are shown and reported.
    native::InstallDesktopActivity();
    platform::SetSelfPlayEndsRun(backend != Backend::Window);
    StartPlatformReport();
    Preferences::Instance().Open(PreferencesFile(options));
    RegisterAllComponents();

    s->world_ = std::make_unique<World>();
    World& world = *s->world_;
    s->input_ = &world.GetSystem<InputSystem>();
    world.GetSystem<gl::RenderSystem>();
    world.GetSystem<platform::PlatformSystem>();
    assets::InstallSceneSource(world);
    // The recorder is made after the preferences open and before the game's configure and boot
    // scene, so its copy of the store is the state the run started from.
    if (!options.recordFile.empty()) {
        s->recordFile_ = options.recordFile;
        s->recorder_ = std::make_unique<RunRecorder>(game ? game->name : std::string(), windowed, s->seed_,
                                                     PrefsAsJson(Preferences::Instance()));
        if (options.level) s->recorder_->SetLevel(*options.level);
        s->input_->SetObserver(s->recorder_.get());
        SetCurrentRecorder(s->recorder_.get());
    }
    // A refusal here destroys the half-started session, and the destructor takes the recorder and
    // the global state down again.
    if (game && game->configure && !game->configure(world, options, error)) return nullptr;
    world.LoadScene(game ? game->bootScene : kBootScene, LoadMode::Single);
    return s;
}

Session::~Session() {
    if (recorder_) {
        // Both pointers to the recorder are cleared while it and the world still exist; input_
        // belongs to the world and dangles after the reset below.
        SetCurrentRecorder(nullptr);
        input_->SetObserver(nullptr);
    }
    SetPaused(false);
    world_.reset();
    Preferences::Instance().Close();
    platform::SetRunMode(platform::RunMode::Headless);
    native::RemoveActivity();
    platform::SetSelfPlayEndsRun(true);
}

// frames_ counts finished frames, so a limit of 3 lets frames 1, 2 and 3 run and is reached after
// the third.
bool Session::Done() const { return world_->QuitRequested() || (frameLimit_ && frames_ >= *frameLimit_); }

void Session::RunFrame(float realDelta) {
    // The number of the frame about to run: a clock at 0 gives 1, matching the numbers in scripts
    // and recordings.
    const long long frame = world_->GetClock().frameCount + 1;
    if (player_) {
        player_->Feed(*input_, frame);
        // A step in the script replaces the measured time, so a replay advances by the recorded
        // times and not by this machine's speed.
        if (const auto step = player_->StepAt(frame)) realDelta = *step;
    }
    const float delta = paused_ ? 0.f : realDelta;
    if (recorder_) {
        // Records the delta the world really gets, after the script's step and the pause have had
        // their say; a paused frame is recorded as 0.
        recorder_->BeginFrame(frame, delta, {Screen::Width(), Screen::Height()});
        if (!recorder_->LevelKnown()) LearnRecordedLevel();
    }
    world_->Frame(delta);
    ++frames_;
}

// The level a run plays without --level is the stored one, known once the game's profile is up.
void Session::LearnRecordedLevel() {
    // Tried before each frame until the profile block holds an integer level; after that
    // LevelKnown keeps RunFrame from asking again.
    const ReportJson profile = RunReportBlock(*world_, "profile");
    if (profile.is_object() && profile.contains("level") && profile["level"].is_number_integer())
        recorder_->SetLevel(profile["level"].get<int>());
}

void Session::SetPaused(bool paused) {
    // The window loop calls this every frame, so audio is touched only when the state changes.
    if (paused == paused_) return;
    paused_ = paused;
    Audio::SetPaused(paused);
}

void Session::TakeScreenshot(const std::string& file, std::ostream& err) {
    if (gl::WriteScreenshotPng(file)) return;
    err << "twinrun: the screenshot couldn't be written to " << file << '\n';
    screenshotFailed_ = true;
}

ReportJson Session::Finish(double seconds) {
    // Quit comes first so that saves made at quit are counted in the failed writes read below.
    world_->Quit();
    ReportJson report = BuildRunReport(*world_, frames_, seconds, seed_);
    if (!world_->Failure().empty()) report["failed"] = world_->Failure();
    if (screenshotFailed_) report["screenshot"] = "not written";
    const Preferences& prefs = Preferences::Instance();
    if (prefs.FailedWrites() > 0)
        report["saved"] = {{"failed", prefs.FailedWrites()}, {"reason", prefs.FirstWriteFailure()}};
    // Written last, because the recording embeds the report as its result line and needs the
    // fields added above.
    if (recorder_) WriteRecording(report);
    return report;
}

void Session::WriteRecording(ReportJson& report) {
    std::string error;
    if (WriteTextFile(recordFile_, recorder_->Text(&report), &error)) {
        log::Info("The run is recorded in {}", recordFile_);
        return;
    }
    log::Error("The run's recording couldn't be written: {}", error);
    recordingFailed_ = true;
    // Added after the text was built, so this field reaches only the caller's report.
    report["recording"] = "not written";
}

// Reads the input system, the world and the preferences, so it must be asked before the session is
// destroyed.
int Session::ExitCode() const {
    return input_->FailedTaps() > 0 || !world_->Failure().empty() || screenshotFailed_ || recordingFailed_ ||
                   Preferences::Instance().FailedWrites() > 0
               ? 1
               : 0;
}

}  // namespace engine::app
