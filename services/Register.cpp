/*
 * Adds both ad components to the shared registry and hands the stilt game a boot step that
 * initialises ads.
 */
#include "services/Register.h"

#include "services/Ads.h"

#include "engine/core/Registry.h"

namespace services {

void RegisterComponents() {
    auto& r = engine::ComponentRegistry::Instance();
    r.Add<AdsMediator>();
    r.Add<Stiltano::Ads>();
    framework::StiltGame::bootStep = [] {
        if (auto* ads = Stiltano::Ads::Instance()) ads->Init();
    };
}

}  // namespace services
