#include "framework/Jellomo.h"
#include "framework/Stiltano.h"

#include "engine/storage/Preferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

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
        file = std::filesystem::temp_directory_path() / ("twinrun-profile-" + std::to_string(getpid()) + ".sqlite");
        std::filesystem::remove(file);
        Preferences::Instance().Open(file);
    }
    ~ProfileTest() override {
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
    EXPECT_FALSE(Preferences::Instance().HasKey("user.dat"));
    world.NotifyPause(true);
    EXPECT_EQ(Stored(), kNewRecord);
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

TEST_F(ProfileTest, ClearUserDataEmptiesTheStore) {
    Preferences::Instance().SetString("user.dat", kNewRecord);
    Preferences::Instance().SetInt("SoundOn", 0);
    Profile::ClearUserData();
    EXPECT_FALSE(Preferences::Instance().HasKey("user.dat"));
    EXPECT_FALSE(Preferences::Instance().HasKey("SoundOn"));
}

}  // namespace
