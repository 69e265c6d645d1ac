// Reads come from the store's copy in memory: they allocate nothing (counted at malloc, SQLite
// included), yet a commit by another connection is seen by the next read.
#include "support/CountingMalloc.h"

#include "engine/core/MemoryPool.h"
#include "engine/storage/Preferences.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

using namespace engine;
namespace fs = std::filesystem;

namespace {

class PreferencesCopyTest : public ::testing::Test {
protected:
    PreferencesCopyTest()
        : file_(fs::temp_directory_path() /
                ("twinrun-prefs-copy-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".sqlite")) {
        fs::remove(file_);
    }
    ~PreferencesCopyTest() override {
        prefs_.Close();
        fs::remove(file_);
        fs::remove(file_.string() + "-wal");
        fs::remove(file_.string() + "-shm");
    }

    // Runs sql through a connection of its own, as another process would.
    void OtherConnection(const char* sql) {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
        sqlite3_close(other);
    }

    fs::path file_;
    Preferences prefs_;
};

TEST_F(PreferencesCopyTest, ReadingSettingsAllocatesNothing) {
    if (!CountingMalloc::kCounting) GTEST_SKIP() << "allocations are not counted under AddressSanitizer";
    ASSERT_TRUE(prefs_.Open(file_));
    prefs_.SetInt("SoundOn", 1);
    prefs_.SetFloat("volume", 0.5f);
    prefs_.SetString("user.dat", std::string(300, 'x'));
    EXPECT_EQ(prefs_.GetInt("SoundOn"), 1);

    const long long before = CountingMalloc::Allocations();
    int on = 0;
    for (int i = 0; i < 100; ++i) {
        on += prefs_.GetInt("SoundOn", 0);
        on += prefs_.HasKey("VibrateOn") ? 1 : 0;
        on += prefs_.GetFloat("volume") == 0.5f ? 1 : 0;
    }
    EXPECT_EQ(CountingMalloc::Allocations() - before, 0);
    EXPECT_EQ(on, 200);
}

// SQLite's blocks are the pool's, and a save run again cuts no new ones.
TEST_F(PreferencesCopyTest, SqliteTakesItsMemoryFromTheEnginePool) {
    const pool::Stats closed = pool::Statistics();
    ASSERT_TRUE(prefs_.Open(file_));
    EXPECT_GT(pool::Statistics().inUse, closed.inUse);  // the connection and its statements
    prefs_.SetString("user.dat", std::string(300, 'x'));
    const pool::Stats saved = pool::Statistics();
    for (int i = 0; i < 20; ++i) prefs_.SetString("user.dat", std::string(300, static_cast<char>('a' + i)));
    EXPECT_EQ(pool::Statistics().inUse, saved.inUse);
    if (pool::kKeepsBlocks) {
        EXPECT_EQ(pool::Statistics().carved, saved.carved);
    }
}

TEST_F(PreferencesCopyTest, AnotherConnectionsCommitIsReadNext) {
    ASSERT_TRUE(prefs_.Open(file_));
    prefs_.SetInt("level", 3);
    prefs_.SetString("name", "before");
    ASSERT_EQ(prefs_.GetInt("level"), 3);

    OtherConnection("UPDATE entries SET value = 9 WHERE key = 'level'");
    EXPECT_EQ(prefs_.GetInt("level"), 9);
    OtherConnection("DELETE FROM entries WHERE key = 'name'");
    EXPECT_FALSE(prefs_.HasKey("name"));
    EXPECT_EQ(prefs_.GetString("name", "gone"), "gone");

    // Writes of its own go to the file and to the copy alike.
    prefs_.SetInt("level", 4);
    EXPECT_EQ(prefs_.GetInt("level"), 4);
    Preferences reader;
    ASSERT_TRUE(reader.Open(file_));
    EXPECT_EQ(reader.GetInt("level"), 4);
    prefs_.DeleteKey("level");
    EXPECT_FALSE(prefs_.HasKey("level"));
    EXPECT_FALSE(reader.HasKey("level"));
}

}  // namespace
