/*
 * Checks the skin shops of two games, which keep their skins in one stored record, "shop_save",
 * next to the coins in "user.dat". The early tests follow one shop through first start, unlocking,
 * equipping and the loading of damaged records. The later ones open the same file a second time,
 * or from two processes, to show that coins and skins are written together and that a save merges
 * what others stored. The last tests cover the lookup of skin models and levels by name and
 * number.
 */
#include "Fixture.h"

#include "framework/Jellomo.h"
#include "framework/Stiltano.h"

#include "engine/core/Random.h"
#include "engine/storage/JsonText.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <limits>
#include <set>
#include <string>

using namespace engine;

namespace {

// The catalogue must be written before a test first asks for a shop. Its order matters: Default is
// the skin owned at the start, and index 1 means Red.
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
    // The first start fills the record in memory only; the key appears with the first save.
    EXPECT_FALSE(Preferences::Instance().HasKey("shop_save"));
    shop->SaveData();
    EXPECT_EQ(Stored(), R"({"owned":["Default"],"newUnlocks":[],"rvLocks":[],"currentSkin":"Default"})");
}

TEST_F(ShopTest, UnlockEquipAndNewSkins) {
    Jellomo::ShopManager* shop = Jellomo::ShopManager::Instance();
    // With false the skin is owned and marked new but not worn, and the mark goes when it is
    // equipped. With true, as for Blue below, it is equipped at once, gets no mark and is already
    // stored without a call to SaveData.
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
    struct Case {
        int index;
        const char* expected;
    };
    // Index 1 is Red and 2 is Blue, both locked, so each is given as asked. Index 0 is the owned
    // Default, and 3 and 4 lie past the list of three; these give Red, the first locked skin. Once
    // Red is owned, index 1 gives Blue instead.
    for (Case c : {Case{1, "Red"}, {2, "Blue"}, {4, "Red"}, {0, "Red"}, {3, "Red"}})
        EXPECT_EQ(shop->SkinInProgress(c.index), c.expected) << c.index;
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
    // No skin was unlocked, so the coins alone turn the answer to true. The Jellomo shop with the
    // same 1500 coins still says false.
    EXPECT_TRUE(stilt->HasNew());
    Profile::Instance()->SetCoins(1500);
    EXPECT_FALSE(Jellomo::ShopManager::Instance()->HasNew());
}

TEST_F(ShopTest, UnreadableRecordStartsEmptyAndKeepsTheText) {
    Preferences::Instance().SetString("shop_save", "[oops");
    LogCapture log;
    Jellomo::ShopManager* shop = Jellomo::ShopManager::Instance();
    // Unlike a first start, a damaged record doesn't grant Default. The old text is kept under a
    // second key, so a later save can't destroy it.
    EXPECT_FALSE(shop->Owned("Default"));
    EXPECT_EQ(Preferences::Instance().GetString("shop_save.unreadable"), "[oops");
    EXPECT_TRUE(log.ContainsText("The saved record 'shop_save' couldn't be read (line 1, column 2"));
}

TEST_F(ShopTest, APartlyUnreadableRecordKeepsNoUnusableSkinId) {
    struct Case {
        const char* text;
        std::vector<std::string> owned;
        std::string current;
        const char* fault;
    };
    // Each field is repaired by itself. The number 7 is reported as no string, leaves an empty id
    // behind and is then dropped like the unknown "Mint". An equipped "Gold" falls back to
    // Default. An owned field that is no list becomes an empty list, while the equipped Red is
    // kept although it isn't owned.
    const Case cases[] = {
        {R"({"owned":["Default","Mint",7],"newUnlocks":[],"rvLocks":[],"currentSkin":"Default"})",
         {"Default"},
         "Default",
         "owned[2]: expected a string; owned: \"Mint\" is no skin of the catalogue; owned: \"\" is no skin of the "
         "catalogue"},
        {R"({"owned":["Default","Red"],"newUnlocks":["",5],"rvLocks":[],"currentSkin":"Gold"})",
         {"Default", "Red"},
         "Default",
         "newUnlocks[1]: expected a string; newUnlocks: \"\" is no skin of the catalogue"},
        {R"({"owned":"Default","newUnlocks":[],"rvLocks":[],"currentSkin":"Red"})",
         {},
         "Red",
         "owned: expected a list"},
    };
    for (const Case& c : cases) {
        // The shop reads its record when it is made, so each case drops the old shop and stores
        // its text before asking for a new one.
        framework::ResetSingletons();
        World fresh;
        Preferences::Instance().SetString("shop_save", c.text);
        LogCapture log;
        Jellomo::ShopManager* shop = Jellomo::ShopManager::Instance();
        EXPECT_EQ(shop->Record().owned, c.owned) << c.text;
        EXPECT_EQ(shop->Record().currentSkin, c.current) << c.text;
        for (const auto* list : {&shop->Record().owned, &shop->Record().newUnlocks, &shop->Record().rvLocks})
            for (const std::string& id : *list) EXPECT_TRUE(id == "Default" || id == "Red" || id == "Blue") << id;
        EXPECT_FALSE(shop->IsFullSkin()) << c.text;
        EXPECT_EQ(Preferences::Instance().GetString("shop_save.unreadable"), c.text);
        // All faults of a record are joined in a single error line.
        ASSERT_EQ(log.Lines().size(), 1u) << c.text;
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
        EXPECT_NE(log.Lines()[0].text.find(c.fault), std::string::npos) << log.Lines()[0].text;
        shop->SaveData();
        EXPECT_EQ(Stored().find("Mint"), std::string::npos);
        // The leading comma or bracket limits the search to list entries: an empty id as a later
        // entry or as the first.
        EXPECT_EQ(Stored().find(R"(,"")"), std::string::npos) << Stored();
        EXPECT_EQ(Stored().find(R"(["")"), std::string::npos) << Stored();
    }
}

TEST_F(ShopTest, APurchaseStoresTheCoinsAndTheSkinTogether) {
    Profile* profile = Profile::Instance();
    profile->SetCoins(2000);
    Jellomo::ShopManager* shop = Jellomo::ShopManager::Instance();
    shop->SaveData();
    profile->SetCoins(profile->Coins() - 1500);
    shop->Unlock("Red", true);
    // No frame has passed: both records are already in the file.
    Preferences other;
    // A second connection to the file sees only what has really been written, not what the first
    // holds in memory.
    ASSERT_TRUE(other.Open(root / "prefs.sqlite"));
    EXPECT_NE(other.GetString("user.dat").find(R"("coins":500,)"), std::string::npos) << other.GetString("user.dat");
    EXPECT_NE(other.GetString("shop_save").find(R"("owned":["Default","Red"])"), std::string::npos);
    EXPECT_FALSE(profile->NeedSave());

    // A store that refuses the shop record takes neither.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((root / "prefs.sqlite").c_str(), &db), SQLITE_OK);
    // The trigger refuses an update of the shop_save row only; the coins row could still be
    // written by itself.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER refuse BEFORE UPDATE ON entries WHEN old.key = 'shop_save' BEGIN SELECT "
                           "RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    profile->SetCoins(profile->Coins() - 500);
    shop->Unlock("Blue", true);
    // The profile was set to 0 coins, yet the file still holds 500: the refused skin undid the
    // coins' write too, and the pair counts as one failed write.
    EXPECT_NE(other.GetString("user.dat").find(R"("coins":500,)"), std::string::npos) << other.GetString("user.dat");
    EXPECT_EQ(other.GetString("shop_save").find("Blue"), std::string::npos);
    EXPECT_EQ(Preferences::Instance().FailedWrites(), 1);
}

TEST(ShopMerge, OwnedSkinsJoinAndEachListKeepsEitherSidesChange) {
    using framework::ShopSave;
    struct Case {
        const char* what;
        ShopSave stored, base, mine, expected;
    };
    const Case cases[] = {
        {"nobody else wrote",
         {{"Default"}, {}, {}, "Default"},
         {{"Default"}, {}, {}, "Default"},
         {{"Default", "Red", "Red"}, {"Blue"}, {"Blue"}, "Red"},
         {{"Default", "Red", "Red"}, {"Blue"}, {"Blue"}, "Red"}},
        {"both bought a skin",
         {{"Default", "Blue"}, {}, {}, "Blue"},
         {{"Default"}, {}, {}, "Default"},
         {{"Default", "Red"}, {}, {}, "Red"},
         {{"Default", "Red", "Blue"}, {}, {}, "Red"}},
        {"the same skin on both sides is owned once",
         {{"Default", "Red"}, {}, {}, "Default"},
         {{"Default"}, {}, {}, "Default"},
         {{"Default", "Red"}, {}, {}, "Default"},
         {{"Default", "Red"}, {}, {}, "Default"}},
        {"a skin equipped elsewhere is no longer new; one granted here is",
         {{"Default", "Red"}, {}, {}, "Red"},
         {{"Default", "Red"}, {"Red"}, {}, "Default"},
         {{"Default", "Red", "Blue"}, {"Red", "Blue"}, {}, "Default"},
         {{"Default", "Red", "Blue"}, {"Blue"}, {}, "Red"}},
        {"claims join",
         {{"Default"}, {"Red"}, {"Red"}, "Default"},
         {{"Default"}, {}, {}, "Default"},
         {{"Default"}, {"Blue"}, {"Blue"}, "Default"},
         {{"Default"}, {"Blue", "Red"}, {"Blue", "Red"}, "Default"}},
    };
    for (const Case& c : cases) {
        ShopSave merged;
        framework::shop::MergeInto(c.stored, c.base, c.mine, merged);
        EXPECT_EQ(merged.owned, c.expected.owned) << c.what;
        EXPECT_EQ(merged.newUnlocks, c.expected.newUnlocks) << c.what;
        EXPECT_EQ(merged.rvLocks, c.expected.rvLocks) << c.what;
        EXPECT_EQ(merged.currentSkin, c.expected.currentSkin) << c.what;
    }
}

// Another game's shop stores a purchase while this one runs: this shop's next save keeps it, and
// a purchase here reads the coins and skins stored now, so nothing is sold twice.
TEST_F(ShopTest, ASaveOrAPurchaseKeepsWhatAnotherGameStoredMeanwhile) {
    Profile* profile = Profile::Instance();
    profile->SetCoins(2000);
    Jellomo::ShopManager* shop = Jellomo::ShopManager::Instance();
    shop->SaveData();
    {
        Preferences other;
        ASSERT_TRUE(other.Open(root / "prefs.sqlite"));
        other.SetString("shop_save", R"({"owned":["Default","Red"],"newUnlocks":[],"rvLocks":[],"currentSkin":"Red"})");
        std::string user = other.GetString("user.dat");
        user.replace(user.find(R"("coins":2000)"), 12, R"("coins":500)");
        other.SetString("user.dat", user);
    }
    std::vector<std::string> offered;
    // The picker insists on Red whatever it is shown, so the refusal has to come from Buy. It also
    // notes which owned skins Buy passed in.
    const auto pickRed = [&](const framework::ShopSave& record) {
        offered = record.owned;
        return std::string("Red");
    };
    EXPECT_EQ(shop->Buy(1500, pickRed), "") << "Red is owned and only 500 coins are stored";
    // The refused purchase still brings the stored coins and skins into memory.
    EXPECT_EQ(profile->Coins(), 500);
    EXPECT_TRUE(shop->Owned("Red"));
    shop->Unlock("Blue", true);
    EXPECT_EQ(Stored(), R"({"owned":["Default","Red","Blue"],"newUnlocks":[],"rvLocks":[],"currentSkin":"Blue"})");

    // Now 500 + 1000 = 1500 coins would pay for it, so only the ownership of Red can stop the
    // sale.
    profile->SetCoins(profile->Coins() + 1000);
    EXPECT_EQ(shop->Buy(1500, pickRed), "") << "Red is owned: it is not sold again";
    EXPECT_EQ(offered, (std::vector<std::string>{"Default", "Red", "Blue"}));
    EXPECT_EQ(profile->Coins(), 1500);
}

// Two games' shops, each in its own process on one store with 10,000 coins, buy a random locked
// skin at the same moment: both skins are kept and each is paid once.
TEST_F(ShopTest, TwoGamesBuyingAtOnceLoseNoSkinAndPayForNoneTwice) {
    const std::string file = (root / "race.sqlite").string();
    constexpr int kRounds = 50;
    int lost = 0;
    for (int round = 0; round < kRounds; ++round) {
        std::filesystem::remove(file);
        std::filesystem::remove(file + "-wal");
        std::filesystem::remove(file + "-shm");
        {
            Preferences start;
            ASSERT_TRUE(start.Open(file));
            start.SetString("user.dat", R"({"coins":10000,"level":1})");
            start.SetString("shop_save",
                            R"({"owned":["Default"],"newUnlocks":[],"rvLocks":[],"currentSkin":"Default"})");
        }
        // The pipe is the starting signal: each child waits for one byte, and the parent sends two
        // after both forks.
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        pid_t children[2];
        for (int c = 0; c < 2; ++c) {
            children[c] = ::fork();
            ASSERT_GE(children[c], 0);
            // Only a child runs the rest of the loop body, and it must end in _exit, or it would
            // go on running the parent's test. Code 3 means no store, 4 no signal, 5 nothing
            // bought.
            if (children[c] != 0) continue;
            ::close(go[1]);
            framework::ResetSingletons();
            World world;
            if (!Preferences::Instance().Open(file)) ::_exit(3);
            Random::Seed(static_cast<std::uint32_t>(round));  // both often draw the same skin
            const auto pick = [](const framework::ShopSave& record) {
                std::vector<std::string> locked;
                for (const char* id : {"Default", "Red", "Blue"})
                    if (!framework::shop::Contains(record.owned, id)) locked.emplace_back(id);
                return locked.empty()
                           ? std::string()
                           : locked[static_cast<std::size_t>(Random::Range(0, static_cast<int>(locked.size())))];
            };
            const auto buy = [&](auto* shop) {
                char byte = 0;
                if (::read(go[0], &byte, 1) != 1) ::_exit(4);
                ::_exit(shop->Buy(1500, pick).empty() ? 5 : 0);
            };
            // The argument is evaluated before buy waits for its byte, so each shop exists before
            // the signal reaches it and Buy can't rely on what the shop loaded then.
            if (c == 0) buy(Jellomo::ShopManager::Instance());
            else buy(Stiltano::ShopManager::Instance());
        }
        ::close(go[0]);
        ASSERT_EQ(::write(go[1], "go", 2), 2);
        ::close(go[1]);
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0) << "round " << round << ": both had the coins and a skin to buy";
        }
        Preferences after;
        ASSERT_TRUE(after.Open(file));
        framework::ShopSave shop;
        ASSERT_TRUE(engine::json::FromText(after.GetString("shop_save"), shop));
        framework::UserData user;
        ASSERT_TRUE(engine::json::FromText(after.GetString("user.dat"), user));
        const std::set<std::string> owned(shop.owned.begin(), shop.owned.end());
        EXPECT_EQ(owned.size(), shop.owned.size()) << "round " << round << ": a skin owned twice";
        // A good round leaves 10000 - 2 × 1500 = 7000 coins and three skins: two paid for, two
        // besides Default. If one purchase overwrote the other's skin but both were paid, 2 would
        // stand against 1.
        const int paidFor = (10000 - user.coins) / 1500;
        if (paidFor != static_cast<int>(owned.size()) - 1 || owned.size() != 3) ++lost;
    }
    EXPECT_EQ(lost, 0) << "rounds in which a paid skin was lost or a skin was paid twice, of " << kRounds;
}

TEST_F(ShopTest, SkinTemplatesAndPreviewsLoadFromEachGamesFolder) {
    Write("resources/JMSkins/Red.json", R"({"name":"Red"})");
    Write("resources/Skins/Red.json", R"({"name":"StiltRed"})");
    LogCapture log;
    ASSERT_NE(Jellomo::ShopManager::Instance()->GetSkinModel("Red"), nullptr);
    // Only the template was written: the model is still returned, along with an error that names
    // the skin.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Red"));
    ASSERT_NE(Stiltano::ShopManager::Instance()->GetSkinModel("Red"), nullptr);
    EXPECT_EQ(Stiltano::ShopManager::Instance()->GetSkinModel("Red")->ResourcePath(), "Skins/Red");
    EXPECT_EQ(Jellomo::ShopManager::Instance()->GetSkinModel("Nope"), nullptr);
}

TEST_F(ShopTest, LevelLookupWrapsAfterSixty) {
    Write("resources/Levels/Level1.json", R"({"name":"L1"})");
    Write("resources/Levels/Level60.json", R"({"name":"L60"})");
    Jellomo::AssetManager* assets = Jellomo::AssetManager::Instance();
    struct Case {
        int level;
        const char* path;
    };
    for (Case c : {Case{60, "Levels/Level60"}, {61, "Levels/Level1"}, {120, "Levels/Level60"}, {1, "Levels/Level1"}}) {
        Profile::Instance()->SetLevel(c.level);
        ASSERT_NE(assets->GetLevel(), nullptr) << c.level;
        EXPECT_EQ(assets->GetLevel()->ResourcePath(), c.path);
    }
    EXPECT_EQ(assets->GetLevel(7), nullptr);
    // The path field holds the expected number as text here. Numbers wrap below 1 as well: 0 gives
    // 60 and -1 gives 59. The two int limits show that the wrap must not overflow, as subtracting
    // 1 from the smallest int would.
    for (Case c :
         {Case{0, "60"}, {-1, "59"}, {std::numeric_limits<int>::min(), "52"}, {std::numeric_limits<int>::max(), "7"}})
        EXPECT_EQ(std::to_string(Jellomo::AssetManager::LevelNumber(c.level)), c.path) << c.level;
}

}  // namespace
