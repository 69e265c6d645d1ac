#pragma once
// The profile's block of a run's report: {"coins":N,"level":N,"keys":N}, or nothing without one.
#include "framework/Profile.h"

#include "engine/core/World.h"
#include "engine/storage/Json.h"

namespace framework {

template <class Game>
engine::JsonNode ProfileReport(engine::World& world) {
    const Profile<Game>* profile = world.FindFirst<Profile<Game>>();
    if (!profile) return {};
    const UserData& data = profile->Data();
    return {{"coins", data.coins}, {"level", data.level}, {"keys", data.keyAmount}};
}

}  // namespace framework
