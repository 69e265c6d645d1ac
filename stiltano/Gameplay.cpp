/*
 * Sets up a level when the gameplay scene loads. Gameplay::OnCreate publishes its instance, then
 * Init instantiates a template unless a road is already there, finds the runner's loader, points
 * the camera at the runner and zeroes the gem count. PlayerLoader swaps the built-in body for the
 * equipped skin and passes animation triggers to the body it holds. PhysicsLayers switches off
 * contacts between pairs of layers, and Boot asks for the gameplay scene.
 */
#include "stiltano/Gameplay.h"

#include "stiltano/Items.h"
#include "stiltano/PlayerController.h"

#include "framework/Stiltano.h"
#include "track/Road.h"

#include "engine/assets/Instantiate.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"

namespace Stiltano {

// ---- player loader ----

void PlayerLoader::Reflect(engine::Reflector& r) {
    r.Handler("Idle", [this] { Idle(); });
    r.Handler("Run", [this] { Run(); });
    r.Handler("Jump", [this] { Jump(); });
}

void PlayerLoader::OnCreate() {
    // Looked up before a skin copy joins the children, so the search finds the built-in body. That
    // body stays in use when there is no shop or when its object already bears the skin's name.
    Player = Owner().GetComponentInChildren<Stiltano::Player>();
    Stiltano::Player* builtIn = Player.Get();
    ShopManager* shop = ShopManager::Instance();
    if (!builtIn || !shop) return;
    const std::string skin = shop->CurrentSkin();
    if (builtIn->Owner().Name() == skin) return;
    const engine::assets::Prefab* model = shop->GetSkinModel(skin);
    if (!model) {
        // A hidden body would leave the run without a runner: the built-in one stays.
        engine::log::Error("PlayerLoader: skin '{}' has no body template; the built-in body stays", skin);
        return;
    }
    builtIn->Owner().SetActive(false);
    engine::SceneObject* copy = engine::assets::Instantiate(*model, &GetTransform());
    if (!copy) return;
    if (auto* body = copy->GetComponentInChildren<Stiltano::Player>()) Player = body;
}

void PlayerLoader::Trigger(std::string_view trigger) {
    Stiltano::Player* body = Player.Get();
    // A dying body takes no trigger, so a late idle, run or jump can't break into its death.
    if (!body || body->Dying()) return;
    if (engine::Animator* a = body->Animator()) a->SetTrigger(trigger);
}

// ---- gameplay ----

int Gameplay::TemplateIndex(int level, int templateCount) {
    // Levels count from 1 and wrap around: with 3 templates, level 3 gives 2 and level 4 gives 0.
    // The remainder keeps the sign in C++, so level 0 yields -1 and is lifted to 2. The -1 for no
    // templates must not be used as an index; CreateLevel returns on an empty list first.
    if (templateCount <= 0) return -1;
    const int i = (level - 1) % templateCount;
    return i < 0 ? i + templateCount : i;
}

void Gameplay::OnCreate() {
    instance_ = this;
    if (auto* scenes = SceneMaster::Instance()) scenes->OpenScene(SceneID::Main);
    Init();
}

void Gameplay::OnDestroy() {
    // Another Gameplay may have taken over instance_ by now, and its entry must survive this one's
    // end.
    if (instance_.Get() == this) instance_.Reset();
}

void Gameplay::Init() {
    // A road already placed under this object suppresses the template. The loader is searched for
    // afterwards because it can arrive with the template.
    if (!Owner().GetComponentInChildren<RoadCreatorST::Road>()) CreateLevel();
    playerLoader_ = Owner().GetComponentInChildren<Stiltano::PlayerLoader>();
    if (!playerLoader_) {
        Owner().GetWorld().Fail("Gameplay: no level with a runner could be built; the run can't start");
        return;
    }
    FollowRunner();
    Gem::Earned = 0;
    if (auto* sounds = SoundManager::Instance()) sounds->Preload();
}

// The runner comes with the level, so the scene's camera can't name it: it follows the one found.
void Gameplay::FollowRunner() {
    Stiltano::PlayerLoader* loader = playerLoader_.Get();
    auto* camera = Owner().GetComponentInChildren<CameraController>();
    if (!loader || !camera || camera->target) return;
    auto* controller = loader->Owner().GetComponentInParent<PlayerController>();
    // The object holding the PlayerController above the loader is preferred; the loader's own
    // object is the fallback.
    camera->SetTarget(controller ? &controller->Owner() : &loader->Owner());
}

void Gameplay::CreateLevel() {
    if (levels.empty()) {
        engine::log::Error("Gameplay: the level list is empty; no level is created");
        return;
    }
    const int level = Profile::Instance() ? Profile::Instance()->Level() : 1;
    const std::string& path = levels[static_cast<std::size_t>(TemplateIndex(level, static_cast<int>(levels.size())))];
    const engine::assets::Prefab* layout = engine::assets::Resources::LoadPrefab(path);
    if (!layout) {
        engine::log::Error("Gameplay: the level template '{}' is missing or unreadable", path);
        return;
    }
    engine::assets::Instantiate(*layout, &GetTransform());
}

// ---- scene helpers ----

void PhysicsLayers::OnCreate() {
    const GameConst& layers = GameConst::Data();
    // A struck barrier turns solid and moves to brokenLayer, so without this it would block the
    // runner.
    engine::Physics::SetLayerCollision(layers.playerLayer, layers.brokenLayer, false);
    engine::Physics::SetLayerCollision(layers.playerLayer, layers.ragdollLayer, false);
    // The items are triggers on the default layer that react to the runner alone: hazards moving
    // over the road's ground (the gameplay layer) are never tested against it.
    engine::Physics::SetLayerCollision(kItemLayer, GameConstanst::Gameplay, false);
}

void Boot::OnStart() {
    if (auto* scenes = SceneMaster::Instance()) scenes->ReloadScene(SceneID::Gameplay);
}

}  // namespace Stiltano
