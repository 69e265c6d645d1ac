/*
 * Adds the blob game's component types to the engine's shared component registry, one Add per
 * type, and leaves the element kinds to RegisterElementComponents. The wider entry point runs the
 * engine's, the framework's and the track's registrations first and the game's own last.
 */
#include "jellomo/Register.h"

#include "jellomo/AutoPlay.h"
#include "jellomo/Blob.h"
#include "jellomo/Character.h"
#include "jellomo/Effects.h"
#include "jellomo/Gameplay.h"
#include "jellomo/Level.h"
#include "jellomo/LevelParts.h"
#include "jellomo/elements/Register.h"
#include "jellomo/tools/ElementAnalysis.h"

#include "framework/Register.h"
#include "track/Register.h"

#include "engine/app/RegisterAll.h"
#include "engine/core/Registry.h"

namespace Jellomo {

void RegisterComponents() {
    auto& r = engine::ComponentRegistry::Instance();
    r.Add<Gameplay>();
    r.Add<Character>();
    r.Add<CameraControllerJM>();
    // Level and FinishStage are looked up in the global namespace, hence the leading colons.
    r.Add<::Level>();
    r.Add<::FinishStage>();
    r.Add<AirLine>();
    r.Add<FinishLine>();
    r.Add<FinishLinePlus>();
    r.Add<Blob>();
    r.Add<BlobMuscle>();
    r.Add<BlobRenderer>();
    r.Add<SkinModel>();
    r.Add<BlobElement>();
    r.Add<WinTrigger>();
    r.Add<EffectPlayer>();
    r.Add<TapToStart>();
    r.Add<BootJM>();
    r.Add<AutoPlay>();
    r.Add<ElementAnalysis>();
    r.Add<ElementInfo>();
    r.Add<LevelGenerate>();
    RegisterElementComponents();
}

void RegisterContentComponents() {
    engine::RegisterAllComponents();
    framework::RegisterComponents();
    track::RegisterTrackComponents();
    // Unqualified, so this is the game's own function above and not the framework's one of the
    // same name.
    RegisterComponents();
}

}  // namespace Jellomo
