/*
 * Gives each test a fresh world and drives it by hand: a test builds the runner and items, queues
 * input, runs frames, then reads the state back. The constructor resets the process-wide state
 * that one test would otherwise hand to the next, and the destructor resets what it opened or
 * loaded. Objects are assembled between BeginConstruction and EndConstruction, so their fields are
 * set before the components start. Queued input and elapsed time take effect when a frame is run.
 * The body readers at the end need BuildRunner to have been called with a body.
 */
#pragma once
// A world holding a stilt runner built in code: the runner with its capsule, controller, loader
// and a body (stilt-top, two weight meshes, a head), solid ground and the follow camera. The
// result and overlay scenes are empty stand-ins; other scenes come from the real content.
// Preferences go to a temporary file.
#include "support/ScratchStore.h"

#include "stiltano/FinishLine.h"
#include "stiltano/Gameplay.h"
#include "stiltano/Items.h"
#include "stiltano/Player.h"
#include "stiltano/PlayerController.h"
#include "stiltano/Register.h"

#include "framework/Register.h"
#include "framework/Stiltano.h"
#include "track/Register.h"

#include "engine/app/RegisterAll.h"
#include "engine/assets/Builder.h"
#include "engine/assets/JsonFile.h"
#include "engine/assets/Resources.h"
#include "engine/audio/Audio.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Primitives.h"
#include "engine/storage/Preferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace sttest {

using namespace engine;
using Stiltano::CameraController;
using Stiltano::FinishLine;
using Stiltano::Gem;
using Stiltano::Player;
using Stiltano::PlayerController;
using Stiltano::PlayerLoader;

// Both scene callbacks below ask this, so a name reported as existing without a content file is
// also one that builds without a file.
inline bool IsStandIn(std::string_view scene) { return scene == "Result" || scene == "Main"; }

// Content scenes, with empty stand-ins for the screens.
inline void InstallStandInScenes(World& world) {
    world.SetSceneSource({
        .exists =
            [](std::string_view name) {
                // With an error code the file check reports a failure as false instead of throwing
                // out of the callback.
                std::error_code ec;
                return IsStandIn(name) || std::filesystem::is_regular_file(content::SceneFile(name), ec);
            },
        .build =
            [](World& w, Scene& scene) {
                // Succeeds without adding a root, so the scene counts as loaded but is empty.
                if (IsStandIn(scene.Name())) return true;
                const std::string file = content::SceneFile(scene.Name()).string();
                const auto tree = assets::ReadJsonFile(file);
                // A file that can't be read or fails the tree check fails the build here, before
                // any object is created.
                if (!tree || !assets::CheckSceneTree(*tree, file)) return false;
                assets::Builder builder(w);
                assets::Builder::File& f = builder.AddFile(file);
                for (const JsonNode& node : *tree)
                    if (SceneObject* root = builder.Build(node, nullptr, f)) f.roots.push_back(root);
                // Runs once, after the loop has built the roots and put the non-null ones in the
                // file's list.
                builder.Finish();
                return true;
            },
    });
}

struct StiltFixture : ::testing::Test {
    StiltFixture() {
        framework::ResetSingletons();
        RegisterAllComponents();
        framework::RegisterComponents();
        track::RegisterTrackComponents();
        Stiltano::RegisterComponents();
        // The path is ready here because members are initialized before the constructor's body
        // runs.
        Preferences::Instance().Open(prefs);
        assets::Resources::Clear();
        InstallStandInScenes(world);
        Audio::ClearPlayedLog();
        // These four are statics and outlive a fixture, so a value left by one test would
        // otherwise be seen by the next in the same process.
        PlayerController::CanSwipe = true;
        Gem::Earned = 0;
        FinishLine::Finished = false;
        Stiltano::Barrier::pushLeft = true;
        // Comes last because it may run frames, which need the scene source and preferences set up
        // above.
        ClearStopRequest();
    }
    // The body runs before the members are destroyed, so the preferences are closed while the
    // scratch directory still exists; the world goes after that.
    ~StiltFixture() override {
        framework::ResetSingletons();
        Preferences::Instance().Close();
        assets::Resources::Clear();
    }

    // A finish line's frame consumes a stop request left by an earlier test.
    void ClearStopRequest() {
        // Without a pending request no frame is run, and the test starts on an untouched world.
        if (!FinishLine::StopRequested()) return;
        SceneObject* o = world.CreateObject("StopSink");
        o->AddComponent<FinishLine>();
        Frame();
        world.Destroy(o);
        // A further frame after Destroy, so the world has moved on from the sink before the test
        // adds its own objects.
        Frame();
    }

    SceneObject* Child(SceneObject& parent, const std::string& name) {
        return world.CreateObject(name, &parent.GetTransform());
    }

    // Each call makes a new mesh, so the torso and arm don't share one. The inflate shape is what
    // BlendWeight reads at index 0.
    static std::shared_ptr<Mesh> InflatedCapsule() {
        auto mesh = primitives::Create(PrimitiveType::Capsule);
        primitives::AddInflateBlendShape(*mesh, 0.5f);
        return mesh;
    }

    // The body below parent: stilt-top, torso and arm meshes, and a kinematic head 1.5 above the top.
    Player* MakeBody(SceneObject& parent, const std::string& name = "Default") {
        SceneObject* root = Child(parent, name);
        Player* body = root->AddComponent<Player>();
        auto* animator = root->AddComponent<Animator>();
        animator->SetController("Animators/Runner");
        SceneObject* hips = Child(*root, "Hips");
        auto* spline = hips->AddComponent<Stiltano::SplineController>();
        spline->start = {0, 1, 0};
        spline->end = {0, 5, 0};
        spline->tall = 0.04f;
        SceneObject* torso = Child(*hips, "Torso");
        auto* torsoMesh = torso->AddComponent<SkinnedMeshRenderer>();
        torsoMesh->SetSharedMesh(InflatedCapsule());
        torsoMesh->SetSharedMaterial(std::make_shared<Material>(Color{0.2f, 0.6f, 1, 1}));
        auto* armMesh = Child(*hips, "Arm")->AddComponent<SkinnedMeshRenderer>();
        armMesh->SetSharedMesh(InflatedCapsule());
        SceneObject* head = Child(*hips, "HeadBone");
        head->SetLayer(13);
        head->GetTransform().SetLocalPosition({0, 1.5f, 0});
        head->AddComponent<SphereCollider>()->SetRadius(0.3f);
        auto* rb = head->AddComponent<Rigidbody>();
        // Kinematic, so gravity and forces don't pull the head away from the body.
        rb->SetIsKinematic(true);
        body->animator = animator;
        body->splineController = spline;
        // The order sets BlendWeight's argument: 0 is the torso, 1 the arm.
        body->skinnedMeshes = {torsoMesh, armMesh};
        body->head = rb;
        return body;
    }

    // The runner at the origin on solid ground, the camera behind it; built silently, then started.
    void BuildRunner(bool withBody = true) {
        SceneObject* root = world.BeginConstruction("Level");
        SceneObject* ground = Child(*root, "Ground");
        // The box is 1 high and centred at -0.5, so its top lies at y 0; along z it runs from -100
        // to 300.
        ground->GetTransform().SetPosition({0, -0.5f, 100});
        ground->AddComponent<BoxCollider>()->SetSize({40, 1, 400});

        runner = Child(*root, "Runner");
        runner->SetTag("Player");
        runner->SetLayer(9);
        capsule = runner->AddComponent<CharacterController>();
        capsule->SetRadius(0.5f);
        capsule->SetHeight(2);
        // Height 2 centred at y 1 puts the capsule's foot at 0, level with the ground's top.
        capsule->SetCenter({0, 1, 0});
        controller = runner->AddComponent<PlayerController>();
        SceneObject* loaderObject = Child(*runner, "Loader");
        loader = loaderObject->AddComponent<PlayerLoader>();
        // Without a body the member stays null, and SplineValue, BlendWeight and AnimatorState
        // must not be called.
        if (withBody) body = MakeBody(*loaderObject);

        SceneObject* cameraObject = Child(*root, "Main Camera");
        cameraObject->SetTag("MainCamera");
        cameraObject->GetTransform().SetPosition({0, 8, -10});
        cameraObject->GetTransform().SetEulerAngles({30, 0, 0});
        camera = cameraObject->AddComponent<Camera>();
        follow = cameraObject->AddComponent<CameraController>();
        follow->target = runner;
        world.EndConstruction(*root);
        level = root;
        Frame();
    }

    // An item with a trigger box at position; setup runs before its first notice.
    template <class T>
    T* MakeItem(Vec3 position, const std::function<void(T&, SceneObject&)>& setup = {}) {
        SceneObject* o = world.BeginConstruction(std::string(T::kTypeName));
        o->GetTransform().SetPosition(position);
        auto* box = o->AddComponent<BoxCollider>();
        box->SetIsTrigger(true);
        box->SetSize({3, 4, 1});
        // Height 4 centred at 2 spans 0 to 4 above the position, so an item placed at y 0 stands
        // on the ground and covers the runner's 2 units of height.
        box->SetCenter({0, 2, 0});
        T* item = o->AddComponent<T>();
        // Resolved at compile time, so item types without these fields still compile.
        if constexpr (std::is_base_of_v<Stiltano::ModelItem, T>) {
            item->model = Child(*o, "Model");
            item->fx = Child(*o, "Fx");
        }
        if constexpr (std::is_base_of_v<Stiltano::FormulaGate, T>) {
            item->red = Child(*o, "Red");
            item->blue = Child(*o, "Blue");
            item->calculationTextMesh = Child(*o, "Label")->AddComponent<TextMesh>();
        }
        // Runs after the default children are wired, so it can replace them. An empty function
        // tests false and is skipped.
        if (setup) setup(*item, *o);
        world.EndConstruction(*o);
        return item;
    }
    InputSystem& Input() { return world.GetSystem<InputSystem>(); }
    // Only queues the event; run a frame afterwards for the world to handle it.
    void Send(InputEvent::Kind kind, Vec2 at = {0, 0}, Key key = Key::Space) {
        InputEvent e;
        e.kind = kind;
        e.position = at;
        e.key = key;
        Input().Enqueue(e);
    }
    void Press(Vec2 at) { Send(InputEvent::Kind::PointerDown, at); }
    void MoveTo(Vec2 at) { Send(InputEvent::Kind::PointerMove, at); }
    void Release() { Send(InputEvent::Kind::PointerUp); }
    void PressKey(Key key) { Send(InputEvent::Kind::KeyDown, {0, 0}, key); }
    void ReleaseKey(Key key) { Send(InputEvent::Kind::KeyUp, {0, 0}, key); }

    void Frame(float dt = 1 / 60.f) { world.Frame(dt); }
    void Frames(int n, float dt = 1 / 60.f) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }
    // Adding 0.5 rounds to the nearest frame: 0.5 s gives 30.5, cut to 30. Plain truncation could
    // lose a frame when the float quotient lands just under a whole number.
    void Seconds(float seconds, float dt = 1 / 60.f) { Frames(static_cast<int>(seconds / dt + 0.5f), dt); }

    // Plays of a sound, and the volume of the last one.
    static int Plays(std::string_view sound, float* volume = nullptr) {
        // Counts from the constructor's clearing of the log. The folder is part of the suffix, so
        // "win" doesn't match "Sounds/bigwin".
        int n = 0;
        const std::string suffix = "Sounds/" + std::string(sound);
        for (const PlayRecord& r : Audio::PlayedLog())
            if (r.Path().ends_with(suffix)) {
                ++n;
                // Overwritten at each match, so the last play's volume remains; with no match the
                // caller's value is left alone.
                if (volume) *volume = r.volume;
            }
        return n;
    }
    // A scene on its way out doesn't count as open, whereas ScenesNamed still counts it while it
    // is listed.
    bool SceneOpen(std::string_view name) const {
        for (Scene* s : world.LoadedScenes())
            if (s->Name() == name && !s->IsUnloading()) return true;
        return false;
    }
    int ScenesNamed(std::string_view name) const {
        int n = 0;
        for (Scene* s : world.LoadedScenes()) n += s->Name() == name;
        return n;
    }
    float SplineValue() const { return body->splineController->tall; }
    float BlendWeight(int mesh = 0) const {
        return body->skinnedMeshes[static_cast<std::size_t>(mesh)]->GetBlendShapeWeight(0);
    }
    std::string AnimatorState() const { return body->Animator()->CurrentState(); }

    // Declaration order matters: the path is taken from the scratch directory, and destruction in
    // reverse removes the world before the directory.
    testsupport::ScratchDir scratch{"st"};
    std::filesystem::path prefs = scratch.Store();
    World world;
    // These pointers own nothing; they refer to objects in the world and are null until
    // BuildRunner fills them.
    SceneObject* level = nullptr;
    SceneObject* runner = nullptr;
    CharacterController* capsule = nullptr;
    PlayerController* controller = nullptr;
    PlayerLoader* loader = nullptr;
    Player* body = nullptr;
    Camera* camera = nullptr;
    CameraController* follow = nullptr;
};

}  // namespace sttest
