#pragma once
// What tests of whole games share: the process-wide state a run leaves behind cleared, the games
// registered through twinrun::RegisterGames() as the program registers them, and a scratch folder
// named after the test (support/ScratchStore.h).
#include "support/ScratchStore.h"

#include "app/RegisterGames.h"
#include "framework/Singleton.h"

#include "engine/app/Games.h"
#include "engine/assets/Resources.h"

#include <gtest/gtest.h>

#include <string_view>

namespace testsupport {

// Singletons, loaded resources and run reports back to none.
inline void ResetGameState() {
    framework::ResetSingletons();
    engine::assets::Resources::Clear();
    engine::app::ClearRunReports();
}

// Exactly the program's games and commands registered.
inline void RegisterProgramGames() {
    engine::app::ClearGames();
    twinrun::RegisterGames();
}

// A test with the program's games registered, state reset before and after, and a scratch folder.
struct GameTest : ::testing::Test {
    explicit GameTest(std::string_view tag = "game") : scratch(tag) {
        ResetGameState();
        RegisterProgramGames();
    }
    ~GameTest() override { ResetGameState(); }

    ScratchDir scratch;
};

}  // namespace testsupport
