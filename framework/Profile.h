#pragma once
// The saved player record and its accessor, and the player's settings.
#include "framework/EventManager.h"
#include "framework/Singleton.h"

#include "engine/core/Reflect.h"

#include <string>
#include <string_view>
#include <vector>

namespace framework {

struct UserData {
    bool vip = false;
    bool firstOpen = true;
    bool rateShowed = false;
    int coins = 0;
    int level = 1;
    std::string currentSkin = "Default";
    std::vector<std::string> ownedSkins;
    float skinProgress = 0;
    int unlockSkinIndex = 0;
    int keyAmount = 0;

    void Reflect(engine::Reflector& r) {
        r.Field("vip", vip);
        r.Field("firstOpen", firstOpen);
        r.Field("rateShowed", rateShowed);
        r.Field("coins", coins);
        r.Field("level", level);
        r.Field("currentSkin", currentSkin);
        r.Field("ownedSkins", ownedSkins);
        r.Field("skinProgress", skinProgress);
        r.Field("unlockSkinIndex", unlockSkinIndex);
        r.Field("keyAmount", keyAmount);
    }
};

namespace profile {
inline constexpr std::string_view kSaveName = "user.dat";
inline constexpr std::string_view kShopSaveName = "shop_save";
// Where an unreadable saved record is kept, so a bad text is never silently lost.
inline constexpr std::string_view kUnreadableBackup = "user.dat.unreadable";

// The record under SAVE_NAME, or a new player's record when there is none; an unreadable text
// is moved to the backup key and a new record is used.
UserData Load(std::string_view saveName);
void Save(std::string_view saveName, UserData& data);
// Removes leftover "user.dat" and "shop_save" files from the data folder, then every preference.
void ClearUserData();
}  // namespace profile

template <class Game>
class Profile : public Singleton<Profile<Game>, Game> {
    TWINRUN_COMPONENT(Game::kProfile)
public:
    const std::string SAVE_NAME{profile::kSaveName};

    void Init() {
        LoadData();
        Initialized = true;
    }

    bool FirstOpen() const { return data.firstOpen; }
    bool RateShowed() const { return data.rateShowed; }
    void SetRateShowed(bool v) { data.rateShowed = v, needSave = true; }
    bool VIP() const { return data.vip; }
    void SetVIP(bool v) { data.vip = v, needSave = true; }
    int Coins() const { return data.coins; }
    void SetCoins(int v) {
        data.coins = v;
        needSave = true;
        if (auto* bus = EventManager<Game>::Instance()) bus->PostNotification(GameEvent::OnCoinChange, this, nullptr);
    }
    int Level() const { return data.level; }
    void SetLevel(int v) { data.level = v, needSave = true; }
    float SkinProgress() const { return data.skinProgress; }
    void SetSkinProgress(float v) { data.skinProgress = v, needSave = true; }
    int UnlockSkinIndex() const { return data.unlockSkinIndex; }
    void CreateNewSkinProgress() {
        data.skinProgress = 0;
        data.unlockSkinIndex += 1;
        needSave = true;
    }
    int KeyAmount() const { return data.keyAmount; }
    void SetKeyAmount(int v) { data.keyAmount = v, needSave = true; }

    void LoadData() { data = profile::Load(SAVE_NAME); }
    void SaveData() { profile::Save(SAVE_NAME, data); }
    void RequestSave() { needSave = true; }
    static void ClearUserData() { profile::ClearUserData(); }

    const UserData& Data() const { return data; }
    bool NeedSave() const { return needSave; }

    void OnCreate() override { Init(); }
    void OnFrame() override {
        if (!needSave) return;
        SaveData();
        needSave = false;
    }
    void OnPause(bool paused) override {
        if (paused) SaveData();
    }
    // Replaces the base's quit handling: the profile stays reachable until it is destroyed.
    void OnQuit() override {
        data.firstOpen = false;
        SaveData();
    }

    bool Initialized = false;

private:
    UserData data;
    bool needSave = false;
};

namespace settings {
// Flags read as on when never written; a stored 0 reads as off.
bool ReadFlag(std::string_view key);
void WriteFlag(std::string_view key, bool on);
float LevelListPosition();
void SetLevelListPosition(float position);
}  // namespace settings

template <class Game>
class UserSettings : public Singleton<UserSettings<Game>, Game> {
    TWINRUN_COMPONENT(Game::kUserSettings)
public:
    bool MusicOn() const { return settings::ReadFlag("MusicOn"); }
    void SetMusicOn(bool on) { settings::WriteFlag("MusicOn", on); }
    bool SoundOn() const { return settings::ReadFlag("SoundOn"); }
    void SetSoundOn(bool on) { settings::WriteFlag("SoundOn", on); }
    bool VibrateOn() const { return settings::ReadFlag("VibrateOn"); }
    void SetVibrateOn(bool on) { settings::WriteFlag("VibrateOn", on); }
    float LevelListPosition() const { return settings::LevelListPosition(); }
    void SetLevelListPosition(float position) { settings::SetLevelListPosition(position); }
};

}  // namespace framework
