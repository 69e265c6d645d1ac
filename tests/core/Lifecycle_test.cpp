#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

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

struct Spawner : Component {
    TWINRUN_COMPONENT("Test.Spawner")
public:
    bool done = false;
    void OnFrame() override {
        if (done) return;
        done = true;
        Owner().AddComponent<Recorder>("late");
    }
};

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override { gNotices.clear(); }
    void Frame() { world.Frame(1 / 60.f); }
    World world;
};

TEST_F(CoreTest, NoticesComeInOrderCreatedActivatedStartedFrame) {
    SceneObject* o = world.CreateObject("A");
    o->AddComponent<Recorder>();
    EXPECT_EQ(gNotices, (std::vector<std::string>{"r.create", "r.activate"}));
    Frame();
    Frame();
    EXPECT_EQ(gNotices, (std::vector<std::string>{"r.create", "r.activate", "r.start", "r.frame", "r.late",
                                                  "r.frame", "r.late"}));
}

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
    gNotices.clear();
    Frame();
    EXPECT_TRUE(gNotices.empty());
    EXPECT_TRUE(o->ActiveInHierarchy());
    r->SetEnabled(true);
    EXPECT_EQ(gNotices, (std::vector<std::string>{"r.activate"}));
}

TEST_F(CoreTest, DestructionIsDeferredToTheEndOfTheFrame) {
    SceneObject* o = world.CreateObject("A");
    SceneObject* child = world.CreateObject("B", &o->GetTransform());
    auto* r = child->AddComponent<Recorder>();
    Ref<SceneObject> ref(o);
    Ref<Recorder> compRef(r);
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

TEST_F(CoreTest, DestroyingAComponentKeepsItsObject) {
    SceneObject* o = world.CreateObject("A");
    auto* r = o->AddComponent<Recorder>();
    world.Destroy(r);
    Frame();
    EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
    EXPECT_TRUE(Ref<SceneObject>(o));
}

TEST_F(CoreTest, ComponentsAddedDuringAFrameStartBeforeTheirFirstFrame) {
    world.CreateObject("A")->AddComponent<Spawner>();
    Frame();
    EXPECT_EQ(gNotices, (std::vector<std::string>{"late.create", "late.activate"}));
    Frame();
    EXPECT_EQ(gNotices, (std::vector<std::string>{"late.create", "late.activate", "late.start", "late.frame", "late.late"}));
}

TEST_F(CoreTest, QuitNoticeReachesActiveComponentsOnce) {
    world.CreateObject("A")->AddComponent<Recorder>();
    SceneObject* off = world.CreateObject("B");
    off->AddComponent<Recorder>("off");
    off->SetActive(false);
    gNotices.clear();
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
    a->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), rb);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), ra1);
    std::vector<Recorder*> all;
    root->GetComponentsInChildren(all, true);
    EXPECT_EQ(all, (std::vector<Recorder*>{ra1, rb}));
    EXPECT_EQ(a1->GetComponentInParent<Recorder>(), ra1);
    EXPECT_EQ(world.FindFirst<Recorder>(), rb);  // the inactive one is skipped
    EXPECT_EQ(root->GetTransform().Find("A/A1"), &a1->GetTransform());
    EXPECT_EQ(root->GetTransform().Find("A/none"), nullptr);
}

TEST_F(CoreTest, LayerOutsideRangeIsRefused) {
    LogCapture log;
    SceneObject* o = world.CreateObject("A");
    o->SetLayer(31);
    o->SetLayer(32);
    EXPECT_EQ(o->Layer(), 31);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Layer 32 of 'A' is outside 0 to 31"));
}

}  // namespace
