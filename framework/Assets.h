#pragma once
// Game-wide configuration assets and the blob game's level lookup.
#include "framework/Profile.h"
#include "framework/Singleton.h"

#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/core/Reflect.h"

#include <string>

namespace framework {

// Loads a configuration asset once per run; a missing one gives the record's defaults.
template <class T>
const T& CachedData(std::string_view resourcePath) {
    static T data = [&] {
        T loaded;
        if (!engine::assets::Resources::LoadData(resourcePath, loaded)) loaded = T{};
        return loaded;
    }();
    return data;
}

// The blob game's layer settings (resource "GameConstJM").
struct BlobGameConst {
    int characterLayer = 0;
    int elementLayer = 0;  // layer mask
    void Reflect(engine::Reflector& r) {
        r.Field("characterLayer", characterLayer);
        r.Field("elementLayer", elementLayer);
    }
    static const BlobGameConst& Data() { return CachedData<BlobGameConst>(BlobGame::kGameConstResource); }
};

// The stilt game's layer and tag settings (resource "GameConst").
struct StiltGameConst {
    int playerLayer = 0;
    int brokenLayer = 0;
    int ragdollLayer = 0;
    std::string playertag;
    int elementLayer = 0;  // layer mask
    void Reflect(engine::Reflector& r) {
        r.Field("playerLayer", playerLayer);
        r.Field("brokenLayer", brokenLayer);
        r.Field("ragdollLayer", ragdollLayer);
        r.Field("playertag", playertag);
        r.Field("elementLayer", elementLayer);
    }
    static const StiltGameConst& Data() { return CachedData<StiltGameConst>(StiltGame::kGameConstResource); }
};

// Whether the layer's bit (layer mod 32) is set in the mask.
inline bool MaskHasLayer(int mask, int layer) { return (static_cast<unsigned>(mask) >> (layer & 31)) & 1u; }

template <class Game>
class AssetManager : public Singleton<AssetManager<Game>, Game> {
    TWINRUN_COMPONENT(Game::kAssetManager, Singleton<AssetManager<Game>, Game>)
public:
    static constexpr int levelCount = 60;

    // The template "Levels/Level<level>", or nothing.
    const engine::assets::Prefab* GetLevel(int level) const {
        return engine::assets::Resources::LoadPrefab("Levels/Level" + std::to_string(level));
    }
    // The template number of a profile level: 1 to levelCount, wrapping after levelCount.
    static int LevelNumber(int level) {
        const long long wrapped = (static_cast<long long>(level) - 1) % levelCount;
        return static_cast<int>(wrapped < 0 ? wrapped + levelCount : wrapped) + 1;
    }
    // The profile's level, wrapping after levelCount.
    const engine::assets::Prefab* GetLevel() const {
        const int level = Profile<Game>::Instance() ? Profile<Game>::Instance()->Level() : 1;
        return GetLevel(LevelNumber(level));
    }
};

}  // namespace framework
