/*
 * Adds this folder's components to the engine's registry; the debug overlay template goes in
 * twice, once for each game's rules.
 */
#include "tools/Register.h"

#include "tools/Demo.h"
#include "tools/Environment.h"
#include "tools/GameDebug.h"

#include "engine/core/Registry.h"

namespace tools {

void RegisterComponents() {
    auto& r = engine::ComponentRegistry::Instance();
    r.Add<EnvironmentSettings>();
    r.Add<CustomCursor>();
    r.Add<EnableDepth>();
    r.Add<DemoScene>();
    r.Add<Spinner>();
    r.Add<JellomoGameDebug>();
    r.Add<StiltanoGameDebug>();
}

}  // namespace tools
