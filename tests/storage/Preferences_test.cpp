/*
 * Exercises the SQLite-backed preference store on real files, with reopenings, second connections,
 * triggers and forked processes. Apart from the test of the default path, the tests share a
 * fixture whose store uses a file in a temporary folder of its own. When the file refuses a write,
 * the store logs it, keeps the new value in memory and remembers the failure; Reopen then shows
 * what the file really holds. Transact groups reads and writes so that they take effect together
 * or not at all, which is what lets several processes update one key.
 */
#include "engine/storage/Preferences.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The folder's name holds the process id and the test's name, so test programs running side by
// side don't share files.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("twinrun-prefs-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a run that was cut short may have left a folder of the same
        // name.
        fs::remove_all(dir_);
        // Neither folder exists yet, so Open has to create the missing parents itself.
        file_ = dir_ / "nested" / "prefs.sqlite";
    }
    void TearDown() override {
        // prefs_ outlives TearDown, so it is closed by hand before its files are removed.
        prefs_.Close();
        fs::remove_all(dir_);
    }

    // Makes the next reads depend on the file and not on values held in memory. ASSERT_TRUE
    // returns only from this helper, so a failed open is recorded but the calling test goes on.
    void Reopen() {
        prefs_.Close();
        ASSERT_TRUE(prefs_.Open(file_));
    }

    // Checks the file through a connection of its own. SQLite answers "ok" for a sound database;
    // if no row comes back the result stays "cannot open".
    std::string IntegrityCheck() const {
        sqlite3* db = nullptr;
        std::string result = "cannot open";
        if (sqlite3_open(file_.c_str(), &db) == SQLITE_OK) {
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr);
            // The text belongs to the statement and is gone after sqlite3_finalize, so it is
            // copied into result first.
            if (sqlite3_step(s) == SQLITE_ROW) result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            sqlite3_finalize(s);
        }
        // Called after a failed open too, since SQLite usually hands out a handle even then and it
        // has to be released.
        sqlite3_close(db);
        return result;
    }

    fs::path dir_;
    fs::path file_;
    Preferences prefs_;
};

// Needed for -0.0f, which == would accept as 0.
std::uint32_t FloatBits(float f) { return std::bit_cast<std::uint32_t>(f); }

}  // namespace

TEST_F(PreferencesTest, ValuesSurviveReopen) {
    ASSERT_TRUE(prefs_.Open(file_));
    EXPECT_TRUE(prefs_.IsOpen());
    EXPECT_EQ(prefs_.File(), file_);
    const float floats[] = {0.1f,
                            -0.0f,
                            1 / 3.f,
                            FLT_MAX,
                            std::numeric_limits<float>::denorm_min(),
                            -std::numeric_limits<float>::infinity()};
    for (std::size_t i = 0; i < std::size(floats); ++i) prefs_.SetFloat("f" + std::to_string(i), floats[i]);
    prefs_.SetInt("MusicOn", 0);
    prefs_.SetInt("min", std::numeric_limits<int>::min());
    prefs_.SetString("user.dat", R"({"coins":5})");
    prefs_.SetString("empty", "");
    // The explicit length of 4 keeps the zero byte inside the string; without it the text would
    // end after "a". The last byte is not valid UTF-8 and must come back unchanged as well.
    prefs_.SetString("bytes", std::string("a\0b\xff", 4));
    prefs_.SetInt("replaced", 1);
    // Setting a key again replaces its kind along with its value, so the integer read after
    // reopening gives its default.
    prefs_.SetString("replaced", "now text");

    Reopen();
    // The default 9 is not among the floats, so a lost key can't pass for a stored one.
    for (std::size_t i = 0; i < std::size(floats); ++i)
        EXPECT_EQ(FloatBits(prefs_.GetFloat("f" + std::to_string(i), 9)), FloatBits(floats[i])) << i;
    EXPECT_EQ(prefs_.GetInt("MusicOn", 1), 0);
    EXPECT_EQ(prefs_.GetInt("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(prefs_.GetString("user.dat"), R"({"coins":5})");
    // An empty string is a stored value, not a missing key, and so wins over the default.
    EXPECT_TRUE(prefs_.HasKey("empty"));
    EXPECT_EQ(prefs_.GetString("empty", "default"), "");
    EXPECT_EQ(prefs_.GetString("bytes"), std::string("a\0b\xff", 4));
    EXPECT_EQ(prefs_.GetString("replaced"), "now text");
    EXPECT_EQ(prefs_.GetInt("replaced", -1), -1);
}

// A read of another kind gives the caller's default. The one conversion is from int to float; the
// string "12" is not parsed as a number.
TEST_F(PreferencesTest, MissingKeysAndOtherKindsGiveDefaults) {
    ASSERT_TRUE(prefs_.Open(file_));
    prefs_.SetInt("i", 7);
    prefs_.SetFloat("f", 2.5f);
    prefs_.SetString("s", "12");

    EXPECT_EQ(prefs_.GetInt("absent", 1), 1);
    EXPECT_EQ(prefs_.GetFloat("absent", 1.f), 1.f);
    EXPECT_EQ(prefs_.GetString("absent", "d"), "d");

    EXPECT_EQ(prefs_.GetFloat("i"), 7.f);  // ints read as floats
    EXPECT_EQ(prefs_.GetString("i", "d"), "d");
    EXPECT_EQ(prefs_.GetInt("f", -1), -1);
    EXPECT_EQ(prefs_.GetString("f", "d"), "d");
    EXPECT_EQ(prefs_.GetInt("s", -1), -1);
    EXPECT_EQ(prefs_.GetFloat("s", -1), -1.f);
}

TEST_F(PreferencesTest, DeleteKeyAndDeleteAll) {
    ASSERT_TRUE(prefs_.Open(file_));
    prefs_.SetInt("a", 1);
    prefs_.SetFloat("b", 2);
    prefs_.SetString("c", "3");
    EXPECT_TRUE(prefs_.HasKey("a"));
    // Keys are case-sensitive.
    EXPECT_FALSE(prefs_.HasKey("A"));

    prefs_.DeleteKey("a");
    // Deleting a key that was never set has no effect on the others.
    prefs_.DeleteKey("never");
    Reopen();
    EXPECT_FALSE(prefs_.HasKey("a"));
    EXPECT_TRUE(prefs_.HasKey("b"));

    prefs_.DeleteAll();
    Reopen();
    EXPECT_FALSE(prefs_.HasKey("b"));
    EXPECT_FALSE(prefs_.HasKey("c"));
    EXPECT_TRUE(prefs_.Dump().empty());
}

TEST_F(PreferencesTest, DumpIsSortedAndPrinted) {
    ASSERT_TRUE(prefs_.Open(file_));
    prefs_.SetString("b", "text");
    prefs_.SetFloat("a", 1.f);
    prefs_.SetFloat("a2", 0.1f);
    prefs_.SetInt("C", -3);
    const auto entries = prefs_.Dump();
    ASSERT_EQ(entries.size(), 4u);
    using K = Preferences::Kind;
    // Sorted by character code, so the capital "C" comes before "a", and "a" before the longer
    // "a2". Floats print with a fraction, which sets 1.0 apart from an int.
    const std::tuple<std::string, K, std::string> expected[] = {
        {"C", K::Int, "-3"}, {"a", K::Float, "1.0"}, {"a2", K::Float, "0.1"}, {"b", K::String, "text"}};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].key, std::get<0>(expected[i]));
        EXPECT_EQ(entries[i].kind, std::get<1>(expected[i]));
        EXPECT_EQ(entries[i].text, std::get<2>(expected[i]));
    }
}

// Rows written by something else whose value doesn't fit the kind they record: listed and read as
// unreadable with their text, never dropped, and every typed read gives the default.
TEST_F(PreferencesTest, ARowWhoseValueDoesNotFitItsKindIsListedAsUnreadable) {
    ASSERT_TRUE(prefs_.Open(file_));
    prefs_.SetInt("fine", 3);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    // In the kind column 0 marks an int and 2 a string, and 7 is no known kind. 4294967296 is
    // 2^32, one more than even an unsigned 32-bit number can hold.
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO entries (key, kind, value) VALUES ('int with text', 0, '{\"level\":5}'), "
                           "('int too large', 0, 4294967296), ('string with int', 2, 12), ('kind 7', 7, 'x')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    using K = Preferences::Kind;
    const std::tuple<std::string, K, std::string> expected[] = {{"fine", K::Int, "3"},
                                                                {"int too large", K::Unreadable, "4294967296"},
                                                                {"int with text", K::Unreadable, R"({"level":5})"},
                                                                {"kind 7", K::Unreadable, "x"},
                                                                {"string with int", K::Unreadable, "12"}};
    const auto entries = prefs_.Dump();
    ASSERT_EQ(entries.size(), std::size(expected));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].key, std::get<0>(expected[i]));
        EXPECT_EQ(entries[i].kind, std::get<1>(expected[i])) << entries[i].key;
        EXPECT_EQ(entries[i].text, std::get<2>(expected[i]));
    }
    EXPECT_EQ(prefs_.GetText("int with text"), R"({"level":5})");
    EXPECT_TRUE(prefs_.HasKey("int with text"));
    EXPECT_FALSE(prefs_.IsString("int with text"));
    // The stored text contains a 5, but nothing is dug out of it: a typed read of an unreadable
    // row gives the default.
    EXPECT_EQ(prefs_.GetInt("int with text", -1), -1);
    EXPECT_EQ(prefs_.GetString("string with int", "d"), "d");
    EXPECT_EQ(prefs_.GetFloat("int too large", -1), -1.f);
    EXPECT_TRUE(
        prefs_.Transact([&] { EXPECT_EQ(prefs_.GetText("kind 7"), "x") << "read from the file in a transaction"; }));
}

TEST_F(PreferencesTest, QuotesAndSqlAreStoredVerbatim) {
    ASSERT_TRUE(prefs_.Open(file_));
    // Each text serves as key and as value, so both have to reach the file without being taken for
    // SQL.
    const std::string texts[] = {"it's", "\"quoted\"", "x'); DROP TABLE entries; --", "%_*", "?1", "é 🙂"};
    for (const auto& t : texts) prefs_.SetString(t, t + "|" + t);
    Reopen();
    for (const auto& t : texts) EXPECT_EQ(prefs_.GetString(t), t + "|" + t);
    // Six rows show that the table survived and that no two keys were taken for the same one.
    EXPECT_EQ(prefs_.Dump().size(), std::size(texts));
    // "%" is a wildcard in LIKE, so this would be true if keys were matched as patterns.
    EXPECT_FALSE(prefs_.HasKey("%"));
}

TEST_F(PreferencesTest, UnopenableFileRunsInMemory) {
    fs::create_directories(dir_);
    std::ofstream(dir_ / "plain-file") << "not a folder";
    // The path runs through a regular file, so no folder can be created there, whatever rights the
    // test runs with.
    const fs::path bad = dir_ / "plain-file" / "prefs.sqlite";

    LogCapture log;
    EXPECT_FALSE(prefs_.Open(bad));
    EXPECT_FALSE(prefs_.IsOpen());
    // One failed Open gives exactly one line, and it names the path.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_NE(log.Lines()[0].text.find(bad.string()), std::string::npos) << log.Lines()[0].text;

    // From here on the store must work from memory alone: defaults, writes, reads, Dump and
    // DeleteKey.
    EXPECT_EQ(prefs_.GetInt("SoundOn", 1), 1);
    prefs_.SetInt("SoundOn", 0);
    prefs_.SetFloat("LevelListPosition", 0.25f);
    EXPECT_EQ(prefs_.GetInt("SoundOn", 1), 0);
    EXPECT_EQ(prefs_.GetFloat("LevelListPosition", 1), 0.25f);
    EXPECT_EQ(prefs_.Dump().size(), 2u);
    prefs_.DeleteKey("SoundOn");
    EXPECT_FALSE(prefs_.HasKey("SoundOn"));
    EXPECT_EQ(log.Lines().size(), 1u) << "only the opening is reported";
}

TEST_F(PreferencesTest, CorruptFileIsReportedAndKept) {
    fs::create_directories(file_.parent_path());
    // Long enough to hold a database header but without SQLite's signature, so it is not accepted
    // as a database.
    const std::string garbage(4096, 'x');
    std::ofstream(file_, std::ios::binary) << garbage;

    LogCapture log;
    EXPECT_FALSE(prefs_.Open(file_));
    EXPECT_EQ(log.Lines().size(), 1u);
    // This write has to stay in memory; the comparison below would show any byte that reached the
    // file.
    prefs_.SetInt("a", 1);
    EXPECT_EQ(prefs_.GetInt("a"), 1);
    std::ifstream in(file_, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage) << "the file is not overwritten";
}

TEST_F(PreferencesTest, RefusedWriteIsLoggedAndKeptInMemory) {
    ASSERT_TRUE(prefs_.Open(file_));
    prefs_.SetInt("a", 1);

    // A trigger added by another connection makes the file refuse every change to an existing key.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(other, "CREATE TRIGGER refuse BEFORE UPDATE ON entries BEGIN SELECT RAISE(ABORT, 'refused'); END",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(other);

    LogCapture log;
    prefs_.SetInt("a", 2);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(prefs_.LastError().find("refused"), std::string::npos) << prefs_.LastError();
    EXPECT_EQ(prefs_.GetInt("a"), 2) << "the value lives on in memory";
    // "b" is a new key, so it is inserted and the trigger for updates doesn't fire. A write that
    // succeeds also clears LastError.
    prefs_.SetInt("b", 3);
    EXPECT_EQ(prefs_.LastError(), "");
    // Reopening drops the value kept in memory, so "a" goes back to the 1 the file accepted.
    Reopen();
    EXPECT_EQ(prefs_.GetInt("a"), 1);
    EXPECT_EQ(prefs_.GetInt("b"), 3);
}

TEST_F(PreferencesTest, ProcessesShareTheFile) {
    // The children open the fresh file at the same moment; the parent joins once they have it
    // open and writes while they write.
    constexpr int kChildren = 4, kKeys = 100;
    // Nothing is ever written to go: the children wait in read until every write end is closed,
    // which wakes them together. Each child therefore closes its inherited go[1] first, or its own
    // copy would keep it waiting forever. Through opened each child sends one byte after its Open.
    int go[2], opened[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(opened), 0);
    pid_t children[kChildren];
    for (int c = 0; c < kChildren; ++c) {
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        // Only the child goes past this line. It leaves through _exit on each path, so it never
        // runs the rest of the test or the parent's cleanup.
        if (children[c] != 0) continue;
        // Nothing of the parent's store crosses the fork: each child opens its own.
        ::close(go[1]);
        ::close(opened[0]);
        char byte = 0;
        if (::read(go[0], &byte, 1) != 0) ::_exit(2);  // end of file is the start signal
        Preferences own;
        const bool open = own.Open(file_);
        // The byte is sent even when Open failed, so the parent isn't held up; the exit code then
        // tells what went wrong: 2 for the start signal, 3 for opening, 4 for a write.
        if (::write(opened[1], "o", 1) != 1 || !open) ::_exit(3);
        for (int i = 0; i < kKeys; ++i) {
            own.SetInt("child" + std::to_string(c) + "." + std::to_string(i), i);
            own.SetString("shared", "child");
            if (!own.LastError().empty()) ::_exit(4);
        }
        ::_exit(0);
    }
    ::close(go[0]);
    ::close(opened[1]);
    ::close(go[1]);
    char byte = 0;
    // Takes one byte per child. The parent has closed its own opened[1], so if children die early
    // the read returns 0 and the loop ends.
    for (int c = 0; c < kChildren && ::read(opened[0], &byte, 1) == 1; ++c) {
    }
    ::close(opened[0]);

    ASSERT_TRUE(prefs_.Open(file_));
    for (int i = 0; i < kKeys; ++i) {
        prefs_.SetFloat("parent." + std::to_string(i), i + 0.5f);
        prefs_.SetString("shared", "parent");
        EXPECT_EQ(prefs_.LastError(), "");
    }
    // Each child must have exited normally with 0 before its keys are checked, so that a failed
    // child is reported as such.
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    for (int i = 0; i < kKeys; ++i) {
        for (int c = 0; c < kChildren; ++c)
            EXPECT_EQ(prefs_.GetInt("child" + std::to_string(c) + "." + std::to_string(i), -1), i);
        EXPECT_EQ(prefs_.GetFloat("parent." + std::to_string(i), -1), i + 0.5f);
    }
    // Five writers with 100 keys each, plus the one "shared" key they all overwrite: 501.
    EXPECT_EQ(prefs_.Dump().size(), (kChildren + 1u) * kKeys + 1);
    // Closed first, so that no store is attached while the file is checked.
    prefs_.Close();
    EXPECT_EQ(IntegrityCheck(), "ok");
}

TEST(PreferencesPath, DefaultPathFollowsEnvironment) {
    // Copies the value, because the pointer from getenv may not survive a later setenv. An empty
    // optional means the variable was not set, which differs from set but empty.
    const auto saved = [](const char* n) {
        const char* v = std::getenv(n);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto prefs = saved("TWINRUN_PREFS"), data = saved("XDG_DATA_HOME"), home = saved("HOME");
    const auto restore = [](const char* n, const std::optional<std::string>& v) {
        if (v) ::setenv(n, v->c_str(), 1);
        else ::unsetenv(n);
    };

    ::setenv("HOME", "/home/player", 1);
    ::unsetenv("TWINRUN_PREFS");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(Preferences::DefaultPath(), fs::path("/home/player/.local/share/twinrun/prefs.sqlite"));
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    // A relative XDG_DATA_HOME is ignored and the folder under HOME is used.
    EXPECT_EQ(Preferences::DefaultPath(), fs::path("/home/player/.local/share/twinrun/prefs.sqlite"));
    ::setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(Preferences::DefaultPath(), fs::path("/data/twinrun/prefs.sqlite"));
    ::setenv("TWINRUN_PREFS", "/tmp/p.sqlite", 1);
    // TWINRUN_PREFS wins over both and names the file itself; nothing is appended to it.
    EXPECT_EQ(Preferences::DefaultPath(), fs::path("/tmp/p.sqlite"));

    // The environment belongs to the whole process, so it is put back for the tests that follow.
    restore("TWINRUN_PREFS", prefs);
    restore("XDG_DATA_HOME", data);
    restore("HOME", home);
}

TEST_F(PreferencesTest, TransactionReadsTheFileAndCommitsItsWritesTogether) {
    ASSERT_TRUE(prefs_.Open(file_));
    prefs_.SetInt("a", 1);
    Preferences other;
    ASSERT_TRUE(other.Open(file_));
    // Changes the file after prefs_ wrote its own 1, so the transaction must read 5 and write 6.
    other.SetInt("a", 5);

    int seen = 0;
    EXPECT_TRUE(prefs_.Transact([&] {
        seen = prefs_.GetInt("a");
        prefs_.SetInt("a", seen + 1);
        // SQLite has no nested BEGIN, so an inner Transact has to take part in the outer one; its
        // write is committed with the outer ones.
        prefs_.Transact([&] { prefs_.SetString("b", "joined"); });
    }));
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(other.GetInt("a"), 6);
    EXPECT_EQ(other.GetString("b"), "joined");
    EXPECT_EQ(prefs_.FailedWrites(), 0);
}

TEST_F(PreferencesTest, RefusedTransactionChangesNothingInTheFileAndIsCounted) {
    ASSERT_TRUE(prefs_.Open(file_));
    prefs_.SetInt("a", 1);
    prefs_.SetInt("b", 1);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    // Refuses updates of "b" only, so the write to "a" succeeds inside the transaction before the
    // one to "b" breaks it.
    ASSERT_EQ(sqlite3_exec(other,
                           "CREATE TRIGGER refuse BEFORE UPDATE ON entries WHEN old.key = 'b' BEGIN SELECT "
                           "RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);

    LogCapture log;
    EXPECT_FALSE(prefs_.Transact([&] {
        prefs_.SetInt("a", 2);
        prefs_.SetInt("b", 2);
    }));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text.rfind("Preferences: cannot save to " + file_.string(), 0), 0u) << log.Lines()[0].text;
    // The transaction counts as one failure, although it held two writes.
    EXPECT_EQ(prefs_.FailedWrites(), 1);
    EXPECT_NE(prefs_.FirstWriteFailure().find("refused"), std::string::npos) << prefs_.FirstWriteFailure();
    EXPECT_EQ(prefs_.GetInt("a"), 2) << "kept in memory";
    Reopen();
    EXPECT_EQ(prefs_.GetInt("a"), 1) << "the first write was rolled back with the refused one";
    EXPECT_EQ(prefs_.GetInt("b"), 1);
}

TEST_F(PreferencesTest, WritesToALockedOrUnopenableStoreAreCounted) {
    // A short wait, so that each write blocked by the lock gives up quickly.
    prefs_.SetBusyTimeout(50);
    ASSERT_TRUE(prefs_.Open(file_));
    sqlite3* locker = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &locker), SQLITE_OK);
    // Keeps other connections from writing until the ROLLBACK below.
    ASSERT_EQ(sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    prefs_.SetInt("a", 1);
    EXPECT_FALSE(prefs_.Transact([&] { prefs_.SetInt("b", 1); }));
    sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(locker);
    // One for the plain SetInt and one for the transaction.
    EXPECT_EQ(prefs_.FailedWrites(), 2);
    EXPECT_NE(prefs_.FirstWriteFailure().find("locked"), std::string::npos) << prefs_.FirstWriteFailure();

    fs::create_directories(dir_);
    std::ofstream(dir_ / "plain-file") << "not a folder";
    EXPECT_FALSE(prefs_.Open(dir_ / "plain-file" / "prefs.sqlite"));
    EXPECT_EQ(prefs_.FailedWrites(), 0) << "a new Open starts counting again";
    // This store was given a file it couldn't open, so writes count as failed even though memory
    // takes them.
    prefs_.SetInt("a", 1);
    EXPECT_FALSE(prefs_.Transact([&] { prefs_.SetInt("b", 1); }));
    EXPECT_EQ(prefs_.FailedWrites(), 2);
    EXPECT_NE(prefs_.FirstWriteFailure().find("plain-file"), std::string::npos) << prefs_.FirstWriteFailure();

    Preferences inMemory;  // never opened: nothing to fail
    inMemory.SetInt("a", 1);
    // Without a file the callback still runs and Transact reports success: 1 is read and 2 is
    // written.
    EXPECT_TRUE(inMemory.Transact([&] { inMemory.SetInt("a", inMemory.GetInt("a") + 1); }));
    EXPECT_EQ(inMemory.GetInt("a"), 2);
    EXPECT_EQ(inMemory.FailedWrites(), 0);
}

TEST_F(PreferencesTest, RacingProcessesLoseNoReadModifyWrite) {
    constexpr int kChildren = 4, kRounds = 40;
    ASSERT_TRUE(prefs_.Open(file_));
    prefs_.SetInt("count", 0);
    pid_t children[kChildren];
    for (int c = 0; c < kChildren; ++c) {
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        if (children[c] != 0) continue;
        Preferences own;
        if (!own.Open(file_)) ::_exit(3);
        // The read and the write must share one transaction. Otherwise two children could both
        // read 7 and both write 8, and one step would be lost.
        for (int i = 0; i < kRounds; ++i)
            if (!own.Transact([&] { own.SetInt("count", own.GetInt("count") + 1); })) ::_exit(4);
        ::_exit(0);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    // 4 children with 40 rounds each make 160; a smaller number means that some update overwrote
    // another.
    EXPECT_EQ(prefs_.GetInt("count"), kChildren * kRounds);
}
