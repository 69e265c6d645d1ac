#pragma once
// Blob levels from the real content: built and initialised in a world of their own, or played
// end to end through the command's headless session with the game's scenes.
#include "support/GameFixture.h"

#include "app/RegisterGames.h"
#include "jellomo/Game.h"
#include "jellomo/Gameplay.h"
#include "jellomo/Level.h"
#include "jellomo/LevelParts.h"
#include "jellomo/Register.h"
#include "jellomo/tools/LevelInspect.h"

#include "framework/Register.h"
#include "framework/Singleton.h"
#include "track/Register.h"

#include "engine/app/Games.h"
#include "engine/app/RegisterAll.h"
#include "engine/app/Session.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Resources.h"
#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/render/Screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace levelstest {

using namespace engine;

inline constexpr int kLevelCount = 5;

inline std::string LevelResource(int number) { return "Levels/Level" + std::to_string(number); }

inline void RegisterTypes() {
    RegisterAllComponents();
    framework::RegisterComponents();
    track::RegisterTrackComponents();
    Jellomo::RegisterComponents();
}

// A level template built in its own world and initialised as a run would.
struct BuiltLevel {
    explicit BuiltLevel(std::string_view resource, std::uint32_t seed = 1) {
        RegisterTypes();
        Random::Seed(seed);
        const assets::Prefab* prefab = assets::Resources::LoadPrefab(resource);
        if (!prefab) return;
        SceneObject* root = assets::Instantiate(*prefab);
        level = root ? root->GetComponent<Level>() : nullptr;
        if (level) level->Init();
    }

    std::vector<LevelPart*> Parts() const {
        std::vector<LevelPart*> out;
        for (const auto& ref : level->LevelParts()) out.push_back(ref.Get());
        return out;
    }

    World world;
    Level* level = nullptr;
};

// One headless run of the blob game through the command's session.
struct BlobRun {
    app::PlayOptions options;
    // Called after every frame while the run lasts.
    std::function<void(app::Session&)> onFrame;
    // Templates played in place of the content's, by resource path.
    std::vector<std::pair<std::string, JsonNode>> replacements;

    app::ReportJson Play() {
        testsupport::ResetGameState();
        for (auto& [path, tree] : replacements) {
            EXPECT_NE(assets::Resources::LoadPrefab(path), nullptr) << path;
            assets::Resources::Replace(path, tree);
        }
        testsupport::RegisterProgramGames();
        Screen::SetSize(options.size.width, options.size.height);
        Audio::Init(Audio::Mode::Headless);
        std::string error;
        auto session = app::Session::Start(app::FindGame(options.game), options, app::Backend::Headless, &error);
        EXPECT_TRUE(session) << error;
        app::ReportJson report;
        if (session) {
            while (!session->Done()) {
                session->RunFrame(static_cast<float>(app::kHeadlessFrameTime));
                if (onFrame) onFrame(*session);
            }
            report = session->Finish(static_cast<double>(session->Frames()) / app::kHeadlessFrameRate);
        }
        session.reset();
        Audio::Shutdown();
        testsupport::ResetGameState();
        return report;
    }
};

// A preferences file of the test's own, removed afterwards.
struct TempPrefs {
    testsupport::ScratchDir scratch{"levels"};
    std::filesystem::path path = scratch.Store();
};

// A run of the level by the game's autoplay bot on that seed, keeping its progress in prefs.
inline BlobRun BotRun(int level, std::uint32_t seed, const TempPrefs& prefs) {
    BlobRun run;
    run.options.game = "blob";
    run.options.level = level;
    run.options.headless = true;
    run.options.autoplay = true;
    run.options.seed = seed;
    run.options.prefsFile = prefs.path.string();
    return run;
}

}  // namespace levelstest
