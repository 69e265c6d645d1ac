#include "framework/Profile.h"

#include "engine/core/Log.h"
#include "engine/storage/Json.h"
#include "engine/storage/Preferences.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <utility>

namespace framework {
namespace profile {

// Takes a wider type than int so that an oversized value is clamped before it is narrowed: 0 gives
// 1, 100000 gives 99999.
int ClampLevel(long long level) { return static_cast<int>(std::clamp<long long>(level, 1, kMaxLevel)); }

bool CheckStartLevel(int level, std::string* error) {
    if (level >= 1 && level <= kMaxLevel) return true;
    if (error) *error = fmt::format("--level must lie between 1 and {}", kMaxLevel);
    return false;
}

namespace {

// For kSaveName the result has to equal kUnreadableBackup in the header, which spells the same key
// out in full.
std::string BackupKey(std::string_view saveName) { return std::string(saveName) + ".unreadable"; }

// A balance after adding this process's change to the stored one: within the int range, and
// never below zero when this process's own balance is not.
int AddChange(int stored, int base, int mine) {
    // Computed in long long because the sum can leave the int range. With base 100, mine 130 and
    // stored 80, the change of +30 gives 110.
    const long long merged = static_cast<long long>(stored) + (static_cast<long long>(mine) - base);
    // With base 100, mine 20 and stored 50 the sum is -30, which is raised to 0; a balance that is
    // itself negative may stay so.
    const long long floor = mine >= 0 ? 0 : std::numeric_limits<int>::min();
    return static_cast<int>(std::clamp<long long>(merged, floor, std::numeric_limits<int>::max()));
}

// Returns a reference to one of its arguments, so the result must be used or copied while they
// live.
template <class T>
const T& Changed(const T& stored, const T& base, const T& mine) {
    return mine != base ? mine : stored;
}

}  // namespace

StoredRecord ReadStored(std::string_view key, const std::function<bool(std::string_view, std::string&)>& read) {
    engine::Preferences& prefs = engine::Preferences::Instance();
    const std::optional<std::string> text = prefs.GetText(key);
    if (!text) return StoredRecord::Missing;
    std::string faults;
    bool parsed = false;
    if (prefs.IsString(key)) {
        parsed = read(*text, faults);
    } else {
        // A number, or a row whose value doesn't fit its kind: what its text holds is still used.
        std::string ignored;
        parsed = read(*text, ignored);
        faults = "expected a text";
    }
    if (parsed && faults.empty()) return StoredRecord::Read;
    // A text this process already kept aside and reported (a save reading it again before
    // replacing it) is reported once.
    static std::map<std::string, std::string, std::less<>> reported;
    const std::string backup = BackupKey(key);
    if (auto it = reported.find(key); it != reported.end() && it->second == *text && prefs.GetText(backup) == text)
        return parsed ? StoredRecord::Read : StoredRecord::Unreadable;
    reported.insert_or_assign(std::string(key), *text);
    prefs.SetString(backup, *text);
    for (std::size_t at = faults.find('\n'); at != std::string::npos; at = faults.find('\n', at))
        faults.replace(at, 1, "; ");
    engine::log::Error("The saved record '{}' couldn't be read{} ({}); the old text is kept under '{}'", key,
                       parsed ? " in full" : "", faults, backup);
    return parsed ? StoredRecord::Read : StoredRecord::Unreadable;
}

bool Read(std::string_view saveName, UserData& record) {
    return ReadStored(saveName, [&](std::string_view text, std::string& faults) {
               UserData read = record;
               if (!engine::json::FromText(text, read, &faults)) return false;
               if (read.level < 1 || read.level > kMaxLevel) {
                   faults +=
                       fmt::format("{}level: {} lies outside 1..{}", faults.empty() ? "" : "\n", read.level, kMaxLevel);
                   read.level = ClampLevel(read.level);
               }
               record = read;
               return true;
           }) != StoredRecord::Missing;
}

// An unreadable text also yields the defaults, since Read then leaves data as it was.
UserData Load(std::string_view saveName) {
    UserData data;
    Read(saveName, data);
    return data;
}

UserData Merge(const UserData& stored, const UserData& base, const UserData& mine, bool levelSteppedBack) {
    UserData merged;
    MergeInto(stored, base, mine, merged, levelSteppedBack);
    return merged;
}

void MergeInto(const UserData& stored, const UserData& base, const UserData& mine, UserData& merged,
               bool levelSteppedBack) {
    merged.vip = Changed(stored.vip, base.vip, mine.vip);
    merged.firstOpen = stored.firstOpen && mine.firstOpen;
    merged.rateShowed = stored.rateShowed || mine.rateShowed;
    merged.coins = AddChange(stored.coins, base.coins, mine.coins);
    // A level this process stepped back on purpose (the debug overlay) is kept.
    merged.level = levelSteppedBack ? mine.level : std::max(stored.level, mine.level);
    merged.currentSkin = Changed(stored.currentSkin, base.currentSkin, mine.currentSkin);
    merged.ownedSkins = Changed(stored.ownedSkins, base.ownedSkins, mine.ownedSkins);
    const bool mineAhead =
        std::pair(mine.unlockSkinIndex, mine.skinProgress) > std::pair(stored.unlockSkinIndex, stored.skinProgress);
    merged.unlockSkinIndex = mineAhead ? mine.unlockSkinIndex : stored.unlockSkinIndex;
    merged.skinProgress = mineAhead ? mine.skinProgress : stored.skinProgress;
    merged.keyAmount = AddChange(stored.keyAmount, base.keyAmount, mine.keyAmount);
}

namespace {

// What one save needs, kept from save to save so that saving allocates nothing once the buffers
// have grown to the record's size (ReadyToSave grows them before play).
struct SaveWork {
    std::string_view saveName;
    UserData* mine = nullptr;
    UserData* base = nullptr;
    bool levelSteppedBack = false;
    const SaveHook* alsoWrite = nullptr;
    UserData current, merged;
    std::string baseText, text;

    void Run() {
        engine::Preferences& prefs = engine::Preferences::Instance();
        // The store still holding what this process last stored or read is read without parsing.
        engine::json::WriteText(*base, baseText);
        const std::string* stored = prefs.FindString(saveName);
        current = *base;
        // Without a readable stored record, this process's own starting point stands in for it.
        if (!stored || *stored != baseText) Read(saveName, current);
        MergeInto(current, *base, *mine, merged, levelSteppedBack);
        if (*alsoWrite) (*alsoWrite)(merged);
        engine::json::WriteText(merged, text);
        prefs.SetString(saveName, text);
    }
};

// One instance serves all saves, so alsoWrite must not call Save itself: that could overwrite the
// merged record the outer call is about to copy out.
SaveWork& Work() {
    static SaveWork work;
    return work;
}

}  // namespace

void ReadyToSave(const UserData& record) {
    SaveWork& work = Work();
    // Copying a real record into both sizes their strings and skin lists in advance.
    work.current = work.merged = record;
    work.baseText.reserve(1024);
    work.text.reserve(1024);
}

bool Save(std::string_view saveName, UserData& mine, UserData& base, bool levelSteppedBack, const SaveHook& alsoWrite) {
    SaveWork& work = Work();
    work.saveName = saveName;
    work.mine = &mine;
    work.base = &base;
    work.levelSteppedBack = levelSteppedBack;
    work.alsoWrite = &alsoWrite;
    if (!engine::Preferences::Instance().Transact([&work] { work.Run(); })) return false;
    const int level = mine.level;
    mine = base = work.merged;
    mine.level = level;
    return true;
}

void ClearUserData() {
    engine::Preferences& prefs = engine::Preferences::Instance();
    const std::filesystem::path folder = engine::Preferences::DataFolder();
    std::error_code ec;
    // The error_code overload keeps a missing or locked file from throwing; the result is ignored.
    for (std::string_view name : {kSaveName, kShopSaveName}) std::filesystem::remove(folder / std::string(name), ec);
    prefs.DeleteAll();
}

}  // namespace profile

namespace settings {

bool ReadFlag(std::string_view key) { return engine::Preferences::Instance().GetInt(key, 1) > 0; }
void WriteFlag(std::string_view key, bool on) { engine::Preferences::Instance().SetInt(key, on ? 1 : 0); }
float LevelListPosition() { return engine::Preferences::Instance().GetFloat("LevelListPosition", 1.f); }
void SetLevelListPosition(float position) { engine::Preferences::Instance().SetFloat("LevelListPosition", position); }

}  // namespace settings
}  // namespace framework
