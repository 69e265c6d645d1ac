/*
 * Checks the camera's mapping between world and screen, its choice of main camera, the drawing
 * order and the layer mask. Screen points are in pixels from the bottom-left corner, with z as the
 * distance along the view direction. The fixture fixes the screen at 540 by 960, and the expected
 * numbers follow from that size.
 */
#include "engine/render/Camera.h"
#include "engine/core/World.h"
#include "engine/render/Screen.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class CameraTest : public ::testing::Test {
protected:
    // The size is global state, so it is set anew for each test; the centre is then (270, 480).
    void SetUp() override { Screen::SetSize(540, 960); }

    Camera& MakeCamera(const char* name, Vec3 position, Vec3 euler = {0, 0, 0}) {
        SceneObject* o = world.CreateObject(name);
        o->GetTransform().SetPosition(position);
        o->GetTransform().SetEulerAngles(euler);
        return *o->AddComponent<Camera>();
    }

    World world;
};

void ExpectNear(Vec3 a, Vec3 b, float eps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

TEST_F(CameraTest, PointStraightAheadLandsInTheCentre) {
    struct Case {
        Vec3 position, euler;
    };
    for (const Case c : {Case{{0, 0, 0}, {0, 0, 0}}, Case{{3, 5, -10}, {35, 0, 0}}, Case{{-2, 1, 4}, {10, 120, 0}}}) {
        Camera& cam = MakeCamera("Cam", c.position, c.euler);
        // Seven units along the view direction, whatever the rotation, must give the centre pixel
        // and a depth of 7.
        const Vec3 ahead = c.position + cam.GetTransform().Forward() * 7.f;
        ExpectNear(cam.WorldToScreenPoint(ahead), {270, 480, 7}, 1e-3f);
        ExpectNear(cam.ScreenToWorldPoint({270, 480, 7}), ahead, 1e-4f);
    }
}

TEST_F(CameraTest, ScreenToWorldAndBackRoundTrips) {
    Camera& cam = MakeCamera("Cam", {1, 6, -8}, {30, 15, 0});
    cam.SetFieldOfView(50);
    const Vec3 points[] = {{0, 0, 5.5f}, {540, 960, 5.5f}, {100, 800, 1}, {400, 20, 150}, {270, 480, 0.3f}};
    for (Vec3 p : points) {
        const Vec3 world = cam.ScreenToWorldPoint(p);
        // The tolerance grows with depth, because float errors do: 0.002 up to a depth of 10, and
        // 0.03 at 150.
        ExpectNear(cam.WorldToScreenPoint(world), p, 2e-3f * std::max(1.f, p.z / 10));
    }
}

TEST_F(CameraTest, ScreenEdgesFollowTheVerticalFieldOfView) {
    // Origin at the bottom-left: the top edge at distance d is d * tan(fov / 2) above the axis.
    Camera& cam = MakeCamera("Cam", {0, 0, 0});
    cam.SetFieldOfView(90);
    // At 90 degrees tan(45) is 1, so the top edge is as high as the point is far: 10.
    ExpectNear(cam.ScreenToWorldPoint({270, 960, 10}), {0, 10, 10}, 1e-4f);
    ExpectNear(cam.ScreenToWorldPoint({270, 0, 10}), {0, -10, 10}, 1e-4f);
    // The width follows the aspect ratio 540 / 960.
    ExpectNear(cam.ScreenToWorldPoint({540, 480, 10}), {5.625f, 0, 10}, 1e-4f);
    // Half the width is 10 * 540 / 960 = 5.625.
    ExpectNear(cam.ScreenToWorldPoint({0, 480, 10}), {-5.625f, 0, 10}, 1e-4f);
}

TEST_F(CameraTest, RayStartsOnTheNearPlaneThroughThePoint) {
    Camera& cam = MakeCamera("Cam", {0, 2, -5}, {20, 0, 0});
    const Ray ray = cam.ScreenPointToRay({400, 300, 0});
    EXPECT_NEAR(glm::length(ray.direction), 1, 1e-5f);
    // The ray begins at the near plane, not at the camera's position.
    EXPECT_NEAR(cam.WorldToScreenPoint(ray.origin).z, cam.NearClipPlane(), 1e-4f);
    // A point further along the ray must fall on the same pixel, so the direction fits the
    // perspective and not just the start.
    const Vec3 far = ray.GetPoint(50);
    const Vec3 s = cam.WorldToScreenPoint(far);
    EXPECT_NEAR(s.x, 400, 1e-2f);
    EXPECT_NEAR(s.y, 300, 1e-2f);
}

TEST_F(CameraTest, TargetSizeRulesTheViewport) {
    Camera& cam = MakeCamera("Cam", {0, 0, 0});
    cam.SetTargetTexture(std::make_shared<RenderTarget>(256, 128));
    EXPECT_EQ(cam.PixelWidth(), 256);
    EXPECT_EQ(cam.PixelHeight(), 128);
    // The centre is now that of the 256 by 128 target, not of the screen.
    ExpectNear(cam.WorldToScreenPoint({0, 0, 3}), {128, 64, 3}, 1e-3f);
    // Without a target the camera goes back to the screen's size.
    cam.SetTargetTexture(nullptr);
    EXPECT_EQ(cam.PixelWidth(), 540);
}

TEST_F(CameraTest, MainCameraIsTheTaggedOneElseTheFirstActive) {
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera& first = MakeCamera("First", {0, 0, 0});
    Camera& tagged = MakeCamera("Tagged", {0, 0, 0});
    EXPECT_EQ(Camera::Main(), &first);
    tagged.Owner().SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(), &tagged);
    // Being tagged isn't enough: a disabled camera is passed over and the first active one takes
    // its place.
    tagged.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), &first);
    first.Owner().SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(CameraTest, CamerasDrawInDepthOrder) {
    Camera& a = MakeCamera("A", {0, 0, 0});
    Camera& b = MakeCamera("B", {0, 0, 0});
    Camera& c = MakeCamera("C", {0, 0, 0});
    a.SetDepth(5);
    b.SetDepth(-1);
    c.SetDepth(5);
    std::vector<Camera*> order;
    Camera::AllCameras(world, order);
    // Lowest depth comes first; the two at depth 5 keep the order they were created in.
    EXPECT_EQ(order, (std::vector<Camera*>{&b, &a, &c}));
}

TEST_F(CameraTest, CullingMaskSelectsLayers) {
    Camera& cam = MakeCamera("Cam", {0, 0, 0});
    EXPECT_TRUE(cam.Draws(0));
    // By default the lowest and the highest of the 32 layer bits are both set.
    EXPECT_TRUE(cam.Draws(31));
    cam.SetCullingMask(1 << 5);
    EXPECT_TRUE(cam.Draws(5));
    EXPECT_FALSE(cam.Draws(0));
}
