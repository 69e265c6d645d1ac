/*
 * Sets up, steps and inspects a complete run for the tests. The fixture's constructor clears the
 * state shared between tests and registers the components. A test then makes a level template,
 * swaps content files if it needs to, and calls Build, which creates the objects, links them and
 * lets the controller initialise. After that the frame helpers advance the world and the query
 * helpers read the result. The object pointers are null until Build has run, so most queries are
 * valid only after it.
 */
#pragma once
// A world holding a blob run built in code: the controller, a character with its head, camera
// target and six-part body, the follow camera, the finish stage, the HUD pieces and a level
// template of straight test parts. Preferences go to a temporary file; content is the real one.
#include "support/ScratchStore.h"

#include "engine/storage/Json.h"
#include "jellomo/Blob.h"
#include "jellomo/Character.h"
#include "jellomo/Gameplay.h"
#include "jellomo/Level.h"
#include "jellomo/LevelParts.h"
#include "jellomo/Register.h"

#include "framework/Register.h"
#include "track/Register.h"

#include "engine/app/RegisterAll.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneSource.h"
#include "engine/audio/Audio.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Haptics.h"
#include "engine/storage/Preferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace jmtest {

using namespace engine;
using Jellomo::Blob;
using Jellomo::BlobMuscle;
using Jellomo::BlobRenderer;
using Jellomo::BlobType;
using Jellomo::Character;
using Jellomo::Gameplay;

// A straight part of fixed length along its own forward axis.
class StraightPart : public LevelPart {
    TWINRUN_COMPONENT("Test.StraightPart", LevelPart)
public:
    float length = 10;
    // Enter and Exit only count, so a test can tell how often the level moved onto or off this
    // part.
    int enters = 0;
    int exits = 0;

    void Init() override {}
    // Here t is a fraction of the part and not seconds: 0 is the start, 1 the end, and with length
    // 10 a t of 0.5 lies 5 units along. It is not clamped, so values beyond 1 run past EndPoint.
    Vec3 GetPointAtTime(float t) override { return GetTransform().Position() + OutDirection() * (length * t); }
    Quat GetDirectionAtTime(float) override { return GetTransform().Rotation(); }
    float Length() const override { return length; }
    Vec3 EndPoint() const override { return GetTransform().Position() + OutDirection() * length; }
    Vec3 OutDirection() const override { return math::Normalize(GetTransform().Forward()); }
    bool IsAirLine() const override { return false; }
    void Enter() override { ++enters; }
    void Exit() override { ++exits; }
    // The base fields go first and length is added to them. The two counters are not listed, so
    // anything that works through Reflect does not see them.
    void Reflect(Reflector& r) override {
        LevelPart::Reflect(r);
        r.Field("length", length);
    }
};

// An element that counts its hits.
class CountingElement : public Jellomo::Element {
    TWINRUN_COMPONENT("Test.CountingElement", Jellomo::Element)
public:
    int hits = 0;
    void Init() override {}
    // Ignores who made the hit, leaving the tests to check whether and how often a hit arrives.
    void OnHit(Jellomo::IPlayerCollider&) override { ++hits; }
};

// MakeFigure creates the parts in this order, which makes it the hierarchy order too. The pickup
// test relies on the head coming before the right leg, so reordering the list changes which part
// grows back first.
inline constexpr BlobType kAllTypes[] = {BlobType::Head,     BlobType::Body,    BlobType::ArmLeft,
                                         BlobType::ArmRight, BlobType::LegLeft, BlobType::LegRight};

// Base of the tests. Its constructor does not build the run, so that a derived class or a test
// body can still choose the level, replace content or equip a skin before calling Build.
struct BlobFixture : ::testing::Test {
    BlobFixture() {
        // Singletons outlive a single test, so they are reset on the way in as well as on the way
        // out.
        framework::ResetSingletons();
        engine::RegisterAllComponents();
        framework::RegisterComponents();
        track::RegisterTrackComponents();
        Jellomo::RegisterComponents();
        // The test components are registered next to the real ones, before any object is created.
        ComponentRegistry::Instance().Add<StraightPart>();
        ComponentRegistry::Instance().Add<CountingElement>();
        Preferences::Instance().Open(prefs);
        // The resource cache is shared by the whole process. Clearing it drops replacements that
        // an earlier test put in through ReplaceResource.
        assets::Resources::Clear();
        assets::InstallSceneSource(world);
        // Haptic counts and the log of played sounds start empty, so the tests can compare
        // absolute numbers.
        Haptics::ResetCounts();
        Audio::ClearPlayedLog();
    }
    // The body runs before the members are destroyed, so the preferences are closed while their
    // scratch directory still exists and the singletons are reset while the world is still there.
    ~BlobFixture() override {
        framework::ResetSingletons();
        Preferences::Instance().Close();
        assets::Resources::Clear();
    }

    // A level template of straight parts of these lengths and speeds, kept inactive.
    Level* MakeLevelTemplate(std::initializer_list<std::pair<float, float>> parts) {
        SceneObject* root = world.CreateObject("LevelTemplate");
        // Switched off before the parts are added, so the template itself stays out of the run.
        root->SetActive(false);
        auto* level = root->AddComponent<Level>();
        int i = 0;
        // Each pair is length first, then speed: {1000, 10} makes one part 1000 units long with
        // speed 10. The parts become children in list order, named Part0, Part1 and so on.
        for (auto [length, speed] : parts) {
            auto* part =
                world.CreateObject("Part" + std::to_string(i++), &root->GetTransform())->AddComponent<StraightPart>();
            part->length = length;
            part->speed = speed;
        }
        return level;
    }

    // Puts a template in place of a content file for this test.
    static void ReplaceResource(std::string_view path, std::string_view json) {
        // Loading the path first proves that the real content has such a file, so a renamed file
        // fails here instead of leaving an unused replacement. The assertion returns from this
        // helper alone and needs it to return void; the caller carries on.
        ASSERT_NE(assets::Resources::LoadPrefab(path), nullptr) << path;
        assets::Resources::Replace(path, JsonNode::parse(json));
    }
    // Without a finish part the level ends by running out of parts.
    static void NoFinishLine() { ReplaceResource("FinishLine", R"({"name": "NoFinish"})"); }

    SceneObject* Child(SceneObject& parent, const std::string& name) {
        return world.CreateObject(name, &parent.GetTransform());
    }

    // The six-part figure with a bubble, below the blob object.
    void MakeFigure(SceneObject& blobObject) {
        SceneObject* skinObject = Child(blobObject, "Skin");
        auto* skin = skinObject->AddComponent<Jellomo::SkinModel>();
        skin->mainColor = {0.2f, 0.6f, 1, 1};
        auto* animator = skinObject->AddComponent<Animator>();
        animator->SetController("Animators/Blob");
        for (BlobType type : kAllTypes) {
            SceneObject* part = Child(*skinObject, std::string(Jellomo::NameOf(type)));
            // The win trigger compares this layer to tell the runner from other objects.
            part->SetLayer(Jellomo::GameConstanst::Player);
            // The muscle and its renderer carry the same type, and the first figure test checks
            // that the two are paired by it.
            part->AddComponent<BlobMuscle>()->type = type;
            part->AddComponent<SphereCollider>()->SetIsTrigger(true);
            SceneObject* mesh = Child(*part, "Mesh");
            mesh->AddComponent<BlobRenderer>()->type = type;
            mesh->AddComponent<MeshFilter>();
            mesh->AddComponent<MeshRenderer>();
        }
        SceneObject* bubble = Child(*skinObject, "Bubble");
        bubble->AddComponent<MeshFilter>();
        bubble->AddComponent<MeshRenderer>();
        // The bubble is left active here; hiding it is up to the figure's Init.
        skin->bubble = bubble;
    }

    // Builds the run; the controller enters Init (and builds the level) when construction ends.
    void Build(Level* levelTemplate) {
        // Initialisation is held back from here until EndConstruction. This lets the objects be
        // created in any order and linked at leisure before a component's Init looks at them.
        SceneObject* root = world.BeginConstruction("Gameplay");
        gameplay = root->AddComponent<Gameplay>();

        SceneObject* characterObject = Child(*root, "Character");
        character = characterObject->AddComponent<Character>();
        SceneObject* head = Child(*characterObject, "Head");
        SceneObject* flow = Child(*characterObject, "FlowCamera");
        // Places the camera target 4 units above and 8 behind the head.
        flow->GetTransform().SetLocalPosition({0, 4, -8});
        character->head = head;
        character->flowCamera = flow;
        SceneObject* blobObject = Child(*head, "Blob");
        blob = blobObject->AddComponent<Blob>();
        MakeFigure(*blobObject);

        SceneObject* cameraObject = Child(*root, "MainCamera");
        cameraObject->SetTag("MainCamera");
        mainCamera = cameraObject->AddComponent<Camera>();
        camera = cameraObject->AddComponent<Jellomo::CameraControllerJM>();
        character->mainCamera = mainCamera;

        SceneObject* stageObject = Child(*root, "FinishStage");
        stage = stageObject->AddComponent<FinishStage>();
        SceneObject* finishCameraObject = Child(*stageObject, "FinishCamera");
        // The finish camera starts switched off, so the run begins with the main camera as the
        // active one.
        finishCameraObject->SetActive(false);
        stage->FinishCamera = finishCameraObject->AddComponent<Camera>();
        stage->XText = Child(*stageObject, "XText")->AddComponent<TextMesh>();

        SceneObject* bar = Child(*root, "ProgressBar");
        arrow = Child(*bar, "Arrow")->AddComponent<ui::RectTransform>();
        levelText = Child(*bar, "Level")->AddComponent<ui::Text>();
        SceneObject* keys = Child(*root, "Keys");
        keyGroup = keys->AddComponent<ui::CanvasGroup>();
        Child(*keys, "Icon");
        // Makes Slot1 to Slot3 next to the icon, each with a child named Filled.
        for (int i = 1; i <= 3; ++i) Child(*Child(*keys, "Slot" + std::to_string(i)), "Filled");

        // These references must be set before EndConstruction, because the controller's Init
        // builds the level from them.
        gameplay->character = character;
        gameplay->level = levelTemplate;
        gameplay->cameraController = camera;
        gameplay->finishStage = stage;
        gameplay->progressArrow = arrow;
        gameplay->keyGroup = keyGroup;
        gameplay->levelProgressText = levelText;
        world.EndConstruction(*root);
    }

    void Frame(float dt = 1 / 60.f) { world.Frame(dt); }
    void Frames(int n, float dt = 1 / 60.f) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }
    // Adding 0.5 rounds to the nearest frame count. Without it a quotient just under 30 would be
    // cut to 29 and half a second would come out a frame short.
    void Seconds(float seconds, float dt = 1 / 60.f) { Frames(static_cast<int>(seconds / dt + 0.5f), dt); }

    Level* RunLevel() const { return gameplay->Level(); }
    // The result can be null when the part is gone, and Alive, Knock and MeshShown do not check
    // for it.
    BlobMuscle* Part(BlobType type) const { return blob->Muscle(type); }
    // Gives an empty string when the figure has no animator, so a comparison fails instead of
    // crashing.
    std::string AnimatorState() const { return blob->Animator() ? blob->Animator()->CurrentState() : ""; }
    bool MeshShown(BlobType type) const { return Part(type)->blobRenderer->Owner().ActiveSelf(); }
    bool BubbleShown() const { return blob->BubbleModel()->ActiveSelf(); }
    // Matches the clip name anywhere in the path, whereas Volumes needs the exact path under
    // Sounds.
    int Plays(std::string_view clip) const {
        int n = 0;
        for (const PlayRecord& r : Audio::PlayedLog())
            if (r.Path().find(clip) != std::string_view::npos) ++n;
        return n;
    }

    // Volumes of the plays of one sound, oldest first.
    static std::vector<float> Volumes(std::string_view sound) {
        std::vector<float> volumes;
        const std::string path = "Sounds/" + std::string(sound);
        for (const PlayRecord& r : Audio::PlayedLog())
            if (r.Path() == path) volumes.push_back(r.volume);
        return volumes;
    }
    bool SceneOpen(std::string_view name) const { return world.FindScene(name) != nullptr; }

    // Declaration order matters: prefs is initialised from scratch, so scratch must come first.
    // Members are destroyed in reverse, which means the world goes before the directory is
    // removed.
    testsupport::ScratchDir scratch{"jm"};
    std::filesystem::path prefs = scratch.Store();
    World world;
    // Plain pointers to objects living in the world, filled in by Build; the fixture does not
    // delete them.
    Gameplay* gameplay = nullptr;
    Character* character = nullptr;
    Blob* blob = nullptr;
    Camera* mainCamera = nullptr;
    Jellomo::CameraControllerJM* camera = nullptr;
    FinishStage* stage = nullptr;
    ui::RectTransform* arrow = nullptr;
    ui::CanvasGroup* keyGroup = nullptr;
    ui::Text* levelText = nullptr;
};

}  // namespace jmtest
