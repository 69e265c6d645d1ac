/*
 * Hooks the blob game into the app and reports how a run went. RegisterGame passes the boot scene
 * and Configure; Configure registers the component types, applies the play options and adds the
 * report callbacks, of which RunReport reads the live Gameplay.
 */
#include "jellomo/Game.h"

#include "framework/ProfileReport.h"

#include "jellomo/AutoPlay.h"
#include "jellomo/Gameplay.h"
#include "jellomo/Register.h"

#include "framework/Register.h"
#include "track/Register.h"

#include "engine/platform/Platform.h"

namespace Jellomo {
namespace {

bool Configure(engine::World& world, const engine::app::PlayOptions& options, std::string* error) {
    framework::RegisterComponents();
    track::RegisterTrackComponents();
    RegisterComponents();
    if (options.level) {
        // An unacceptable start level stops the setup, with the reason left in error.
        if (!framework::profile::CheckStartLevel(*options.level, error)) return false;
        ::Profile::Instance()->StartAtLevel(*options.level);
    }
    if (options.autoplay) {
        engine::SceneObject* bot = world.CreateObject("AutoPlay");
        // The bot is created before the scenes load and has to outlive the change from the boot
        // scene to the gameplay scene.
        world.MarkPersistent(*bot);
        auto* autoplay = bot->AddComponent<AutoPlay>();
        // Unattended runs (headless, the browser page) end with the run.
        autoplay->quitWhenOver = engine::platform::SelfPlayEndsRun();
    }
    engine::app::AddRunReport("blob", RunReport);
    engine::app::AddRunReport("profile", framework::ProfileReport<framework::BlobGame>);
    return true;
}

}  // namespace

void RegisterGame() { engine::app::RegisterGame({"blob", "MainJM", Configure, true}); }

// Blocks with no source are left out: no level means no "level", and no blob means neither "Size"
// nor "parts". A figure without its arms lists the head, body and legs, in the order the parts
// were found.
engine::app::ReportJson RunReport(engine::World&) {
    const Gameplay* game = Gameplay::Instance();
    if (!game) return {{"state", "None"}};
    const auto& key = game->StateManager().CurrentStateKey();
    engine::app::ReportJson report = {
        {"state", key ? key->Name() : "None"}, {"EarnedGem", game->EarnedGem}, {"Finished", game->Finished}};
    if (const ::Level* level = game->Level())
        report["level"] = {
            {"part", level->PartIndex()}, {"distance", level->GlobalTravelDistance()}, {"length", level->Length()}};
    const Jellomo::Character* character = game->Character();
    if (const Blob* blob = character ? character->Blob() : nullptr) {
        engine::app::ReportJson parts = engine::app::ReportJson::array();
        for (const auto& muscle : blob->BlobMuscles())
            if (muscle && muscle->alive) parts.push_back(NameOf(muscle->type));
        report["Size"] = blob->Size();
        report["parts"] = std::move(parts);
    }
    return report;
}

}  // namespace Jellomo
