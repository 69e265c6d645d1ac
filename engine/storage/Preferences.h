#pragma once
// Key-value preferences kept in one SQLite file that several processes may share.
//
// Values are ints, floats or strings under plain-text keys. Every set is committed before it
// returns. Reads come from an in-memory copy of the file, read again whenever another connection
// has committed to it since (SQLite's data version), so the file stays the truth. A store that
// cannot be opened, or a write the file refuses, is logged once and the values live on in memory
// for the rest of the run; FailedWrites() counts such writes.
//
// Transact runs a read-modify-write as one transaction on the file: reads inside it see the file
// as it is now (not values kept in memory), and its writes commit together or not at all.
//
// Reading a key of another kind: an int key reads as a float (converted); every other mismatch
// (a float read as an int, a number read as a string, a string read as a number) gives the default.
// A row whose stored value doesn't fit its recorded kind is listed and read as Kind::Unreadable.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class Preferences {
public:
    // The process-wide store; it runs in memory until Open is called.
    static Preferences& Instance();

    Preferences();
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // Opens (creating folders and the file as needed), closing any file open before. On failure
    // logs one error naming the file and the reason; the store then runs on defaults in memory.
    // Returns whether the file is open.
    bool Open(const std::filesystem::path& file);
    // Closes the file; values kept in memory only are dropped, here and on Open.
    void Close();
    bool IsOpen() const;
    // The file given to the last Open (empty after Close).
    const std::filesystem::path& File() const;
    // $TWINRUN_PREFS, else DataFolder()/prefs.sqlite.
    static std::filesystem::path DefaultPath();
    // The app's data folder: $XDG_DATA_HOME/twinrun (an absolute XDG_DATA_HOME only), else
    // ~/.local/share/twinrun.
    static std::filesystem::path DataFolder();

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    // The value as Dump prints it, whatever its kind; nothing when the key is absent.
    std::optional<std::string> GetText(std::string_view key) const;
    bool IsString(std::string_view key) const;
    // The text stored under key, valid until the next call on the store; null when the key is
    // absent or holds a number. Inside a transaction it is read from the file.
    const std::string* FindString(std::string_view key) const;
    // Runs body inside one write transaction that other processes wait for (up to the busy
    // timeout). Returns false when it could not commit: its writes are then kept in memory and
    // counted as failed. Nested calls join the outer transaction.
    bool Transact(const std::function<void()>& body);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Unreadable: a row whose value doesn't fit its recorded kind (written by something else);
    // its text is the value as SQLite prints it, and every typed read gives the default.
    enum class Kind { Int, Float, String, Unreadable };
    struct Entry {
        std::string key;
        Kind kind;
        std::string text;  // the value as printed (floats in their shortest exact form)
    };
    // All entries, sorted by key.
    std::vector<Entry> Dump() const;

    // The reason the last set or delete failed to reach the file; empty when it succeeded.
    const std::string& LastError() const { return lastError_; }
    // Writes since Open that did not reach the file (the store could not be opened, the file
    // refused them, or a transaction did not commit), and the reason for the first of them.
    int FailedWrites() const { return failedWrites_; }
    const std::string& FirstWriteFailure() const { return firstWriteFailure_; }
    // How long a write waits for another process's lock; applies from the next Open.
    void SetBusyTimeout(int milliseconds) { busyTimeoutMs_ = milliseconds; }

private:
    struct Value {
        Kind kind = Kind::Int;
        int i = 0;
        float f = 0;
        std::string s;
    };
    class Connection;

    // The value under key, or null; valid until the next call on the store.
    const Value* Find(std::string_view key) const;
    // Brings the copy up to the file's current version; false when the file can't be read.
    bool RefreshCopy() const;
    void CopyWritten(std::string_view key, const Value& value);
    void Write(std::string_view key, const Value& value);
    void ForgetInMemory(std::string_view key);
    void NoteFailedWrite(std::string_view reason);
    bool InTransaction() const { return transactionDepth_ > 0; }

    std::unique_ptr<Connection> db_;
    std::filesystem::path file_;
    // Values that live in memory only: everything while no file is open, else writes the file refused.
    std::map<std::string, Value, std::less<>> memory_;
    // The file's entries as of copyVersion_.
    mutable std::map<std::string, Value, std::less<>> copy_;
    mutable long long copyVersion_ = -1;
    mutable Value selected_;  // a value read straight from the file when the copy can't be refreshed
    Value written_;           // the value a set is writing
    std::string lastError_;
    int failedWrites_ = 0;
    std::string firstWriteFailure_;
    int busyTimeoutMs_ = 5000;
    std::string openFailure_;
    // The transaction in progress: its depth, whether the file refused part of it, and its writes.
    int transactionDepth_ = 0;
    bool transactionFailed_ = false;
    // Slots are reused from one transaction to the next; the first transactionWriteCount_ are this one's.
    std::vector<std::pair<std::string, Value>> transactionWrites_;
    std::size_t transactionWriteCount_ = 0;
};

}  // namespace engine
