/*
 * Gives framework tests a world whose scenes, resources and preferences live in a scratch folder.
 * The constructor resets the singletons, registers the components, points the content root at the
 * folder and then opens the store and installs the scene source; the destructor resets the
 * singletons first and puts the old root back last. Tests add their content with Write and move
 * time on with Frame.
 */
#pragma once
// A world with a temporary content folder and preferences file, and fresh singletons.
#include "support/ScratchStore.h"

#include "framework/Register.h"
#include "framework/Singleton.h"

#include "engine/assets/Resources.h"
#include "engine/assets/SceneSource.h"
#include "engine/core/Content.h"
#include "engine/render/Register.h"
#include "engine/storage/Preferences.h"
#include "engine/ui/Register.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

struct FrameworkFixture : ::testing::Test {
    FrameworkFixture() {
        framework::ResetSingletons();
        framework::RegisterComponents();
        engine::RegisterRenderComponents();
        engine::RegisterUiComponents();
        std::filesystem::create_directories(root / "resources");
        std::filesystem::create_directories(root / "scenes");
        previousRoot = engine::content::Root();
        engine::content::SetRoot(root);
        engine::assets::Resources::Clear();
        engine::Preferences::Instance().Open(root / "prefs.sqlite");
        engine::assets::InstallSceneSource(world);
    }
    ~FrameworkFixture() override {
        framework::ResetSingletons();
        engine::Preferences::Instance().Close();
        engine::assets::Resources::Clear();
        engine::content::SetRoot(previousRoot);
    }
    // The path is relative to the content root; missing folders are made and an existing file is
    // replaced.
    void Write(const std::string& relative, const std::string& text) {
        const auto file = root / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    void Frame(float dt = 1 / 60.f) { world.Frame(dt); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    // scratch stands before root because root is initialised from it, and members are built in
    // order of declaration.
    testsupport::ScratchDir scratch{"fw"};
    std::filesystem::path root = scratch.Path();
    std::filesystem::path previousRoot;
    engine::World world;
};
