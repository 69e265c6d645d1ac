// Scene presets of the rendered look: fog, the reference camera and light; the custom cursor and
// depth rendering.
#include "tools/Environment.h"

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct EnvironmentTest : ::testing::Test {
    World world;

    // Call it before the first frame, since that frame is when the override tests expect the
    // reference settings to arrive. The tag is set as well as the name, and no test hands this
    // camera to the settings object.
    Camera* MainCamera() {
        SceneObject* o = world.CreateObject("Main Camera");
        o->SetTag("MainCamera");
        return o->AddComponent<Camera>();
    }
    // Settings on a turned, moved object, with an inactive reference camera and light among its
    // children (scene data keeps them switched off).
    tools::EnvironmentSettings* Make(void (*setUp)(tools::EnvironmentSettings&)) {
        // setUp changes the fields between BeginConstruction and EndConstruction, so the component
        // already has its test values when it comes alive. Setting them after EndConstruction
        // could be too late for anything it does on waking.
        SceneObject* root = world.BeginConstruction("Environment");
        // The offset and quarter turn make local and world values differ, so a copy that mixes
        // them up fails. With the holder at its parent's origin, the view's local (1, 2, 3)
        // becomes (13, 2, -1) in the world.
        root->GetTransform().SetPosition({10, 0, 0});
        root->GetTransform().SetRotation(glm::angleAxis(glm::radians(90.f), Vec3(0, 1, 0)));
        auto* env = root->AddComponent<tools::EnvironmentSettings>();
        setUp(*env);
        SceneObject* holder = world.CreateObject("Config", &root->GetTransform());
        SceneObject* view = world.CreateObject("View", &holder->GetTransform());
        view->GetTransform().SetLocalPosition({1, 2, 3});
        view->GetTransform().SetLocalRotation(glm::angleAxis(glm::radians(30.f), Vec3(1, 0, 0)));
        auto* config = view->AddComponent<Camera>();
        // The camera tests repeat these values as literals in their expectations, so a change here
        // has to be made there too.
        config->SetClearFlags(ClearFlags::DepthOnly);
        config->SetBackgroundColor(Color(0.1f, 0.2f, 0.3f, 1));
        config->SetFieldOfView(42);
        config->SetNearClipPlane(0.5f);
        config->SetFarClipPlane(321);
        SceneObject* sun = world.CreateObject("Sun", &holder->GetTransform());
        sun->GetTransform().SetLocalRotation(glm::angleAxis(glm::radians(50.f), Vec3(1, 0, 0)));
        auto* light = sun->AddComponent<Light>();
        light->SetColor(Color(1, 0.5f, 0.25f, 1));
        light->SetIntensity(2.5f);
        // Switching off the holder makes the camera and light below it inactive without touching
        // their own flags. The component must therefore search inactive children too, as no test
        // assigns cameraConfig or lightConfig by hand.
        holder->SetActive(false);
        world.EndConstruction(*root);
        return env;
    }
    // A quaternion and its negative are the same rotation, hence the absolute value. The dot
    // product is the cosine of half the angle between the two, so a tolerance of 1e-5 allows about
    // half a degree.
    static void Near(Quat a, Quat b) { EXPECT_NEAR(std::abs(glm::dot(a, b)), 1, 1e-5f); }
};

TEST_F(EnvironmentTest, TheFogComesFromTheSettingsDefaultsIncluded) {
    // The empty setUp leaves every field at its default, so the values below pin the defaults of
    // EnvironmentSettings as they reach the world's render settings.
    Make([](tools::EnvironmentSettings&) {});
    world.Frame(1 / 60.f);
    const RenderSettings& defaults = RenderSettings::Of(world);
    EXPECT_FALSE(defaults.fog);
    EXPECT_EQ(defaults.fogMode, FogMode::Linear);
    EXPECT_FLOAT_EQ(defaults.fogStartDistance, 50);
    EXPECT_FLOAT_EQ(defaults.fogEndDistance, 200);
    EXPECT_FLOAT_EQ(defaults.fogDensity, 0.004f);

    // Render settings belong to a world, so a second one starts without the values that the first
    // frame above applied.
    World other;
    SceneObject* o = other.CreateObject("Environment");
    auto* env = o->AddComponent<tools::EnvironmentSettings>();
    env->fog = true;
    env->fogMode = FogMode::ExponentialSquared;
    env->fogColor = Color(0.2f, 0.3f, 0.4f, 1);
    env->fogStart = 12;
    env->fogEnd = 34;
    env->fogDensity = 0.05f;
    // Called directly with no frame run, which shows that ApplyFog alone carries every field
    // across.
    env->ApplyFog();
    const RenderSettings& set = RenderSettings::Of(other);
    EXPECT_TRUE(set.fog);
    EXPECT_EQ(set.fogMode, FogMode::ExponentialSquared);
    EXPECT_EQ(set.fogColor, Color(0.2f, 0.3f, 0.4f, 1));
    EXPECT_FLOAT_EQ(set.fogStartDistance, 12);
    EXPECT_FLOAT_EQ(set.fogEndDistance, 34);
    EXPECT_FLOAT_EQ(set.fogDensity, 0.05f);
}

TEST_F(EnvironmentTest, TheReferenceCameraIsCopiedOntoTheMainCameraWhenAskedFor) {
    Camera* main = MainCamera();
    tools::EnvironmentSettings* env = Make([](tools::EnvironmentSettings& e) { e.overrideCanmeraSettings = true; });
    world.Frame(1 / 60.f);
    ASSERT_TRUE(env->cameraConfig);
    Transform& config = env->cameraConfig->GetTransform();
    // Position is compared in world space while the rotation below is compared in local space; the
    // turned root makes that difference matter.
    EXPECT_NEAR(glm::distance(main->GetTransform().Position(), config.Position()), 0, 1e-4f);
    Near(main->GetTransform().LocalRotation(), config.LocalRotation());  // the local turn, not the world one
    EXPECT_EQ(main->ClearFlags(), ClearFlags::DepthOnly);
    EXPECT_EQ(main->BackgroundColor(), Color(0.1f, 0.2f, 0.3f, 1));
    EXPECT_FLOAT_EQ(main->FieldOfView(), 42);
    EXPECT_FLOAT_EQ(main->NearClipPlane(), 0.5f);
    EXPECT_FLOAT_EQ(main->FarClipPlane(), 321);

    // An explicitly passed camera gets the settings too, although it lacks the tag and was created
    // after the first frame.
    Camera* given = world.CreateObject("Other")->AddComponent<Camera>();
    env->ApplyCameraSettings(given);
    EXPECT_FLOAT_EQ(given->FieldOfView(), 42);
}

// The reference camera and light exist here as well, so only the two override flags, left off, can
// keep their values from being copied.
TEST_F(EnvironmentTest, WithoutTheOverrideTheCameraAndLightKeepTheirOwnSettings) {
    Camera* main = MainCamera();
    const float fov = main->FieldOfView();
    tools::EnvironmentSettings* env = Make([](tools::EnvironmentSettings&) {});
    Light* light = world.CreateObject("Light")->AddComponent<Light>();
    light->SetIntensity(0.7f);
    world.Frame(1 / 60.f);
    // The direct call has to respect the flag as well: the intensity stays 0.7 rather than
    // becoming the reference light's 2.5.
    env->ApplyLightSettings(light);
    EXPECT_FLOAT_EQ(main->FieldOfView(), fov);
    EXPECT_EQ(main->GetTransform().Position(), Vec3(0, 0, 0));
    EXPECT_FLOAT_EQ(light->Intensity(), 0.7f);
}

TEST_F(EnvironmentTest, TheReferenceLightIsCopiedOntoAGivenLight) {
    tools::EnvironmentSettings* env = Make([](tools::EnvironmentSettings& e) { e.overrideLightSettings = true; });
    world.Frame(1 / 60.f);
    env->ApplyLightSettings(nullptr);  // nothing to copy onto
    Light* light = world.CreateObject("Light")->AddComponent<Light>();
    env->ApplyLightSettings(light);
    ASSERT_TRUE(env->lightConfig);
    Near(light->GetTransform().LocalRotation(), glm::angleAxis(glm::radians(50.f), Vec3(1, 0, 0)));
    EXPECT_EQ(light->Color(), Color(1, 0.5f, 0.25f, 1));
    EXPECT_FLOAT_EQ(light->Intensity(), 2.5f);
}

TEST_F(EnvironmentTest, TheCursorIsHiddenAndFollowsTheMouse) {
    SceneObject* root = world.BeginConstruction("Cursor");
    auto* cursor = root->AddComponent<tools::CustomCursor>();
    // The graphic is assigned before EndConstruction because it is expected to be inactive right
    // after it, before any frame has run.
    cursor->customCursor = world.CreateObject("Graphic", &root->GetTransform());
    world.EndConstruction(*root);
    EXPECT_FALSE(cursor->customCursor->ActiveSelf());
    InputEvent move;
    move.kind = InputEvent::Kind::PointerMove;
    move.position = {120, 340};
    // Enqueue only stores the event; the next Frame delivers it and lets the cursor component read
    // the new pointer position.
    world.GetSystem<InputSystem>().Enqueue(move);
    world.Frame(1 / 60.f);
    // Pointer coordinates are used as world units without conversion, with z at 0, and the graphic
    // moves even though it was switched off above.
    EXPECT_EQ(cursor->customCursor->GetTransform().Position(), Vec3(120, 340, 0));
}

TEST_F(EnvironmentTest, DepthRenderingIsSwitchedOnForTheCameraOnTheSameObject) {
    SceneObject* o = world.CreateObject("Camera");
    auto* camera = o->AddComponent<Camera>();
    o->AddComponent<tools::EnableDepth>();
    // Adding EnableDepth changes nothing by itself; the switch happens during the first frame.
    ASSERT_FALSE(camera->DepthTextureEnabled());
    world.Frame(1 / 60.f);
    EXPECT_TRUE(camera->DepthTextureEnabled());
}

}  // namespace
