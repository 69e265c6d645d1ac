/*
 * Holds the reset callbacks that Singleton types register and runs them in registration order,
 * keeping the list afterwards.
 */
#include "framework/Singleton.h"

namespace framework {
namespace {
std::vector<void (*)()>& Resets() {
    static std::vector<void (*)()> resets;
    return resets;
}
}  // namespace

void AddSingletonReset(void (*reset)()) { Resets().push_back(reset); }

void ResetSingletons() {
    for (auto reset : Resets()) reset();
}

}  // namespace framework
