/*
 * Plays a range of a game's levels in a headless session and reports each picture the debug
 * overlay's screenshot routine takes. ShootLevels checks the request, makes the output folder and
 * a scratch preferences folder, switches the routine on and hands over to PictureLevels, which
 * runs frames until the last level is pictured. The two sides meet only through process-wide
 * state: the game's flag, the screenshot folder and the last shot's record, which the frame loop
 * polls. The flag and folder must therefore be set before the session starts.
 */
#include "tools/LevelShots.h"

#include "tools/GameDebug.h"
#include "tools/ScratchFolder.h"

#include "stiltano/Register.h"

#include "engine/app/Games.h"
#include "engine/app/Session.h"
#include "engine/assets/Resources.h"
#include "engine/audio/Audio.h"
#include "engine/gl/Context.h"
#include "engine/render/Screen.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>

namespace tools {
namespace {

struct PicturedGame {
    std::string_view name;
    std::string_view levelResource;  // followed by the level number
    bool* everyLevel;                // the screenshot routine runs on every gameplay load
};

// The table is static, so the returned pointer stays valid for the whole process; null means the
// game has no level pictures.
const PicturedGame* FindPicturedGame(std::string_view name) {
    static const PicturedGame games[] = {
        {"blob", "Levels/Level", &JellomoGameDebug::screenshotEveryLevel},
        {Stiltano::kGameName, "StiltLevels/Level", &StiltanoGameDebug::screenshotEveryLevel},
    };
    for (const PicturedGame& game : games)
        if (game.name == name) return &game;
    return nullptr;
}

// Loading, the wait for the home screen, half a second of play and the reload take about two
// seconds a level; a level still without its picture after ten has failed.
constexpr long long kFramesPerLevel = 600;

// The screenshot routine on for one game, pictures into folder, until the run is over.
class EveryLevelPictured {
public:
    EveryLevelPictured(const PicturedGame& game, const std::filesystem::path& folder) : game_(game) {
        *game_.everyLevel = true;
        SetScreenshotFolder(folder);
    }
    // Puts back the process-wide flag and folder on every way out of the run, early returns
    // included.
    ~EveryLevelPictured() {
        *game_.everyLevel = false;
        SetScreenshotFolder("Screenshots");
    }
    EveryLevelPictured(const EveryLevelPictured&) = delete;
    EveryLevelPictured& operator=(const EveryLevelPictured&) = delete;

private:
    const PicturedGame& game_;
};

// Returns 2 so that a caller can report and leave in one statement; failures during the run itself
// return 1.
int Refuse(std::ostream& err, const std::string& message) {
    err << "twinrun: level shots: " << message << '\n';
    return 2;
}

// Plays from level first until the routine has pictured last, one line a written picture.
int PictureLevels(const engine::app::GameEntry& entry, int first, int last, const std::filesystem::path& prefs,
                  std::ostream& out, std::ostream& err) {
    engine::app::PlayOptions options;
    options.game = entry.name;
    options.level = first;
    options.headless = true;
    // One budget for the whole range: levels 3 to 5 get 600 * 3 = 1800 frames. The cast comes
    // first so the sum is done in long long.
    options.frames = kFramesPerLevel * (static_cast<long long>(last) - first + 1);
    options.prefsFile = prefs.string();
    options.logLevel = engine::LogLevel::Warning;
    engine::app::ConfigureLog(options);

    std::string error;
    // Declared before the session, so the context outlives it on every return path.
    const auto context = engine::gl::OffscreenContext::Create(options.size.width, options.size.height, error);
    if (!context) {
        err << "twinrun: level shots: needs an off-screen OpenGL context: " << error << '\n';
        return 1;
    }
    engine::Screen::SetSize(options.size.width, options.size.height);
    engine::Audio::Init(engine::Audio::Mode::Headless);
    auto session = engine::app::Session::Start(&entry, options, engine::app::Backend::Headless, &error);
    if (!session) {
        engine::Audio::Shutdown();
        err << "twinrun: level shots: " << error << '\n';
        return 1;
    }
    int code = 0;
    int next = first;
    // The shot record outlives a run, so its present count is the baseline; otherwise an earlier
    // picture could pass for this run's first.
    int seen = LastLevelShot().taken;
    while (next <= last && !session->Done()) {
        session->RunFrame(static_cast<float>(engine::app::kHeadlessFrameTime));
        context->FinishFrame();
        const LevelShot& shot = LastLevelShot();
        if (shot.taken == seen) continue;
        seen = shot.taken;
        const std::string file = LevelScreenshotPath(shot.level).string();
        // Pictures must come in level order with none skipped or repeated; anything else ends the
        // run with code 1.
        if (!shot.written || shot.level != next) {
            err << "twinrun: level shots: the picture of level " << shot.level << " couldn't be written to " << file
                << '\n';
            code = 1;
            break;
        }
        out << file << '\n';
        ++next;
    }
    // Reached with code still 0 only when the session ended early; next is then the first level
    // without a picture.
    if (code == 0 && next <= last) {
        err << "twinrun: level shots: level " << next << " wasn't pictured within " << kFramesPerLevel << " frames\n";
        code = 1;
    }
    // Play time is counted in fixed frame steps, not wall-clock time. The session is then
    // destroyed while audio is still up.
    session->Finish(static_cast<double>(session->Frames()) * engine::app::kHeadlessFrameTime);
    session.reset();
    engine::Audio::Shutdown();
    out.flush();
    return code;
}

}  // namespace

int StoredLevels(std::string_view game) {
    const PicturedGame* pictured = FindPicturedGame(game);
    if (!pictured) return 0;
    // Counting stops at the first gap: with levels 1, 2 and 4 stored the result is 2.
    int count = 0;
    while (engine::assets::Resources::Exists(fmt::format("{}{}", pictured->levelResource, count + 1), "json")) ++count;
    return count;
}

int ShootLevels(std::string_view game, int first, int last, const std::string& folder, std::ostream& out,
                std::ostream& err) {
    const PicturedGame* pictured = FindPicturedGame(game);
    const engine::app::GameEntry* entry = engine::app::FindGame(game);
    if (!pictured || !entry) return Refuse(err, fmt::format("no game '{}' to picture (blob or stilt)", game));
    if (first > last) return Refuse(err, fmt::format("FIRST ({}) comes after LAST ({})", first, last));
    const int stored = StoredLevels(game);
    // A game with no stored levels has stored = 0, so every range is refused here.
    if (first < 1 || last > stored)
        return Refuse(
            err, fmt::format("the {} game stores levels 1 to {}; {} to {} is outside them", game, stored, first, last));
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // An existing folder isn't an error for create_directories, so the outcome is judged by the
    // error code and by what stands at the path.
    if (ec || !std::filesystem::is_directory(folder, ec))
        return Refuse(err, fmt::format("the folder {} can't be made: {}", folder, ec ? ec.message() : "not a folder"));

    const ScratchFolder scratch("shots");
    if (scratch.Path().empty()) {
        err << "twinrun: level shots: no scratch folder for the run's preferences\n";
        return 1;
    }
    // Declared after scratch and so undone before it; the preferences folder is removed last, once
    // PictureLevels has destroyed its session.
    const EveryLevelPictured routine(*pictured, folder);
    return PictureLevels(*entry, first, last, scratch.Path() / "prefs.sqlite", out, err);
}

}  // namespace tools
