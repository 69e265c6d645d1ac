#include "framework/Shop.h"

#include "engine/assets/Resources.h"
#include "engine/core/Random.h"
#include "engine/storage/Json.h"
#include "engine/storage/Preferences.h"

#include <algorithm>

namespace framework::shop {

bool Contains(const std::vector<std::string>& list, std::string_view id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

void Load(ShopData& catalogue, ShopSave& record) {
    catalogue = ShopData{};
    engine::assets::Resources::LoadData("ShopData", catalogue);
    record = ShopSave{};
    engine::Preferences& prefs = engine::Preferences::Instance();
    if (prefs.HasKey(SAVE_NAME)) {
        const std::string text = prefs.GetString(SAVE_NAME);
        if (!engine::json::FromText(text, record)) {
            // An unreadable record starts empty; its text is kept so it is not lost.
            prefs.SetString(kUnreadableBackup, text);
            record = ShopSave{};
        }
        return;
    }
    if (record.owned.empty() && !catalogue.skinList.empty()) {
        record.owned.push_back(catalogue.skinList.front());
        record.currentSkin = catalogue.skinList.front();
    }
    engine::log::Warning("Init shop data!");
}

void Save(ShopSave& record) { engine::Preferences::Instance().SetString(SAVE_NAME, engine::json::ToText(record)); }

std::string SkinInProgress(const ShopData& catalogue, const ShopSave& record, int index) {
    const auto& list = catalogue.skinList;
    if (list.empty()) return {};
    const int n = static_cast<int>(list.size());
    const std::string& requested = list[static_cast<std::size_t>(((index % n) + n) % n)];
    if (!Contains(record.owned, requested) && requested != DEFAULT_SKIN) return requested;
    for (const auto& id : list)
        if (!Contains(record.owned, id)) return id;
    return {};
}

std::string RandomRewardSkin(const ShopData& catalogue, const ShopSave& record) {
    std::vector<const std::string*> locked;
    for (const auto& id : catalogue.skinList)
        if (!Contains(record.owned, id)) locked.push_back(&id);
    if (locked.empty()) return {};
    return *locked[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(locked.size())))];
}

}  // namespace framework::shop
