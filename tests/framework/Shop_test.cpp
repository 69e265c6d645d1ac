#include "Fixture.h"

#include "framework/Jellomo.h"
#include "framework/Stiltano.h"

#include "engine/core/Random.h"

using namespace engine;

namespace {

struct ShopTest : FrameworkFixture {
    ShopTest() { Write("resources/ShopData.json", R"({"skinList":["Default","Red","Blue"]})"); }
    std::string Stored() { return Preferences::Instance().GetString("shop_save"); }
};

TEST_F(ShopTest, FirstStartOwnsAndEquipsTheFirstSkinAndSavesLater) {
    LogCapture log;
    Jellomo::ShopManager* shop = Jellomo::ShopManager::Instance();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Init shop data!"));
    EXPECT_EQ(shop->CurrentSkin(), "Default");
    EXPECT_TRUE(shop->Owned("Default"));
    EXPECT_FALSE(Preferences::Instance().HasKey("shop_save"));
    shop->SaveData();
    EXPECT_EQ(Stored(), R"({"owned":["Default"],"newUnlocks":[],"rvLocks":[],"currentSkin":"Default"})");
}

TEST_F(ShopTest, UnlockEquipAndNewSkins) {
    Jellomo::ShopManager* shop = Jellomo::ShopManager::Instance();
    shop->Unlock("Red", false);
    EXPECT_TRUE(shop->HasNew());
    EXPECT_TRUE(shop->IsNew("Red"));
    shop->SetCurrentSkin("Red");
    EXPECT_FALSE(shop->HasNew());
    EXPECT_EQ(shop->CurrentSkin(), "Red");
    EXPECT_FALSE(shop->IsFullSkin());
    shop->Unlock("Blue", true);
    EXPECT_TRUE(shop->IsFullSkin());
    EXPECT_EQ(Stored(), R"({"owned":["Default","Red","Blue"],"newUnlocks":[],"rvLocks":[],"currentSkin":"Blue"})");
}

TEST_F(ShopTest, SkinInProgressPrefersTheRequestedLockedSkin) {
    Jellomo::ShopManager* shop = Jellomo::ShopManager::Instance();
    struct Case { int index; const char* expected; };
    for (Case c : {Case{1, "Red"}, {2, "Blue"}, {4, "Red"}, {0, "Red"}, {3, "Red"}}) EXPECT_EQ(shop->SkinInProgress(c.index), c.expected) << c.index;
    shop->Unlock("Red", true);
    EXPECT_EQ(shop->SkinInProgress(1), "Blue");
    shop->Unlock("Blue", true);
    EXPECT_EQ(shop->SkinInProgress(1), "");
    EXPECT_EQ(shop->RandomRewardSkin(), "");
}

TEST_F(ShopTest, RandomRewardSkinDrawsOnlyLockedSkins) {
    Jellomo::ShopManager* shop = Jellomo::ShopManager::Instance();
    shop->Unlock("Red", true);
    Random::Seed(5);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(shop->RandomRewardSkin(), "Blue");
}

TEST_F(ShopTest, TheStiltShopCountsRichPlayersAsHavingNewSkins) {
    Stiltano::ShopManager* stilt = Stiltano::ShopManager::Instance();
    EXPECT_FALSE(stilt->HasNew());
    Stiltano::Profile::Instance()->SetCoins(1500);
    EXPECT_TRUE(stilt->HasNew());
    Profile::Instance()->SetCoins(1500);
    EXPECT_FALSE(Jellomo::ShopManager::Instance()->HasNew());
}

TEST_F(ShopTest, UnreadableRecordStartsEmptyAndKeepsTheText) {
    Preferences::Instance().SetString("shop_save", "[oops");
    Jellomo::ShopManager* shop = Jellomo::ShopManager::Instance();
    EXPECT_FALSE(shop->Owned("Default"));
    EXPECT_EQ(Preferences::Instance().GetString("shop_save.unreadable"), "[oops");
}

TEST_F(ShopTest, SkinTemplatesAndPreviewsLoadFromEachGamesFolder) {
    Write("resources/JMSkins/Red.json", R"({"name":"Red"})");
    Write("resources/Skins/Red.json", R"({"name":"StiltRed"})");
    LogCapture log;
    ASSERT_NE(Jellomo::ShopManager::Instance()->GetSkinModel("Red"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Red"));
    ASSERT_NE(Stiltano::ShopManager::Instance()->GetSkinModel("Red"), nullptr);
    EXPECT_EQ(Stiltano::ShopManager::Instance()->GetSkinModel("Red")->ResourcePath(), "Skins/Red");
    EXPECT_EQ(Jellomo::ShopManager::Instance()->GetSkinModel("Nope"), nullptr);
}

TEST_F(ShopTest, LevelLookupWrapsAfterSixty) {
    Write("resources/Levels/Level1.json", R"({"name":"L1"})");
    Write("resources/Levels/Level60.json", R"({"name":"L60"})");
    Jellomo::AssetManager* assets = Jellomo::AssetManager::Instance();
    struct Case { int level; const char* path; };
    for (Case c : {Case{60, "Levels/Level60"}, {61, "Levels/Level1"}, {120, "Levels/Level60"}, {1, "Levels/Level1"}}) {
        Profile::Instance()->SetLevel(c.level);
        ASSERT_NE(assets->GetLevel(), nullptr) << c.level;
        EXPECT_EQ(assets->GetLevel()->ResourcePath(), c.path);
    }
    EXPECT_EQ(assets->GetLevel(7), nullptr);
}

}  // namespace
