/*
 * Drives a World by hand and checks which life cycle notices its components get, and in what
 * order. The recording components append strings to one shared list, and most tests compare that
 * whole list, so a missing, extra or misplaced notice fails alike. Adding a component or switching
 * an object can write to the list at once, while starts, frames and deferred destruction need a
 * call to Frame. Tests therefore clear the list after their set-up, so that it holds only the step
 * under test. The last part checks component lookups by type instead.
 */
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Shared by all the recording components here. It lives outside the fixture, so a notice sent
// while a world is torn down still has a list to go to; SetUp empties it before the next test.
std::vector<std::string> gNotices;

class Recorder : public Component {
    TWINRUN_COMPONENT("Test.Recorder")
public:
    explicit Recorder(std::string l = "r") : label(std::move(l)) {}
    std::string label;
    void OnCreate() override { gNotices.push_back(label + ".create"); }
    void OnActivate() override { gNotices.push_back(label + ".activate"); }
    void OnStart() override { gNotices.push_back(label + ".start"); }
    void OnFrame() override { gNotices.push_back(label + ".frame"); }
    void OnLateFrame() override { gNotices.push_back(label + ".late"); }
    void OnDeactivate() override { gNotices.push_back(label + ".deactivate"); }
    void OnDestroy() override { gNotices.push_back(label + ".destroy"); }
    void OnQuit() override { gNotices.push_back(label + ".quit"); }
};

// Adds one Recorder labelled "late" to its own object, from its start or from its first frame, to
// show when a component born in the middle of a frame joins the passes.
struct Spawner : Component {
    TWINRUN_COMPONENT("Test.Spawner")
public:
    explicit Spawner(bool inStart = false) : inStart(inStart) {}
    bool inStart;
    bool done = false;
    void OnStart() override {
        if (inStart) Spawn();
    }
    void OnFrame() override { Spawn(); }
    void Spawn() {
        // With inStart set, OnFrame calls this again in the very frame of the start; without the
        // flag each frame would add one more Recorder.
        if (done) return;
        done = true;
        Owner().AddComponent<Recorder>("late");
    }
};

// Switches objects on in its start or its frame (once each).
struct Switcher : Component {
    TWINRUN_COMPONENT("Test.Switcher")
public:
    std::vector<SceneObject*> onStart, onFrame;
    void OnStart() override {
        // Written before the switching, so the activations it causes stand after it in the list.
        gNotices.push_back("switch.start");
        for (SceneObject* o : onStart) o->SetActive(true);
        // Emptying the list is what limits the switching to one time; the objects stay with the
        // world, as these are plain pointers.
        onStart.clear();
    }
    void OnFrame() override {
        gNotices.push_back("switch.frame");
        for (SceneObject* o : onFrame) o->SetActive(true);
        onFrame.clear();
    }
};

// Tells, when it is destroyed, which of the other objects are still there: alive by Ref and among
// their scene's roots, or gone from both.
struct Witness : Component {
    TWINRUN_COMPONENT("Test.Witness")
public:
    // Taken while the other is alive; its address is only compared, as it may be freed since.
    struct Other {
        // Kept beside the Ref because a Ref to a dead object yields null, which could not be
        // searched for among the roots.
        SceneObject* object;
        Ref<SceneObject> ref;
    };
    std::vector<Other> others;
    void OnDestroy() override {
        std::string seen = Owner().Name() + ":";
        for (const Other& o : others) {
            const bool alive = o.ref.Get() != nullptr;
            const auto& roots = Owner().GetScene()->Roots();
            const bool root = std::find(roots.begin(), roots.end(), o.object) != roots.end();
            // The name is read only once the Ref has shown the object to be alive. "?" stands for
            // a half-way state, alive but no root or the reverse, and matches no expected string.
            seen += " " + (alive && root ? o.object->Name() : !alive && !root ? "-" : "?");
        }
        gNotices.push_back(seen);
    }
};

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override { gNotices.clear(); }
    void Frame() { world.Frame(1 / 60.f); }
    World world;
};

// AddComponent on an active object sends create and activate before it returns. The start waits
// for the first frame and comes once, so the second frame adds only its frame and late notices.
TEST_F(CoreTest, NoticesComeInOrderCreatedActivatedStartedFrame) {
    SceneObject* o = world.CreateObject("A");
    o->AddComponent<Recorder>();
    EXPECT_EQ(gNotices, (std::vector<std::string>{"r.create", "r.activate"}));
    Frame();
    Frame();
    EXPECT_EQ(gNotices, (std::vector<std::string>{"r.create", "r.activate", "r.start", "r.frame", "r.late", "r.frame",
                                                  "r.late"}));
}

// The child is itself switched on, but its parent is off, so AddComponent sends nothing at all,
// not even create. Switching the parent on delivers create and activate at once, with no frame in
// between.
TEST_F(CoreTest, InactiveObjectDefersCreationUntilActivated) {
    SceneObject* parent = world.CreateObject("P");
    parent->SetActive(false);
    SceneObject* child = world.CreateObject("C", &parent->GetTransform());
    child->AddComponent<Recorder>();
    Frame();
    EXPECT_TRUE(gNotices.empty());
    EXPECT_FALSE(child->ActiveInHierarchy());
    parent->SetActive(true);
    EXPECT_EQ(gNotices, (std::vector<std::string>{"r.create", "r.activate"}));
    parent->SetActive(false);
    EXPECT_EQ(gNotices.back(), "r.deactivate");
}

TEST_F(CoreTest, DisabledComponentSkipsFramesButObjectStaysActive) {
    SceneObject* o = world.CreateObject("A");
    auto* r = o->AddComponent<Recorder>();
    Frame();
    r->SetEnabled(false);
    // Drops what came before, so the next check sees only what a frame does to a disabled
    // component.
    gNotices.clear();
    Frame();
    EXPECT_TRUE(gNotices.empty());
    EXPECT_TRUE(o->ActiveInHierarchy());
    r->SetEnabled(true);
    // Enabling again brings a new activate only; create and start are not repeated.
    EXPECT_EQ(gNotices, (std::vector<std::string>{"r.activate"}));
}

// Destroy only marks the object: lookups skip it at once, while references to it hold until the
// frame is over. Destroying the parent takes the child and its component along, which is why the
// Recorder sits on the child.
TEST_F(CoreTest, DestructionIsDeferredToTheEndOfTheFrame) {
    SceneObject* o = world.CreateObject("A");
    SceneObject* child = world.CreateObject("B", &o->GetTransform());
    auto* r = child->AddComponent<Recorder>();
    Ref<SceneObject> ref(o);
    Ref<Recorder> compRef(r);
    // Gets create, activate and start out of the way, so that the list cleared next can hold
    // destruction notices only.
    Frame();
    gNotices.clear();

    world.Destroy(o);
    EXPECT_TRUE(ref);  // still there until the frame ends
    EXPECT_TRUE(o->IsDestroying());
    EXPECT_EQ(world.FindFirst<Recorder>(), nullptr);
    Frame();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(compRef);
    // The doomed object gets no frame, then its deactivation and destruction.
    EXPECT_EQ(gNotices, (std::vector<std::string>{"r.deactivate", "r.destroy"}));
}

TEST_F(CoreTest, ObjectsDestroyedInOneFrameAreGoneForTheOthersAtOnce) {
    std::vector<SceneObject*> roots;
    for (const char* name : {"A", "B", "C", "D"}) roots.push_back(world.CreateObject(name));
    // A second loop, since each witness needs all four objects to exist before it can note the
    // other three.
    for (SceneObject* o : roots) {
        auto* w = o->AddComponent<Witness>();
        for (SceneObject* other : roots)
            if (other != o) w->others.push_back({other, other});
    }
    Frame();
    // The order differs from that of creation, to show that destruction follows the requests: A
    // goes first and sees B, C and D; C then misses A; B misses both A and C. D is never destroyed
    // and so writes nothing.
    for (int i : {0, 2, 1}) world.Destroy(roots[static_cast<std::size_t>(i)]);
    Frame();
    EXPECT_EQ(gNotices, (std::vector<std::string>{"A: B C D", "C: - B D", "B: - - D"}));
    EXPECT_EQ(world.ActiveScene()->Roots(), (std::vector<SceneObject*>{roots[3]}));
    SceneObject* e = world.CreateObject("E");
    // D has moved up to index 0, so the new root gets 1; had the destroyed roots left gaps, it
    // would be 4.
    EXPECT_EQ(e->GetTransform().GetSiblingIndex(), 1);
}

TEST_F(CoreTest, DestroyingAComponentKeepsItsObject) {
    SceneObject* o = world.CreateObject("A");
    auto* r = o->AddComponent<Recorder>();
    world.Destroy(r);
    Frame();
    EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
    EXPECT_TRUE(Ref<SceneObject>(o));
}

TEST_F(CoreTest, ComponentsAddedDuringAFrameStartBeforeTheirFirstFrame) {
    // Added by a frame or by a start: either way the start comes in the next frame.
    for (bool inStart : {false, true}) {
        SCOPED_TRACE(inStart ? "added by a start" : "added by a frame");
        gNotices.clear();
        World w;
        w.CreateObject("A")->AddComponent<Spawner>(inStart);
        w.Frame(1 / 60.f);
        // In the frame that adds it, the Recorder gets create and activate but no late notice,
        // although the late pass was still to come.
        EXPECT_EQ(gNotices, (std::vector<std::string>{"late.create", "late.activate"}));
        w.Frame(1 / 60.f);
        EXPECT_EQ(gNotices,
                  (std::vector<std::string>{"late.create", "late.activate", "late.start", "late.frame", "late.late"}));
    }
}

// Registration order is the order of the AddComponent calls: a, b, c. Each pass runs through all
// components before the next pass begins, so the notices are grouped by kind and not by object.
TEST_F(CoreTest, StartsAndFramesFollowRegistrationOrderWhateverTheActivationOrder) {
    std::vector<SceneObject*> objects;
    for (const char* name : {"a", "b", "c"}) {
        SceneObject* o = world.CreateObject(name);
        // Off before the component is added, so that the order of activation is decided by the
        // loop below and not by AddComponent.
        o->SetActive(false);
        o->AddComponent<Recorder>(name);
        objects.push_back(o);
    }
    for (int i : {2, 0, 1}) objects[static_cast<std::size_t>(i)]->SetActive(true);
    gNotices.clear();
    Frame();
    EXPECT_EQ(gNotices, (std::vector<std::string>{"a.start", "b.start", "c.start", "a.frame", "b.frame", "c.frame",
                                                  "a.late", "b.late", "c.late"}));
    // Off and on again in another order: still registration order.
    for (SceneObject* o : objects) o->SetActive(false);
    // The components have started already, so this round shows frames and lates but no second
    // start.
    for (int i : {1, 2, 0}) objects[static_cast<std::size_t>(i)]->SetActive(true);
    gNotices.clear();
    Frame();
    EXPECT_EQ(gNotices, (std::vector<std::string>{"a.frame", "b.frame", "c.frame", "a.late", "b.late", "c.late"}));
}

TEST_F(CoreTest, ComponentsSwitchedOnDuringAPassJoinItOnlyWhenRegisteredAfterTheCaller) {
    // "early" is registered before the switcher, "later" after it; both are switched on by it.
    struct Case {
        const char* name;
        bool inStart;  // switched on by the switcher's start (both new), else by its frame (both started before)
        // One expected list for each frame run after the switch.
        std::vector<std::vector<std::string>> frames;
    };
    // A pass moves forward through the registrations. In the first case "early" has been passed
    // when the switcher starts, so it must wait a frame for its start, while "later" still starts
    // and runs in the same frame. In the second case both started before: "early" misses only the
    // frame pass, and joins the late pass because that begins afterwards.
    const Case cases[] = {
        {"by a start",
         true,
         {{"switch.start", "early.activate", "later.activate", "later.start", "switch.frame", "later.frame",
           "later.late"},
          {"early.start", "early.frame", "switch.frame", "later.frame", "early.late", "later.late"}}},
        {"by a frame",
         false,
         {{"switch.frame", "early.activate", "later.activate", "later.frame", "early.late", "later.late"},
          {"early.frame", "switch.frame", "later.frame", "early.late", "later.late"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        SceneObject* early = w.CreateObject("early");
        early->AddComponent<Recorder>("early");
        SceneObject* holder = w.CreateObject("switcher");
        holder->SetActive(false);
        auto* switcher = holder->AddComponent<Switcher>();
        SceneObject* later = w.CreateObject("later");
        later->AddComponent<Recorder>("later");
        // The frame case needs all three started beforehand, or their start notices would mix with
        // the expected lists.
        if (!c.inStart) {
            holder->SetActive(true);
            w.Frame(1 / 60.f);
        }
        // Switched off only after their components were added to active objects, so create has
        // been sent already and the switcher brings just an activate.
        early->SetActive(false);
        later->SetActive(false);
        (c.inStart ? switcher->onStart : switcher->onFrame) = {early, later};
        // Matters for the start case, where the switcher has been off until now; in the frame case
        // it is on already.
        holder->SetActive(true);
        for (const auto& expected : c.frames) {
            gNotices.clear();
            w.Frame(1 / 60.f);
            EXPECT_EQ(gNotices, expected);
        }
    }
}

TEST_F(CoreTest, AComponentDestroyedBeforeItStartsNeverStarts) {
    SceneObject* o = world.CreateObject("A");
    o->AddComponent<Recorder>("gone");
    SceneObject* keep = world.CreateObject("B");
    keep->AddComponent<Recorder>("kept");
    // "gone" was created and activated when it was added, so it still gets the matching deactivate
    // and destroy, after the late pass of the others, though it never started.
    world.Destroy(o);
    gNotices.clear();
    Frame();
    EXPECT_EQ(gNotices,
              (std::vector<std::string>{"kept.start", "kept.frame", "kept.late", "gone.deactivate", "gone.destroy"}));
    gNotices.clear();
    Frame();
    EXPECT_EQ(gNotices, (std::vector<std::string>{"kept.frame", "kept.late"}));
}

TEST_F(CoreTest, QuitNoticeReachesActiveComponentsOnce) {
    world.CreateObject("A")->AddComponent<Recorder>();
    SceneObject* off = world.CreateObject("B");
    off->AddComponent<Recorder>("off");
    off->SetActive(false);
    gNotices.clear();
    // The notice is sent from inside Quit, with no frame needed. The second call sends nothing,
    // and the component on the switched-off object is left out.
    world.Quit();
    world.Quit();
    EXPECT_EQ(gNotices, (std::vector<std::string>{"r.quit"}));
    EXPECT_TRUE(world.QuitRequested());
}

TEST_F(CoreTest, FindsComponentsAcrossTheHierarchy) {
    SceneObject* root = world.CreateObject("Root");
    SceneObject* a = world.CreateObject("A", &root->GetTransform());
    SceneObject* a1 = world.CreateObject("A1", &a->GetTransform());
    SceneObject* b = world.CreateObject("B", &root->GetTransform());
    auto* ra1 = a1->AddComponent<Recorder>();
    auto* rb = b->AddComponent<Recorder>();
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), ra1);  // depth-first: A's subtree before B
    // A1 is itself still on, but it counts as inactive through A. Passing true to the searches
    // includes such objects.
    a->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), rb);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), ra1);
    std::vector<Recorder*> all;
    root->GetComponentsInChildren(all, true);
    EXPECT_EQ(all, (std::vector<Recorder*>{ra1, rb}));
    // The search begins at the object itself, and finds its component although the object is
    // inactive through A.
    EXPECT_EQ(a1->GetComponentInParent<Recorder>(), ra1);
    EXPECT_EQ(world.FindFirst<Recorder>(), rb);  // the inactive one is skipped
    // The path is relative to the transform asked, so it leaves out "Root"; a path with no match
    // gives null.
    EXPECT_EQ(root->GetTransform().Find("A/A1"), &a1->GetTransform());
    EXPECT_EQ(root->GetTransform().Find("A/none"), nullptr);
}

TEST_F(CoreTest, LayerOutsideRangeIsRefused) {
    LogCapture log;
    SceneObject* o = world.CreateObject("A");
    o->SetLayer(31);
    // A refused layer is logged and leaves the earlier one in place, so 31, the highest allowed,
    // stays.
    o->SetLayer(32);
    EXPECT_EQ(o->Layer(), 31);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Layer 32 of 'A' is outside 0 to 31"));
}

}  // namespace

namespace {

// Not a Component, so a lookup by this type can succeed only through the other base of the class
// below.
struct Scored {
    virtual ~Scored() = default;
    int score = 7;
};

// Its Scored part lies after its Component part.
class ScoredRecorder : public Recorder, public Scored {
    TWINRUN_COMPONENT("Test.ScoredRecorder", Recorder)
};

TEST_F(CoreTest, ComponentLookupsFindEachTypeByItsBasesTimeAfterTime) {
    SceneObject* o = world.CreateObject("A");
    Recorder* plain = o->AddComponent<Recorder>("plain");
    ScoredRecorder* scored = o->AddComponent<ScoredRecorder>();
    // Differs from the default of 7, so that reading 11 through the lookup proves it reached this
    // very object.
    scored->score = 11;
    for (int pass = 0; pass < 3; ++pass) {  // the first pass learns each type, the later ones remember it
        // The cast moves the pointer to the Scored part. A lookup that returned the component's
        // own address would fail here, and the score read through it would come from the wrong
        // place. The assertion stops the test before a null is followed.
        ASSERT_EQ(o->GetComponent<Scored>(), static_cast<Scored*>(scored)) << pass;
        EXPECT_EQ(o->GetComponent<Scored>()->score, 11) << pass;
        std::vector<Recorder*> recorders;
        o->GetComponents(recorders);
        EXPECT_EQ(recorders, (std::vector<Recorder*>{plain, scored})) << pass;
        // A type the object lacks must give null on later passes too, not just on the first.
        EXPECT_EQ(o->GetComponent<Spawner>(), nullptr) << pass;
    }
}

}  // namespace
