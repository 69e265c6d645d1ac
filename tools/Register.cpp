#include "tools/Register.h"

#include "tools/Demo.h"
#include "tools/Environment.h"

#include "engine/core/Registry.h"

namespace tools {

void RegisterComponents() {
    auto& r = engine::ComponentRegistry::Instance();
    r.Add<EnvironmentSettings>();
    r.Add<CustomCursor>();
    r.Add<EnableDepth>();
    r.Add<DemoScene>();
    r.Add<Spinner>();
}

}  // namespace tools
