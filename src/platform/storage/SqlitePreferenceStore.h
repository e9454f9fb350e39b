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

#include "platform/storage/MemoryPreferenceStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace storage {

class SqlitePreferenceStore : public MemoryPreferenceStore {
  public:
    static constexpr const char* kFileName = "prefs.sqlite3";
    // How long a read or write waits for another program's lock before it fails.
    static constexpr int kBusyWaitMilliseconds = 500;

    // Opens the store in dataFolder (created when missing), starting an empty one when
    // there is none. A file that is not a usable database is moved aside to
    // "prefs.sqlite3.corrupt-<unix seconds>" and replaced by an empty store: losing the
    // preferences is better than never storing any again. Returns nullptr when the folder
    // or the database cannot be used at all; the reason is logged and put in *error.
    static std::unique_ptr<SqlitePreferenceStore> Open(const std::string& dataFolder,
                                                       std::string* error = nullptr);

    ~SqlitePreferenceStore() override;

    bool SetInt(const std::string& key, int32_t value) override { return Commit({{key, value}}); }
    bool SetString(const std::string& key, const std::string& value) override {
        return Commit({{key, value}});
    }
    // One SQLite transaction: the memory copy takes the batch only once it is committed.
    bool Commit(const std::vector<PreferenceChange>& changes) override;

    const std::string& FilePath() const { return path_; }

  private:
    struct DatabaseCloser {
        void operator()(sqlite3* db) const;
    };
    struct StatementFinalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
    using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;
    struct Connection;

    explicit SqlitePreferenceStore(Connection&& connection);
    // `alone`: the wal-index in this process's memory instead of a shared-memory file
    // beside the database, for a disk too full to create one; no other program can
    // read the database while the game holds it then.
    static Connection Connect(const std::string& path, bool alone = false);
    // Runs one change's statement: SQLITE_OK, or the failure with its message.
    int Run(const PreferenceChange& change, std::string& message);

    std::string path_;
    Database db_;  // declared before the statements, so it is closed after them
    Statement upsert_;
    Statement remove_;
};

}  // namespace storage
