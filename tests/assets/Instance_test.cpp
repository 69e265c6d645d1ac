// Template instances with overrides: building them, reporting bad overrides, and writing live
// instances back as their template plus what differs.
#include "Fixtures.h"

#include "engine/assets/Instantiate.h"
#include "engine/assets/ObjectPath.h"
#include "engine/storage/Json.h"

#include <gmock/gmock.h>

using namespace engine;
using namespace engine::assets;
using namespace fixture;
using ::testing::ElementsAre;

namespace {

// Coin { Probe, Link, Link; Model { Link; Shine }, Fx (inactive) }
constexpr std::string_view kCoin = R"({
  "name": "Coin", "layer": 10,
  "components": [{"type": "Test.Probe", "speed": 2, "label": "coin", "range": {"min": 0.5, "max": 1}, "target": "Model"},
                 {"type": "Test.Link", "id": 1, "other": "Fx"}, {"type": "Test.Link", "id": 2}],
  "children": [{"name": "Model", "components": [{"type": "Test.Link", "id": 3, "other": "Model/Shine"}],
                "children": [{"name": "Shine"}]},
               {"name": "Fx", "active": false}]
})";

std::vector<std::string> ChildNames(const SceneObject& o) {
    std::vector<std::string> names;
    for (const Transform* c : o.GetTransform().Children()) names.push_back(c->Owner().Name());
    return names;
}

// The path starts below `root`, with slashes between names. It must lead to an object, since
// callers use the returned reference at once.
SceneObject& At(SceneObject& root, std::string_view path) {
    SceneObject* o = FindByPath(root, path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
}

// `n` counts only the Links, from 0, just as "index" does in an override. The coin has a Probe and
// two Links, so 1 is its third component, the one with id 2. Types derived from Link count too.
Link& NthLink(SceneObject& o, std::size_t n) {
    std::vector<Link*> links;
    o.GetComponents(links);
    EXPECT_GT(links.size(), n);
    return *links[n];
}

struct InstanceTest : AssetsTest {
    // Written for each test, since every test has a content folder of its own.
    InstanceTest() { folder.Resource("Elements/Coin", kCoin); }

    // Writes the text as the template "Level" and builds it. Gives null when the template can't be
    // loaded, so tests check the result before using it.
    SceneObject* Load(std::string_view level) {
        folder.Resource("Level", level);
        const Prefab* prefab = Resources::LoadPrefab("Level");
        return prefab ? Instantiate(*prefab) : nullptr;
    }
};

TEST_F(InstanceTest, OverridesChangeOnlyWhatTheyName) {
    // Keys under "objects" are paths in the template, with its own names, so the renamed object is
    // still listed as "Model/Shine". References in the file go by the finished hierarchy: the
    // level's target is "Gold/Model/Glow", with the new name, and the link's path "Gold" starts at
    // the level's root. "index" picks among components of one type and counts as 0 when left out.
    SceneObject* level = Load(R"({"name": "Level",
      "components": [{"type": "Test.Probe", "target": "Gold/Model/Glow"}],
      "children": [{"name": "Gold", "prefab": "Elements/Coin", "position": [1, 0, 14], "tag": "Gem",
        "components": [{"type": "Test.Probe", "speed": 5, "range": {"max": 4}, "link": {"path": "Gold", "component": "Test.Link", "index": 1}},
                       {"type": "Test.Link", "index": 1, "id": 9, "enabled": false}],
        "objects": {"Model": {"active": false, "components": [{"type": "Test.Link", "id": 7}]},
                    "Model/Shine": {"name": "Glow", "scale": [2, 2, 2]}},
        "addedComponents": [{"type": "Test.Link", "id": 4}],
        "children": [{"name": "Extra"}, {"name": "First", "siblingIndex": 0}]}]})");
    ASSERT_NE(level, nullptr);
    // The message after << is evaluated only when the check fails, and then the list has at least
    // one entry, so front() is never called on an empty one.
    EXPECT_TRUE(Errors(logged).empty()) << Errors(logged).front();
    SceneObject& gold = At(*level, "Gold");
    EXPECT_EQ(gold.TemplatePath(), "Elements/Coin");
    EXPECT_EQ(gold.Layer(), 10);
    EXPECT_EQ(gold.Tag(), "Gem");
    EXPECT_EQ(gold.GetTransform().LocalPosition(), Vec3(1, 0, 14));

    auto* probe = gold.GetComponent<Probe>();
    EXPECT_EQ(probe->speed, 5);
    EXPECT_EQ(probe->label, "coin");
    // Overrides merge inside nested values as well: the file names only "max", so the template's
    // 0.5 stays.
    EXPECT_EQ(probe->range.min, 0.5f);
    EXPECT_EQ(probe->range.max, 4);
    EXPECT_EQ(probe->target.Get(), &At(gold, "Model"));  // the template's reference, within the instance
    EXPECT_EQ(probe->link.Get(), &NthLink(gold, 1));     // the override's, within the file
    EXPECT_EQ(probe->speedAtCreate, 5) << "overrides are read before the first notice";
    EXPECT_EQ(NthLink(gold, 0).id, 1);
    EXPECT_EQ(NthLink(gold, 0).other.Get(), &At(gold, "Fx"));
    EXPECT_EQ(NthLink(gold, 1).id, 9);
    EXPECT_FALSE(NthLink(gold, 1).Enabled());
    // Added components come after the template's own, which makes this the third Link.
    EXPECT_EQ(NthLink(gold, 2).id, 4);

    SceneObject& model = At(gold, "Model");
    EXPECT_FALSE(model.ActiveSelf());
    EXPECT_EQ(NthLink(model, 0).id, 7);
    // The template wrote this reference as "Model/Shine"; it leads to the object, so the new name
    // doesn't break it.
    EXPECT_EQ(NthLink(model, 0).other.Get(), &At(model, "Glow"));
    EXPECT_EQ(At(model, "Glow").GetTransform().LocalScale(), Vec3(2));
    // The template's children are Model and Fx. Extra goes to the end, and First is put at
    // position 0 by its siblingIndex.
    EXPECT_THAT(ChildNames(gold), ElementsAre("First", "Model", "Fx", "Extra"));
    EXPECT_EQ(level->GetComponent<Probe>()->target.Get(), &At(model, "Glow"));
}

TEST_F(InstanceTest, NestedInstancesTakeEachFilesOverridesInTurn) {
    // Left gets speed and label overridden here, in the middle file. The level below then
    // overrides the label alone, so the label goes from "coin" through "pair" to "level", while
    // the speed goes from 2 to 3 and stays there.
    folder.Resource("Patterns/Pair", R"({"name": "Pair", "children": [
        {"prefab": "Elements/Coin", "name": "Left", "components": [{"type": "Test.Probe", "speed": 3, "label": "pair"}],
         "objects": {"Fx": {"active": true}}},
        {"prefab": "Elements/Coin", "name": "Right"}]})");
    // The instance has no name of its own and takes the template's, "Pair", as the paths below
    // rely on. Keys under "objects" reach through the outer template into the coins nested in it.
    SceneObject* level = Load(R"({"name": "Level", "children": [{"prefab": "Patterns/Pair",
        "objects": {"Left": {"components": [{"type": "Test.Probe", "label": "level"}]}, "Right/Model/Shine": {"tag": "Gem"}}}]})");
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(Errors(logged).empty()) << Errors(logged).front();
    SceneObject& left = At(*level, "Pair/Left");
    EXPECT_EQ(left.GetComponent<Probe>()->speed, 3);
    EXPECT_EQ(left.GetComponent<Probe>()->label, "level");
    EXPECT_TRUE(At(left, "Fx").ActiveSelf());
    EXPECT_EQ(left.GetComponent<Probe>()->target.Get(), &At(left, "Model"));
    EXPECT_EQ(At(*level, "Pair/Right/Model/Shine").Tag(), "Gem");
    EXPECT_EQ(At(*level, "Pair/Right").GetComponent<Probe>()->speed, 2);
}

// The same component as Test.Link, registered under another game's name.
class GameLink : public Link {
    // Being derived from Link, it can be held by a Ref<Link> and is found by GetComponents<Link>,
    // which is why the Probe's reference and NthLink still work after the renaming.
    TWINRUN_COMPONENT("Game.Link", Link)
};

TEST_F(InstanceTest, TypesRenameTheTemplatesComponentTypesForOneInstance) {
    // Has to come before the load, since building the instance looks the type up by this name.
    ComponentRegistry::Instance().Add<GameLink>();
    // The type name occurs in three roles: as a component's type, as the component a reference
    // names, and at the start of an ordinary string, "Test.Link.OnTap". Renaming has to reach all
    // three.
    folder.Resource("Screens/Panel", R"({"name": "Panel",
      "components": [{"type": "Test.Link", "id": 1},
                     {"type": "Test.Probe", "label": "Test.Link.OnTap", "steps": [], "link": {"path": "", "component": "Test.Link"}}],
      "children": [{"name": "Row", "components": [{"type": "Test.Link", "id": 2}]}]})");
    // The renaming comes before the overrides, so the entry for "Row" has to use the new name,
    // Game.Link. The second instance shares the template but has no "types", which shows whether
    // the renaming leaked into it.
    SceneObject* level = Load(R"({"name": "Level", "children": [
        {"prefab": "Screens/Panel", "name": "Game", "types": {"Test.Link": "Game.Link"},
         "objects": {"Row": {"components": [{"type": "Game.Link", "id": 5}]}}},
        {"prefab": "Screens/Panel", "name": "Plain"}]})");
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(Errors(logged).empty()) << Errors(logged).front();
    SceneObject& game = At(*level, "Game");
    ASSERT_EQ(game.Components().size(), 2u);
    EXPECT_EQ(game.Components()[0]->TypeName(), "Game.Link");
    EXPECT_EQ(NthLink(game, 0).id, 1);
    auto* probe = game.GetComponent<Probe>();
    EXPECT_EQ(probe->label, "Game.Link.OnTap");
    // The reference asked for a Test.Link on the root and now finds the Game.Link that took its
    // place.
    EXPECT_EQ(probe->link.Get(), game.Components()[0].get());
    EXPECT_EQ(At(game, "Row").Components()[0]->TypeName(), "Game.Link");
    EXPECT_EQ(NthLink(At(game, "Row"), 0).id, 5);
    // The template itself is unchanged for other instances.
    SceneObject& plain = At(*level, "Plain");
    EXPECT_EQ(plain.Components()[0]->TypeName(), "Test.Link");
    EXPECT_EQ(plain.GetComponent<Probe>()->label, "Test.Link.OnTap");
    // Against its template's names, the renamed instance has lost its components: written in full.
    const std::string written = json::Dump(ToJson(*level));
    EXPECT_THAT(written, ::testing::HasSubstr(R"({"name":"Game","components":[{"type":"Game.Link","id":1,)"));
    EXPECT_THAT(written, ::testing::HasSubstr(R"({"name":"Plain","prefab":"Screens/Panel"})"));
}

TEST_F(InstanceTest, TypesThatAreNotNamesAreReportedAndTheTemplateBuildsAsWritten) {
    // The coin's "types" maps a name to a number and is rejected. The second object is no template
    // instance, so even an empty "types" is reported there.
    SceneObject* level = Load(R"({"name": "Level", "children": [{"prefab": "Elements/Coin", "types": {"Test.Link": 3}},
        {"name": "Loose", "types": {}}]})");
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(Errors(logged).size(), 2u);
    EXPECT_THAT(Errors(logged)[0], ::testing::HasSubstr("types: expected an object of type names"));
    EXPECT_THAT(Errors(logged)[1], ::testing::HasSubstr("types: only a template instance has these"));
    // Component 0 is the Probe; component 1 is the first Link, still of the type the template
    // gives it.
    EXPECT_EQ(At(*level, "Coin").Components()[1]->TypeName(), "Test.Link");
}

struct BadOverride {
    // Spliced in between two other keys, so the text must be a bare list of keys without a comma
    // at either end.
    const char* keys;  // more keys of the instance
    // Without the file name, which the test puts in front.
    const char* message;
};

TEST_F(InstanceTest, BadOverridesAreReportedAndTheRestLoads) {
    // Each case breaks one thing. Numbers in the messages count from 0: the coin has a single
    // Probe, so "number 1" would be a second one. The siblingIndex limit of 2 comes from the three
    // children once X is there: Model, Fx and X. In the "objects" cases valid entries stand beside
    // the bad one, and they cause no message.
    const BadOverride cases[] = {
        {R"("objects": {"Model/Nope": {"tag": "Gem"}, "Fx": {"active": true}})",
         "Level/Coin: objects: no object at \"Model/Nope\" in the template"},
        {R"("components": [{"type": "Test.Probe", "index": 1, "speed": 3}])",
         "Level/Coin: components: the template has no Test.Probe number 1 here"},
        {R"("components": [{"type": "Test.Gone", "speed": 3}])",
         "Level/Coin: components: the template has no Test.Gone number 0 here"},
        {R"("components": [{"type": "Test.Probe", "sped": 3}])", "Level/Coin: Test.Probe: sped: no such setting"},
        {R"("components": [{"type": "Test.Probe", "speed": "fast"}])",
         "Level/Coin: Test.Probe: speed: expected a number"},
        {R"("components": [{"type": "Test.Probe", "index": -1}])",
         "Level/Coin: Test.Probe: index: expected a whole number from 0"},
        {R"("objects": {"Model": {"layer": 40, "tag": "Gem"}})", "Level/Coin/Model: layer: 40 is outside 0 to 31"},
        {R"("objects": {"Model": {"components": [{"type": "Test.Link", "other": "Nowhere", "id": 3}]}})",
         "Level/Coin/Model: Test.Link: other: no object at \"Nowhere\""},
        {R"("children": [{"name": "X", "siblingIndex": 9}])",
         "Level/Coin/X: siblingIndex: expected a child number from 0 to 2"},
    };
    for (const BadOverride& c : cases) {
        logged.Clear();
        // Every pass rewrites "Level" under the same path; without emptying the cache the first
        // case's template would be served again.
        Resources::Clear();
        const std::string file =
            folder.Resource("Level", R"({"name": "Level", "children": [{"prefab": "Elements/Coin", )" +
                                         std::string(c.keys) + R"(, "position": [0, 0, 7]}]})");
        const Prefab* prefab = Resources::LoadPrefab("Level");
        ASSERT_NE(prefab, nullptr) << c.message;
        SceneObject* level = Instantiate(*prefab);
        ASSERT_NE(level, nullptr) << c.message;
        // Exactly one error for each case, so a bad key mustn't cause further complaints about the
        // rest of the file.
        EXPECT_THAT(Errors(logged), ElementsAre(file + ": " + c.message));
        SceneObject& coin = At(*level, "Coin");
        // The position comes after the bad keys in the file, so this shows that reading went on
        // past them.
        EXPECT_EQ(coin.GetTransform().LocalPosition(), Vec3(0, 0, 7)) << c.message;
        EXPECT_EQ(coin.GetComponent<Probe>()->speed, 2) << c.message;
        // Either the template's id or the same 3 set by the override next to the bad reference.
        EXPECT_EQ(NthLink(At(coin, "Model"), 0).id, 3) << c.message;
        // The next pass builds its own level in the same world.
        world.Destroy(level);
    }
}

TEST_F(InstanceTest, WritesAnInstanceAsItsTemplatePlusWhatDiffers) {
    SceneObject* level = Load(R"({"name": "Level", "children": [{"prefab": "Elements/Coin"}, {"name": "Road"}]})");
    ASSERT_NE(level, nullptr);
    SceneObject& coin = At(*level, "Coin");
    // An untouched instance comes down to its name and its template path; an ordinary object such
    // as Road is written as itself.
    EXPECT_EQ(json::Dump(ToJson(*level)),
              R"({"name":"Level","children":[{"name":"Coin","prefab":"Elements/Coin"},{"name":"Road"}]})");

    coin.GetTransform().SetLocalPosition({0, 0, 14});
    // Only one half of the range changes, so only "max" may be written.
    coin.GetComponent<Probe>()->range.max = 3;
    coin.GetComponent<Probe>()->target = &At(*level, "Road");  // outside the instance: written from the file's root
    // This is the second Link, so its entry needs "index": 1. For number 0 the key is left out, as
    // the Probe's entry shows.
    NthLink(coin, 1).id = 8;
    // The object keeps its place under its template path, "Model/Shine", and the new name is
    // written as an override.
    At(coin, "Model/Shine").SetName("Glow");
    // Points at another object of the same instance, yet it's written as "Coin/Fx", from the root
    // of the file, as override references are read.
    NthLink(At(coin, "Model"), 0).other = &At(coin, "Fx");
    // An added child in front of the template's children needs a siblingIndex; Back, at the end,
    // is placed there without one.
    world.CreateObject("Front", &coin.GetTransform())->GetTransform().SetAsFirstSibling();
    world.CreateObject("Back", &coin.GetTransform());
    // An added component on an object of the template goes under that object's entry in "objects",
    // apart from overrides of components the template has. It has no counterpart to compare with,
    // so all its fields are written, even the null reference.
    At(coin, "Fx").AddComponent<Link>()->id = 5;
    const std::string written = json::Dump(ToJson(*level));
    EXPECT_EQ(
        written,
        R"({"name":"Level","children":[{"name":"Coin","prefab":"Elements/Coin","position":[0.0,0.0,14.0],)"
        R"("components":[{"type":"Test.Probe","range":{"max":3.0},"target":"Road"},{"type":"Test.Link","index":1,"id":8}],)"
        R"("objects":{"Model":{"components":[{"type":"Test.Link","other":"Coin/Fx"}]},"Model/Shine":{"name":"Glow"},)"
        R"("Fx":{"addedComponents":[{"type":"Test.Link","id":5,"other":null}]}},)"
        R"("children":[{"name":"Front","siblingIndex":0},{"name":"Back"}]},{"name":"Road"}]})");

    // Built again, it is the same hierarchy, and writes the same.
    ASSERT_TRUE(SavePrefab(*level, "Again"));
    // Building from the saved file and writing again closes the circle: anything the writer
    // dropped or the reader misplaced would change the text.
    SceneObject* again = Instantiate(*Resources::LoadPrefab("Again"));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(Errors(logged).empty()) << Errors(logged).front();
    EXPECT_EQ(json::Dump(ToJson(*again)), written);
    EXPECT_THAT(ChildNames(At(*again, "Coin")), ElementsAre("Front", "Model", "Fx", "Back"));
    EXPECT_EQ(At(*again, "Coin").GetComponent<Probe>()->target.Get(), &At(*again, "Road"));
}

TEST_F(InstanceTest, ObjectsOfNestedInstancesAreOverriddenByTheirPathInTheOuterTemplate) {
    folder.Resource("Patterns/Pair", R"({"name": "Pair", "children": [
        {"prefab": "Elements/Coin", "name": "Left", "components": [{"type": "Test.Probe", "speed": 3}]},
        {"prefab": "Elements/Coin", "name": "Right"}]})");
    SceneObject* level = Load(R"({"name": "Level", "children": [{"prefab": "Patterns/Pair"}]})");
    ASSERT_NE(level, nullptr);
    // The comparison is with the outer template, its own overrides included. Pair already sets the
    // speed to 3, so only the label counts as a difference.
    At(*level, "Pair/Left").GetComponent<Probe>()->label = "moved";
    At(*level, "Pair/Left/Model").GetTransform().SetLocalPosition({-2, 0.5f, 0});
    At(*level, "Pair/Right/Fx").SetActive(true);
    const std::string written = json::Dump(ToJson(*level));
    // One flat "objects" list covers both coins, keyed by paths inside Pair such as "Left/Model".
    // The nested coins get no "prefab" entry here, since Pair already says what they are.
    EXPECT_EQ(
        written,
        R"({"name":"Level","children":[{"name":"Pair","prefab":"Patterns/Pair","objects":{)"
        R"("Left":{"components":[{"type":"Test.Probe","label":"moved"}]},"Left/Model":{"position":[-2.0,0.5,0.0]},)"
        R"("Right/Fx":{"active":true}}}]})");
    ASSERT_TRUE(SavePrefab(*level, "Again"));
    SceneObject* again = Instantiate(*Resources::LoadPrefab("Again"));
    ASSERT_NE(again, nullptr);
    // The speed isn't in the level's file; it comes back from Pair when the level is built again.
    EXPECT_EQ(At(*again, "Pair/Left").GetComponent<Probe>()->speed, 3);
    EXPECT_EQ(At(*again, "Pair/Left").GetComponent<Probe>()->label, "moved");
    EXPECT_EQ(json::Dump(ToJson(*again)), written);
}

TEST_F(InstanceTest, InstancesThatLostPartOfTheirTemplateAreWrittenInFull) {
    SceneObject* level = Load(R"({"name": "Level", "children": [{"prefab": "Elements/Coin"}]})");
    ASSERT_NE(level, nullptr);
    SceneObject& coin = At(*level, "Coin");
    At(coin, "Fx").GetTransform().SetAsFirstSibling();  // the template's children out of order
    const JsonNode written = ToJson(*level);
    const JsonNode& node = written.at("children").at(0);
    // Overrides can name, change and add to the template's objects, but can't put its own children
    // in another order. The instance is therefore written as a plain object with all three
    // components and its children as they now stand.
    EXPECT_FALSE(node.contains("prefab"));
    EXPECT_EQ(node.at("children").at(0).at("name"), "Fx");
    EXPECT_EQ(node.at("components").size(), 3u);
}

TEST_F(InstanceTest, CopiesStayInstancesOfTheirTemplate) {
    SceneObject* level = Load(R"({"name": "Level", "children": [{"prefab": "Elements/Coin", "position": [0, 0, 3]}]})");
    ASSERT_NE(level, nullptr);
    SceneObject* copy = Copy(At(*level, "Coin"), &level->GetTransform());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->TemplatePath(), "Elements/Coin");
    // The copy's Probe refers to the Model inside the copy, as a template reference must; if it
    // still led to the first coin it would count as a difference below.
    EXPECT_EQ(copy->GetComponent<Probe>()->target.Get(), &At(*copy, "Model"));
    // Child 1 is the copy. It's compared with the template afresh, so only the moved position is
    // written.
    EXPECT_EQ(json::Dump(ToJson(*level).at("children").at(1)),
              R"({"name":"Coin","prefab":"Elements/Coin","position":[0.0,0.0,3.0]})");
}

TEST_F(InstanceTest, AFileIsNeverWrittenAsAnInstanceOfItself) {
    SceneObject* coin = Instantiate(*Resources::LoadPrefab("Elements/Coin"));
    ASSERT_NE(coin, nullptr);
    // Written as an instance of "Elements/Coin", this child would make the coin's file contain
    // itself without end. It has to be written in full, like the root.
    Copy(*coin, &coin->GetTransform());  // an instance of the coin inside a coin
    // Set after the copy was made, so only the outer coin has the 6.
    coin->GetComponent<Probe>()->speed = 6;
    ASSERT_TRUE(SavePrefab(*coin, "Elements/Coin"));
    const JsonNode& tree = Resources::LoadPrefab("Elements/Coin")->Tree();
    EXPECT_FALSE(tree.contains("prefab"));
    // Children 0 and 1 are Model and Fx, and the copy was added as child 2.
    EXPECT_FALSE(tree.at("children").at(2).contains("prefab"));
    EXPECT_EQ(tree.at("components").at(0).at("speed"), 6);
    EXPECT_TRUE(Errors(logged).empty()) << Errors(logged).front();
}

}  // namespace

namespace {

// Root { Item, Item { Box[2], Leaf }, Other, Item }: repeated names and a name ending in "[digits]".
TEST(ObjectPath, ALookupOfManyPathsFindsWhatFindByPathFinds) {
    // The names are chosen to clash with the path form: three children are called "Item", so a
    // number in brackets has to tell them apart, and one object has a name that itself ends in
    // such a number.
    World world;
    SceneObject* root = world.CreateObject("Root");
    Transform* r = &root->GetTransform();
    world.CreateObject("Item", r);
    SceneObject* second = world.CreateObject("Item", r);
    world.CreateObject("Box[2]", &second->GetTransform());
    world.CreateObject("Leaf", &second->GetTransform());
    world.CreateObject("Other", r);
    world.CreateObject("Item", r);

    // Made once the hierarchy is complete, and then asked for every path in the list.
    PathLookup lookup(*root);
    // The list mixes paths that lead somewhere with ones that can't: a number past the last Item,
    // an unknown name, a step below a leaf, a bracket without digits, and a trailing slash. Both
    // functions must agree on each, null results included.
    for (std::string_view path :
         {"", "Item", "Item[0]", "Item[1]", "Item[2]", "Item[3]", "Other", "Other[1]", "Item[1]/Box[2][0]",
          "Item[1]/Box[2]", "Item[1]/Leaf", "Item/Leaf", "Nope", "Item[1]/Leaf/Deeper", "Item[x]", "Item[1]/"}) {
        EXPECT_EQ(lookup.Find(path), FindByPath(*root, path)) << path;
        // A second question for the same path must get the same answer, whatever the lookup
        // remembers from the first.
        EXPECT_EQ(lookup.Find(path), FindByPath(*root, path)) << path << " asked again";
    }
    // Agreement alone would also hold if both were wrong, so two results are checked against the
    // hierarchy. Item[2] is the third Item, which is child 3 because Other stands before it.
    EXPECT_EQ(lookup.Find("Item[2]"), &r->GetChild(3)->Owner());
    // Only the last bracket is the number; the part before it, "Box[2]", is the name.
    EXPECT_EQ(lookup.Find("Item[1]/Box[2][0]")->Name(), "Box[2]");
}

}  // namespace
