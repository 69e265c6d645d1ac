/*
 * Checks the triangles an Image puts in the UI draw list for its fill settings. The first test
 * reuses one image: it sets the fill, rebuilds the list, and compares the area and bounding box
 * that Measure works out with values found by hand. The list has to be rebuilt after every change,
 * since the checks read what the last build left. The second test looks at texture coordinates,
 * which area and bounds cannot judge.
 */
#include "UiFixture.h"

#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace engine::ui::testing {
namespace {

struct Shape {
    float area = 0;
    Rect bounds;
    std::size_t triangles = 0;
};

// Areas are added unsigned, so winding does not matter, but overlapping triangles count twice: a
// fan with an overlap or a gap misses the expected area even when its bounds are right. An empty
// list gives all zeros.
Shape Measure(const DrawList2D& list) {
    Shape s;
    const auto& v = list.Vertices();
    const auto& idx = list.Indices();
    Vec2 low(1e30f), high(-1e30f);
    // Written as i + 2 < size() because size() - 2 would wrap round on an empty list.
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
        const Vec2 a = v[idx[i]].position, b = v[idx[i + 1]].position, c = v[idx[i + 2]].position;
        s.area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
        for (Vec2 p : {a, b, c}) low = glm::min(low, p), high = glm::max(high, p);
        ++s.triangles;
    }
    if (s.triangles) s.bounds = Rect{low.x, low.y, high.x - low.x, high.y - low.y};
    return s;
}

class FillGeometry : public UiFixture {};

// A 200 x 100 image in the middle of a 1080 x 1920 screen: x 440..640, y 910..1010.
TEST_F(FillGeometry, FillAmountsCutTheExpectedShapes) {
    auto* image = AddRectWith<Image>(canvasObject, "fill", {0, 0}, {200, 100});
    struct Case {
        const char* name;
        FillMethod method;
        int origin;
        bool clockwise;
        float amount;
        float area;
        Rect bounds;
    };
    // The eighth turn follows a true 45 degree ray: from the centre (540, 960) it leaves through
    // the top edge at (590, 1010), so the area is 50 * 50 / 2 = 1250. Three quarters has the same
    // bounds as the full image, and only its area, 3 * 5000, shows the missing quadrant.
    const Case cases[] = {
        {"whole", FillMethod::None, 0, true, 0.3f, 20000, {440, 910, 200, 100}},
        {"half from the left", FillMethod::Horizontal, kFillLeft, true, 0.5f, 10000, {440, 910, 100, 100}},
        {"half from the right", FillMethod::Horizontal, kFillRight, true, 0.5f, 10000, {540, 910, 100, 100}},
        {"quarter from the top", FillMethod::Vertical, kFillTop, true, 0.25f, 5000, {440, 985, 200, 25}},
        {"over-full", FillMethod::Horizontal, kFillLeft, true, 1.5f, 20000, {440, 910, 200, 100}},
        {"radial quarter from the top, clockwise",
         FillMethod::Radial360,
         kRadialTop,
         true,
         0.25f,
         5000,
         {540, 960, 100, 50}},
        {"radial quarter from the top, anticlockwise",
         FillMethod::Radial360,
         kRadialTop,
         false,
         0.25f,
         5000,
         {440, 960, 100, 50}},
        {"radial half from the bottom, clockwise",
         FillMethod::Radial360,
         kRadialBottom,
         true,
         0.5f,
         10000,
         {440, 910, 100, 100}},
        {"radial eighth from the top", FillMethod::Radial360, kRadialTop, true, 0.125f, 1250, {540, 960, 50, 50}},
        {"radial three quarters from the right",
         FillMethod::Radial360,
         kRadialRight,
         true,
         0.75f,
         15000,
         {440, 910, 200, 100}},
        {"radial full", FillMethod::Radial360, kRadialTop, true, 1, 20000, {440, 910, 200, 100}},
    };
    for (const Case& c : cases) {
        image->SetFillMethod(c.method);
        image->SetFillOrigin(c.origin);
        image->SetFillClockwise(c.clockwise);
        image->SetFillAmount(c.amount);
        Ui().BuildDrawList();
        const Shape s = Measure(Ui().GetDrawList());
        EXPECT_NEAR(s.area, c.area, 0.5f) << c.name;
        EXPECT_NEAR(s.bounds.x, c.bounds.x, 1e-2) << c.name;
        EXPECT_NEAR(s.bounds.y, c.bounds.y, 1e-2) << c.name;
        EXPECT_NEAR(s.bounds.width, c.bounds.width, 1e-2) << c.name;
        EXPECT_NEAR(s.bounds.height, c.bounds.height, 1e-2) << c.name;
    }
    // A quarter fan is two triangles meeting at the centre, through the corner it passes.
    image->SetFillMethod(FillMethod::Radial360);
    image->SetFillOrigin(kRadialTop);
    image->SetFillClockwise(true);
    image->SetFillAmount(0.25f);
    Ui().BuildDrawList();
    // Around the centre the outline runs (540, 1010), (640, 1010), (640, 960).
    EXPECT_EQ(Measure(Ui().GetDrawList()).triangles, 2u);
    EXPECT_EQ(Ui().GetDrawList().Vertices()[0].position, Vec2(540, 960));

    // Zero must leave no geometry at all; triangles without area would still pass an area check.
    for (FillMethod m : {FillMethod::Horizontal, FillMethod::Radial360}) {
        image->SetFillMethod(m);
        image->SetFillAmount(0);
        Ui().BuildDrawList();
        EXPECT_TRUE(Ui().GetDrawList().Empty());
    }
}

TEST_F(FillGeometry, HorizontalFillCropsTheSpriteRatherThanSquashingIt) {
    auto* image = AddRectWith<Image>(canvasObject, "fill", {0, 0}, {200, 100});
    image->SetFillMethod(FillMethod::Horizontal);
    image->SetFillAmount(0.5f);
    Ui().BuildDrawList();
    float maxU = 0;
    for (const Vertex2D& v : Ui().GetDrawList().Vertices()) maxU = std::max(maxU, v.uv.x);
    // The left half of the sprite ends at u 0.5; squashing the whole sprite into the half would
    // still reach 1.
    EXPECT_NEAR(maxU, 0.5f, 1e-6);
}

}  // namespace
}  // namespace engine::ui::testing
