/*
 * Builds a small live hierarchy, then copies it with Copy or writes it with ToJson and SavePrefab,
 * and checks above all where the references end up. A reference to something inside the copied
 * part must lead to its counterpart in the copy, while one that leads out still names the original
 * object; in a saved template the latter becomes empty, with a warning. The written form is
 * compared as JSON text, so key order and omitted defaults are part of what is tested. World,
 * content folder and captured log come from the shared fixture.
 */
#include "Fixtures.h"
#include "engine/storage/Json.h"

#include "engine/assets/Instantiate.h"

#include <gmock/gmock.h>

using namespace engine;
using namespace engine::assets;
using namespace fixture;
using ::testing::ElementsAre;

namespace {

// Root { Probe, Item { Link, Link }, Item { Box[2] } } and an object outside it.
struct LiveHierarchy {
    SceneObject* outside;
    SceneObject* root;
    SceneObject* firstItem;
    SceneObject* secondItem;
    SceneObject* box;
    Probe* probe;
    Link* secondLink;

    // All objects exist before any reference is set, because the Probe and the Links point both up
    // and down the tree.
    explicit LiveHierarchy(World& world) {
        outside = world.CreateObject("Outside");
        root = world.CreateObject("Root");
        firstItem = world.CreateObject("Item", &root->GetTransform());
        secondItem = world.CreateObject("Item", &root->GetTransform());
        box = world.CreateObject("Box[2]", &secondItem->GetTransform());
        probe = root->AddComponent<Probe>();
        firstItem->AddComponent<Link>()->id = 1;
        secondLink = firstItem->AddComponent<Link>();
        secondLink->id = 2;
        // One reference leads out of the hierarchy and the next one leads in. Copying the root
        // must keep the first and leave the second on the original.
        secondLink->other = outside;
        outside->AddComponent<Link>()->other = root;

        probe->speed = 4.5f;
        probe->label = "live";
        probe->target = secondItem;
        probe->link = secondLink;
        // One reference of each kind: the copied root itself, an object deeper inside, one
        // outside, and none.
        probe->targets = {root, box, outside, nullptr};
        // Uneven numbers on purpose: the copy is compared with ==, so a loss of precision on the
        // way would show.
        firstItem->GetTransform().SetLocalRotation(Quat(0.2f, 0.3f, 0.1f, 0.7f));
        firstItem->GetTransform().SetLocalPosition({0.1f, -2, 1e-3f});
        secondItem->SetActive(false);
        secondItem->SetTag("Gem");
        secondItem->SetLayer(9);
    }
};

using CopyTest = AssetsTest;

TEST_F(CopyTest, CopyRemapsReferencesInsideAndKeepsThoseOutside) {
    LiveHierarchy live(world);
    SceneObject* copy = Copy(*live.root);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, live.root);
    // Keeping references to outside objects is normal for a copy and logs nothing, unlike saving,
    // where they're lost.
    EXPECT_TRUE(logged.Lines().empty());

    ASSERT_EQ(copy->GetTransform().ChildCount(), 2);
    SceneObject& firstItem = copy->GetTransform().GetChild(0)->Owner();
    SceneObject& secondItem = copy->GetTransform().GetChild(1)->Owner();
    SceneObject& box = secondItem.GetTransform().GetChild(0)->Owner();
    std::vector<Link*> links;
    firstItem.GetComponents(links);
    ASSERT_EQ(links.size(), 2u);

    auto* p = copy->GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->speed, 4.5f);
    EXPECT_EQ(p->label, "live");
    EXPECT_EQ(p->target.Get(), &secondItem);
    // The first item has two Links, so finding the right object isn't enough; the reference must
    // also pick the same one of the two components.
    EXPECT_EQ(p->link.Get(), links[1]);
    ASSERT_EQ(p->targets.size(), 4u);
    EXPECT_EQ(p->targets[0].Get(), copy);
    EXPECT_EQ(p->targets[1].Get(), &box);
    EXPECT_EQ(p->targets[2].Get(), live.outside);
    EXPECT_TRUE(p->targets[3].IsNull());
    EXPECT_EQ(links[0]->id, 1);
    EXPECT_EQ(links[1]->id, 2);
    EXPECT_EQ(links[1]->other.Get(), live.outside);
    // The Probe noted its target in OnCreate, so this shows that references were already remapped
    // when the copy got its first notice.
    EXPECT_EQ(p->targetAtCreate, &secondItem);

    EXPECT_EQ(box.Name(), "Box[2]");
    EXPECT_EQ(firstItem.GetTransform().LocalRotation(), live.firstItem->GetTransform().LocalRotation());
    EXPECT_EQ(firstItem.GetTransform().LocalPosition(), live.firstItem->GetTransform().LocalPosition());
    EXPECT_FALSE(secondItem.ActiveSelf());
    EXPECT_EQ(secondItem.Tag(), "Gem");
    EXPECT_EQ(secondItem.Layer(), 9);

    // The original and the outside object are untouched.
    EXPECT_EQ(live.probe->target.Get(), live.secondItem);
    EXPECT_EQ(live.outside->GetComponent<Link>()->other.Get(), live.root);
}

TEST_F(CopyTest, CopyOfAPartKeepsReferencesToTheRestOfTheOriginal) {
    LiveHierarchy live(world);
    // The root is the parent of the part being copied and so lies outside it, although it belongs
    // to the same hierarchy.
    live.firstItem->GetComponent<Link>()->other = live.root;
    SceneObject* parent = world.CreateObject("Parent");
    SceneObject* copy = Copy(*live.firstItem, Vec3(5, 0, 0), math::Euler({0, 180, 0}), &parent->GetTransform());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetTransform().Parent(), &parent->GetTransform());
    EXPECT_NEAR(copy->GetTransform().Position().x, 5, 1e-5);
    EXPECT_EQ(copy->GetComponent<Link>()->other.Get(), live.root);
}

TEST_F(CopyTest, CopyOfAnInactiveObjectStaysInactiveUntilActivated) {
    LiveHierarchy live(world);
    live.root->SetActive(false);
    SceneObject* copy = Copy(*live.root);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->ActiveSelf());
    auto* p = copy->GetComponent<Probe>();
    // OnCreate waits until the object is active. The fields are filled in already, so activating
    // the copy later finds its target inside the copy.
    EXPECT_EQ(p->created, 0);
    copy->SetActive(true);
    EXPECT_EQ(p->created, 1);
    EXPECT_EQ(p->targetAtCreate, &copy->GetTransform().GetChild(1)->Owner());
}

TEST_F(CopyTest, WritesTheTemplateFormWithDefaultsLeftOut) {
    SceneObject* root = world.CreateObject("Root");
    root->SetTag("Player");
    root->GetTransform().SetLocalPosition({1, 0, 0.5f});
    root->GetTransform().SetLocalEulerAngles({0, 90, 0});
    root->AddComponent<Link>();
    SceneObject* child = world.CreateObject("Child", &root->GetTransform());
    child->SetActive(false);
    Link* link = child->AddComponent<Link>();
    link->id = 2;
    link->other = root;
    link->SetEnabled(false);
    // Object settings at their defaults, such as scale and layer, are left out, but a component's
    // fields are all written, even id 0. An empty reference is null, while "" is the path of the
    // root itself, so the child's `other` is not empty. Rotation is written as Euler angles in
    // degrees.
    EXPECT_EQ(
        json::Dump(ToJson(*root)),
        R"({"name":"Root","tag":"Player","position":[1.0,0.0,0.5],"rotation":[0.0,90.0,0.0],)"
        R"("components":[{"type":"Test.Link","id":0,"other":null}],)"
        R"("children":[{"name":"Child","active":false,"components":[{"type":"Test.Link","enabled":false,"id":2,"other":""}]}]})");
}

TEST_F(CopyTest, SavedTemplateLoadsBackAsTheSameHierarchy) {
    LiveHierarchy live(world);
    // An older template is loaded first under the same path, to show that saving also renews the
    // one already in memory.
    folder.Resource("Saved/Thing", R"({"name": "Old"})");
    const Prefab* before = Resources::LoadPrefab("Saved/Thing");
    ASSERT_NE(before, nullptr);

    ASSERT_TRUE(SavePrefab(*live.root, "Saved/Thing"));
    const std::string file = ContentFolder::File("Saved/Thing");
    ASSERT_EQ(logged.Lines().size(), 1u);
    // The two are the second Link's `other` and the Probe's `targets[2]`. The null in `targets[3]`
    // was empty to begin with and isn't counted.
    EXPECT_EQ(logged.Lines()[0],
              (LogLine{LogLevel::Warning, file + ": 2 reference(s) to objects outside \"Root\" saved as empty"}));

    const Prefab* after = Resources::LoadPrefab("Saved/Thing");
    // The same Prefab object now holds the new tree, so pointers taken before the save stay
    // usable.
    EXPECT_EQ(after, before);
    SceneObject* instance = Instantiate(*after);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(json::Dump(ToJson(*instance)), json::Dump(after->Tree()));
    auto* p = instance->GetComponent<Probe>();
    EXPECT_EQ(p->target.Get(), &instance->GetTransform().GetChild(1)->Owner());
    EXPECT_TRUE(p->targets[2].IsNull());

    // What was written to disk reads back the same.
    Resources::Clear();
    // The cache was just emptied, so this load has to parse the file. The instance belongs to the
    // world and can still be compared.
    const Prefab* reread = Resources::LoadPrefab("Saved/Thing");
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(json::Dump(reread->Tree()), json::Dump(ToJson(*instance)));
}

TEST_F(CopyTest, SavingToABadPathFails) {
    LiveHierarchy live(world);
    // A path that climbs out of the resource folder is refused, and the error quotes it as given,
    // with no file name in front.
    EXPECT_FALSE(SavePrefab(*live.root, "../Outside"));
    EXPECT_THAT(Errors(logged), ElementsAre("\"../Outside\" is not a resource path"));
}

}  // namespace
