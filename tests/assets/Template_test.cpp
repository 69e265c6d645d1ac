/*
 * Turns JSON templates into live objects and checks the result. A test writes the text with
 * folder.Resource, gets a Prefab from Resources::LoadPrefab and hands it to Instantiate, then
 * compares the object tree and the captured errors. Faults weigh differently: text or structure
 * that can't be read makes LoadPrefab return null, while a bad field, an unknown component type or
 * a nested template that can't be loaded costs only that part. Error texts are compared whole, so
 * rewording a message means changing it here too.
 */
#include "Fixtures.h"

#include "engine/assets/Instantiate.h"

#include <gmock/gmock.h>

using namespace engine;
using namespace engine::assets;
using namespace fixture;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Reference paths count from the template's root, not from the object that holds the component:
// the empty path on Body's link means Root, and Head is "Body/Head". A null entry stays a null
// reference but keeps its place in the list, so "targets" ends up with four elements. "link" names
// an object although the field holds a component; the component of the field's type on that object
// is taken.
constexpr std::string_view kBody = R"({
  "name": "Root",
  "components": [{"type": "Test.Probe", "target": "Body/Head", "link": "Body", "targets": ["", "Body", "Body/Head", null]}],
  "children": [
    {"name": "Body", "components": [{"type": "Test.Link", "id": 1, "other": ""}],
     "children": [{"name": "Head"}]}
  ]
})";

// Finds a descendant by its path below o, such as "Body/Head". The path has to exist, since the
// result is a reference; a wrong one is named in the failure message.
SceneObject& Child(SceneObject& o, std::string_view path) {
    Transform* t = o.GetTransform().Find(path);
    EXPECT_NE(t, nullptr) << path;
    return t->Owner();
}

using TemplateTest = AssetsTest;

TEST_F(TemplateTest, ReadsSettingsOfEveryKind) {
    folder.Resource("Kinds", R"({
      "name": "Root", "tag": "Player", "layer": 5, "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
      "components": [{"type": "Test.Probe", "flag": true, "count": 7, "speed": 2.5, "label": "hi",
        "size": [1, 2], "offset": [3, 4, 5], "weights": [1, 2, 3, 4], "turn": [0, 0.6, 0, 0.8],
        "tint": [0.5, 0.25, 1, 0.75], "mode": "Fly", "range": {"min": 2, "max": 3},
        "steps": [1, 2, 3], "ranges": [{"min": 4}, {"max": 5}], "unknown": "ignored"}]
    })");
    const Prefab* prefab = Resources::LoadPrefab("Kinds");
    ASSERT_NE(prefab, nullptr);
    SceneObject* root = Instantiate(*prefab);
    ASSERT_NE(root, nullptr);
    // The key "unknown" matches no field of the probe and is passed over without a log line.
    EXPECT_TRUE(logged.Lines().empty());

    EXPECT_EQ(root->Name(), "Root");
    EXPECT_EQ(root->Tag(), "Player");
    EXPECT_EQ(root->Layer(), 5);
    const Transform& t = root->GetTransform();
    EXPECT_EQ(t.LocalPosition(), Vec3(1, 2, 3));
    // Three numbers are Euler angles in degrees. The comparison is exact, so the expected value
    // has to be normalised just as the loaded one is.
    EXPECT_EQ(t.LocalRotation(), glm::normalize(math::Euler({0, 90, 0})));
    EXPECT_EQ(t.LocalScale(), Vec3(2, 2, 2));

    auto* p = root->GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->count, 7);
    EXPECT_EQ(p->speed, 2.5f);
    EXPECT_EQ(p->label, "hi");
    EXPECT_EQ(p->size, Vec2(1, 2));
    EXPECT_EQ(p->offset, Vec3(3, 4, 5));
    EXPECT_EQ(p->weights, Vec4(1, 2, 3, 4));
    // The file lists a quaternion as x, y, z, w, while Quat's constructor takes w first: [0, 0.6,
    // 0, 0.8] becomes Quat(0.8, 0, 0.6, 0). Its length is already 1 (0.36 + 0.64), so normalising
    // wouldn't change it noticeably.
    EXPECT_EQ(p->turn, Quat(0.8f, 0, 0.6f, 0));
    EXPECT_EQ(p->tint, Color(0.5f, 0.25f, 1, 0.75f));
    EXPECT_EQ(p->mode, Mode::Fly);
    EXPECT_EQ(p->range.min, 2);
    EXPECT_EQ(p->range.max, 3);
    EXPECT_THAT(p->steps, ElementsAre(1, 2, 3));
    ASSERT_EQ(p->ranges.size(), 2u);
    EXPECT_EQ(p->ranges[0].min, 4);
    // A member left out of a range keeps its default, 0 for min and 1 for max. The two aren't
    // checked against each other: {"min": 4} gives a range from 4 to 1.
    EXPECT_EQ(p->ranges[0].max, 1);
    EXPECT_EQ(p->ranges[1].min, 0);
    EXPECT_EQ(p->ranges[1].max, 5);
}

TEST_F(TemplateTest, ReferencesPointIntoEachInstanceAndAreSetBeforeCreation) {
    folder.Resource("Body", kBody);
    const Prefab* prefab = Resources::LoadPrefab("Body");
    ASSERT_NE(prefab, nullptr);
    SceneObject* first = Instantiate(*prefab);
    // Two instances of one prefab are needed here: were references resolved once and kept in the
    // prefab, the second root would point into the first one's tree.
    SceneObject* second = Instantiate(*prefab);
    ASSERT_TRUE(first && second);
    for (SceneObject* root : {first, second}) {
        SceneObject& body = Child(*root, "Body");
        SceneObject& head = Child(*root, "Body/Head");
        auto* p = root->GetComponent<Probe>();
        auto* l = body.GetComponent<Link>();
        EXPECT_EQ(p->target.Get(), &head);
        EXPECT_EQ(p->link.Get(), l);
        ASSERT_EQ(p->targets.size(), 4u);
        EXPECT_EQ(p->targets[0].Get(), root);
        EXPECT_EQ(p->targets[1].Get(), &body);
        EXPECT_EQ(p->targets[2].Get(), &head);
        EXPECT_TRUE(p->targets[3].IsNull());
        EXPECT_EQ(l->other.Get(), root);
        EXPECT_EQ(l->id, 1);
        EXPECT_EQ(p->created, 1);
        // These two were taken when the probe was created, so they show that references were
        // already in place then, even those to objects further down the tree.
        EXPECT_EQ(p->targetAtCreate, &head);
        EXPECT_EQ(p->linkAtCreate, l);
    }
    EXPECT_TRUE(logged.Lines().empty());
}

TEST_F(TemplateTest, InactiveObjectsAndDisabledComponentsStaySo) {
    folder.Resource("Switches", R"({"name": "Root",
      "components": [{"type": "Test.Probe"}, {"type": "Test.Probe", "enabled": false}],
      "children": [{"name": "Off", "active": false, "components": [{"type": "Test.Probe"}],
                    "children": [{"name": "Below", "components": [{"type": "Test.Probe"}]}]}]})");
    SceneObject* root = Instantiate(*Resources::LoadPrefab("Switches"));
    ASSERT_NE(root, nullptr);
    std::vector<Probe*> probes;
    root->GetComponents(probes);
    ASSERT_EQ(probes.size(), 2u);
    // Creation and activation are counted apart. The enabled probe on the active root gets both
    // straight away, while the disabled one isn't activated.
    EXPECT_EQ(probes[0]->created, 1);
    EXPECT_EQ(probes[0]->activated, 1);
    EXPECT_FALSE(probes[1]->Enabled());
    EXPECT_EQ(probes[1]->activated, 0);

    SceneObject& off = Child(*root, "Off");
    SceneObject& below = Child(*root, "Off/Below");
    EXPECT_FALSE(off.ActiveSelf());
    // Below is switched on itself and is inactive only through its parent. Its probe therefore
    // isn't created yet, although the component already exists.
    EXPECT_TRUE(below.ActiveSelf());
    EXPECT_FALSE(below.ActiveInHierarchy());
    EXPECT_EQ(off.GetComponent<Probe>()->created, 0);
    EXPECT_EQ(below.GetComponent<Probe>()->created, 0);

    off.SetActive(true);
    // Activating Off reaches down the tree and makes up for the creation that was put off, exactly
    // once.
    EXPECT_EQ(below.GetComponent<Probe>()->created, 1);
}

TEST_F(TemplateTest, InstantiatesAtAWorldPoseUnderAParent) {
    folder.Resource("Body", kBody);
    SceneObject* parent = world.CreateObject("Parent");
    parent->GetTransform().SetPosition({10, 0, 0});
    parent->GetTransform().SetRotation(math::Euler({0, 90, 0}));
    const Quat rotation = math::Euler({0, 45, 0});
    // The pose is meant in world space, though the object is placed under a parent that is moved
    // by 10 and turned by 90 degrees. Taken as a local pose, it would end up turned and shifted
    // with that parent.
    SceneObject* root = Instantiate(*Resources::LoadPrefab("Body"), Vec3(1, 2, 3), rotation, &parent->GetTransform());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetTransform().Parent(), &parent->GetTransform());
    const Vec3 p = root->GetTransform().Position();
    // The pose passes through the parent's transform and back, which leaves rounding errors, hence
    // the tolerances.
    EXPECT_NEAR(p.x, 1, 1e-5);
    EXPECT_NEAR(p.y, 2, 1e-5);
    EXPECT_NEAR(p.z, 3, 1e-5);
    EXPECT_LT(math::Angle(root->GetTransform().Rotation(), rotation), 0.01f);
}

TEST_F(TemplateTest, NestedTemplatesResolveWithinThemselves) {
    folder.Resource("Parts/Part", R"({"name": "Part", "components": [{"type": "Test.Link", "other": "Tip"}],
                                      "children": [{"name": "Tip"}]})");
    // Four children try four things: a plain nested template, one with its name, position and
    // active state overridden, one that doesn't exist, and one that leads back here. Level's own
    // "Second/Tip" reaches into a nested template by the overriding name.
    const std::string level = folder.Resource("Level", R"({"name": "Level",
      "components": [{"type": "Test.Probe", "target": "Second/Tip"}],
      "children": [{"prefab": "Parts/Part"},
                   {"prefab": "Parts/Part", "name": "Second", "position": [0, 0, 5], "active": false},
                   {"prefab": "Gone"},
                   {"prefab": "Loop"}]})");
    // Closes the circle Level, Loop, Level. Loading has to notice that Level is still being read,
    // or it would go on without end.
    const std::string loop = folder.Resource("Loop", R"({"name": "Loop", "children": [{"prefab": "Level"}]})");
    SceneObject* root = Instantiate(*Resources::LoadPrefab("Level"));
    ASSERT_NE(root, nullptr);
    // Neither faulty entry has a name of its own, so the message locates it by its prefab path.
    // The file named is the one holding the entry: Level for the missing template, Loop for the
    // circle.
    EXPECT_THAT(Errors(logged), ElementsAre(level + ": Level/Gone: template \"Gone\" couldn't be loaded",
                                            loop + ": Loop/Level: template \"Level\" contains itself"));
    // Part, Second and Loop. The entry for the missing template leaves no empty object behind,
    // while Loop itself stays and loses only its child.
    ASSERT_EQ(root->GetTransform().ChildCount(), 3);
    SceneObject& part = Child(*root, "Part");
    SceneObject& second = Child(*root, "Second");
    // "Tip" is written once in the part's file but resolved inside the instance it belongs to, so
    // the two parts don't share a target.
    EXPECT_EQ(part.GetComponent<Link>()->other.Get(), &Child(part, "Tip"));
    EXPECT_EQ(second.GetComponent<Link>()->other.Get(), &Child(second, "Tip"));
    EXPECT_EQ(root->GetComponent<Probe>()->target.Get(), &Child(second, "Tip"));
    EXPECT_FALSE(second.ActiveSelf());
    EXPECT_EQ(second.GetTransform().LocalPosition(), Vec3(0, 0, 5));
    EXPECT_EQ(Child(*root, "Loop").GetTransform().ChildCount(), 0);
}

// Asking for a template that isn't there is an ordinary answer, null without a log line. That
// differs from a template naming a missing one, which logs an error.
TEST_F(TemplateTest, MissingTemplatesGiveNothingSilently) {
    EXPECT_EQ(Resources::LoadPrefab("Nope"), nullptr);
    EXPECT_EQ(Resources::LoadPrefab("Skins/Nope"), nullptr);
    EXPECT_FALSE(Resources::Exists("Nope", "json"));
    EXPECT_TRUE(logged.Lines().empty());

    folder.Resource("Here", R"({"name": "Here"})");
    EXPECT_TRUE(Resources::Exists("Here", "json"));
    // The extension is part of the question: "Here" exists as json, but not as png.
    EXPECT_FALSE(Resources::Exists("Here", "png"));
}

TEST_F(TemplateTest, PathsLeavingTheContentFolderAreRefused) {
    // The form of the path decides, not just where it leads: "a//b", "a/" and "./a" stay inside
    // the folder and are refused all the same, as are the empty path and a backslash. "a/../../b"
    // shows that a ".." further along counts too.
    for (std::string_view path : {"../secret", "/etc/passwd", "a/../../b", "a//b", "a/", "", "a\\b", "./a"}) {
        logged.Clear();
        EXPECT_FALSE(Resources::IsResourcePath(path)) << path;
        EXPECT_EQ(Resources::LoadPrefab(path), nullptr) << path;
        EXPECT_THAT(Errors(logged), ElementsAre("\"" + std::string(path) + "\" is not a resource path"));
    }
    // Spaces inside a folder or file name are allowed.
    EXPECT_TRUE(Resources::IsResourcePath("Skins/Preview/Blue skin"));
}

// A template text that can't be loaded, with the error expected after the file's name and a colon.
struct MalformedCase {
    const char* text;
    const char* fault;
};

TEST_F(TemplateTest, MalformedTemplatesGiveNothingAndSayWhere) {
    const MalformedCase cases[] = {
        {"{\"name\": \"Root\",\n \"children\": [\n  {\"name\": }\n]}",
         "line 3, column 12: syntax error while parsing value - unexpected '}'; expected '[', '{', or a literal"},
        {"",
         "line 1, column 1: syntax error while parsing value - unexpected end of input; expected '[', '{', or a "
         "literal"},
        {"[1, 2]", "root: expected an object node, found array"},
        {R"({"name": "Root", "children": {}})", "Root: \"children\" must be a list"},
        {R"({"name": "Root", "children": [{"name": "A", "components": [{"speed": 1}]}]})",
         "Root/A: component 0 must be an object naming its \"type\""},
        {R"({"name": "Root", "children": [3]})", "Root: expected an object node, found number"},
        {R"({"name": "Root", "prefab": 7})", "Root: \"prefab\" must be a resource path"},
    };
    for (const MalformedCase& c : cases) {
        logged.Clear();
        // The cases reuse one resource name, so what was loaded under it has to be dropped, or an
        // earlier case could answer for this one.
        Resources::Clear();
        const std::string file = folder.Resource("Bad", c.text);
        EXPECT_EQ(Resources::LoadPrefab("Bad"), nullptr) << c.text;
        EXPECT_THAT(Errors(logged), ElementsAre(file + ": " + c.fault)) << c.text;
    }
}

// One wrong setting, placed either on the probe or on the root object, and the error it must
// cause.
struct FieldFault {
    const char* probe;   // extra settings of the root's probe
    const char* header;  // extra keys of the root
    const char* message;
};

TEST_F(TemplateTest, FieldFaultsAreReportedAndTheRestIsRead) {
    // Messages lead to the value: "range.min" for a member, "targets[1]" for a list element
    // counted from 0. A component may be picked by type and index, and the index is 0 when left
    // out, hence "number 0". Four zeros are read as a quaternion but refused, since a length of 0
    // can't be normalised.
    const FieldFault cases[] = {
        {R"("speed": "fast")", "", "Root: Test.Probe: speed: expected a number"},
        {R"("mode": "Sideways")", "", "Root: Test.Probe: mode: unknown name \"Sideways\""},
        {R"("range": {"min": "low"})", "", "Root: Test.Probe: range.min: expected a number"},
        {R"("target": "Nowhere")", "", "Root: Test.Probe: target: no object at \"Nowhere\""},
        {R"("link": "Body/Head")", "", "Root: Test.Probe: link: \"Body/Head\" has no component of the field's type"},
        {R"("link": {"path": "Body", "component": "Test.Link", "index": 1})", "",
         "Root: Test.Probe: link: \"Body\" has no component Test.Link number 1"},
        {R"("link": {"path": "Body", "component": "Test.Probe"})", "",
         "Root: Test.Probe: link: \"Body\" has no component Test.Probe number 0"},
        {R"("targets": ["Body", 5])", "", "Root: Test.Probe: targets[1]: expected a path, an object or null"},
        {R"("target": {"external": 0})", "", "Root: Test.Probe: target: no such outside reference"},
        {"", R"("layer": 40,)", "Root: layer: 40 is outside 0 to 31"},
        {"", R"("rotation": [1, 2],)", "Root: rotation: expected Euler degrees [x,y,z] or a quaternion [x,y,z,w]"},
        {"", R"("rotation": [0, 0, 0, 0],)", "Root: rotation: a quaternion of length 0 is no rotation"},
        {"", R"("position": "here",)", "Root: position: expected [x,y,z]"},
        {"", R"("active": 1,)", "Root: active: expected true or false"},
    };
    for (const FieldFault& c : cases) {
        logged.Clear();
        Resources::Clear();
        // The comma is added only when there is a setting, so an empty one doesn't break the JSON.
        // The header texts bring their own comma. The first case becomes {"type": "Test.Probe",
        // "speed": "fast", "count": 4}.
        const std::string probe = *c.probe ? std::string(c.probe) + "," : "";
        const std::string file = folder.Resource(
            "Faulty", R"({"name": "Root", )" + std::string(c.header) + R"( "components": [{"type": "Test.Probe", )" +
                          probe + R"( "count": 4}], "children": [{"name": "Body", "children": [{"name": "Head"}]}]})");
        const Prefab* prefab = Resources::LoadPrefab("Faulty");
        ASSERT_NE(prefab, nullptr) << c.message;
        SceneObject* root = Instantiate(*prefab);
        ASSERT_NE(root, nullptr) << c.message;
        EXPECT_THAT(Errors(logged), ElementsAre(file + ": " + c.message));
        auto* p = root->GetComponent<Probe>();
        ASSERT_NE(p, nullptr);
        // The count stands beside the faulty setting and must still arrive; the checks after it
        // show that a refused value leaves its field at the default. The same checks serve all
        // cases because no case sets one of these fields to a valid value.
        EXPECT_EQ(p->count, 4) << c.message;
        EXPECT_EQ(p->speed, 1) << c.message;
        EXPECT_EQ(p->mode, Mode::Walk) << c.message;
        EXPECT_TRUE(p->link.IsNull()) << c.message;
        EXPECT_EQ(root->Layer(), 0) << c.message;
        EXPECT_TRUE(root->ActiveSelf()) << c.message;
        EXPECT_EQ(root->GetTransform().LocalPosition(), Vec3(0, 0, 0)) << c.message;
        EXPECT_EQ(root->GetTransform().ChildCount(), 1) << c.message;
        world.Destroy(root);
    }
}

TEST_F(TemplateTest, UnknownComponentTypeIsReportedAndTheRestLoads) {
    const std::string file = folder.Resource("Unknown", R"({"name": "Root",
      "components": [{"type": "Test.Probe", "count": 3}],
      "children": [{"name": "Body", "components": [{"type": "Test.Missing"}, {"type": "Test.Link", "id": 9}]}]})");
    SceneObject* root = Instantiate(*Resources::LoadPrefab("Unknown"));
    ASSERT_NE(root, nullptr);
    EXPECT_THAT(Errors(logged), ElementsAre(file + ": Root/Body: unknown component type \"Test.Missing\""));
    EXPECT_EQ(root->GetComponent<Probe>()->count, 3);
    SceneObject& body = Child(*root, "Body");
    // The unknown component is skipped without a placeholder, so only the link is left. The
    // transform isn't listed among the components.
    ASSERT_EQ(body.Components().size(), 1u);
    EXPECT_EQ(body.GetComponent<Link>()->id, 9);
}

TEST_F(TemplateTest, HandlersAreCalledByName) {
    folder.Resource("Body", kBody);
    SceneObject* root = Instantiate(*Resources::LoadPrefab("Body"));
    auto* p = root->GetComponent<Probe>();
    EXPECT_TRUE(InvokeHandler(*p, "OnPressed"));
    EXPECT_TRUE(InvokeHandler(*p, "OnPressed"));
    // The result tells whether the component has a handler of that name; a missing one is no
    // error. Handlers belong to the component's type, so the link doesn't answer to "OnPressed".
    EXPECT_FALSE(InvokeHandler(*p, "OnMissing"));
    EXPECT_EQ(p->pressed, 2);
    EXPECT_FALSE(InvokeHandler(*Child(*root, "Body").GetComponent<Link>(), "OnPressed"));
}

}  // namespace
