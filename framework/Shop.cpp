#include "framework/Shop.h"

#include "engine/assets/Resources.h"
#include "engine/core/Random.h"
#include "engine/storage/Json.h"
#include "engine/storage/Preferences.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace framework::shop {

bool Contains(const std::vector<std::string>& list, std::string_view id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

namespace {

// Drops empty ids, and ids the catalogue doesn't hold, from a record read from the store; an
// unknown equipped skin gives way to the first owned one (or none). Each is noted in faults.
void DropUnusableIds(const ShopData& catalogue, ShopSave& record, std::string& faults) {
    const auto unusable = [&](const std::string& id) {
        return id.empty() || (!catalogue.skinList.empty() && !Contains(catalogue.skinList, id));
    };
    const auto note = [&](std::string_view field, const std::string& id) {
        if (!faults.empty()) faults += '\n';
        faults += fmt::format("{}: \"{}\" is no skin of the catalogue", field, id);
    };
    for (const auto& entry :
         {std::pair{"owned", &record.owned}, {"newUnlocks", &record.newUnlocks}, {"rvLocks", &record.rvLocks}}) {
        const char* field = entry.first;  // a plain name: clang 14 (the browser build) can't capture bindings
        std::erase_if(*entry.second,
                      [&](const std::string& id) { return unusable(id) ? (note(field, id), true) : false; });
    }
    if (!record.currentSkin.empty() && unusable(record.currentSkin)) {
        note("currentSkin", record.currentSkin);
        record.currentSkin = record.owned.empty() ? std::string() : record.owned.front();
    }
}

// Reads the stored record into record; an unreadable text is kept aside (profile::ReadStored).
profile::StoredRecord ReadRecord(const ShopData& catalogue, ShopSave& record) {
    return profile::ReadStored(SAVE_NAME, [&](std::string_view text, std::string& faults) {
        ShopSave read;
        if (!engine::json::FromText(text, read, &faults)) return false;
        DropUnusableIds(catalogue, read, faults);
        record = std::move(read);
        return true;
    });
}

// The entries of mine that stored still holds or base didn't (one side's change wins), then
// those stored added since base.
void MergeList(const std::vector<std::string>& stored, const std::vector<std::string>& base,
               const std::vector<std::string>& mine, std::vector<std::string>& merged) {
    merged.clear();
    for (const std::string& id : mine)
        if (Contains(stored, id) || !Contains(base, id)) merged.push_back(id);
    for (const std::string& id : stored)
        if (!Contains(base, id) && !Contains(merged, id)) merged.push_back(id);
}

}  // namespace

void MergeInto(const ShopSave& stored, const ShopSave& base, const ShopSave& mine, ShopSave& merged) {
    // Skins are never taken away: a skin owned on either side stays owned.
    merged.owned = mine.owned;
    for (const std::string& id : stored.owned)
        if (!Contains(merged.owned, id)) merged.owned.push_back(id);
    MergeList(stored.newUnlocks, base.newUnlocks, mine.newUnlocks, merged.newUnlocks);
    MergeList(stored.rvLocks, base.rvLocks, mine.rvLocks, merged.rvLocks);
    merged.currentSkin = mine.currentSkin != base.currentSkin ? mine.currentSkin : stored.currentSkin;
}

void ReadMerged(const ShopData& catalogue, const ShopSave& base, const ShopSave& mine, ShopSave& merged) {
    ShopSave stored = base;
    if (ReadRecord(catalogue, stored) != profile::StoredRecord::Read) stored = base;
    MergeInto(stored, base, mine, merged);
}

void Grant(ShopSave& record, std::string_view id, bool equip) {
    record.owned.emplace_back(id);
    if (!equip) {
        record.newUnlocks.emplace_back(id);
        return;
    }
    record.currentSkin = id;
    if (auto it = std::find(record.newUnlocks.begin(), record.newUnlocks.end(), id); it != record.newUnlocks.end()) {
        record.newUnlocks.erase(it);
        engine::log::Error("{}", Contains(record.newUnlocks, id) ? "True" : "False");
    }
}

void Load(ShopData& catalogue, ShopSave& record) {
    catalogue = ShopData{};
    engine::assets::Resources::LoadData("ShopData", catalogue);
    record = ShopSave{};
    // An unreadable record starts empty; its text is kept so it is not lost.
    if (ReadRecord(catalogue, record) != profile::StoredRecord::Missing) return;
    if (record.owned.empty() && !catalogue.skinList.empty()) {
        record.owned.push_back(catalogue.skinList.front());
        record.currentSkin = catalogue.skinList.front();
    }
    engine::log::Warning("Init shop data!");
}

void Write(ShopSave& record) { engine::Preferences::Instance().SetString(SAVE_NAME, engine::json::ToText(record)); }

std::string SkinInProgress(const ShopData& catalogue, const ShopSave& record, int index) {
    const auto& list = catalogue.skinList;
    if (list.empty()) return {};
    const int n = static_cast<int>(list.size());
    // The double remainder wraps any index into the list, negative ones too: with 3 skins, 7 gives
    // 1 and -1 gives 2.
    const std::string& requested = list[static_cast<std::size_t>(((index % n) + n) % n)];
    // An owned skin, or the default one, falls through to the first unowned skin in catalogue
    // order.
    if (!Contains(record.owned, requested) && requested != DEFAULT_SKIN) return requested;
    for (const auto& id : list)
        if (!Contains(record.owned, id)) return id;
    return {};
}

std::string RandomRewardSkin(const ShopData& catalogue, const ShopSave& record) {
    // Points into the catalogue's own strings to avoid copying them; only the chosen one is copied
    // on return.
    std::vector<const std::string*> locked;
    for (const auto& id : catalogue.skinList)
        if (!Contains(record.owned, id)) locked.push_back(&id);
    if (locked.empty()) return {};
    // The upper bound is exclusive, so 3 locked skins give an index from 0 to 2.
    return *locked[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(locked.size())))];
}

}  // namespace framework::shop
