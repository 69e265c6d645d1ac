/*
 * Points the engine's content root at a fresh folder named after the running test, and puts the
 * remembered root back before deleting that folder.
 */
#pragma once
// A throwaway content folder for tests that read resource files.
#include "engine/core/Content.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

class TempContent : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = engine::content::Root();
        root_ = std::filesystem::path(::testing::TempDir()) /
                ("render_content_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was cut short may have left this folder behind, and its files would otherwise
        // count as resources here.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "resources");
        engine::content::SetRoot(root_);
    }
    void TearDown() override {
        engine::content::SetRoot(previous_);
        std::filesystem::remove_all(root_);
    }
    // Writes content/resources/<path>.
    void WriteResource(const std::string& path, const std::string& text) {
        const auto file = root_ / "resources" / path;
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream closes at the end of the statement, so the text is written out
        // before a loader opens the file.
        std::ofstream(file) << text;
    }
    std::string ResourceFile(const std::string& path) const { return (root_ / "resources" / path).string(); }

private:
    std::filesystem::path previous_;
    std::filesystem::path root_;
};
