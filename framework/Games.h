/*
 * Two structs act as compile-time policies: templates such as EventManager and SimplePool read
 * names and flags through Game::, and nothing needs an object of either struct. Members that
 * shared code uses must be spelled alike in both, since one template body is compiled against
 * each. The scene enums are reached through SceneID, and EnumNames picks the matching name table
 * by the enum's type. Apart from bootStep, a writable pointer, the data here is constexpr.
 */
#pragma once
// What differs between the blob game's and the stilt game's copies of the framework: names,
// texts and resource paths. Each framework class takes one of these as its Game parameter.
#include <array>
#include <span>
#include <string_view>

namespace framework {

// The scenes of each game; a value's name is its scene's name.
enum class BlobScene { MainJM, GameplayJM, HomeJM, ResultJM, RewardSkinJM, ChestRoomJM, SettingsJM, ShopJM };
// Has the same order as BlobScene, so a position means the same scene in both games: 2 is HomeJM
// there and Home here.
enum class StiltScene { Main, Gameplay, Home, Result, RewardSkin, ChestRoom, Settings, Shop };
// Indexed by enumerator value, counted from 0, so reordering the enum means reordering this table.
// The size is fixed at 8: a dropped string would still compile and leave an empty last entry.
inline constexpr std::array<std::string_view, 8> kBlobSceneNames{
    "MainJM", "GameplayJM", "HomeJM", "ResultJM", "RewardSkinJM", "ChestRoomJM", "SettingsJM", "ShopJM"};
inline constexpr std::array<std::string_view, 8> kStiltSceneNames{"Main",       "Gameplay",  "Home",     "Result",
                                                                  "RewardSkin", "ChestRoom", "Settings", "Shop"};
// The argument only selects the overload and its value is ignored, so any BlobScene yields the
// whole table. The span stays valid because the array has static storage.
inline std::span<const std::string_view> EnumNames(BlobScene) { return kBlobSceneNames; }
inline std::span<const std::string_view> EnumNames(StiltScene) { return kStiltSceneNames; }

struct BlobGame {
    using SceneID = BlobScene;
    static constexpr std::string_view kSingletonTag = "[SingletonJM]";
    static constexpr std::string_view kSingletonSuffix = " (SingletonJM)";
    static constexpr std::string_view kStateWord = "StateJM";
    static constexpr std::string_view kLoadingPanelResource = "LoadingPanelJM";
    static constexpr std::string_view kGameConstResource = "GameConstJM";

    // Registered component names (scene files and singleton object names use them).
    static constexpr std::string_view kEventManager = "Jellomo.EventManager";
    // Without the Jellomo prefix, as is GameManager below; the aliases for these two also sit
    // outside the Jellomo namespace.
    static constexpr std::string_view kProfile = "Profile";
    static constexpr std::string_view kUserSettings = "Jellomo.UserSettings";
    static constexpr std::string_view kCoolPool = "Jellomo.CoolPool";
    static constexpr std::string_view kPoolMember = "Jellomo.SimplePool.PoolMember";
    static constexpr std::string_view kSoundManager = "Jellomo.SoundManager";
    static constexpr std::string_view kAssetManager = "Jellomo.AssetManager";
    static constexpr std::string_view kSceneMaster = "Jellomo.SceneMasterJM";
    static constexpr std::string_view kLoadingPanel = "Jellomo.LoadingPanelJM";
    static constexpr std::string_view kGameManager = "GameManager";
    static constexpr std::string_view kDontDestroy = "Jellomo.DontDestroy";
    static constexpr std::string_view kShopManager = "Jellomo.ShopManager";

    // Every effect the game plays, loaded before play.
    static constexpr std::array<std::string_view, 9> kSounds = {
        "DM-CGS-46", "DM-CGS-15", "DM-CGS-44", "DM-CGS-47", "DM-CGS-45", "DM-CGS-32", "gem", "hit-01", "punch"};

    // The closing slash is part of the value, so a name can follow directly: "JMSkins/" and
    // "Default" give "JMSkins/Default".
    static constexpr std::string_view kSkinFolder = "JMSkins/";
    static constexpr std::string_view kSkinPreviewFolder = "JMSkins/Preview/";
    // Being constexpr, these flags let a shared template settle a per-game branch while compiling.
    static constexpr bool kLogsSkinModelRequests = true;
    static constexpr bool kRichPlayersHaveNewSkins = false;
};

// Mirrors BlobGame's members and adds bootStep, which BlobGame lacks, so a template built for both
// games can name it only in a branch discarded for the blob game.
struct StiltGame {
    using SceneID = StiltScene;
    static constexpr std::string_view kSingletonTag = "[Singleton]";
    static constexpr std::string_view kSingletonSuffix = " (Singleton)";
    static constexpr std::string_view kStateWord = "State";
    static constexpr std::string_view kLoadingPanelResource = "LoadingPanelSTR";
    static constexpr std::string_view kGameConstResource = "GameConst";

    // None of these names equals a blob one, so both sets stay distinct if registered together.
    static constexpr std::string_view kEventManager = "Stiltano.EventManager";
    static constexpr std::string_view kProfile = "Stiltano.Profile";
    static constexpr std::string_view kUserSettings = "Stiltano.UserSettings";
    static constexpr std::string_view kCoolPool = "Stiltano.CoolPool";
    static constexpr std::string_view kPoolMember = "Stiltano.SimplePool.PoolMember";
    static constexpr std::string_view kSoundManager = "Stiltano.SoundManager";
    static constexpr std::string_view kAssetManager = "Stiltano.AssetManager";
    static constexpr std::string_view kSceneMaster = "Stiltano.SceneMaster";
    static constexpr std::string_view kLoadingPanel = "Stiltano.LoadingPanel";
    static constexpr std::string_view kGameManager = "Stiltano.GameManager";
    static constexpr std::string_view kDontDestroy = "Stiltano.DontDestroy";
    static constexpr std::string_view kShopManager = "Stiltano.ShopManager";

    // Ten entries against the blob game's nine makes this a different array type, so shared code
    // must take the length from the array.
    static constexpr std::array<std::string_view, 10> kSounds = {"punch",   "bubble",  "tearing", "explosion", "hit-03",
                                                                 "collect", "jump-02", "block",   "win",       "lose"};

    static constexpr std::string_view kSkinFolder = "Skins/";
    static constexpr std::string_view kSkinPreviewFolder = "Skins/Preview/";
    static constexpr bool kLogsSkinModelRequests = false;
    static constexpr bool kRichPlayersHaveNewSkins = true;  // HasNew also when coins reach the random-unlock price

    // The boot object's own step: the ad front end installs it (it starts the ads).
    static inline void (*bootStep)() = nullptr;
};

}  // namespace framework
