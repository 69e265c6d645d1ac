/*
 * Checks what the blob collects or passes through: coins, keys, bonus balloons and gates. Each
 * test builds the element with its models and effects, runs Init, then calls OnHit with body parts
 * and reads the gems, saved keys, blob size, sounds and visibility. Repeated contacts matter
 * throughout, since several parts of one body touch the same element but it may take effect once.
 * Balloons share the static XCount, which links their hits to the finish stage, while a gate draws
 * its model at random, so the gate tests search for a seed that gives the model they need.
 */
#include "elements_fixture.h"

#include "jellomo/elements/BonusCoinElement.h"
#include "jellomo/elements/GateElement.h"
#include "jellomo/elements/Pickups.h"

#include "engine/core/Random.h"
#include "engine/render/ParticleSystem.h"

namespace jmtest {
namespace {

using Jellomo::BonusCoinElement;
using Jellomo::CoinElement;
using Jellomo::GateElement;
using Jellomo::KeyElement;

struct PickupTest : ElementsFixture {
    // The effect sits one unit above its element. That offset lets a test see whether the effect
    // kept its world position when it was moved to another parent.
    SceneObject* Effect(SceneObject& parent) {
        SceneObject* fx = Object("Fx", &parent, {0, 1, 0});
        fx->AddComponent<ParticleSystem>();
        return fx;
    }
    Transform& PoolTransform() { return Jellomo::CoolPool::Instance()->GetTransform(); }
};

TEST_F(PickupTest, ACoinOnGemsAtTheTopOfTheIntRangeKeepsThemThere) {
    auto* coin = Make<CoinElement>("Coin");
    coin->earnCoinFx = Effect(coin->Owner());
    coin->Init();
    // 2147483647 is the largest 32-bit int. Adding the coin's 2 gems has to stop there, because
    // signed overflow is undefined behaviour in C++.
    gameplay->EarnedGem = 2147483647;
    coin->OnHit(*Part(BlobType::Body));
    EXPECT_EQ(gameplay->EarnedGem, 2147483647);
}

TEST_F(PickupTest, ACoinPaysTwoGemsOnceAndParksItsEffectUnderThePool) {
    auto* coin = Make<CoinElement>("Coin");
    coin->GetTransform().SetPosition({1, 0, 30});
    coin->earnCoinFx = Effect(coin->Owner());
    coin->Init();
    EXPECT_FALSE(coin->earnCoinFx->ActiveSelf());

    coin->OnHit(*Part(BlobType::LegLeft));
    coin->OnHit(*Part(BlobType::LegRight));  // finds the coin hidden
    EXPECT_EQ(gameplay->EarnedGem, 2);
    EXPECT_FALSE(coin->Owner().ActiveSelf());
    SceneObject* fx = coin->earnCoinFx.Get();
    // The coin switches itself off, which would hide its children too. The effect must move to the
    // pool to keep playing.
    EXPECT_EQ(fx->GetTransform().Parent(), &PoolTransform());
    EXPECT_TRUE(fx->ActiveInHierarchy());
    // Coin at (1, 0, 30) plus the offset (0, 1, 0): the change of parent must not move the effect
    // in the world.
    EXPECT_EQ(fx->GetTransform().Position(), Vec3(1, 1, 30));
    EXPECT_GT(fx->GetComponent<ParticleSystem>()->ParticleCount(), 0);
    EXPECT_EQ(Volumes("gem"), std::vector<float>{0.45f});
}

TEST_F(PickupTest, AKeyAddsExactlyOneSavedKeyAndPulsesOnce) {
    Profile* profile = Profile::Instance();
    // The saved count is read first, so the test does not depend on what the profile starts with.
    const int keys = profile->KeyAmount();
    auto* key = Make<KeyElement>("Key");
    key->fx = Effect(key->Owner());
    key->Init();
    EXPECT_FALSE(key->fx->ActiveSelf());

    // The first part hides the key, and the contacts from the remaining parts must not add keys,
    // sounds or haptic pulses.
    for (BlobType type : kAllTypes) key->OnHit(*Part(type));
    EXPECT_EQ(profile->KeyAmount(), keys + 1);
    EXPECT_TRUE(profile->NeedSave());
    EXPECT_FALSE(key->Owner().ActiveSelf());
    EXPECT_EQ(key->fx->GetTransform().Parent(), &PoolTransform());
    EXPECT_TRUE(key->fx->ActiveInHierarchy());
    EXPECT_EQ(Volumes("DM-CGS-45"), std::vector<float>{0.5f});
    EXPECT_EQ(Haptics::Count(HapticKind::Selection), 1);
    // The key display fills the slots up to the new count.
    Seconds(0.4f);
    EXPECT_GT(keyGroup->Alpha(), 0.9f);
    const Transform& slots = keyGroup->GetTransform();
    for (int slot = 1; slot <= 3; ++slot)
        EXPECT_EQ(slots.GetChild(slot)->GetChild(0)->Owner().ActiveSelf(), keys + 1 >= slot) << "slot " << slot;
}

TEST_F(PickupTest, AKeyAddsOneToTheKeysAlreadyHeld) {
    Profile* profile = Profile::Instance();
    for (int held : {1, 2, 7}) {
        profile->SetKeyAmount(held);
        // No effect is assigned to this key, so Init and OnHit also have to work with fx empty.
        auto* key = Make<KeyElement>("Key");
        key->Init();
        key->OnHit(*Part(BlobType::Body));
        key->OnHit(*Part(BlobType::Head));
        EXPECT_EQ(profile->KeyAmount(), held + 1) << held << " held";
    }
}

struct BonusTest : PickupTest {
    // A balloon whose effect point sits `distance` in front of the runner's head point.
    BonusCoinElement* Balloon(float distance) {
        const Vec3 headPoint = character->Head()->TransformPoint({0, 0.5f, 0});
        auto* balloon = Make<BonusCoinElement>("Balloon");
        balloon->Owner().AddComponent<SphereCollider>()->SetIsTrigger(true);
        SceneObject* shell = Object("Shell", &balloon->Owner());
        auto* shellRenderer = shell->AddComponent<MeshRenderer>();
        // Two materials are needed to tell a change of the first material from a change of the
        // whole balloon.
        shellRenderer->SetSharedMaterials(
            {std::make_shared<Material>(Color{1, 0, 0, 1}), std::make_shared<Material>(Color{0, 1, 0, 1})});
        balloon->balloonRender = shellRenderer;
        SceneObject* label = Object("Text", &balloon->Owner());
        balloon->textMesh = label->AddComponent<TextMesh>();
        // The text mesh serves as its own renderer, so both fields refer to the same component.
        balloon->textRender = balloon->textMesh.Get();
        balloon->model = Object("Model", &balloon->Owner());
        SceneObject* fx = Effect(balloon->Owner());
        balloon->earnCoinFx = fx->GetComponent<ParticleSystem>();
        // Setting the world position replaces the effect's usual offset, so the distance to the
        // head point is exactly the one asked for.
        fx->GetTransform().SetPosition(headPoint + Vec3(0, 0, distance));
        balloon->Init();
        return balloon;
    }
};

TEST_F(BonusTest, ABalloonWithinItsRadiusPaysAndRaisesTheMultiplier) {
    // XCount is static and outlives a balloon, so the test first makes sure that it starts from 1.
    EXPECT_EQ(BonusCoinElement::XCount, 1);
    BonusCoinElement* balloon = Balloon(1.4f);
    EXPECT_FALSE(balloon->model->ActiveSelf());
    EXPECT_FALSE(balloon->earnCoinFx->Owner().ActiveSelf());

    balloon->OnHit(*Part(BlobType::Body));
    // The second contact must not pay again: XCount stays at 2 and the gems at 10.
    balloon->OnHit(*Part(BlobType::Head));
    EXPECT_EQ(BonusCoinElement::XCount, 2);
    EXPECT_EQ(gameplay->EarnedGem, 10);
    EXPECT_FALSE(gameplay->Finished);
    EXPECT_FALSE(balloon->balloonRender->Owner().ActiveSelf());
    EXPECT_EQ(balloon->model->GetTransform().LocalPosition(), Vec3(0, 0.04f, 1.2f));
    EXPECT_EQ(balloon->earnCoinFx->GetTransform().Parent(), &PoolTransform());
    EXPECT_TRUE(balloon->earnCoinFx->Owner().ActiveInHierarchy());
    EXPECT_FALSE(balloon->Owner().GetComponent<SphereCollider>()->Enabled());
    EXPECT_EQ(Volumes("DM-CGS-32"), std::vector<float>{0.5f});
}

// The distance runs from the point half a unit above the head's origin.
TEST_F(BonusTest, TheRadiusIsMeasuredFromHalfAUnitAboveTheHead) {
    // In an upright, unscaled head, a point 1.45 in front of the head point is √(1.45² + 0.5²),
    // about 1.53, from the head's origin. A radius of 1.5 would therefore pay when measured from
    // one and miss from the other.
    Balloon(1.45f)->OnHit(*Part(BlobType::Body));
    EXPECT_EQ(gameplay->EarnedGem, 10);
    EXPECT_FALSE(gameplay->Finished);
}

TEST_F(BonusTest, AMissedBalloonEndsTheFlightAndLaterBalloonsDoNothing) {
    BonusCoinElement* missed = Balloon(1.6f);
    missed->OnHit(*Part(BlobType::Body));
    EXPECT_TRUE(gameplay->Finished);
    EXPECT_EQ(BonusCoinElement::XCount, 1);
    EXPECT_EQ(gameplay->EarnedGem, 0);
    EXPECT_TRUE(missed->balloonRender->Owner().ActiveSelf());

    // This balloon is at distance 0 and would surely pay, so the finished flight is what stops it.
    // Its collider stays on because the hit is dropped before anything changes.
    BonusCoinElement* late = Balloon(0);
    late->OnHit(*Part(BlobType::Body));
    EXPECT_EQ(gameplay->EarnedGem, 0);
    EXPECT_TRUE(late->Owner().GetComponent<SphereCollider>()->Enabled());
    EXPECT_TRUE(Volumes("DM-CGS-32").empty());
}

TEST_F(BonusTest, ThreeBalloonsMakeTheFinishStageShowX4) {
    for (int i = 0; i < 3; ++i) Balloon(0.5f)->OnHit(*Part(BlobType::Body));
    // Three hits raise XCount from 1 to 4 and pay 3 · 10 gems. The fourth balloon is too far away,
    // which ends the flight and brings up the stage text.
    Balloon(3)->OnHit(*Part(BlobType::Body));
    EXPECT_EQ(gameplay->EarnedGem, 30);
    EXPECT_EQ(stage->XText->Text(), "X4");
}

TEST_F(BonusTest, AlphaAndColourKeepTheOtherChannels) {
    BonusCoinElement* balloon = Balloon(0);
    balloon->SetColor({0.2f, 0.4f, 0.6f, 1}, {0, 0, 0, 1});
    EXPECT_EQ(balloon->balloonRender->Materials()[0]->Color(), Color(0.2f, 0.4f, 0.6f, 1));
    EXPECT_EQ(balloon->earnCoinFx->StartColor(), Color(0.2f, 0.4f, 0.6f, 1));
    balloon->SetAlpha(0.25f);
    EXPECT_EQ(balloon->balloonRender->Materials()[0]->Color(), Color(0.2f, 0.4f, 0.6f, 0.25f));
    // SetColor left the second material green, while SetAlpha reaches each material of the balloon
    // and the text as well.
    EXPECT_EQ(balloon->balloonRender->Materials()[1]->Color(), Color(0, 1, 0, 0.25f));
    EXPECT_EQ(balloon->textRender->Materials()[0]->Color(), Color(1, 1, 1, 0.25f));
    balloon->SetText("x5");
    EXPECT_EQ(balloon->textMesh->Text(), "x5");
}

// The balloon and its effect take the main colour on the balloon's own material, and the text
// turns white, whatever its material was; renderers sharing those materials keep their colours.
TEST_F(BonusTest, SetColorPaintsTheBalloonAndWhitensItsText) {
    BonusCoinElement* balloon = Balloon(0);
    auto gold = std::make_shared<Material>(Color{1, 0.8f, 0.1f, 1});
    balloon->textRender->SetSharedMaterial(gold);
    // Taken before SetColor, to check afterwards that the shared material is still red.
    // Materials() gives the renderer's own set, which is the one that gets painted.
    const auto shell = balloon->balloonRender->SharedMaterial();
    balloon->SetColor({0.2f, 0.4f, 0.6f, 1}, {0.9f, 0.1f, 0.1f, 1});
    EXPECT_EQ(balloon->textRender->Materials()[0]->Color(), Color(1, 1, 1, 1));
    EXPECT_EQ(balloon->balloonRender->Materials()[0]->Color(), Color(0.2f, 0.4f, 0.6f, 1));
    EXPECT_EQ(balloon->earnCoinFx->StartColor(), Color(0.2f, 0.4f, 0.6f, 1));
    EXPECT_EQ(gold->Color(), Color(1, 0.8f, 0.1f, 1));
    EXPECT_EQ(shell->Color(), Color(1, 0, 0, 1));
}

struct GateTest : PickupTest {
    // Returns a gate whose Init drew the wanted model, trying seeds 1 to 63 until one does. Init
    // may therefore run many times on one gate and has to start clean each time. The children are
    // created in a fixed order, Blob, Mace, Frame, and the tests find the frame's collider as
    // child 2.
    GateElement* Gate(bool blobModel) {
        auto* gate = Make<GateElement>("Gate");
        gate->blobModel = Object("Blob", &gate->Owner());
        gate->render = gate->blobModel->AddComponent<MeshRenderer>();
        gate->maceModel = Object("Mace", &gate->Owner());
        Object("Frame", &gate->Owner())->AddComponent<BoxCollider>()->SetIsTrigger(true);
        for (std::uint32_t seed = 1; seed < 64; ++seed) {
            Random::Seed(seed);
            gate->Init();
            if (gate->blobModel->ActiveSelf() == blobModel) return gate;
        }
        // ADD_FAILURE marks the test as failed but does not stop it, so the gate is still returned
        // and callers never get a null pointer.
        ADD_FAILURE() << "the gate never drew that model";
        return gate;
    }
};

TEST_F(GateTest, InitShowsExactlyOneModelAndFindsTheFirstColliderBelow) {
    int blobs = 0;
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        Random::Seed(seed);
        GateElement* gate = Gate(true);
        // Gate(true) has reseeded while searching for its model. The seed is set again so that the
        // draw counted below is this seed's own and not one selected for the blob.
        Random::Seed(seed);
        gate->Init();
        EXPECT_NE(gate->blobModel->ActiveSelf(), gate->maceModel->ActiveSelf());
        blobs += gate->blobModel->ActiveSelf() ? 1 : 0;
        EXPECT_EQ(gate->hitCollider.Get(), gate->GetTransform().GetChild(2)->Owner().GetComponent<Collider>());
    }
    // Wide limits around the even split of 20 in 40: they catch a draw that nearly always picks
    // one model without demanding exact halves.
    EXPECT_GT(blobs, 5);
    EXPECT_LT(blobs, 35);
}

// The gate's own collider comes before its children's, and a gate set up while hidden (its
// stretch not shown yet) still finds the collider it switches off when hit.
TEST_F(GateTest, TheHitColliderIsTheFirstOfTheSubtreeShownOrNot) {
    SceneObject* stretch = Object("Stretch");
    GateElement* gate = Gate(true);
    // This collider is added after the frame's, yet must be found first, because the search starts
    // at the gate itself and not with the oldest component.
    auto* own = gate->Owner().AddComponent<BoxCollider>();
    gate->Init();
    EXPECT_EQ(gate->hitCollider.Get(), own);

    GateElement* hidden = Gate(true);
    // The gate is attached and its parent hidden before Init runs again, so the collider has to be
    // found in an inactive subtree.
    hidden->GetTransform().SetParent(&stretch->GetTransform(), false);
    stretch->SetActive(false);
    Random::Seed(1);
    hidden->Init();
    Collider* frame = hidden->GetTransform().GetChild(2)->Owner().GetComponent<Collider>();
    EXPECT_EQ(hidden->hitCollider.Get(), frame);
    stretch->SetActive(true);
    hidden->OnHit(*Part(BlobType::Body));
    EXPECT_FALSE(frame->Enabled());
}

TEST_F(GateTest, TheBlobModelGrowsTheBlobOnce) {
    GateElement* gate = Gate(true);
    gate->OnHit(*Part(BlobType::LegLeft));
    gate->OnHit(*Part(BlobType::LegRight));
    // The size goes from 1 to 1.2 once. Without the guard on repeated contacts the second leg
    // would make it 1.4.
    EXPECT_FLOAT_EQ(blob->Size(), 1.2f);
    EXPECT_FALSE(gate->hitCollider->Enabled());
    EXPECT_FALSE(gate->blobModel->ActiveSelf());
    EXPECT_FALSE(gate->maceModel->ActiveSelf());
    EXPECT_EQ(Volumes("DM-CGS-32"), std::vector<float>{1});
    EXPECT_TRUE(Volumes("hit-01").empty());
}

TEST_F(GateTest, TheMaceShrinksTheBlobAndCanBurstIt) {
    GateElement* first = Gate(false);
    first->OnHit(*Part(BlobType::Body));
    // The mace takes 0.2, so 1 becomes 0.8 and the blob survives. From 0.85 the same loss leaves
    // 0.65, which is below what it can live with.
    EXPECT_FLOAT_EQ(blob->Size(), 0.8f);
    EXPECT_EQ(Volumes("hit-01"), std::vector<float>{1});
    EXPECT_FALSE(first->maceModel->ActiveSelf());
    EXPECT_FALSE(first->blobModel->ActiveSelf());
    EXPECT_FALSE(Lost());

    blob->Increase(0.05f);  // 0.85
    Gate(false)->OnHit(*Part(BlobType::Body));
    EXPECT_NEAR(blob->Size(), 0.65f, 1e-5f);
    EXPECT_TRUE(Lost());
}

TEST_F(GateTest, AColliderThatIsNoBodyPartLeavesTheGateAsItWas) {
    GateElement* gate = Gate(true);
    gate->OnHit(*MakeProbe());
    EXPECT_FLOAT_EQ(blob->Size(), 1);
    EXPECT_TRUE(gate->hitCollider->Enabled());
    EXPECT_TRUE(gate->blobModel->ActiveSelf());
    // A body part of no blob is no body part either.
    auto* stray = Make<BlobMuscle>("Stray");
    // A part without a blob has nothing to grow or shrink, so the gate must stay ready for a real
    // one.
    gate->OnHit(*stray);
    EXPECT_TRUE(gate->hitCollider->Enabled());
    // A real part still sets the gate off, which shows that the two ignored contacts did not use
    // it up.
    gate->OnHit(*Part(BlobType::Head));
    EXPECT_FALSE(gate->hitCollider->Enabled());
}

TEST_F(GateTest, SetMaterialGivesTheBlobModelTheSharedMaterial) {
    GateElement* gate = Gate(true);
    auto bubble = std::make_shared<Material>(Color{0, 0.5f, 1, 0.6f});
    gate->SetMaterial(bubble);
    // The pointers are compared, so the gate must hand over the same material object and not an
    // equal copy.
    EXPECT_EQ(gate->render->SharedMaterial(), bubble);
}

}  // namespace
}  // namespace jmtest
