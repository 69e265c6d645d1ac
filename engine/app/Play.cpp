#include "engine/app/Play.h"

#include "engine/app/Screenshot.h"
#include "engine/app/SdlPlatform.h"
#include "engine/app/Session.h"
#include "engine/gl/RenderSystem.h"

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
    ConfigureLog(options);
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
    std::unique_ptr<GlSurface> surface;
    if (!options.screenshotFile.empty()) {
        if (!ScreenshotsAvailable(&error)) {
            err << "twinrun: --screenshot: " << error << '\n';
            return 2;
        }
        surface = GlSurface::Open(GlSurface::Kind::Offscreen, options.size, &error);
        if (!surface) {
            err << "twinrun: --screenshot needs an off-screen OpenGL context: " << error << '\n';
            return 2;
        }
    }
    auto session = Session::Start(game, options, Backend::Headless, &error);
    if (!session) {
        err << "twinrun: " << error << '\n';
        return 2;
    }
    while (!session->Done()) session->RunFrame(static_cast<float>(kHeadlessFrameTime));

    int code = session->ExitCode();
    if (surface) {
        // The last frame's scene, drawn once into the off-screen framebuffer.
        surface->Activate();
        session->GetWorld().GetSystem<gl::RenderSystem>().OnRender();
        if (!SaveScreenshot(options.screenshotFile, surface->DrawableSize(), &error)) {
            err << "twinrun: " << error << '\n';
            code = 1;
        }
    }
    const ReportJson report = session->Finish(static_cast<double>(session->Frames()) / kHeadlessFrameRate);
    out << report.dump() << '\n';
    out.flush();
    return code;
}

}  // namespace engine::app
