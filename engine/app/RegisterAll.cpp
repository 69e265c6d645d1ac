#include "engine/app/RegisterAll.h"

#include "engine/audio/Register.h"
#include "engine/render/Register.h"

namespace engine {

void RegisterAllComponents() {
    RegisterRenderComponents();
    RegisterAudioComponents();
}

}  // namespace engine
