// Content values no frame can use are refused where the content is read, with the file, the
// object and the field in the error, and the setting keeps its value: particle loops and counts,
// road points, object poses.
#include "LevelsFixture.h"

#include "engine/assets/Builder.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "track/Path.h"
#include "track/RoadPiece.h"

#include <functional>

namespace levelstest {
namespace {

// The component types are registered before a test builds anything, since the content refers to
// them by type name.
struct ContentLimits : ::testing::Test {
    ContentLimits() {
        RegisterAllComponents();
        framework::RegisterComponents();
        track::RegisterTrackComponents();
        Jellomo::RegisterComponents();
    }
    // One object with these components, built as a content file named "limits.json".
    SceneObject* Build(const std::string& components, const std::string& pose = "") {
        // The pose is spliced in right after the name and so must start with its own comma;
        // components is the inside of the array and may be empty. A pose of ,"position":[1,0,0]
        // with no components gives {"name":"Thing","position":[1,0,0],"components":[]}.
        const std::string text = R"({"name":"Thing")" + pose + R"(,"components":[)" + components + "]}";
        JsonNode node;
        EXPECT_TRUE(json::ParseObject(text, node)) << text;
        assets::Builder builder(world);
        // The object is built under the file name registered here, which is the name ExpectRefused
        // looks for. It lives in the fixture's world, and the tests that loop over cases destroy
        // it before the next one.
        SceneObject* built = builder.Build(node, nullptr, builder.AddFile("limits.json"));
        builder.Finish();
        return built;
    }
    // The one error line, which names the file, the object, the component and the field.
    void ExpectRefused(std::string_view where) const {
        // Counts the errors captured since the last Clear, so a test clears the log just before
        // the build it wants to judge. Lines of other levels are passed over; a second error fails
        // the check even if it names the right field.
        int errors = 0;
        for (const LogLine& line : log.Lines())
            if (line.level == LogLevel::Error) {
                ++errors;
                EXPECT_NE(line.text.find("limits.json"), std::string::npos) << line.text;
                EXPECT_NE(line.text.find(where), std::string::npos) << line.text;
            }
        EXPECT_EQ(errors, 1) << where;
    }

    World world;
    LogCapture log;
};

TEST_F(ContentLimits, ParticleLoopsAndCountsNoFrameCouldRunAreRefused) {
    struct Case {
        const char* settings;
        const char* where;
    };
    // The first case shows the danger: a looping effect 1e-30 seconds long would have to restart
    // about 1.7e28 times within one frame of 1/60 second.
    const Case cases[] = {
        {R"("duration":1e-30,"looping":true,"playOnStart":true)", "ParticleSystem: duration"},
        {R"("duration":0.005)", "ParticleSystem: duration"},
        {R"("duration":-1)", "ParticleSystem: duration"},
        {R"("burstCount":1000000000,"playOnStart":true)", "ParticleSystem: burstCount"},
        {R"("burstCount":-5)", "ParticleSystem: burstCount"},
        {R"("maxParticles":100000)", "ParticleSystem: maxParticles"},
    };
    for (const Case& c : cases) {
        log.Clear();
        SceneObject* o = Build(std::string(R"({"type":"ParticleSystem",)") + c.settings + "}");
        ASSERT_NE(o, nullptr);
        ExpectRefused(c.where);
        // A refused setting does not cost the object its component: it is still there, with the
        // default burst of 20, and can be played.
        auto* fx = o->GetComponent<ParticleSystem>();
        EXPECT_EQ(fx->BurstCount(), 20) << c.settings;
        fx->Play();
        world.Frame(1 / 60.f);
        // Forty leaves room for two bursts of 20, so a refused count of 1000000000 that got
        // through would show here.
        EXPECT_LE(fx->ParticleCount(), 40) << c.settings;
        world.Destroy(o);
    }
    log.Clear();
    // Values at the edge of what is accepted: a duration of 0.01 passes where 0.005 was refused,
    // and counts of 4096 pass without a line in the log.
    SceneObject* usable = Build(R"({"type":"ParticleSystem","duration":0.01,"burstCount":4096,"maxParticles":4096})");
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(usable->GetComponent<ParticleSystem>()->BurstCount(), 4096);
}

TEST_F(ContentLimits, RoadPointsFarOutOrTooManyAreRefusedAndTheRoadStaysEmpty) {
    std::string many;
    // Writes 257 points one unit apart along z, from 0 to 256. Each lies well within range, so
    // only their number can be the reason for the refusal.
    for (int i = 0; i < 257; ++i) many += (i ? "," : "") + std::string("[0,0,") + std::to_string(i) + "]";
    const std::string cases[] = {"[[0,0,0],[0,0,1e9]]", "[[0,0,0],[1e30,0,0],[0,0,20]]", "[[0,0,0],[0,-100001,0]]",
                                 "[" + many + "]"};
    for (const std::string& points : cases) {
        log.Clear();
        // One bad point refuses the whole list: the second case has two usable points beside the
        // one at 1e30, and the road still ends up with none.
        SceneObject* o = Build(R"({"type":"RoadCreator.GroupPath","points":)" + points + "}");
        ASSERT_NE(o, nullptr);
        ExpectRefused("RoadCreator.GroupPath: points");
        auto* road = o->GetComponent<RoadCreator::GroupPath>();
        EXPECT_TRUE(road->points.empty()) << points.substr(0, 40);
        // Init has to cope with a road left without points, and gives it length 0.
        road->Init();
        EXPECT_EQ(road->Length(), 0);
        world.Destroy(o);
    }
    log.Clear();
    // A coordinate of exactly -100000 is accepted, while -100001 above is not. The line is 10
    // long; with points 0.5 apart that makes 21, and counting points instead of gaps gives 21 *
    // 0.5 = 10.5.
    SceneObject* usable = Build(R"({"type":"RoadCreator.GroupPath","points":[[0,0,-100000],[0,0,-99990]]})");
    EXPECT_TRUE(log.Lines().empty());
    usable->GetComponent<RoadCreator::GroupPath>()->Init();
    EXPECT_FLOAT_EQ(usable->GetComponent<RoadCreator::GroupPath>()->Length(), 10.5f);
}

TEST_F(ContentLimits, PlayValuesNoLevelCouldUseAreRefusedAndTheSettingKeepsItsValue) {
    using Road = RoadCreator::GroupPath;
    using Getter = std::function<float(SceneObject&)>;
    // Each getter reads one setting as a float, so a single table can cover different component
    // types. The cases hold pointers to these getters, which therefore must stay alive as long as
    // the table.
    const Getter speed = [](SceneObject& o) { return o.GetComponent<Road>()->Speed(); };
    const Getter thickness = [](SceneObject& o) { return o.GetComponent<Road>()->thickness; };
    const Getter corner = [](SceneObject& o) { return o.GetComponent<Road>()->turnCurvePercent; };
    const Getter points = [](SceneObject& o) { return static_cast<float>(o.GetComponent<Road>()->points.size()); };
    const Getter lifetime = [](SceneObject& o) { return o.GetComponent<ParticleSystem>()->StartLifetime(); };
    const Getter particleSpeed = [](SceneObject& o) { return o.GetComponent<ParticleSystem>()->StartSpeed(); };
    const Getter sphere = [](SceneObject& o) { return o.GetComponent<SphereCollider>()->Radius(); };
    const Getter capsule = [](SceneObject& o) { return o.GetComponent<CapsuleCollider>()->Radius(); };
    struct Case {
        const char* type;
        const char* setting;
        const char* where;
        const Getter* value;
        // The value expected after the refusal; a negative number means that it is read from a
        // component built without the setting.
        float kept;
    };
    const Case cases[] = {
        {"RoadCreator.GroupPath", R"("speed":0)", "RoadCreator.GroupPath: speed", &speed, 10},
        {"RoadCreator.GroupPath", R"("speed":-10)", "RoadCreator.GroupPath: speed", &speed, 10},
        {"RoadCreator.GroupPath", R"("speed":1e30)", "RoadCreator.GroupPath: speed", &speed, 10},
        {"RoadCreator.GroupPath", R"("points":[])", "RoadCreator.GroupPath: points", &points, 0},
        {"RoadCreator.GroupPath", R"("points":[[0,0,0]])", "RoadCreator.GroupPath: points", &points, 0},
        {"RoadCreator.GroupPath", R"("thickness":-1)", "RoadCreator.GroupPath: thickness", &thickness, 5},
        {"RoadCreator.GroupPath", R"("thickness":1e30)", "RoadCreator.GroupPath: thickness", &thickness, 5},
        {"RoadCreator.GroupPath", R"("turnCurvePercent":-0.5)", "RoadCreator.GroupPath: turnCurvePercent", &corner,
         0.2f},
        {"RoadCreator.GroupPath", R"("turnCurvePercent":1e30)", "RoadCreator.GroupPath: turnCurvePercent", &corner,
         0.2f},
        {"ParticleSystem", R"("startLifetime":-5)", "ParticleSystem: startLifetime", &lifetime, -1},
        {"ParticleSystem", R"("startLifetime":1e30)", "ParticleSystem: startLifetime", &lifetime, -1},
        {"ParticleSystem", R"("startSpeed":1e38)", "ParticleSystem: startSpeed", &particleSpeed, -1},
        {"SphereCollider", R"("radius":-1)", "SphereCollider: radius", &sphere, -1},
        {"SphereCollider", R"("radius":1e30)", "SphereCollider: radius", &sphere, -1},
        {"CapsuleCollider", R"("radius":-1)", "CapsuleCollider: radius", &capsule, -1},
    };
    for (const Case& c : cases) {
        // kept -1: the engine's default, as a component read without the setting has it.
        const std::string type = std::string(R"({"type":")") + c.type + R"(")";
        // A road under test gets two usable points, so that the tested setting is the only thing
        // left to refuse.
        const std::string road =
            std::string(c.type) == "RoadCreator.GroupPath" ? R"(,"points":[[0,0,0],[0,0,10]])" : "";
        // This object is built before the log is cleared, so nothing it logs counts towards the
        // one expected error. Its value must be read before it is destroyed.
        SceneObject* plain = Build(type + "}");
        const float kept = c.kept >= 0 ? c.kept : (*c.value)(*plain);
        world.Destroy(plain);
        log.Clear();
        const std::string setting = std::string(c.setting);
        // The rfind call asks whether the setting starts with "points". Such a case brings its own
        // list, so the usable points are left out and the key does not appear twice.
        SceneObject* o = Build(type + (setting.rfind(R"("points")", 0) == 0 ? "" : road) + "," + setting + "}");
        ASSERT_NE(o, nullptr);
        ExpectRefused(c.where);
        EXPECT_EQ((*c.value)(*o), kept) << c.setting;
        world.Destroy(o);
    }
    log.Clear();
    // Values that must still pass: speed 1000, a corner share of 1, and zero for thickness and
    // radius, where only negative numbers are refused at the low end.
    SceneObject* usable = Build(R"({"type":"RoadCreator.GroupPath","speed":1000,"thickness":0,"turnCurvePercent":1,)"
                                R"("points":[[0,0,0],[0,0,10]]},{"type":"SphereCollider","radius":0})");
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(usable->GetComponent<Road>()->Speed(), 1000);
}

TEST_F(ContentLimits, ObjectPosesOutsideTheSaneRangeAreRefused) {
    struct Case {
        const char* pose;
        const char* where;
    };
    // The second position is just one unit past the largest accepted distance; the first and the
    // scale are far beyond use.
    const Case cases[] = {
        {R"(,"position":[1e30,0,0])", "Thing: position"},
        {R"(,"position":[0,-100001,0])", "Thing: position"},
        {R"(,"scale":[1,1e9,1])", "Thing: scale"},
    };
    for (const Case& c : cases) {
        log.Clear();
        SceneObject* o = Build("", c.pose);
        ASSERT_NE(o, nullptr);
        ExpectRefused(c.where);
        // The refused field leaves the object at its default pose, position 0 and scale 1, and the
        // object itself is still built.
        EXPECT_EQ(o->GetTransform().LocalPosition(), Vec3(0));
        EXPECT_EQ(o->GetTransform().LocalScale(), Vec3(1));
        world.Destroy(o);
    }
    log.Clear();
    // The limit itself is accepted, with either sign, and arrives unchanged.
    SceneObject* far = Build("", R"(,"position":[100000,-100000,0])");
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(far->GetTransform().LocalPosition(), Vec3(100000, -100000, 0));
}

// Built in code (not read), a line too long or a segment too far out is still bounded.
TEST(CentreLineLimits, LinesTooLongAreNotBuiltAndSegmentsTakeABoundedNumberOfSamples) {
    track::CentreLine line;
    const Vec3 longWay[] = {Vec3(0), Vec3(0, 0, 30000), Vec3(30000, 0, 30000)};
    EXPECT_FALSE(line.Build(longWay, 0.2f));
    EXPECT_TRUE(line.evenlySpacedPoints.empty());
    EXPECT_EQ(line.length, 0);
    const Vec3 shortWay[] = {Vec3(0), Vec3(0, 0, 10)};
    EXPECT_TRUE(line.Build(shortWay, 0.2f));
    // The same object builds a usable line after the refusal: 10 units with a point every 0.5,
    // both ends included, are 21 points.
    EXPECT_EQ(line.evenlySpacedPoints.size(), 21u);

    track::LinearPath path;
    // At 0.5 apart a segment of 1e9 would need about 2e9 points; the path stops at 2^20 steps,
    // which with the starting point makes 1048577.
    const Vec3 far[] = {Vec3(0), Vec3(0, 0, 1e9f)};
    path.Create(far, 0.5f, 10);
    EXPECT_EQ(path.EvenlyPoints().size(), static_cast<std::size_t>(1 << 20) + 1);
}

}  // namespace
}  // namespace levelstest
