#include "engine/app/Play.h"
#include "engine/storage/Json.h"

#include "engine/app/SdlPlatform.h"
#include "engine/app/Session.h"
#include "engine/audio/Audio.h"
#include "engine/gl/Context.h"
#include "engine/render/Screen.h"

#include <ostream>

namespace engine::app {

int Play(const PlayOptions& options, std::ostream& out, std::ostream& err) {
    std::string error;
    const auto game = ChooseGame(options, &error);
    if (!game) {
        err << "twinrun: " << error << '\n';
        return 2;
    }
    return PlayGame(*game, options, out, err);
}

int PlayGame(const GameEntry* game, const PlayOptions& options, std::ostream& out, std::ostream& err) {
    if (options.autoplay && !(game && game->hasBot)) {
        err << "twinrun: --autoplay: the " << (game ? game->name : std::string("chosen")) << " game has no bot to play it\n";
        return 2;
    }
    ConfigureLog(options);
#ifdef __EMSCRIPTEN__
    if (!options.headless) return RunBrowser(game, options, out, err);
#endif
    if (!options.headless) {
        if (DisplayAvailable()) {
            if (const auto code = RunWindow(game, options, out, err)) return *code;
        } else {
            err << "twinrun: no display (DISPLAY and WAYLAND_DISPLAY unset, or SDL video can't start); "
                   "running headless\n";
        }
    }
    return RunHeadless(game, options, out, err);
}

int RunHeadless(const GameEntry* game, const PlayOptions& options, std::ostream& out, std::ostream& err) {
    std::string error;
    // With a screenshot to take, every frame is drawn into an off-screen GL context.
    std::unique_ptr<gl::OffscreenContext> context;
    if (!options.screenshotFile.empty()) {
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
        session->RunFrame(static_cast<float>(kHeadlessFrameTime));
        if (context) context->FinishFrame();
    }

    if (context) session->TakeScreenshot(options.screenshotFile, err);
    const ReportJson report = session->Finish(static_cast<double>(session->Frames()) / kHeadlessFrameRate);
    const int code = session->ExitCode();
    out << ReportLine(report) << '\n';
    out.flush();
    session.reset();
    Audio::Shutdown();
    return code;
}

}  // namespace engine::app
