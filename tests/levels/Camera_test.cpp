// What the blob game's cameras show over whole runs of real levels: the figure whole in view at the
// road's edge at every screen size, and no camera inside the track's geometry, landing included.
#include "Players.h"

#include "jellomo/Character.h"

#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

#include <array>

namespace levelstest {
namespace {

using Jellomo::Gameplay;

// The three low bits of i choose the side on x, y and z: i = 5 (binary 101) gives the signs (1,
// -1, 1). Each corner goes through the transform by itself, so a turned renderer gives its turned
// box and not a larger upright one.
std::array<Vec3, 8> WorldCorners(const Renderer& r) {
    const Bounds b = r.LocalBounds();
    std::array<Vec3, 8> corners;
    for (int i = 0; i < 8; ++i) {
        const Vec3 sign{i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f};
        corners[static_cast<std::size_t>(i)] = r.GetTransform().TransformPoint(b.center + b.extents * sign);
    }
    return corners;
}

// Renderers whose drawn mesh holds the point, with the near plane's distance as a margin.
bool InsideAnyMesh(World& world, Vec3 point, float margin, std::string* what) {
    // The point is taken into each renderer's local space and tested against its local box there.
    // The first hit ends the search, and what is written only then.
    std::vector<Renderer*> renderers;
    world.FindAll(renderers);
    for (Renderer* r : renderers) {
        Bounds b = r->LocalBounds();
        const Vec3 scale = r->GetTransform().LossyScale();
        // The margin is a world distance and the box is local, so it is divided by the scale: 0.3
        // at scale 2 widens the local box by 0.15 on each side. The absolute value keeps a
        // mirrored axis from shrinking the box instead.
        b.extents += Vec3(margin / std::fabs(scale.x), margin / std::fabs(scale.y), margin / std::fabs(scale.z));
        if (b.Contains(r->GetTransform().InverseTransformPoint(point))) {
            *what = r->Owner().Name();
            return true;
        }
    }
    return false;
}

// Holds the options both camera tests share; level and seed are left for each test to set before
// Play. The preferences are declared ahead of the run, so they are destroyed after it.
struct CameraRun : ::testing::Test {
    CameraRun() {
        run.options.game = "blob";
        run.options.headless = true;
        run.options.frames = 4000;
        run.options.prefsFile = prefs.path.string();
    }
    TempPrefs prefs;
    BlobRun run;
};

struct EdgeCase {
    int width, height;
    float side;  // the head's target: beyond the edge, so the keys stop it there
};
class FigureAtTheEdge : public CameraRun, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(FigureAtTheEdge, StaysWholeInView) {
    const EdgeCase c = GetParam();
    run.options.level = 1;
    run.options.seed = 1;
    run.options.size = {c.width, c.height};
    PlannedPlayer player({{0, 0, c.side}});
    int framesAtTheEdge = 0, framesCut = 0;
    run.onFrame = [&](app::Session& s) {
        player.Frame(s);
        Gameplay* game = Gameplay::Instance();
        if (!game || !game->IsPlaying() || game->Finished) return;
        const Jellomo::Character* character = game->Character();
        // Frames before the head has come out to the edge, on either side, are left out of both
        // counts.
        if (std::fabs(character->Head()->LocalPosition().x) < 2.79f) return;
        ++framesAtTheEdge;
        const Camera* camera = game->cameraController->Owner().GetComponent<Camera>();
        std::vector<Renderer*> body;
        character->Blob()->Owner().GetComponentsInChildren(body);
        bool cut = false;
        for (const Renderer* r : body)
            for (Vec3 corner : WorldCorners(*r)) {
                // Viewport coordinates run from 0 to 1 across the screen, so one corner outside
                // that range on x or y marks the figure as cut.
                const Vec3 v = camera->WorldToViewportPoint(corner);
                cut = cut || v.x < 0 || v.x > 1 || v.y < 0 || v.y > 1;
            }
        // A frame counts once, however many corners or renderers are outside.
        if (cut) ++framesCut;
    };
    run.Play();
    // Without this minimum the next check would also pass for a run in which the figure stayed
    // away from the edge.
    EXPECT_GT(framesAtTheEdge, 300);
    EXPECT_EQ(framesCut, 0) << "of " << framesAtTheEdge << " frames at the edge";
}

INSTANTIATE_TEST_SUITE_P(Sizes, FigureAtTheEdge,
                         ::testing::Values(EdgeCase{540, 960, 9}, EdgeCase{540, 960, -9}, EdgeCase{360, 780, 9},
                                           EdgeCase{1080, 1920, -9}, EdgeCase{960, 540, 9}),
                         [](const auto& info) {
                             // The side belongs in the name because 540x960 is listed twice, and
                             // test names within a suite must differ: 540x960Right and
                             // 540x960Left.
                             const EdgeCase c = info.param;
                             return std::to_string(c.width) + "x" + std::to_string(c.height) +
                                    (c.side > 0 ? "Right" : "Left");
                         });

struct LandingCase {
    int level;
    std::uint32_t seed;
};
class CamerasOfARun : public CameraRun, public ::testing::WithParamInterface<LandingCase> {};

// Levels 3 and 5 land from their bonus stretch, under its balloons; level 1 from the gate corridor.
TEST_P(CamerasOfARun, StayOutOfTheTracksGeometryToTheEnd) {
    run.options.level = GetParam().level;
    run.options.seed = GetParam().seed;
    LookAheadPlayer player;
    int landingFrames = 0;
    std::vector<std::string> inside;
    run.onFrame = [&](app::Session& s) {
        player.Frame(s);
        const Gameplay* game = Gameplay::Instance();
        // Frames without a game or still in the Init state are skipped; from then on the cameras
        // are checked in each frame, after the finish too.
        if (!game || game->StateManager().IsIn(Gameplay::GameState::Init)) return;
        if (game->Finished) ++landingFrames;
        // The cameras are looked up anew each frame, so one that appears during the run is checked
        // as well.
        std::vector<Camera*> cameras;
        s.GetWorld().FindAll(cameras);
        for (const Camera* camera : cameras) {
            std::string what;
            // Hits are collected, not asserted on the spot, so a failure reports how many there
            // were and where the first one was.
            if (InsideAnyMesh(s.GetWorld(), camera->GetTransform().Position(), camera->NearClipPlane(), &what))
                inside.push_back(std::to_string(s.Frames()) + ": " + camera->Owner().Name() + " in " + what);
        }
    };
    const app::ReportJson report = run.Play();
    EXPECT_EQ(report.at("blob").at("state"), "Win");
    // Shows that the run went on well past the finish, so the landing was really among the frames
    // checked.
    EXPECT_GT(landingFrames, 120);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(inside.empty()) << inside.size() << " frames, first " << inside.front();
}

INSTANTIATE_TEST_SUITE_P(Levels, CamerasOfARun,
                         ::testing::Values(LandingCase{1, 1}, LandingCase{1, 2}, LandingCase{3, 1}, LandingCase{3, 2},
                                           LandingCase{5, 1}),
                         [](const auto& info) {
                             return "Level" + std::to_string(info.param.level) + "Seed" +
                                    std::to_string(info.param.seed);
                         });

}  // namespace
}  // namespace levelstest
