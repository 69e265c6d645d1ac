/*
 * Checks how transforms combine poses along a hierarchy, how parents and sibling order change, and
 * when watchers are told of moves. Each test builds its own small tree in a fresh world and
 * compares poses with a tolerance. Several tests read a pose before moving an ancestor, since a
 * result kept from that read would then be out of date.
 */
#include "engine/core/World.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Counts what it is told.
struct CountingWatcher : TransformWatcher {
    int n = 0;
    void OnWorldPoseChanged() override { ++n; }
};

struct TransformTest : ::testing::Test {
    World world;
    // The world owns the object, so the reference is good only while that object lives; a null
    // parent makes a root.
    Transform& Make(const char* name, Transform* parent = nullptr) {
        return world.CreateObject(name, parent)->GetTransform();
    }
};

TEST_F(TransformTest, WorldPoseComposesParentPositionRotationAndScale) {
    Transform& parent = Make("P");
    parent.SetPosition({10, 0, 0});
    parent.SetRotation(math::Euler({0, 90, 0}));
    parent.SetLocalScale({2, 2, 2});
    Transform& child = Make("C", &parent);
    child.SetLocalPosition({0, 0, 1});
    // +z of a parent turned 90 degrees about y points along +x.
    ExpectNear(child.Position(), {12, 0, 0});
    ExpectNear(child.Forward(), {1, 0, 0});
    ExpectNear(parent.InverseTransformPoint(child.Position()), {0, 0, 1});
    ExpectNear(parent.TransformDirection({0, 0, 1}), {1, 0, 0});
    // TransformVector applies the parent's scale of 2, while TransformDirection above leaves it
    // out.
    ExpectNear(parent.TransformVector({0, 0, 1}), {2, 0, 0});
    ExpectNear(child.LossyScale(), {2, 2, 2});
}

TEST_F(TransformTest, SetParentKeepsOrResetsTheWorldPose) {
    Transform& parent = Make("P");
    parent.SetPosition({5, 0, 0});
    Transform& kept = Make("K");
    kept.SetPosition({1, 2, 3});
    // Passing true keeps the world pose, so the local x becomes 1 - 5 = -4. Passing false, as
    // below, keeps the local values, and the world x becomes 5 + 1 = 6.
    kept.SetParent(&parent, true);
    ExpectNear(kept.Position(), {1, 2, 3});
    ExpectNear(kept.LocalPosition(), {-4, 2, 3});

    Transform& moved = Make("M");
    moved.SetPosition({1, 2, 3});
    moved.SetParent(&parent, false);
    ExpectNear(moved.LocalPosition(), {1, 2, 3});
    ExpectNear(moved.Position(), {6, 2, 3});

    // Without the second argument the world pose is kept.
    kept.SetParent(nullptr);
    ExpectNear(kept.Position(), {1, 2, 3});
}

TEST_F(TransformTest, SiblingIndexOrdersChildren) {
    Transform& parent = Make("P");
    Transform& a = Make("A", &parent);
    Transform& b = Make("B", &parent);
    Transform& c = Make("C", &parent);
    // The order is now C, A, B. Moving A to the end below makes it C, B, A.
    c.SetAsFirstSibling();
    EXPECT_EQ(parent.GetChild(0), &c);
    EXPECT_EQ(a.GetSiblingIndex(), 1);
    a.SetSiblingIndex(5);  // clamped to the end
    EXPECT_EQ(parent.GetChild(2), &a);
    EXPECT_EQ(b.GetSiblingIndex(), 1);
}

TEST_F(TransformTest, ParentingIntoOwnSubtreeIsRefused) {
    Transform& a = Make("A");
    Transform& b = Make("B", &a);
    // Accepting this would close a loop between the two. The call changes nothing, so both links
    // stay as they were.
    a.SetParent(&b);
    EXPECT_EQ(a.Parent(), nullptr);
    EXPECT_EQ(b.Parent(), &a);
}

TEST_F(TransformTest, ChildFollowsWhenParentMovesAfterARead) {
    Transform& parent = Make("P");
    Transform& child = Make("C", &parent);
    child.SetLocalPosition({0, 1, 0});
    ExpectNear(child.Position(), {0, 1, 0});
    parent.SetPosition({0, 0, 5});
    ExpectNear(child.Position(), {0, 1, 5});
}

TEST_F(TransformTest, WatchersHearAboutAncestorMoves) {
    CountingWatcher counter;
    Transform& parent = Make("P");
    Transform& child = Make("C", &parent);
    child.AddWatcher(&counter);
    parent.SetPosition({1, 0, 0});
    // At least one call, as a single move may be reported more than once.
    EXPECT_GE(counter.n, 1);
    // The watcher is a local that ends before the fixture's world does, so it is taken off first.
    child.RemoveWatcher(&counter);
    const int before = counter.n;
    parent.SetPosition({2, 0, 0});
    EXPECT_EQ(counter.n, before);
}

// A watcher that read the pose hears of the next move of any ancestor, however deep, and reads
// the pose of the latest one, also after moves it was not told of again.
TEST_F(TransformTest, WatchersThatReadThePoseHearOfTheNextAncestorMove) {
    CountingWatcher reader;
    Transform& root = Make("R");
    Transform& middle = Make("M", &root);
    Transform& leaf = Make("L", &middle);
    Transform& sibling = Make("S", &middle);
    leaf.AddWatcher(&reader);
    for (int move = 1; move <= 3; ++move) {
        const int before = reader.n;
        sibling.Position();  // a read elsewhere in the tree changes nothing for the leaf
        (move == 2 ? middle : root).SetPosition({move * 1.f, 0, 0});
        // A second ancestor change in each pass, with no read of the leaf in between; the position
        // read below must include it.
        root.SetRotation(math::Euler({0, 90.f * move, 0}));
        EXPECT_GT(reader.n, before) << "move " << move;
        // The leaf has no offset of its own, so it sits where the middle one is. This read also
        // makes the watcher due to be told in the next pass.
        ExpectNear(leaf.Position(), root.TransformPoint(middle.LocalPosition()));
    }
    leaf.RemoveWatcher(&reader);
}

}  // namespace
