/*
 * Turns the options of a run into a finished run and its exit code. Play reads the input file
 * first: a recording's header fills in options and leads to a headless replay, anything else goes
 * to PlayGame, which tries a window and falls back to RunHeadless. RunHeadless sets up screen,
 * audio and session, steps fixed frames until the session is done, then prints the report.
 * Preferences, Screen and Audio are shared by the whole process, so set-up and shutdown order
 * matters throughout.
 */
#include "engine/app/Play.h"
#include "engine/storage/Json.h"

#include "engine/app/PrefsCommand.h"
#include "engine/app/Recording.h"
#include "engine/app/SdlPlatform.h"
#include "engine/app/Session.h"
#include "engine/audio/Audio.h"
#include "engine/core/Content.h"
#include "engine/gl/Context.h"
#include "engine/render/Screen.h"
#include "engine/storage/Preferences.h"

#include <fmt/format.h>
#include <unistd.h>

#include <ostream>

namespace engine::app {

namespace {

// A store of its own for a replay, filled with the entries the recording started from and
// deleted with its journal files afterwards.
class ScratchStore {
public:
    // The process id keeps concurrent processes apart, and the serial keeps stores apart within
    // one process.
    ScratchStore() {
        std::error_code ec;
        file_ =
            std::filesystem::temp_directory_path(ec) / fmt::format("twinrun-replay-{}-{}.sqlite", ::getpid(), Serial());
    }
    ~ScratchStore() {
        std::error_code ec;
        // SQLite may leave these files beside the database. Most may not exist, and the error code
        // overload keeps a failed removal from throwing out of the destructor.
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            std::filesystem::remove(file_.string() + suffix, ec);
    }
    // A copy would delete the same file when destroyed, perhaps while the other still uses it.
    ScratchStore(const ScratchStore&) = delete;
    ScratchStore& operator=(const ScratchStore&) = delete;

    bool Fill(const ReportJson& entries, std::string* error) {
        Preferences& prefs = Preferences::Instance();
        // The setters return nothing to check here, so FailedWrites is what reveals an entry that
        // didn't reach the file.
        const bool filled = prefs.Open(file_) && StorePrefsJson(prefs, entries) && prefs.FailedWrites() == 0;
        // Closed on success as well, because the replay opens the store again by its path.
        prefs.Close();
        if (!filled && error) *error = "the recording's preferences can't be stored in " + file_.string();
        return filled;
    }
    const std::filesystem::path& File() const { return file_; }

private:
    static int Serial() {
        static int serial = 0;
        return ++serial;
    }
    std::filesystem::path file_;
};

// Replays a recording headless from the store it started with (unless --prefs names one) and,
// with --verify, compares the outcome with the recorded one.
int Replay(const GameEntry* game, PlayOptions options, const RecordingHeader& header, std::ostream& out,
           std::ostream& err) {
    // Declared outside the branch so the file outlives RunHeadless and is deleted on every return.
    ScratchStore scratch;
    std::string error;
    if (options.prefsFile.empty()) {
        // A recording without a prefs line starts from an empty store, not from the player's own.
        if (!scratch.Fill(header.prefs.value_or(ReportJson::object()), &error)) {
            err << "twinrun: " << error << '\n';
            return 2;
        }
        options.prefsFile = scratch.File().string();
    }
    ReportJson report;
    const int code = RunHeadless(game, options, out, err, &report);
    // A refused run leaves no report to compare. A run that failed with 1 is still compared, and
    // keeps its 1 even when it matches.
    if (!options.verify || code == 2) return code;
    const std::string difference = FirstDifference(*header.result, report);
    if (difference.empty()) {
        err << "twinrun: --verify: the replay ends as recorded\n";
        return code;
    }
    err << "twinrun: --verify: the replay differs from the recording at " << difference << '\n';
    return 1;
}

}  // namespace

int Play(const PlayOptions& given, std::ostream& out, std::ostream& err) {
    PlayOptions options = given;
    std::optional<RecordingHeader> header;
    std::string error;
    if (!options.inputFile.empty()) {
        const auto text = content::ReadText(options.inputFile);
        if (text) header = ReadRecordingHeader(*text, &error);
        // A missing header alone may just mean a plain input script; only the error text marks a
        // recording that can't be read.
        if (!error.empty()) {
            err << "twinrun: input script " << options.inputFile << ": " << error << '\n';
            return 2;
        }
        // Either --frames or --seconds blocks the recorded frame count. FrameLimit prefers frames,
        // so filling it in would otherwise override a given --seconds.
        if (header)
            ApplyRecordingHeader(*header,
                                 {!given.game.empty(), given.level.has_value(), given.seed.has_value(), given.sizeGiven,
                                  given.frames || given.seconds},
                                 options);
    }
    if (options.verify && !(header && header->result)) {
        err << "twinrun: --verify needs --input of a finished recording (one that ends with its '# result' line)\n";
        return 2;
    }
    // Chosen after the header is applied, so a recorded game name counts. The result can hold a
    // null pointer, meaning the boot scene alone.
    const auto game = ChooseGame(options, &error);
    if (!game) {
        err << "twinrun: " << error << '\n';
        return 2;
    }
    if (header) return Replay(*game, options, *header, out, err);
    return PlayGame(*game, options, out, err);
}

int PlayGame(const GameEntry* game, const PlayOptions& options, std::ostream& out, std::ostream& err) {
    if (options.autoplay && !(game && game->hasBot)) {
        err << "twinrun: --autoplay: the " << (game ? game->name : std::string("chosen"))
            << " game has no bot to play it\n";
        return 2;
    }
    ConfigureLog(options);
#ifdef __EMSCRIPTEN__
    if (!options.headless) return RunBrowser(game, options, out, err);
#endif
    if (!options.headless) {
        if (DisplayAvailable()) {
            // An empty result means no window could be had, and control drops to the headless run
            // below.
            if (const auto code = RunWindow(game, options, out, err)) return *code;
        } else {
            err << "twinrun: no display (DISPLAY and WAYLAND_DISPLAY unset, or SDL video can't start); "
                   "running headless\n";
        }
    }
    return RunHeadless(game, options, out, err);
}

int RunHeadless(const GameEntry* game, const PlayOptions& options, std::ostream& out, std::ostream& err,
                ReportJson* finalReport) {
    std::string error;
    // With a screenshot to take, every frame is drawn into an off-screen GL context.
    std::unique_ptr<gl::OffscreenContext> context;
    if (!options.screenshotFile.empty()) {
        // Created before audio starts, so refusing here has nothing to shut down.
        context = gl::OffscreenContext::Create(options.size.width, options.size.height, error);
        if (!context) {
            err << "twinrun: --screenshot needs an off-screen OpenGL context: " << error << '\n';
            return 2;
        }
    }
    Screen::SetSize(options.size.width, options.size.height);
    Audio::Init(Audio::Mode::Headless);
    auto session = Session::Start(game, options, Backend::Headless, &error);
    if (!session) {
        Audio::Shutdown();
        err << "twinrun: " << error << '\n';
        return 2;
    }
    while (!session->Done()) {
        // The step is constant whatever the machine's speed, which lets a replay repeat the
        // recorded timing.
        session->RunFrame(static_cast<float>(kHeadlessFrameTime));
        if (context) context->FinishFrame();
    }

    if (context) session->TakeScreenshot(options.screenshotFile, err);
    // Seconds are game time, not elapsed time: 600 frames report 10 however fast they ran.
    const ReportJson report = session->Finish(static_cast<double>(session->Frames()) / kHeadlessFrameRate);
    const int code = session->ExitCode();
    out << ReportLine(report) << '\n';
    out.flush();
    if (finalReport) *finalReport = report;
    // The session is destroyed before the audio it was started on is shut down.
    session.reset();
    Audio::Shutdown();
    return code;
}

}  // namespace engine::app
