#pragma once
// Key-value preferences kept in one SQLite file that several processes may share.
//
// Values are ints, floats or strings under plain-text keys. Every set is committed before it
// returns. A store that cannot be opened, or a write the file refuses, is logged once and the
// values live on in memory for the rest of the run.
//
// Reading a key of another kind: an int key reads as a float (converted); every other mismatch
// (a float read as an int, a number read as a string, a string read as a number) gives the default.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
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
    // $TWINRUN_PREFS, else $XDG_DATA_HOME/twinrun/prefs.sqlite, else ~/.local/share/twinrun/prefs.sqlite.
    static std::filesystem::path DefaultPath();

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    enum class Kind { Int, Float, String };
    struct Entry {
        std::string key;
        Kind kind;
        std::string text;  // the value as printed (floats in their shortest exact form)
    };
    // All entries, sorted by key.
    std::vector<Entry> Dump() const;

    // The reason the last set or delete failed to reach the file; empty when it succeeded.
    const std::string& LastError() const { return lastError_; }

private:
    struct Value {
        Kind kind = Kind::Int;
        int i = 0;
        float f = 0;
        std::string s;
    };
    class Connection;

    bool Read(std::string_view key, Value& out) const;
    void Write(std::string_view key, const Value& value);
    void ForgetInMemory(std::string_view key);

    std::unique_ptr<Connection> db_;
    std::filesystem::path file_;
    // Values that live in memory only: everything while no file is open, else writes the file refused.
    std::map<std::string, Value, std::less<>> memory_;
    std::string lastError_;
};

}  // namespace engine
