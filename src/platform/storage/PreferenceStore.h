#pragma once
// The small values the game remembers between runs (counters, flags, unlocks, session
// data), by case-sensitive key: 32-bit integers or strings.
//
// Backed by one SQLite table in the data folder. Every Set goes to the database at once
// (one upsert); reads are served from a copy in memory that only takes a value once the
// database has it, so what the game reads is always what the next launch will read.
// Failures are logged, never thrown: a full disk must not end the game. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace storage {

// One stored key for a debug dump.
struct PreferenceEntry {
    std::string key;
    std::variant<int32_t, std::string> value;

    bool IsInt() const { return std::holds_alternative<int32_t>(value); }
    // Decimal digits for an int, the text itself for a string.
    std::string Text() const;
};

class PreferenceStore {
public:
    static constexpr const char* kFileName = "prefs.sqlite3";

    // Opens the store in dataFolder (created when missing), starting an empty one when
    // there is none. A file that is not a usable database is moved aside to
    // "prefs.sqlite3.corrupt-<unix seconds>" and replaced by an empty store: losing the
    // preferences is better than never storing any again. Returns nullptr when the folder
    // or the database cannot be used at all; the reason is logged and put in *error.
    static std::unique_ptr<PreferenceStore> Open(const std::string& dataFolder, std::string* error = nullptr);

    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;
    ~PreferenceStore();

    void SetInt(const std::string& key, int32_t value);
    void SetString(const std::string& key, const std::string& value);

    // A missing key, or one that holds the other type, reads as the default.
    int32_t GetInt(const std::string& key, int32_t def = 0) const;
    std::string GetString(const std::string& key, const std::string& def = "") const;
    bool HasKey(const std::string& key) const;

    // Every key with its value, sorted by key.
    std::vector<PreferenceEntry> Entries() const;

    const std::string& FilePath() const { return path_; }

private:
    using Value = std::variant<int32_t, std::string>;
    struct DatabaseCloser {
        void operator()(sqlite3* db) const;
    };
    struct StatementFinalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
    using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;
    struct Connection;

    explicit PreferenceStore(Connection&& connection);
    static Connection Connect(const std::string& path);
    void Write(const std::string& key, Value value);

    std::string path_;
    Database db_;          // declared before the statement, so it is closed after it
    Statement upsert_;
    std::map<std::string, Value, std::less<>> values_;
};

}  // namespace storage
