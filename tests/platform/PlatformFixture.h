/*
 * Gives each test a fresh temporary content root, a reset ad SDK and native bridge, fixed run
 * settings and a new World. SetUp remembers the previous root and TearDown puts it back before
 * deleting the folder. Tests write settings into the folder, then advance time with Run.
 */
#pragma once
// A content folder of its own for the stand-ins' settings, and a world that advances them.
#include "engine/core/Content.h"
#include "engine/core/World.h"
#include "engine/platform/Ads.h"
#include "engine/platform/Native.h"
#include "engine/platform/Platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousRoot_ = engine::content::Root();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id, suite and test name keep tests running in parallel out of each other's
        // folders.
        root_ = std::filesystem::temp_directory_path() /
                ("twinrun-platform-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "settings");
        engine::content::SetRoot(root_);
        engine::platform::SetRunMode(engine::platform::RunMode::Headless);
        engine::platform::SetRunSeed(0);
        engine::ads::AdSdk::Reset();
        engine::native::ResetBridge();
        world_ = std::make_unique<engine::World>();
    }
    void TearDown() override {
        world_.reset();
        engine::ads::AdSdk::Reset();
        engine::native::ResetBridge();
        engine::platform::SetRunMode(engine::platform::RunMode::Headless);
        engine::content::SetRoot(previousRoot_);
        std::filesystem::remove_all(root_);
    }

    std::filesystem::path WriteSettings(const std::string& name, const std::string& text) {
        const auto file = root_ / "settings" / (name + ".json");
        // The temporary stream closes at the end of this statement, so the text is written out
        // before the path is returned.
        std::ofstream(file) << text;
        return file;
    }
    // Frames of real time dt until seconds have passed.
    void Run(float seconds, float dt = 0.05f) {
        // The small slack absorbs float rounding in t, so 0.55 s gives 11 frames and not 12. Other
        // lengths round up to whole frames: 0.12 s runs three.
        for (float t = 0; t < seconds - 1e-4f; t += dt) world_->Frame(dt);
    }

    std::filesystem::path root_;
    std::filesystem::path previousRoot_;
    std::unique_ptr<engine::World> world_;
};
