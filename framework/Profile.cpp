#include "framework/Profile.h"

#include "engine/core/Log.h"
#include "engine/storage/Json.h"
#include "engine/storage/Preferences.h"

#include <filesystem>

namespace framework {
namespace profile {

UserData Load(std::string_view saveName) {
    engine::Preferences& prefs = engine::Preferences::Instance();
    UserData data;
    if (!prefs.HasKey(saveName)) return data;
    const std::string text = prefs.GetString(saveName);
    std::string error;
    if (!engine::json::FromText(text, data, &error)) {
        prefs.SetString(kUnreadableBackup, text);
        engine::log::Error("The saved record '{}' couldn't be read ({}); a new record is used and the old text is kept under '{}'",
                           saveName, error, kUnreadableBackup);
        return UserData{};
    }
    if (!error.empty()) engine::log::Warning("Parts of the saved record '{}' couldn't be read: {}", saveName, error);
    return data;
}

void Save(std::string_view saveName, UserData& data) {
    engine::Preferences::Instance().SetString(saveName, engine::json::ToText(data));
}

void ClearUserData() {
    engine::Preferences& prefs = engine::Preferences::Instance();
    const std::filesystem::path folder = prefs.File().empty() ? engine::Preferences::DefaultPath().parent_path()
                                                              : prefs.File().parent_path();
    std::error_code ec;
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
