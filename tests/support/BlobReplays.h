#pragma once
// The blob game played again and again in one process: the bot steers each run, and once the run
// is over the gameplay scene reloads, as the result screen's close does. The level stays the same,
// so every replay builds the same scene.
#include "framework/Jellomo.h"
#include "jellomo/AutoPlay.h"
#include "jellomo/Gameplay.h"

#include "engine/app/Games.h"
#include "engine/app/Session.h"
#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "engine/render/Screen.h"

#include <memory>
#include <string>

class BlobReplays {
public:
    static constexpr long long kRunFrameLimit = 20000;
    static constexpr int kFramesAfterRun = 90;  // the result screen opens, effects play out

    // Starts the blob game (registered beforehand) at options.level with the bot; nothing when
    // the session is refused, with *error saying why.
    static std::unique_ptr<BlobReplays> Start(engine::app::PlayOptions options, std::string* error) {
        options.game = "blob";
        options.headless = true;
        options.autoplay = true;
        options.frames.reset();
        options.seconds.reset();
        engine::Screen::SetSize(options.size.width, options.size.height);
        engine::Audio::Init(engine::Audio::Mode::Headless);
        std::unique_ptr<BlobReplays> r(new BlobReplays(options.level.value_or(1)));
        r->session_ =
            engine::app::Session::Start(engine::app::FindGame("blob"), options, engine::app::Backend::Headless, error);
        if (!r->session_) return nullptr;
        if (engine::SceneObject* bot = r->World().FindObject("AutoPlay"))
            if (auto* autoplay = bot->GetComponent<Jellomo::AutoPlay>()) autoplay->quitWhenOver = false;
        return r;
    }
    ~BlobReplays() {
        session_.reset();
        engine::Audio::Shutdown();
    }

    engine::World& World() { return session_->GetWorld(); }

    // Plays one run to its end, lets the result screen open, then reloads the gameplay scene at
    // the same level and waits for it. False when the run did not end within kRunFrameLimit.
    bool PlayOnce() {
        if (!RunUntil([] { return InState(Jellomo::Gameplay::GameState::Init); })) return false;
        if (!RunUntil([] {
                return !InState(Jellomo::Gameplay::GameState::Init) && !InState(Jellomo::Gameplay::GameState::Play);
            }))
            return false;
        for (int i = 0; i < kFramesAfterRun; ++i) Frame();
        if (::Profile* profile = ::Profile::Instance()) profile->SetLevel(level_);
        Jellomo::SceneMasterJM::Instance()->ReloadScene(Jellomo::SceneID::GameplayJM);
        return RunUntil([] { return InState(Jellomo::Gameplay::GameState::Init); });
    }

private:
    explicit BlobReplays(int level) : level_(level) {}

    static bool InState(Jellomo::Gameplay::GameState state) {
        const Jellomo::Gameplay* game = Jellomo::Gameplay::Instance();
        return game && game->StateManager().IsIn(state);
    }
    void Frame() { session_->RunFrame(static_cast<float>(engine::app::kHeadlessFrameTime)); }
    template <class Condition>
    bool RunUntil(Condition done) {
        for (long long i = 0; i < kRunFrameLimit; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }

    std::unique_ptr<engine::app::Session> session_;
    int level_;
};
