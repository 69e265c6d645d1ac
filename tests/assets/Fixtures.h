/*
 * Gives each asset test a world, a content root of its own and a captured log, with the component
 * types registered before the test body loads anything that names them. The Reflect methods decide
 * which fields are read, copied and written; the other members only record what happened to a
 * component. Since the content root, the resource cache and the registry belong to the whole
 * process, setup and teardown have to leave them fit for the next test.
 */
#pragma once
// Component types and a temporary content folder for the asset tests.
#include "engine/assets/Resources.h"
#include "engine/core/Component.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <unistd.h>

namespace fixture {

using namespace engine;

enum class Mode { Walk, Run, Fly };
// The argument only selects the overload by its type. The names stand in the order of the
// enumerators, Mode::Run being 1 and names[1] being "Run", so both lists must change together.
inline std::span<const std::string_view> EnumNames(Mode) {
    static constexpr std::string_view names[] = {"Walk", "Run", "Fly"};
    return names;
}

struct Range {
    float min = 0, max = 1;
    void Reflect(Reflector& r) {
        r.Field("min", min);
        r.Field("max", max);
    }
};

class Link : public Component {
    TWINRUN_COMPONENT("Test.Link")
public:
    int id = 0;
    Ref<SceneObject> other;
    void Reflect(Reflector& r) override {
        r.Field("id", id);
        r.Field("other", other);
    }
};

// Has a field of each kind the asset tests read and write: plain values, vectors, an enum, a
// nested struct, lists, and references to objects and to components.
class Probe : public Component {
    TWINRUN_COMPONENT("Test.Probe")
public:
    bool flag = false;
    int count = 0;
    float speed = 1;
    std::string label = "none";
    Vec2 size{0, 0};
    Vec3 offset{0, 0, 0};
    Vec4 weights{0, 0, 0, 0};
    Quat turn{1, 0, 0, 0};
    Color tint{1, 1, 1, 1};
    Mode mode = Mode::Walk;
    Range range;
    std::vector<float> steps;
    std::vector<Range> ranges;
    Ref<SceneObject> target;
    Ref<Link> link;
    std::vector<Ref<SceneObject>> targets;

    // These members are left out of Reflect, so they never appear in a template and a copy starts
    // with its own counts.
    int pressed = 0;
    int created = 0;
    int activated = 0;
    SceneObject* targetAtCreate = nullptr;
    Link* linkAtCreate = nullptr;
    float speedAtCreate = 0;

    void Reflect(Reflector& r) override {
        r.Field("flag", flag);
        r.Field("count", count);
        r.Field("speed", speed);
        r.Field("label", label);
        r.Field("size", size);
        r.Field("offset", offset);
        r.Field("weights", weights);
        r.Field("turn", turn);
        r.Field("tint", tint);
        r.Field("mode", mode);
        r.Field("range", range);
        r.Field("steps", steps);
        r.Field("ranges", ranges);
        r.Field("target", target);
        r.Field("link", link);
        r.Field("targets", targets);
        r.Handler("OnPressed", [this] { ++pressed; });
    }
    // Notes what the fields held at the first notice, so a test can tell values set before
    // OnCreate from values that arrive later.
    void OnCreate() override {
        ++created;
        targetAtCreate = target.Get();
        linkAtCreate = link.Get();
        speedAtCreate = speed;
    }
    void OnActivate() override { ++activated; }
};

// Runs for each test against the one shared registry, so the types are added again and again under
// the same names.
inline void RegisterFixtures() {
    ComponentRegistry::Instance().Add<Probe>();
    ComponentRegistry::Instance().Add<Link>();
}

// A content folder of its own for each test, removed afterwards.
class ContentFolder {
public:
    ContentFolder() : previous_(content::Root()) {
        static int counter = 0;
        // The process id keeps test programs running side by side apart, and the counter keeps the
        // tests of one process apart: with id 4711 the first two names end in -4711-1 and -4711-2.
        root_ = std::filesystem::temp_directory_path() /
                ("twinrun-assets-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(root_ / "resources");
        std::filesystem::create_directories(root_ / "scenes");
        content::SetRoot(root_);
        // Tests reuse names such as "Level", so whatever is cached from the previous root must go.
        assets::Resources::Clear();
    }
    ~ContentFolder() {
        assets::Resources::Clear();
        content::SetRoot(previous_);
        // With an error code, remove_all reports trouble without throwing, which a destructor must
        // not do.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    // Writes content/resources/<path>.<ext> and returns its full file name.
    std::string Resource(std::string_view path, std::string_view text, std::string_view ext = "json") const {
        return Write(content::ResourceFile(path, ext), text);
    }
    std::string Scene(std::string_view name, std::string_view text) const {
        return Write(content::SceneFile(name), text);
    }
    static std::string File(std::string_view path, std::string_view ext = "json") {
        return content::ResourceFile(path, ext).string();
    }

private:
    static std::string Write(const std::filesystem::path& file, std::string_view text) {
        // Paths such as "Elements/Coin" contain a folder, which must exist before the file can be
        // opened.
        std::filesystem::create_directories(file.parent_path());
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // when the caller gets the name.
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }
    std::filesystem::path previous_;
    std::filesystem::path root_;
};

// A world, a content folder and the fixture types; the log is captured rather than printed.
class AssetsTest : public ::testing::Test {
protected:
    AssetsTest() {
        RegisterFixtures();
        log::SetPrinting(false);
    }
    ~AssetsTest() override { log::SetPrinting(true); }

    // Destroyed in reverse order: the log capture goes first, then the content folder, and the
    // world last.
    World world;
    ContentFolder folder;
    LogCapture logged;
};

// Keeps the errors in the order they were logged and drops warnings, which a test has to look for
// in the capture itself.
inline std::vector<std::string> Errors(const LogCapture& capture) {
    std::vector<std::string> out;
    for (const auto& line : capture.Lines())
        if (line.level == LogLevel::Error) out.push_back(line.text);
    return out;
}

}  // namespace fixture
