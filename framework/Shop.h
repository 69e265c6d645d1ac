#pragma once
// The skin catalogue and the saved shop record: which skins are owned, new and equipped.
#include "framework/Profile.h"
#include "framework/Singleton.h"

#include "engine/assets/Image.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/core/Reflect.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace framework {

struct ShopData {
    std::vector<std::string> skinList;
    void Reflect(engine::Reflector& r) { r.Field("skinList", skinList); }
};

struct ShopSave {
    std::vector<std::string> owned;
    std::vector<std::string> newUnlocks;
    std::vector<std::string> rvLocks;
    std::string currentSkin;
    // A record is stored under these names, so changing one cuts that field off from records
    // already saved.
    void Reflect(engine::Reflector& r) {
        r.Field("owned", owned);
        r.Field("newUnlocks", newUnlocks);
        r.Field("rvLocks", rvLocks);
        r.Field("currentSkin", currentSkin);
    }
};

namespace shop {
inline constexpr std::string_view SAVE_NAME = "shop_save";
inline constexpr std::string_view kUnreadableBackup = "shop_save.unreadable";
inline constexpr std::string_view DEFAULT_SKIN = "Default";
inline constexpr int UNLOCK_RANDOM_PRICE = 1500;
inline constexpr int LEVEL_TO_UNLOCK = 5;

// The catalogue and the stored record (a new one owning the first skin when none is stored).
void Load(ShopData& catalogue, ShopSave& record);
// The record to store when mine was built from base and the store now holds stored: a skin owned
// on either side stays owned, an id one side added to or removed from a list is added or
// removed, and the equipped skin is mine when I changed it.
void MergeInto(const ShopSave& stored, const ShopSave& base, const ShopSave& mine, ShopSave& merged);
// mine merged with the record stored now (base standing in when none can be read) into merged.
void ReadMerged(const ShopData& catalogue, const ShopSave& base, const ShopSave& mine, ShopSave& merged);
void Write(ShopSave& record);
// Appends id to owned; equipping makes it the current skin and takes it out of newUnlocks,
// else it is added there.
void Grant(ShopSave& record, std::string_view id, bool equip);
bool Contains(const std::vector<std::string>& list, std::string_view id);
std::string SkinInProgress(const ShopData& catalogue, const ShopSave& record, int index);
std::string RandomRewardSkin(const ShopData& catalogue, const ShopSave& record);
}  // namespace shop

template <class Game>
class ShopManager : public Singleton<ShopManager<Game>, Game> {
    TWINRUN_COMPONENT(Game::kShopManager, Singleton<ShopManager<Game>, Game>)
public:
    static constexpr std::string_view SAVE_NAME = shop::SAVE_NAME;
    static constexpr std::string_view DEFAULT_SKIN = shop::DEFAULT_SKIN;
    static constexpr int UNLOCK_RANDOM_PRICE = shop::UNLOCK_RANDOM_PRICE;
    static constexpr int LEVEL_TO_UNLOCK = shop::LEVEL_TO_UNLOCK;

    void OnCreate() override { Init(); }

    void Init() {
        shop::Load(shopData, data);
        base = data;
        Initialized = true;
    }

    const ShopData& Data() { return Lazy().shopData; }
    // With no skin recorded, the first catalogue entry stands in; the record itself is not
    // changed. The result is empty only when the catalogue is empty too or its first entry is.
    std::string CurrentSkin() {
        Lazy();
        if (data.currentSkin.empty() && !shopData.skinList.empty()) return shopData.skinList.front();
        return data.currentSkin;
    }
    void SetCurrentSkin(std::string_view id) {
        Lazy();
        data.currentSkin = id;
        if (auto it = std::find(data.newUnlocks.begin(), data.newUnlocks.end(), id); it != data.newUnlocks.end())
            data.newUnlocks.erase(it);
        SaveData();
    }

    void Unlock(std::string_view id, bool equip) {
        shop::Grant(data, id, equip);
        SaveData();
    }
    // Sells and equips a skin for price coins in one transaction with the store: the coins and
    // skins stored now are merged in first, so two games buying at once neither lose a skin nor
    // sell one twice. pick chooses a locked skin from the merged record (the empty text for
    // none). Returns the skin sold; the empty text when none was (too few coins, nothing picked,
    // the store refused it).
    std::string Buy(int price, const std::function<std::string(const ShopSave&)>& pick) {
        Lazy();
        auto* profile = Profile<Game>::Instance();
        if (!profile) return {};
        ShopSave merged;
        std::string sold;
        const bool stored = profile->SaveChanging([&](UserData& record) {
            shop::ReadMerged(shopData, base, data, merged);
            sold.clear();
            if (record.coins >= price) {
                std::string id = pick(merged);
                if (!id.empty() && !shop::Contains(merged.owned, id)) {
                    record.coins -= price;
                    shop::Grant(merged, id, true);
                    sold = std::move(id);
                }
            }
            shop::Write(merged);
        });
        if (!stored) return {};
        data = merged;
        base = std::move(merged);
        return sold;
    }
    void Claim(std::string_view id) {
        data.rvLocks.emplace_back(id);
        data.newUnlocks.emplace_back(id);
        SaveData();
    }

    bool Owned(std::string_view id) { return shop::Contains(Lazy().data.owned, id); }
    // Where the game sets kRichPlayersHaveNewSkins, the price of a random unlock is enough: 1500
    // coins give true even with no new skins, 1499 leave the answer to the list.
    bool HasNew() {
        Lazy();
        if constexpr (Game::kRichPlayersHaveNewSkins) {
            auto* profile = Profile<Game>::Instance();
            if (profile && profile->Coins() >= UNLOCK_RANDOM_PRICE) return true;
        }
        return !data.newUnlocks.empty();
    }
    bool IsNew(std::string_view id) { return shop::Contains(Lazy().data.newUnlocks, id); }
    // Compares counts, not ids: 10 owned of 10 listed is full, and so is an empty catalogue.
    bool IsFullSkin() const { return data.owned.size() >= shopData.skinList.size(); }

    // Merges with what other processes stored meanwhile. The profile's unsaved changes (the
    // coins or keys a skin cost) are stored in the same transaction, so a grant is stored whole or
    // not at all. A store that refuses it keeps the record in memory only.
    void SaveData() {
        ShopSave merged;
        const auto write = [&] {
            shop::ReadMerged(shopData, base, data, merged);
            shop::Write(merged);
        };
        const bool stored = Profile<Game>::Exists() ? Profile<Game>::Instance()->SaveWhenChangedWith(write)
                                                    : engine::Preferences::Instance().Transact(write);
        if (!stored) return;
        data = merged;
        base = std::move(merged);
    }
    std::string SkinInProgress(int index) const { return shop::SkinInProgress(shopData, data, index); }
    std::string RandomRewardSkin() const { return shop::RandomRewardSkin(shopData, data); }

    // The name is appended to the folder as it is, so any separator has to be part of kSkinFolder.
    const engine::assets::Prefab* GetSkinModel(std::string_view name) const {
        if constexpr (Game::kLogsSkinModelRequests) engine::log::Error("{}", name);
        return engine::assets::Resources::LoadPrefab(std::string(Game::kSkinFolder) + std::string(name));
    }
    std::shared_ptr<const engine::assets::Image> GetSkinPreview(std::string_view name) const {
        return engine::assets::Resources::LoadImage(std::string(Game::kSkinPreviewFolder) + std::string(name));
    }

    const ShopSave& Record() const { return data; }
    bool Initialized = false;

private:
    ShopManager& Lazy() {
        if (!Initialized) Init();
        return *this;
    }

    ShopData shopData;
    ShopSave data;
    ShopSave base;  // the record as last read from or written to the store
};

}  // namespace framework
