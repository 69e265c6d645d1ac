/*
 * Calls the registration functions of the render, audio, physics and UI layers, one after another
 * in that order.
 */
#include "engine/app/RegisterAll.h"

#include "engine/audio/Register.h"
#include "engine/physics/Register.h"
#include "engine/render/Register.h"
#include "engine/ui/Register.h"

namespace engine {

void RegisterAllComponents() {
    RegisterRenderComponents();
    RegisterAudioComponents();
    RegisterPhysicsComponents();
    RegisterUiComponents();
}

}  // namespace engine
