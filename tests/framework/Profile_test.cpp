/*
 * Tests how the player's record gets from the Profile singletons of both games into the
 * preferences store and back. Setters change the profile in memory; a frame, a pause, a quit or
 * SaveData writes the record as one JSON text under "user.dat". A save merges three versions, the
 * stored one, the one last synchronised and this run's own, so other writers' progress isn't
 * overwritten. A record that can't be read is copied to "user.dat.unreadable" and reported. The
 * fixture starts each of its tests with a new file, and the last test lets several processes share
 * one.
 */
#include "framework/Jellomo.h"
#include "framework/Stiltano.h"

#include "engine/storage/Preferences.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fmt/format.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>

using namespace engine;

namespace {

constexpr const char* kNewRecord =
    R"({"vip":false,"firstOpen":true,"rateShowed":false,"coins":0,"level":1,"currentSkin":"Default","ownedSkins":[],"skinProgress":0.0,"unlockSkinIndex":0,"keyAmount":0})";
constexpr const char* kRecordAfterQuit =
    R"({"vip":false,"firstOpen":false,"rateShowed":false,"coins":0,"level":1,"currentSkin":"Default","ownedSkins":[],"skinProgress":0.0,"unlockSkinIndex":0,"keyAmount":0})";

struct Coins : Component {
    TWINRUN_COMPONENT("Test.CoinListener")
public:
    int heard = 0;
    void OnCoin(framework::GameEvent, Component*, const void*) { ++heard; }
};

struct ProfileTest : ::testing::Test {
    ProfileTest() {
        framework::ResetSingletons();
        // The process id keeps test processes running side by side off each other's file.
        file = std::filesystem::temp_directory_path() / ("twinrun-profile-" + std::to_string(getpid()) + ".sqlite");
        std::filesystem::remove(file);
        Preferences::Instance().Open(file);
    }
    ~ProfileTest() override {
        // The singletons go while the store is still open, and the file is removed once the
        // connection to it is closed.
        framework::ResetSingletons();
        Preferences::Instance().Close();
        std::filesystem::remove(file);
    }
    void Frame() { world.Frame(1 / 60.f); }
    std::string Stored() { return Preferences::Instance().GetString("user.dat"); }
    std::filesystem::path file;
    World world;
};

TEST_F(ProfileTest, NewPlayerRecordIsWrittenOnlyWhenSomethingAsksForIt) {
    Profile* p = Profile::Instance();
    EXPECT_EQ(p->Level(), 1);
    EXPECT_EQ(p->Coins(), 0);
    EXPECT_TRUE(p->FirstOpen());
    Frame();
    Frame();
    // Reading gave the defaults without marking the record as changed, so two frames wrote
    // nothing; the pause notice then writes it regardless.
    EXPECT_FALSE(Preferences::Instance().HasKey("user.dat"));
    world.NotifyPause(true);
    EXPECT_EQ(Stored(), kNewRecord);
}

// Saves read the stored record back without parsing it while it is what this process stored;
// a record another connection wrote meanwhile is still merged.
TEST_F(ProfileTest, ASaveMergesWhatAnotherConnectionStoredSinceTheLastSave) {
    Profile* p = Profile::Instance();
    p->SetCoins(10);
    Frame();
    EXPECT_EQ(Stored(),
              fmt::format(
                  R"({{"vip":false,"firstOpen":true,"rateShowed":false,"coins":10,"level":1,)"
                  R"("currentSkin":"Default","ownedSkins":[],"skinProgress":0.0,"unlockSkinIndex":0,"keyAmount":0}})"));
    {
        // A second connection in the same process plays the other game; its scope ends before the
        // profile saves again.
        Preferences other;
        ASSERT_TRUE(other.Open(file));
        other.SetString(
            "user.dat",
            R"({"vip":false,"firstOpen":true,"rateShowed":false,"coins":100,"level":7,)"
            R"("currentSkin":"Default","ownedSkins":["Red"],"skinProgress":0.5,"unlockSkinIndex":0,"keyAmount":2})");
    }
    // The balance goes from 10 to 15 here while the store went from 10 to 100, so the gain of 5 is
    // added to the stored 100. The level isn't a sum: the stored 7 beats this run's 1.
    p->SetCoins(p->Coins() + 5);
    Frame();
    EXPECT_EQ(p->Coins(), 105);
    EXPECT_EQ(p->Level(), 1) << "this run still plays its own level";
    EXPECT_EQ(p->KeyAmount(), 2);
    EXPECT_EQ(Stored(),
              R"({"vip":false,"firstOpen":true,"rateShowed":false,"coins":105,"level":7,)"
              R"("currentSkin":"Default","ownedSkins":["Red"],"skinProgress":0.5,"unlockSkinIndex":0,"keyAmount":2})");
    // The last merge became the new starting point: the keys change from 2 to 3, one is added to
    // the stored 2, and the 5 coins aren't added a second time.
    p->SetKeyAmount(3);
    Frame();
    EXPECT_EQ(Stored(),
              R"({"vip":false,"firstOpen":true,"rateShowed":false,"coins":105,"level":7,)"
              R"("currentSkin":"Default","ownedSkins":["Red"],"skinProgress":0.5,"unlockSkinIndex":0,"keyAmount":3})");
}

// A win raises the level this run played, whatever another game reached meanwhile; a level
// started on request lowers no stored progress; a step back on purpose (the debug overlay's Prev)
// is stored as it is.
TEST_F(ProfileTest, TheStoredLevelIsTheHigherOfItAndTheLevelThisRunPlays) {
    // Reads the store rather than the profile, because the two levels are meant to differ here.
    const auto storedLevel = [] { return framework::profile::Load("user.dat").level; };
    Profile* p = Profile::Instance();
    {
        Preferences other;
        ASSERT_TRUE(other.Open(file));
        other.SetString("user.dat", R"({"coins":0,"level":9})");
    }
    p->SetCoins(5);
    Frame();  // merges the other game's level 9 mid-run
    EXPECT_EQ(storedLevel(), 9);
    p->SetLevel(p->Level() + 1);  // level 1 won
    Frame();
    EXPECT_EQ(p->Level(), 2);
    EXPECT_EQ(storedLevel(), 9);

    // Playing level 4 by request changes what this run plays, but the stored 9 is higher and
    // stays.
    p->StartAtLevel(4);
    Frame();
    EXPECT_EQ(p->Level(), 4);
    EXPECT_EQ(storedLevel(), 9);
    p->StartAtLevel(12);
    p->SetLevel(p->Level() + 1);
    Frame();
    EXPECT_EQ(storedLevel(), 13);
    // Two steps back within one frame, 13 to 11, are stored as one lower level. From there a win
    // counts upward again: 12 beats the stored 11.
    p->SetLevel(p->Level() - 1);
    p->SetLevel(p->Level() - 1);
    Frame();
    EXPECT_EQ(storedLevel(), 11);
    p->SetLevel(p->Level() + 1);
    Frame();
    EXPECT_EQ(storedLevel(), 12);
}

// A row under the record's key that isn't stored as a text (written by hand or by another tool)
// is read for what it holds, kept aside and reported once, not silently dropped.
TEST_F(ProfileTest, ARecordStoredUnderAnotherKindIsKeptAsideAndReportedOnce) {
    const std::string text = R"({"coins":120,"level":5})";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const std::string insert =
        "INSERT OR REPLACE INTO entries (key, kind, value) VALUES ('user.dat', 0, '" + text + "')";
    // The table exists already, because the fixture's Open made it; writing with SQL is how the
    // row gets a kind that doesn't match its text value.
    ASSERT_EQ(sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    LogCapture log;
    Profile* p = Profile::Instance();
    EXPECT_EQ(p->Level(), 5);
    EXPECT_EQ(p->Coins(), 120);
    EXPECT_EQ(Preferences::Instance().GetString("user.dat.unreadable"), text);
    p->SetCoins(p->Coins() + 1);
    Frame();
    EXPECT_NE(Stored().find(R"("coins":121,"level":5,)"), std::string::npos) << Stored();
    // One line in all: neither the save above nor the later reads report the row again.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_NE(log.Lines()[0].text.find("expected a text"), std::string::npos) << log.Lines()[0].text;
}

TEST_F(ProfileTest, QuitWritesTheRecordWithFirstOpenCleared) {
    Profile::Instance();
    world.Quit();
    EXPECT_EQ(Stored(), kRecordAfterQuit);
    // The profile handles the quit notice itself and stays reachable.
    EXPECT_NE(Profile::Instance(), nullptr);
}

TEST_F(ProfileTest, TheStiltGamesProfileWritesTheSameTexts) {
    Stiltano::Profile* p = Stiltano::Profile::Instance();
    p->SaveData();
    EXPECT_EQ(Stored(), kNewRecord);
    world.Quit();
    EXPECT_EQ(Stored(), kRecordAfterQuit);
    EXPECT_NE(Stiltano::Profile::Instance(), nullptr);
}

TEST_F(ProfileTest, CoinsAssignedTwiceInAFramePostTwiceAndWriteOnce) {
    Coins* listener = world.CreateObject("L")->AddComponent<Coins>();
    Jellomo::EventManager::Instance()->AddListener(framework::GameEvent::OnCoinChange,
                                                   framework::OnEvent::Bind<&Coins::OnCoin>(listener));
    Profile* p = Profile::Instance();
    Frame();  // the profile has started
    p->SetCoins(10);
    p->SetCoins(p->Coins() + 5);
    EXPECT_EQ(listener->heard, 2);
    // The setters post at once but leave the store alone until the next frame, so the key isn't
    // there yet.
    EXPECT_FALSE(Preferences::Instance().HasKey("user.dat"));
    Frame();
    EXPECT_NE(Stored().find(R"("coins":15)"), std::string::npos);
    EXPECT_FALSE(p->NeedSave());
}

TEST_F(ProfileTest, NewSkinProgressResetsProgressAndCountsOne) {
    Profile* p = Profile::Instance();
    p->SetSkinProgress(1.2f);
    p->CreateNewSkinProgress();
    EXPECT_EQ(p->SkinProgress(), 0.f);
    EXPECT_EQ(p->UnlockSkinIndex(), 1);
}

TEST_F(ProfileTest, ARecordWrittenByOneGameIsReadByTheOther) {
    Profile* blob = Profile::Instance();
    blob->SetLevel(7);
    blob->SetKeyAmount(2);
    // 1/3 has no exact decimal form, so the equal floats below show that the stored text has
    // enough digits to bring back the same value.
    blob->SetSkinProgress(1 / 3.f);
    blob->SaveData();
    Stiltano::Profile* stilt = Stiltano::Profile::Instance();
    EXPECT_EQ(stilt->Level(), 7);
    EXPECT_EQ(stilt->KeyAmount(), 2);
    EXPECT_EQ(stilt->SkinProgress(), 1 / 3.f);
    const std::string written = Stored();
    stilt->SaveData();
    EXPECT_EQ(Stored(), written);
}

TEST_F(ProfileTest, UnreadableRecordFallsBackAndKeepsTheText) {
    Preferences::Instance().SetString("user.dat", "{not json");
    LogCapture log;
    Profile* p = Profile::Instance();
    EXPECT_EQ(p->Level(), 1);
    EXPECT_EQ(Preferences::Instance().GetString("user.dat.unreadable"), "{not json");
    EXPECT_TRUE(log.ContainsText("The saved record 'user.dat' couldn't be read"));
}

TEST_F(ProfileTest, APartlyUnreadableRecordKeepsItsTextAndWhatCouldBeRead) {
    struct Case {
        const char* text;
        int coins, level;
        const char* fault;
    };
    // A field of the wrong type falls back to its default and leaves the other as read, so "abc"
    // costs the coins but not level 5. A level outside its range goes to the nearer end, 100000 to
    // 99999 and 0 to 1, whereas coins too big for an int become 0. Text that is rejected as a
    // whole, here for 1e999 or a key given twice, loses both fields: level 4 goes back to 1 and
    // coins 12 to 0.
    const Case cases[] = {
        {R"({"coins":"abc","level":5})", 0, 5, "coins: expected a whole number"},
        {R"({"coins":3000000000,"level":7})", 0, 7, "coins: out of range for an int"},
        {R"({"coins":12,"level":-2147483648})", 12, 1, "level: -2147483648 lies outside 1..99999"},
        {R"({"coins":12,"level":0})", 12, 1, "level: 0 lies outside 1..99999"},
        {R"({"coins":12,"level":100000})", 12, 99999, "level: 100000 lies outside 1..99999"},
        {R"({"coins":1e999,"level":4})", 0, 1, "number overflow parsing '1e999'"},
        {R"({"coins":12,"level":[[[[[[]]]]]]})", 12, 1, "level: expected a whole number"},
        {R"({"coins":-5,"level":4})", 0, 4, "coins: must be 0 or more"},
        {R"({"coins":12,"level":6,"level":2})", 0, 1, "the key \"level\" appears twice in one object"},
    };
    for (const Case& c : cases) {
        // The profile reads the record when it is created, so the old singleton has to go before a
        // new text can be tried.
        framework::ResetSingletons();
        World fresh;
        Preferences::Instance().DeleteAll();
        Preferences::Instance().SetString("user.dat", c.text);
        LogCapture log;
        Profile* p = Profile::Instance();
        EXPECT_EQ(p->Coins(), c.coins) << c.text;
        EXPECT_EQ(p->Level(), c.level) << c.text;
        EXPECT_EQ(Preferences::Instance().GetString("user.dat.unreadable"), c.text);
        ASSERT_EQ(log.Lines().size(), 1u) << c.text;
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
        EXPECT_NE(log.Lines()[0].text.find(c.fault), std::string::npos) << log.Lines()[0].text;
        // The save replaces the bad text with the repaired record; the copy put aside has to
        // outlive it.
        p->SaveData();
        EXPECT_EQ(Preferences::Instance().GetString("user.dat.unreadable"), c.text) << "kept after the next save";
        EXPECT_NE(Stored().find(fmt::format(R"("coins":{},"level":{},)", c.coins, c.level)), std::string::npos)
            << Stored();
    }
}

TEST_F(ProfileTest, AStoredValueOfAnotherKindIsKeptAsText) {
    Preferences::Instance().SetInt("user.dat", 7);
    LogCapture log;
    EXPECT_EQ(Profile::Instance()->Level(), 1);
    EXPECT_EQ(Preferences::Instance().GetString("user.dat.unreadable"), "7");
    EXPECT_TRUE(log.ContainsText("The saved record 'user.dat' couldn't be read (expected a text)"));
}

TEST_F(ProfileTest, LevelsStayWithinOneAndTheLast) {
    Profile* p = Profile::Instance();
    // The first pair names the type, which lets the bare braces after it become pairs of ints too.
    for (auto [set, read] : {std::pair{0, 1},
                             {-5, 1},
                             {std::numeric_limits<int>::min(), 1},
                             {99999, 99999},
                             {100000, 99999},
                             {std::numeric_limits<int>::max(), 99999},
                             {42, 42}}) {
        p->SetLevel(set);
        EXPECT_EQ(p->Level(), read) << set;
    }
    p->SetLevel(99999);
    p->SetLevel(p->Level() + 1);
    EXPECT_EQ(p->Level(), 99999) << "a win at the last level stays there";
}

TEST_F(ProfileTest, RecordMissingKeysKeepsDefaultsForThem) {
    Preferences::Instance().SetString("user.dat", R"({"coins":42,"extra":1})");
    Profile* p = Profile::Instance();
    EXPECT_EQ(p->Coins(), 42);
    EXPECT_EQ(p->Level(), 1);
}

TEST_F(ProfileTest, SettingsDefaultToOnAndStoreWhatIsSet) {
    Jellomo::UserSettings* s = Jellomo::UserSettings::Instance();
    EXPECT_TRUE(s->MusicOn());
    EXPECT_TRUE(s->SoundOn());
    EXPECT_TRUE(s->VibrateOn());
    EXPECT_EQ(s->LevelListPosition(), 1.f);
    s->SetSoundOn(false);
    EXPECT_EQ(Preferences::Instance().GetInt("SoundOn"), 0);
    EXPECT_FALSE(Stiltano::UserSettings::Instance()->SoundOn());
    s->SetLevelListPosition(0.25f);
    EXPECT_EQ(Preferences::Instance().GetFloat("LevelListPosition"), 0.25f);
}

TEST_F(ProfileTest, ClearUserDataEmptiesTheStoreAndTheDataFolderOnly) {
    const auto data = std::filesystem::temp_directory_path() / ("twinrun-profile-data-" + std::to_string(getpid()));
    const auto beside = file.parent_path() / "user.dat";  // beside the preferences file, outside the data folder
    const char* previous = std::getenv("XDG_DATA_HOME");
    // Copied, because setenv may invalidate the text getenv points to.
    const std::optional<std::string> kept = previous ? std::optional<std::string>(previous) : std::nullopt;
    // Sends ClearUserData to a scratch folder, so the test doesn't delete the data of whoever runs
    // it.
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    std::filesystem::create_directories(data / "twinrun");
    for (const auto& f : {data / "twinrun" / "user.dat", data / "twinrun" / "shop_save", beside})
        std::ofstream(f) << "x";
    // Recorded before the clearing; without it, a file that could not be created would look like
    // one that was deleted.
    const bool besideExisted = std::filesystem::exists(beside);

    Preferences::Instance().SetString("user.dat", kNewRecord);
    Preferences::Instance().SetInt("SoundOn", 0);
    Profile::ClearUserData();
    EXPECT_FALSE(Preferences::Instance().HasKey("user.dat"));
    EXPECT_FALSE(Preferences::Instance().HasKey("SoundOn"));
    EXPECT_FALSE(std::filesystem::exists(data / "twinrun" / "user.dat"));
    EXPECT_FALSE(std::filesystem::exists(data / "twinrun" / "shop_save"));
    EXPECT_TRUE(besideExisted && std::filesystem::exists(beside)) << "a file beside --prefs is not the app's";

    // The checks above are EXPECTs, so a failing one still gets here and the folder, the file and
    // the environment are put back.
    std::filesystem::remove(beside);
    std::filesystem::remove_all(data);
    if (kept) setenv("XDG_DATA_HOME", kept->c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
}

TEST(ProfileMerge, EachFieldMergesByItsMeaning) {
    using framework::UserData;
    const auto record = [](int coins, int level, int keys, int index, float progress) {
        UserData d;
        d.coins = coins, d.level = level, d.keyAmount = keys, d.unlockSkinIndex = index, d.skinProgress = progress;
        return d;
    };
    struct Case {
        const char* what;
        // base is the record as last synchronised, stored what is in the store now and mine what
        // this run holds; the difference between base and mine is what this run did.
        UserData stored, base, mine, expected;
        bool levelSteppedBack = false;
    };
    // Coins and keys add this run's change to the stored balance: 130 + (150 - 100) = 180. The sum
    // is held between 0 and 2147483647, so 0 - 1500 gives 0 and 2147483000 + 1000 the maximum. The
    // level is the higher one unless this run stepped back. Skins are compared by index first and
    // then by progress, and both come from the same side: index 1 at 0 beats index 0 at 5/6.
    const Case cases[] = {
        {"nobody else wrote", record(100, 3, 1, 0, 0.5f), record(100, 3, 1, 0, 0.5f), record(150, 4, 2, 0, 2 / 3.f),
         record(150, 4, 2, 0, 2 / 3.f)},
        {"both earned", record(130, 5, 4, 0, 0.5f), record(100, 3, 1, 0, 0.5f), record(150, 4, 2, 0, 2 / 3.f),
         record(180, 5, 5, 0, 2 / 3.f)},
        {"the other spent", record(0, 3, 0, 1, 0), record(1500, 3, 3, 0, 1), record(1500, 3, 3, 0, 1),
         record(0, 3, 0, 1, 0)},
        {"both spent more than there is", record(0, 3, 0, 0, 0), record(1500, 3, 1, 0, 0), record(0, 3, 0, 0, 0),
         record(0, 3, 0, 0, 0)},
        {"a stale level does not go back", record(0, 9, 0, 0, 0), record(0, 5, 0, 0, 0), record(0, 6, 0, 0, 0),
         record(0, 9, 0, 0, 0)},
        {"a level stepped back here is kept", record(0, 5, 0, 0, 0), record(0, 5, 0, 0, 0), record(0, 4, 0, 0, 0),
         record(0, 4, 0, 0, 0), true},
        {"a win here adds nothing to a level won elsewhere", record(0, 9, 0, 0, 0), record(0, 9, 0, 0, 0),
         record(0, 2, 0, 0, 0), record(0, 9, 0, 0, 0)},
        {"a level started on request lowers nothing", record(0, 5, 0, 0, 0), record(0, 5, 0, 0, 0),
         record(0, 2, 0, 0, 0), record(0, 5, 0, 0, 0)},
        {"a new skin index beats more progress", record(0, 1, 0, 0, 5 / 6.f), record(0, 1, 0, 0, 4 / 6.f),
         record(0, 1, 0, 1, 0), record(0, 1, 0, 1, 0)},
        {"stored progress ahead is kept", record(0, 1, 0, 2, 1 / 6.f), record(0, 1, 0, 1, 0),
         record(0, 1, 0, 1, 1 / 6.f), record(0, 1, 0, 2, 1 / 6.f)},
        {"balances stay within an int", record(2147483000, 1, 2147483000, 0, 0), record(0, 1, 0, 0, 0),
         record(1000, 1, 1000, 0, 0), record(2147483647, 1, 2147483647, 0, 0)},
    };
    for (const Case& c : cases) {
        const UserData merged = framework::profile::Merge(c.stored, c.base, c.mine, c.levelSteppedBack);
        EXPECT_EQ(merged.coins, c.expected.coins) << c.what;
        EXPECT_EQ(merged.level, c.expected.level) << c.what;
        EXPECT_EQ(merged.keyAmount, c.expected.keyAmount) << c.what;
        EXPECT_EQ(merged.unlockSkinIndex, c.expected.unlockSkinIndex) << c.what;
        EXPECT_EQ(merged.skinProgress, c.expected.skinProgress) << c.what;
    }

    UserData stored, base, mine;
    // rateShowed set in the store alone and vip set here alone both stay set, and firstOpen ends
    // up false although the store still says true.
    stored.rateShowed = true, stored.firstOpen = true, stored.currentSkin = "Red",
    stored.ownedSkins = {"Default", "Red"};
    mine.firstOpen = false, mine.vip = true;
    UserData merged = framework::profile::Merge(stored, base, mine);
    EXPECT_TRUE(merged.rateShowed);
    EXPECT_FALSE(merged.firstOpen);
    EXPECT_TRUE(merged.vip);
    EXPECT_EQ(merged.currentSkin, "Red") << "unchanged here: the stored skin stays";
    EXPECT_EQ(merged.ownedSkins, stored.ownedSkins);
    // Differs from base now, so this run's choice beats the stored "Red".
    mine.currentSkin = "Blue";
    EXPECT_EQ(framework::profile::Merge(stored, base, mine).currentSkin, "Blue");
}

// Two games' profiles save into one store at once, while a third process writes settings:
// every coin, key and level either of them earned is stored.
TEST(ProfileRace, GamesSavingAtOnceLoseNoProgress) {
    const auto file =
        std::filesystem::temp_directory_path() / ("twinrun-profile-race-" + std::to_string(getpid()) + ".sqlite");
    std::filesystem::remove(file);
    constexpr int kRounds = 25;
    // Runs in a child process and doesn't return: _exit ends it without the test runner's own exit
    // work. The codes tell what failed: 3 opening the store, 4 a write, 5 a level that went back.
    const auto play = [&](bool blob) {
        framework::ResetSingletons();
        World world;
        if (!Preferences::Instance().Open(file)) ::_exit(3);
        for (int round = 0; round < kRounds; ++round) {
            auto step = [&](auto* profile) {
                const int level = profile->Level() + 1;
                profile->SetCoins(profile->Coins() + 10);
                profile->SetKeyAmount(profile->KeyAmount() + 1);
                profile->SetLevel(level);
                if (!profile->SaveData()) ::_exit(4);
                if (profile->Level() < level) ::_exit(5);  // a saved level never goes back
            };
            if (blob) step(Profile::Instance());
            else step(Stiltano::Profile::Instance());
        }
        ::_exit(0);
    };
    pid_t children[3];
    for (int c = 0; c < 3; ++c) {
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        // The parent goes on to the next fork; the rest of the loop body runs in the children, two
        // of them playing and the third writing settings.
        if (children[c] != 0) continue;
        if (c < 2) play(c == 0);
        // Opened after the fork, since an SQLite connection must not be carried into a child
        // process.
        Preferences settings;
        if (!settings.Open(file)) ::_exit(3);
        for (int i = 0; i < kRounds; ++i) settings.SetInt("SoundOn", i % 2);
        ::_exit(settings.FailedWrites() == 0 ? 0 : 4);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // False when a signal ended the child, in which case there is no exit status to read.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    Preferences::Instance().Open(file);
    framework::UserData stored;
    ASSERT_TRUE(framework::profile::Read("user.dat", stored));
    // 2 games * 25 rounds * 10 coins = 500; a lost update would leave it lower.
    EXPECT_EQ(stored.coins, 2 * kRounds * 10);
    EXPECT_EQ(stored.keyAmount, 2 * kRounds);
    // Levels merge to the higher one rather than adding up, so 25 wins from level 1 give at least
    // 26. A game that starts late can load a higher stored level and climb past that.
    EXPECT_GE(stored.level, 1 + kRounds);
    Preferences::Instance().Close();
    std::filesystem::remove(file);
}

}  // namespace
