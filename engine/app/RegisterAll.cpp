#include "engine/app/RegisterAll.h"

namespace engine {

void RegisterAllComponents() {
}

}  // namespace engine
