#pragma once
// The saved player record and its accessor, and the player's settings.
#include "framework/EventManager.h"
#include "framework/Singleton.h"

#include "engine/core/Reflect.h"
#include "engine/storage/Preferences.h"

#include <functional>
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
        r.Field(
            "coins", coins, [](int c) { return c >= 0; }, "must be 0 or more");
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
// Levels count from 1 up to this; a win at the last level stays there.
inline constexpr int kMaxLevel = 99999;

int ClampLevel(long long level);

enum class StoredRecord { Missing, Read, Unreadable };
// Reads the text stored under key with read(text, faults), which returns false when the text
// can't be read at all and adds a line to faults for every part it could not read. A fault of
// either kind (or a value that is not a text) is logged as an error and the stored value is kept
// under key + ".unreadable".
StoredRecord ReadStored(std::string_view key,
                        const std::function<bool(std::string_view text, std::string& faults)>& read);
// Whether a level asked for on the command line can be played; *error says why not.
bool CheckStartLevel(int level, std::string* error);

// Reads the stored record on top of record: fields missing from the text keep their values.
// A text that can't be read at all, or in part (a field of the wrong type, a number out of
// range, a level outside 1..kMaxLevel), is logged as an error and kept under the backup key.
// Returns whether the store holds the key.
bool Read(std::string_view saveName, UserData& record);
// The record under saveName, or a new player's record when there is none.
UserData Load(std::string_view saveName);
// The record to store when mine was built from base and the store now holds stored: the level is
// the higher of the stored one and mine (mine alone when this process stepped its level back on
// purpose), the skin progress never goes back, coins and keys change by this process's own change,
// flags once set stay set, and the other fields take this process's value when it changed them.
UserData Merge(const UserData& stored, const UserData& base, const UserData& mine, bool levelSteppedBack = false);
// The same, written into merged (its storage reused).
void MergeInto(const UserData& stored, const UserData& base, const UserData& mine, UserData& merged,
               bool levelSteppedBack = false);
// Grows what saving reuses to a record's size, so saves in play allocate nothing.
void ReadyToSave(const UserData& record);
// Runs inside a save's transaction on the record about to be stored: it may change it, and write
// what must be stored with it.
using SaveHook = std::function<void(UserData& merged)>;
// Stores mine merged with what the store holds now, after alsoWrite, in one transaction. On
// success base becomes the stored record and mine too, except for its level: mine.level is the
// level this process plays, which others' progress doesn't move. False when the store refused it
// (mine and base are then left as they were).
bool Save(std::string_view saveName, UserData& mine, UserData& base, bool levelSteppedBack = false,
          const SaveHook& alsoWrite = {});
// Removes leftover "user.dat" and "shop_save" files from the app's data folder, then every preference.
void ClearUserData();
}  // namespace profile

template <class Game>
class Profile : public Singleton<Profile<Game>, Game> {
    TWINRUN_COMPONENT(Game::kProfile, Singleton<Profile<Game>, Game>)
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
    // The level this process plays. A save stores the higher of it and the stored level, unless
    // it was set below the level last saved (a step back on purpose, which is stored as it is).
    int Level() const { return data.level; }
    void SetLevel(int v) { data.level = profile::ClampLevel(v), needSave = true; }
    // Plays level v from now on without lowering the stored progress: a save stores the higher of
    // the two, as after a win.
    void StartAtLevel(int v) {
        SetLevel(v);
        savedLevel = data.level;
    }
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

    void LoadData() {
        data = base = profile::Load(SAVE_NAME);
        savedLevel = data.level;
        profile::ReadyToSave(data);
    }
    // Merges with what other processes stored meanwhile; a balance they changed is announced.
    bool SaveData() { return SaveWith({}); }
    // Stores the record and whatever alsoWrite writes in one transaction; without unsaved
    // changes only alsoWrite runs.
    bool SaveWhenChangedWith(const std::function<void()>& alsoWrite) {
        if (!needSave) return engine::Preferences::Instance().Transact(alsoWrite);
        return SaveChanging([&](UserData&) { alsoWrite(); });
    }
    // Stores the record merged with the store's, after change has adjusted the merged record and
    // written what goes with it, all in one transaction (a purchase reads the coins stored now).
    bool SaveChanging(const profile::SaveHook& change) {
        if (!SaveWith(change)) return false;
        needSave = false;
        return true;
    }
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
    bool SaveWith(const profile::SaveHook& alsoWrite) {
        const int coins = data.coins;
        if (!profile::Save(SAVE_NAME, data, base, data.level < savedLevel, alsoWrite)) return false;
        savedLevel = data.level;
        if (data.coins != coins)
            if (auto* bus = EventManager<Game>::Instance())
                bus->PostNotification(GameEvent::OnCoinChange, this, nullptr);
        return true;
    }

    UserData data;
    UserData base;       // the record as last read from or written to the store
    int savedLevel = 1;  // the level this process played when it last loaded or saved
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
    TWINRUN_COMPONENT(Game::kUserSettings, Singleton<UserSettings<Game>, Game>)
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
