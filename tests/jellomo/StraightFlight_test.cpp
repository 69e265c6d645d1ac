// The parts that end a blob level, the gate corridor and the bonus stretch, are flown straight
// along their forward.
#include "Fixture.h"

#include <glm/gtc/quaternion.hpp>

namespace jmtest {
namespace {

void ExpectNear(Vec3 got, Vec3 want) {
    EXPECT_LT(glm::distance(got, want), 1e-4f) << got.x << ", " << got.y << ", " << got.z;
}

template <class Part>
struct StraightFlightTest : BlobFixture {};

using FlownParts = ::testing::Types<Jellomo::FinishLine, Jellomo::FinishLinePlus>;
TYPED_TEST_SUITE(StraightFlightTest, FlownParts);

TYPED_TEST(StraightFlightTest, FliesAnArcOfItsLengthAlongItsForward) {
    auto* part = this->world.CreateObject("Flight")->template AddComponent<TypeParam>();
    part->GetTransform().SetPosition({2, 1, 4});
    part->GetTransform().SetRotation(glm::angleAxis(glm::radians(90.f), Vec3(0, 1, 0)));  // forward is +x
    part->length = 10;
    part->flyHeight = 3;
    part->flyCurve = Jellomo::FlyCurve{{{0, 0}, {0.5f, 1}, {1, 0}}};

    EXPECT_FLOAT_EQ(part->Length(), 10);
    ExpectNear(part->OutDirection(), {1, 0, 0});
    ExpectNear(part->EndPoint(), {12, 1, 4});
    ExpectNear(part->GetPointAtTime(0), {2, 1, 4});
    ExpectNear(part->GetPointAtTime(0.5f), {7, 4, 4});
    ExpectNear(part->GetPointAtTime(1), {12, 1, 4});
    ExpectNear(part->GetDirectionAtTime(0.25f) * Vec3(0, 0, 1), {1, 0, 0});
}

}  // namespace
}  // namespace jmtest
