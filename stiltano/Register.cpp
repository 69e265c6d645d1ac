/*
 * Hooks the stilt game into the app: its component types, its entry with name and boot scene, and
 * a JSON report of the run. RegisterGame hands over Configure, which prepares a world from the
 * play options and remembers it in stiltWorld; StiltReport later answers for that world and
 * returns an empty result for others. The report reads the body through Gameplay and its loader,
 * while gems and finish come from statics.
 */
#include "stiltano/Register.h"

#include "framework/ProfileReport.h"

#include "stiltano/AutoPlay.h"
#include "stiltano/FinishLine.h"
#include "stiltano/Gameplay.h"
#include "stiltano/Items.h"
#include "stiltano/Player.h"
#include "stiltano/PlayerController.h"

#include "framework/Register.h"
#include "framework/Stiltano.h"
#include "track/Register.h"

#include "engine/app/RegisterAll.h"
#include "engine/core/Registry.h"
#include "engine/platform/Platform.h"

#include <cmath>

namespace Stiltano {
namespace {

// The world a stilt run was configured on; the report speaks only for that one.
const engine::World* stiltWorld = nullptr;

double Hundredths(float value) { return static_cast<double>(engine::math::RoundToInt(value * 100)) / 100.0; }

// Returns false when the requested start level can't be used; the reports and the bot are already
// set up by then.
bool Configure(engine::World& world, const engine::app::PlayOptions& options, std::string* error) {
    stiltWorld = &world;
    engine::app::AddRunReport("stilt", StiltReport);
    engine::app::AddRunReport("profile", framework::ProfileReport<framework::StiltGame>);
    if (options.autoplay) {
        engine::SceneObject* bot = world.CreateObject("AutoPlay");
        // Keeps the bot through scene changes, such as the opening of the result screen.
        world.MarkPersistent(*bot);
        auto* autoplay = bot->AddComponent<AutoPlay>();
        // Unattended runs (headless, the browser page) end with the run.
        autoplay->quitWhenOver = engine::platform::SelfPlayEndsRun();
    }
    if (!options.level) return true;
    // Checked before the profile is touched, so a bad level leaves the saved progress as it was.
    if (!framework::profile::CheckStartLevel(*options.level, error)) return false;
    Profile* profile = Profile::Instance();
    if (!profile) {
        if (error) *error = "the player's profile is not available";
        return false;
    }
    profile->StartAtLevel(*options.level);
    profile->SaveData();
    return true;
}

}  // namespace

// FormulaGate and ModelItem are only bases and stay out of the list; the gates and items derived
// from them are added.
void RegisterComponents() {
    auto& r = engine::ComponentRegistry::Instance();
    r.Add<Gameplay>();
    r.Add<PlayerLoader>();
    r.Add<Player>();
    r.Add<SplineController>();
    r.Add<ConnectBone>();
    r.Add<PlayerController>();
    r.Add<CameraController>();
    r.Add<TallGate>();
    r.Add<WeightGate>();
    r.Add<Scaler>();
    r.Add<Bomb>();
    r.Add<Gem>();
    r.Add<Cutter>();
    r.Add<Barrier>();
    r.Add<Kicker>();
    r.Add<Spin>();
    r.Add<Patrol>();
    r.Add<FinishLine>();
    r.Add<PhysicsLayers>();
    r.Add<Boot>();
    r.Add<AutoPlay>();
}

void RegisterContentComponents() {
    engine::RegisterAllComponents();
    framework::RegisterComponents();
    track::RegisterTrackComponents();
    RegisterComponents();
}

void RegisterGame() {
    RegisterComponents();
    engine::app::RegisterGame({kGameName, kBootScene, Configure, true});
}

namespace {
// The run's outcome in the blob game's words, as the result screen counts it: a finished run won,
// also when the runner dies during the finish; a dying body that never finished lost.
const char* RunState(const Player& body) {
    if (FinishLine::Finished) return "Win";
    return body.Dying() ? "Lose" : "Play";
}
}  // namespace

engine::app::ReportJson StiltReport(engine::World& world) {
    // Only addresses are compared. Before the first Configure stiltWorld is null, so the report is
    // empty for any world.
    if (&world != stiltWorld) return {};
    engine::app::ReportJson block = engine::app::ReportJson::object();
    const Gameplay* gameplay = Gameplay::Instance();
    const PlayerLoader* loader = gameplay ? gameplay->PlayerLoader() : nullptr;
    const Player* body = loader ? loader->Player.Get() : nullptr;
    if (body) {
        block["Tall"] = Hundredths(body->Tall());
        block["Weight"] = Hundredths(body->Weight());
        block["Power"] = Hundredths(body->Power());
        // Goes by the recorded death, not the numbers: a body killed and then brought back to
        // weight 0.3 shows that weight with alive false. After a finish, alive false can stand
        // beside the state Win.
        block["alive"] = !body->Dying();
        block["state"] = RunState(*body);
    } else {
        // Without a body the same keys appear with null values, so the report keeps its shape.
        block["Tall"] = nullptr;
        block["Weight"] = nullptr;
        block["Power"] = nullptr;
        block["alive"] = nullptr;
        block["state"] = nullptr;
    }
    block["Gem.Earned"] = Gem::Earned;
    block["FinishLine.Finished"] = FinishLine::Finished;
    return block;
}

}  // namespace Stiltano
