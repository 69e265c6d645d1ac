/*
 * Checks how the running figure loses parts, shrinks, bursts, regrows and touches things along the
 * road. Most tests start from a run that is already playing, knock parts off through Decrease or
 * call Increase, BubbleMode and HumanMode directly, and then read the part flags, animator state,
 * size, sounds and haptics. Flags and size are read straight after the call, while mesh scales and
 * pooled effects need frames to pass first. Tests that add effects, pickups or gates call Init a
 * second time, because the first Init ran while the fixture was being built.
 */
#include "Fixture.h"
#include "support/CaseNames.h"

#include "jellomo/elements/GateElement.h"

#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"

namespace jmtest {
namespace {

// Puts the run into the playing state before each test body. The finish line has to be replaced
// before Build, since Build already lays out the level, and the single frame after Play gives the
// animator a chance to enter "run".
struct BlobTest : BlobFixture {
    BlobTest() {
        NoFinishLine();
        Build(MakeLevelTemplate({{1000, 10}}));
        gameplay->Play();
        Frame();
    }
    // Uses the overload of Decrease that takes a part; the burst tests call the one that takes a
    // size step. The part is dereferenced unchecked, so it must still exist.
    void Knock(BlobType type) { blob->Decrease(*Part(type)); }
    bool Alive(BlobType type) const { return Part(type)->alive; }
};

TEST_F(BlobTest, InitFindsEveryPartWithItsMeshAndHidesTheBubble) {
    // The count is asserted before the loop because the loop dereferences each part it looks up.
    ASSERT_EQ(blob->BlobMuscles().size(), 6u);
    for (BlobType type : kAllTypes) {
        ASSERT_NE(Part(type), nullptr);
        EXPECT_EQ(Part(type)->blobRenderer->type, type);
        EXPECT_EQ(Part(type)->Blob(), blob);
    }
    EXPECT_FALSE(BubbleShown());
    EXPECT_NE(blob->SkinModel(), nullptr);
    EXPECT_EQ(AnimatorState(), "run");
}

// Losing one leg gives "oneleg", losing both gives "crawl", and the head and arms leave the state
// alone. The bubble appears only when the fifth limb goes, whichever order the limbs were lost in
// here. Size holds at 1 for four knocks and drops by 0.1 on the fifth.
TEST_F(BlobTest, KnocksFollowTheLegsAndEndInTheBubble) {
    Knock(BlobType::LegLeft);
    EXPECT_EQ(AnimatorState(), "oneleg");
    Knock(BlobType::LegRight);
    EXPECT_EQ(AnimatorState(), "crawl");
    EXPECT_FALSE(BubbleShown());
    Knock(BlobType::Head);
    Knock(BlobType::ArmLeft);
    EXPECT_FALSE(BubbleShown());
    EXPECT_FLOAT_EQ(blob->Size(), 1);
    Knock(BlobType::ArmRight);  // the last limb: bubble state, and this knock already shrinks
    EXPECT_EQ(AnimatorState(), "crawl");
    EXPECT_TRUE(blob->BubbleOnly());
    EXPECT_TRUE(BubbleShown());
    EXPECT_FALSE(MeshShown(BlobType::Body));
    EXPECT_FLOAT_EQ(blob->Size(), 0.9f);
    // One light impact for each of the five knocks, including the one that brings up the bubble.
    EXPECT_EQ(Haptics::Count(HapticKind::LightImpact), 5);

    // Half a second is 30 frames, enough for the knocked parts to finish shrinking. Their meshes
    // are hidden by then and their scale is exactly 0.
    Seconds(0.5f);
    for (BlobType type : {BlobType::Head, BlobType::ArmLeft, BlobType::LegRight}) {
        EXPECT_FALSE(MeshShown(type));
        EXPECT_FLOAT_EQ(Part(type)->GetTransform().LocalScale().x, 0);
    }
}

// While limbs remain, hitting the trunk costs the upper limbs and not the trunk itself. The legs
// survive, so the animator stays in "run", and since the figure is not yet a bubble its size stays
// at 1.
TEST_F(BlobTest, ATrunkHitTakesBothArmsAndTheHeadAndKeepsRunning) {
    Knock(BlobType::Body);
    EXPECT_TRUE(Alive(BlobType::Body));
    EXPECT_FALSE(Alive(BlobType::Head));
    EXPECT_FALSE(Alive(BlobType::ArmLeft));
    EXPECT_FALSE(Alive(BlobType::ArmRight));
    EXPECT_TRUE(Alive(BlobType::LegLeft));
    EXPECT_EQ(AnimatorState(), "run");
    EXPECT_FLOAT_EQ(blob->Size(), 1);
}

struct BurstCase {
    float step;
    int burstsOn;
};
// Inherits the playing run and adds the case parameter, so each case bursts a fresh figure.
struct BurstTest : BlobTest, ::testing::WithParamInterface<BurstCase> {};

TEST_P(BurstTest, ShrinksBurstBelowSevenTenthsInSinglePrecision) {
    const BurstCase c = GetParam();
    for (int i = 1; i <= c.burstsOn; ++i) {
        // Checked before each shrink, so a burst that comes one step early fails here with the
        // number of the step. With steps of 0.2 the run must still be playing at size 0.8.
        EXPECT_TRUE(gameplay->IsPlaying()) << i;
        blob->Decrease(c.step);
    }
    EXPECT_LT(blob->Size(), 0.7f);
    EXPECT_TRUE(gameplay->StateManager().IsIn(Gameplay::GameState::Lose));
    EXPECT_EQ(AnimatorState(), "dead");
    // A burst clears the trunk's flag as well, although ordinary knocks leave the trunk alive.
    for (BlobType type : kAllTypes) EXPECT_FALSE(Part(type)->alive);
    EXPECT_FALSE(BubbleShown());
}
// Three shrinks of 0.1 leave 0.6999999; two gate shrinks of 0.2 leave 0.6.
INSTANTIATE_TEST_SUITE_P(Steps, BurstTest, ::testing::Values(BurstCase{0.1f, 3}, BurstCase{0.2f, 2}), CaseIndex());

TEST_F(BlobTest, ThreeKnocksInTheBubbleBurstFromFullSize) {
    // Entering the bubble this way does not shrink it, unlike losing the last limb, which already
    // costs 0.1. From 1 the trunk can therefore take two knocks, down to about 0.8, and the third
    // one bursts it.
    blob->BubbleMode();
    EXPECT_FLOAT_EQ(blob->Size(), 1);
    Knock(BlobType::Body);
    Knock(BlobType::Body);
    EXPECT_TRUE(gameplay->IsPlaying());
    Knock(BlobType::Body);
    EXPECT_TRUE(gameplay->StateManager().IsIn(Gameplay::GameState::Lose));
    // Sound and failure haptic are counted after all three knocks, so the two earlier ones must
    // not have set them off.
    EXPECT_EQ(Plays("DM-CGS-44"), 1);
    EXPECT_EQ(Haptics::Count(HapticKind::Failure), 1);
}

// The leg is knocked off before the head, yet the head comes back first, so regrowth follows the
// order of the parts and not the order of loss. Regrowing a part leaves the size at 1; only a
// pickup taken by a whole figure adds 0.1.
TEST_F(BlobTest, APickupRegrowsTheFirstMissingPartOrGrowsAWholeFigure) {
    Knock(BlobType::LegRight);
    Knock(BlobType::Head);
    blob->Increase();
    EXPECT_TRUE(Alive(BlobType::Head));  // hierarchy order: the head comes first
    EXPECT_FALSE(Alive(BlobType::LegRight));
    blob->Increase();
    EXPECT_TRUE(Alive(BlobType::LegRight));
    EXPECT_FLOAT_EQ(blob->Size(), 1);

    SceneObject* pickupObject = world.CreateObject("Pickup");
    auto* pickup = pickupObject->AddComponent<Jellomo::BlobElement>();
    // The hit is delivered by hand, without physics. The pickup hides itself at once and the
    // figure's size is already 1.1, while the transform's scale is read only after half a second.
    pickup->OnHit(*Part(BlobType::Body));
    EXPECT_FALSE(pickupObject->ActiveSelf());
    EXPECT_FLOAT_EQ(blob->Size(), 1.1f);
    EXPECT_EQ(Plays("DM-CGS-32"), 1);
    Seconds(0.5f);
    EXPECT_NEAR(blob->GetTransform().LocalScale().x, 1.1f, 1e-5f);
}

// Twelve frames after the knock the arm is regrown. If the shrink begun by the knock were still
// allowed to finish, it would leave the mesh hidden at scale 0, which is why the test waits a
// whole second before looking.
TEST_F(BlobTest, APartReattachedWhileShrinkingStaysVisible) {
    Knock(BlobType::ArmLeft);
    Seconds(0.2f);
    blob->Increase();
    Seconds(1);
    EXPECT_TRUE(MeshShown(BlobType::ArmLeft));
    EXPECT_FLOAT_EQ(Part(BlobType::ArmLeft)->GetTransform().LocalScale().x, 1);
}

TEST_F(BlobTest, BubbleModeKeepsTheTrunkAndHumanModeBringsEverythingBack) {
    blob->BubbleMode();
    // The trunk counts as alive in the bubble even though its mesh is hidden, which lets it go on
    // taking hits.
    for (BlobType type : kAllTypes) EXPECT_EQ(Alive(type), type == BlobType::Body);
    EXPECT_EQ(AnimatorState(), "crawl");
    EXPECT_TRUE(BubbleShown());
    EXPECT_FALSE(MeshShown(BlobType::Body));
    // Six frames let the change to the bubble get under way, so HumanMode has to undo a change in
    // progress as well as a settled state.
    Seconds(0.1f);
    blob->HumanMode();
    for (BlobType type : kAllTypes) EXPECT_TRUE(Alive(type));
    EXPECT_EQ(AnimatorState(), "run");
    EXPECT_FALSE(BubbleShown());
    EXPECT_TRUE(MeshShown(BlobType::Body));
}

TEST_F(BlobTest, AMissingPartIsReportedAndTheOthersStillWork) {
    // The whole part object goes, mesh included, and a frame passes before the log capture begins.
    // Afterwards only the left leg is queried, since Alive dereferences whatever Part returns.
    world.Destroy(&Part(BlobType::ArmRight)->Owner());
    Frame();
    LogCapture capture;
    blob->Disconnect(BlobType::ArmRight);
    blob->Disconnect(BlobType::LegLeft);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Not found ArmRight"));
    EXPECT_FALSE(Alive(BlobType::LegLeft));
}

// Both effects are set up as hidden templates, and Init then fills the pool from them. The burst
// carries a ParticleSystem on its root and the splash does not, which is how the loops below tell
// the copies apart.
TEST_F(BlobTest, KnocksShowTheBurstAndLeaveASplashUprightInTheSkinColour) {
    SceneObject* burst = world.CreateObject("Burst");
    burst->SetActive(false);
    auto* particles = burst->AddComponent<ParticleSystem>();
    Child(*burst, "Shell")->AddComponent<MeshRenderer>();
    SceneObject* splat = world.CreateObject("Splat");
    splat->SetActive(false);
    // Turned 90 degrees about x, the template's up axis is at right angles to the figure's, so
    // their dot product is 0. The check for 1 further down passes only if the splash is turned
    // upright when shown.
    splat->GetTransform().SetRotation(math::Euler({90, 0, 0}));  // lying on its side
    Child(*splat, "Decal")->AddComponent<MeshRenderer>();
    blob->explodeFX = burst;
    blob->splatFX = splat;
    // Init runs again because the templates were assigned after the figure had been built.
    blob->Init();
    EXPECT_EQ(particles->StartColor(), (Color{0.2f, 0.6f, 1, 1}));
    // Two of each wait in the pool, and six spares of each beside them, all hidden.
    EXPECT_EQ(Jellomo::CoolPool::Instance()->Count(Blob::EXPLODE_FX_TAG), 2u);
    EXPECT_EQ(Jellomo::CoolPool::Instance()->Count(Blob::SPLAT_FX_TAG), 2u);
    int pooledBursts = 0, pooledSplats = 0;
    for (Transform* t : Jellomo::CoolPool::Instance()->GetTransform().Children()) {
        EXPECT_FALSE(t->Owner().ActiveSelf());
        // The conditional yields one of the two counters itself, so the increment lands on the
        // chosen one.
        ++(t->Owner().GetComponent<ParticleSystem>() ? pooledBursts : pooledSplats);
    }
    EXPECT_EQ(pooledBursts, 8);
    EXPECT_EQ(pooledSplats, 8);

    // Moves the figure away from the origin, so an effect left at its default position would fail
    // the distance check.
    character->GetTransform().SetPosition({1, 2, 3});
    Knock(BlobType::LegLeft);
    auto* pool = Jellomo::CoolPool::Instance();
    std::vector<SceneObject*> shown;
    for (Transform* t : pool->GetTransform().Children())
        if (t->Owner().ActiveSelf()) shown.push_back(&t->Owner());
    ASSERT_EQ(shown.size(), 2u);
    for (SceneObject* o : shown) {
        EXPECT_NEAR(math::Distance(o->GetTransform().Position(), blob->GetTransform().Position()), 0, 1e-4f);
        if (o->GetComponent<ParticleSystem>()) continue;
        EXPECT_NEAR(math::Dot(o->GetTransform().Up(), blob->GetTransform().Up()), 1, 1e-4f);
        EXPECT_EQ(o->GetComponentInChildren<Renderer>()->SharedMaterial()->Color(), (Color{0.2f, 0.6f, 1, 1}));
    }
    auto shownNow = [&] {
        int n = 0;
        for (Transform* t : pool->GetTransform().Children()) n += t->Owner().ActiveSelf();
        return n;
    };
    // The wait comes to 306 frames, after which both effects must be hidden again.
    Seconds(5.1f);
    EXPECT_EQ(shownNow(), 0);  // the burst and the splash both went back

    // Knocks spread over a long run reuse the same copies.
    const int copies = pool->GetTransform().ChildCount();
    for (int i = 0; i < 4; ++i) {
        Knock(BlobType::LegLeft);
        Seconds(5.1f);
    }
    EXPECT_EQ(pool->GetTransform().ChildCount(), copies);
    EXPECT_EQ(shownNow(), 0);
}

// The collider sits on a child of the object that holds the element, so the element has to be
// found from further up the hierarchy. The count reaches 2 from the two live parts and must then
// stay there for the wall, for a lost leg and for a finished run.
TEST_F(BlobTest, BodyPartsHandHitsToElementsOnlyWhileAliveAndPlaying) {
    SceneObject* elementObject = world.CreateObject("Coin");
    elementObject->SetLayer(Jellomo::GameConstanst::Element);
    auto* element = elementObject->AddComponent<CountingElement>();
    SceneObject* child = Child(*elementObject, "Collider");
    child->SetLayer(Jellomo::GameConstanst::Element);
    auto* collider = child->AddComponent<BoxCollider>();
    SceneObject* wall = world.CreateObject("Wall");
    auto* wallCollider = wall->AddComponent<BoxCollider>();

    Part(BlobType::Head)->OnTriggerEnter(*collider);
    Part(BlobType::Body)->OnTriggerEnter(*collider);
    EXPECT_EQ(element->hits, 2);
    Part(BlobType::Head)->OnTriggerEnter(*wallCollider);
    EXPECT_EQ(element->hits, 2);
    Knock(BlobType::LegLeft);
    Part(BlobType::LegLeft)->OnTriggerEnter(*collider);
    EXPECT_EQ(element->hits, 2);
    gameplay->Lose();
    Part(BlobType::Body)->OnTriggerEnter(*collider);
    EXPECT_EQ(element->hits, 2);
}

// The bubble's material goes to the burst effect's shell, to every shown pickup and to every gate,
// shown or not.
TEST_F(BlobTest, TheBubbleMaterialDressesTheBurstShellPickupsAndGates) {
    SceneObject* burst = world.CreateObject("Burst");
    burst->SetActive(false);
    burst->AddComponent<ParticleSystem>();
    auto* shell = Child(*burst, "Shell")->AddComponent<MeshRenderer>();
    blob->explodeFX = burst;
    auto pickup = [&](const std::string& name, bool shown) {
        SceneObject* o = Child(gameplay->Owner(), name);
        auto* element = o->AddComponent<Jellomo::BlobElement>();
        element->render = Child(*o, "Model")->AddComponent<MeshRenderer>();
        o->SetActive(shown);
        return element->render.Get();
    };
    Renderer* shownPickup = pickup("Pickup", true);
    Renderer* hiddenPickup = pickup("HiddenPickup", false);
    SceneObject* gateObject = Child(gameplay->Owner(), "Gate");
    auto* gate = gateObject->AddComponent<Jellomo::GateElement>();
    gate->render = Child(*gateObject, "Model")->AddComponent<MeshRenderer>();
    gateObject->SetActive(false);
    // Taken before Init so that the hidden pickup can be shown to keep its own material.
    const std::shared_ptr<Material> hiddenBefore = hiddenPickup->SharedMaterial();
    // A fresh material instance makes the pointer comparisons below meaningful: equality means the
    // very same material is shared, not merely one of the same colour.
    blob->BubbleModel()->GetComponent<Renderer>()->SetSharedMaterial(
        std::make_shared<Material>(Color{0.5f, 0.8f, 1, 0.6f}));

    blob->Init();
    const std::shared_ptr<Material>& bubble = blob->BubbleModel()->GetComponent<Renderer>()->SharedMaterial();
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(shell->SharedMaterial(), bubble);
    EXPECT_EQ(shownPickup->SharedMaterial(), bubble);
    EXPECT_EQ(gate->render->SharedMaterial(), bubble);
    EXPECT_EQ(hiddenPickup->SharedMaterial(), hiddenBefore);
}

struct LayerCase {
    int layer;
    bool delivered;
};
// The trunk is alive and the run is playing from the base constructor, so the layer alone decides
// whether the hit is delivered.
struct HitLayerTest : BlobTest, ::testing::WithParamInterface<LayerCase> {};

// Only the element layers (pickups and gates on 10, obstacles on 11) hand hits to the body.
TEST_P(HitLayerTest, DeliversHitsOnlyFromTheElementLayers) {
    const LayerCase c = GetParam();
    SceneObject* o = world.CreateObject("Element");
    o->SetLayer(c.layer);
    auto* element = o->AddComponent<CountingElement>();
    auto* collider = o->AddComponent<BoxCollider>();
    Part(BlobType::Body)->OnTriggerEnter(*collider);
    EXPECT_EQ(element->hits, c.delivered ? 1 : 0);
}
// Layers 9 and 12 border the accepted pair on either side, so a range that is one too wide fails.
INSTANTIATE_TEST_SUITE_P(Layers, HitLayerTest,
                         ::testing::Values(LayerCase{10, true}, LayerCase{11, true}, LayerCase{0, false},
                                           LayerCase{9, false}, LayerCase{12, false}),
                         CaseIndex());

TEST_F(BlobTest, APickupPlaysItsSoundAtEightTenths) {
    SceneObject* pickupObject = world.CreateObject("Pickup");
    pickupObject->AddComponent<Jellomo::BlobElement>()->OnHit(*Part(BlobType::Body));
    // Comparing the whole list also proves that the sound was played just once.
    EXPECT_EQ(Volumes("DM-CGS-32"), std::vector<float>{0.8f});
}

// The stranger's collider has no player layer set and must leave the trigger armed. The trunk's
// collider has that layer, so it switches the trigger off, marks the run finished and turns the
// stage on.
TEST_F(BlobTest, TheWinTriggerStartsTheLandingForTheRunnerOnly) {
    SceneObject* triggerObject = world.CreateObject("WinTrigger");
    auto* trigger = triggerObject->AddComponent<Jellomo::WinTrigger>();
    trigger->playerLayer = Jellomo::GameConstanst::Player;
    SceneObject* stranger = world.CreateObject("Stranger");
    auto* strangerCollider = stranger->AddComponent<BoxCollider>();
    trigger->OnTriggerEnter(*strangerCollider);
    EXPECT_TRUE(triggerObject->ActiveSelf());
    EXPECT_FALSE(gameplay->Finished);

    auto* bodyCollider = Part(BlobType::Body)->Owner().GetComponent<Collider>();
    trigger->OnTriggerEnter(*bodyCollider);
    EXPECT_FALSE(triggerObject->ActiveSelf());
    EXPECT_TRUE(gameplay->Finished);
    EXPECT_TRUE(stage->Owner().ActiveSelf());
}

// The equipped skin's model replaces the built-in one: its parts, colour and bubble make the figure.
TEST_F(BlobFixture, InitSwapsInTheEquippedSkin) {
    Jellomo::ShopManager::Instance()->SetCurrentSkin("Mint");
    NoFinishLine();
    Build(MakeLevelTemplate({{1000, 10}}));
    Jellomo::SkinModel* skin = blob->SkinModel();
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->GetTransform().Parent(), &blob->GetTransform());
    EXPECT_EQ(skin->mainColor, (Color{0.25f, 0.88f, 0.55f, 1}));
    // The built-in model stays in the hierarchy, merely inactive. The count of six parts below
    // therefore also shows that its parts are not added to those of the new skin.
    EXPECT_FALSE(blob->GetTransform().Find("Skin")->Owner().ActiveSelf());
    ASSERT_EQ(blob->BlobMuscles().size(), 6u);
    for (const auto& part : blob->BlobMuscles()) EXPECT_TRUE(part->GetTransform().IsChildOf(skin->GetTransform()));
    EXPECT_EQ(blob->BubbleModel(), skin->bubble.Get());
    EXPECT_FALSE(blob->BubbleModel()->ActiveSelf());
    EXPECT_EQ(blob->Animator(), skin->Owner().GetComponent<Animator>());
}

}  // namespace
}  // namespace jmtest
