#include "platform/storage/SqlitePreferenceStore.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <limits>

#include "platform/core/Log.h"
#include "platform/storage/Files.h"

namespace storage {
namespace {

// The type column keeps an int and a string of the same digits apart ("0" is a string
// default of several keys), and keeps the table readable with the sqlite3 shell.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL CHECK (type IN ('int', 'string')),"
    " value NOT NULL"
    ") WITHOUT ROWID";
constexpr const char* kUpsert =
    "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kRemove = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kSelectAll = "SELECT key, type, value FROM prefs";

std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (!text) return {};
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)));
}

}  // namespace

void SqlitePreferenceStore::DatabaseCloser::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}
void SqlitePreferenceStore::StatementFinalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

struct SqlitePreferenceStore::Connection {
    // Corrupt: the file is there but is not a database we can use (garbage, damaged
    // pages, a foreign table layout); replacing it is the only way forward. Failed:
    // anything else (locked by another program, no access), where the file is kept.
    enum class Status { Ok, Corrupt, Failed };

    Status status = Status::Failed;
    int failure = SQLITE_OK;  // primary result code of the failure
    std::string path;
    std::string message;
    Database db;
    Statement upsert;
    Statement remove;
    std::map<std::string, Value, std::less<>> values;

    bool Fail(int code, bool layoutError = false) {
        const int primary = code & 0xff;
        failure = primary;
        status = (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ||
                  (layoutError && primary == SQLITE_ERROR))
                     ? Status::Corrupt
                     : Status::Failed;
        message = db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(code);
        // "unable to open database file" says nothing of why: the system's reason does (a
        // file closed to this user, a link into a folder that is gone).
        if (const int why = db ? sqlite3_system_errno(db.get()) : 0;
            primary == SQLITE_CANTOPEN && why != 0)
            message += std::string(" (") + std::strerror(why) + ")";
        upsert.reset();
        remove.reset();
        db.reset();
        return false;
    }

    bool Exec(const char* sql) {
        const int rc = sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr);
        return rc == SQLITE_OK || Fail(rc);
    }

    bool EnableWal() {
        sqlite3_stmt* raw = nullptr;
        const int rc = sqlite3_prepare_v2(db.get(), "PRAGMA journal_mode = WAL", -1, &raw, nullptr);
        Statement pragma(raw);
        if (rc != SQLITE_OK) return Fail(rc);
        const int step = sqlite3_step(raw);
        if (step != SQLITE_ROW) return Fail(step);
        const std::string mode = ColumnText(raw, 0);
        if (mode != "wal")
            core::Log::Warningf("Preferences: {} runs in journal mode {} instead of WAL", path,
                                mode);
        return true;
    }

    bool Load() {
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v2(db.get(), kSelectAll, -1, &raw, nullptr);
        Statement select(raw);
        if (rc != SQLITE_OK) return Fail(rc, true);
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
            std::string key = ColumnText(raw, 0);
            const std::string type = ColumnText(raw, 1);
            const int storage = sqlite3_column_type(raw, 2);
            const sqlite3_int64 number = sqlite3_column_int64(raw, 2);
            if (type == "int" && storage == SQLITE_INTEGER &&
                number >= std::numeric_limits<int32_t>::min() &&
                number <= std::numeric_limits<int32_t>::max()) {
                values.insert_or_assign(std::move(key), static_cast<int32_t>(number));
            } else if (type == "string" && storage == SQLITE_TEXT) {
                values.insert_or_assign(std::move(key), ColumnText(raw, 2));
            } else {
                // Only an outside edit gets here; one odd row should not cost the others.
                core::Log::Warningf(
                    "Preferences: ignoring key \"{}\" in {}: its value does not fit type \"{}\"",
                    key, path, type);
            }
        }
        return rc == SQLITE_DONE || Fail(rc);
    }
};

SqlitePreferenceStore::Connection SqlitePreferenceStore::Connect(const std::string& path,
                                                                 bool alone) {
    Connection c;
    c.path = path;
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    c.db.reset(raw);  // a handle comes back even on failure and must be closed
    if (rc != SQLITE_OK) {
        c.Fail(rc);
        return c;
    }
    sqlite3_extended_result_codes(raw, 1);
    // Another program with the file open (the sqlite3 shell, a backup) holds its lock for
    // a moment: wait that out, but not so long that the game freezes on a lock that stays.
    sqlite3_busy_timeout(raw, kBusyWaitMilliseconds);
    // Set before the first read, exclusive locking keeps the wal-index in memory.
    if (alone && !c.Exec("PRAGMA locking_mode = EXCLUSIVE")) return c;
    // sqlite3_open succeeds on any file; reading the schema is what tells a database from
    // garbage. A file that turns out not to be ours is moved aside byte for byte as it
    // was: the table is only created in a readable database and never over a foreign
    // one, the journal mode is switched last, and until then closing neither checkpoints
    // into the file nor deletes its -wal (SQLite does both even for a file it cannot read).
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (!c.Exec("SELECT count(*) FROM sqlite_schema") || !c.Exec(kCreateTable)) return c;
    for (auto [sql, kept] : {std::pair{kUpsert, &c.upsert}, std::pair{kRemove, &c.remove}}) {
        sqlite3_stmt* statement = nullptr;
        const int prepared =
            sqlite3_prepare_v3(raw, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        kept->reset(statement);
        if (prepared != SQLITE_OK) {
            c.Fail(prepared, true);
            return c;
        }
    }
    // WAL with NORMAL sync never corrupts the file; a power cut can only lose the latest
    // writes, and each write saves an fsync.
    if (!c.Load() || !c.EnableWal() || !c.Exec("PRAGMA synchronous = NORMAL")) return c;
    // A good store checkpoints when it closes, so the next launch starts with a short -wal.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    c.status = Connection::Status::Ok;
    return c;
}

namespace {

// Keeps the broken file for a later look. Its -wal and -shm follow it under the new name
// so that SQLite would pair them again when the copy is opened, and so that the fresh
// database never picks up a journal that belongs to the old one.
std::string MoveCorruptAside(const std::string& path, std::string& error) {
    const std::string moved =
        Files::MoveAside(path, ".corrupt-" + std::to_string(std::time(nullptr)), error);
    if (moved.empty()) return "";
    for (const char* companion : {"-wal", "-shm"}) {
        const std::string from = path + companion;
        if (!Files::Exists(from)) continue;
        std::string why;
        if (Files::Rename(from, moved + companion, why)) continue;
        if (::unlink(from.c_str()) != 0) {
            error = why;
            return "";
        }
    }
    return moved;
}

// SQLite names all of these "unable to open database file" (or, for a FIFO in the -shm's
// place, a disk that seems full): what stands where one of the store's files goes is
// named instead, and left as it is. The database itself may be a link to a file of the
// player's choosing; its -wal and -shm never are, as writes through them would land
// wherever they point.
std::string SomethingElseInItsPlace(const std::string& path) {
    const std::string what = Files::WhatIsThere(path);
    struct stat target {};
    const bool link = what.rfind("a symbolic link", 0) == 0;
    if (!what.empty() &&
        (!link || (::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode))))
        return "it is " + what + (link ? ", which is no file" : ", not a file") +
               "; move it out of the way";
    for (const char* companion : {"-wal", "-shm"}) {
        const std::string file = path + companion;
        if (const std::string odd = Files::WhatIsThere(file); !odd.empty())
            return file + " is " + odd + ", not a file; move it out of the way";
    }
    return "";
}

}  // namespace

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::Open(const std::string& dataFolder,
                                                                   std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<SqlitePreferenceStore> {
        const std::string text = "Preferences: " + why;
        core::Log::Error(text);
        if (error) *error = text;
        return nullptr;
    };
    std::string why;
    if (!Files::EnsureWritableFolder(dataFolder, why))
        return fail("cannot use the data folder: " + why);
    const std::string path = Files::PathJoin(dataFolder, kFileName);
    if (const std::string odd = SomethingElseInItsPlace(path); !odd.empty())
        return fail("cannot open " + path + ": " + odd);
    Connection c = Connect(path);
    if (c.status == Connection::Status::Corrupt) {
        const std::string moved = MoveCorruptAside(path, why);
        if (moved.empty())
            return fail(path + " is not a usable database (" + c.message +
                        ") and cannot be moved aside: " + why);
        core::Log::Errorf(
            "Preferences: {} is not a usable database ({}); moved it to {} and started an empty "
            "store",
            path, c.message, moved);
        c = Connect(path);
    }
    if (c.status == Connection::Status::Failed &&
        (c.failure == SQLITE_IOERR || c.failure == SQLITE_FULL)) {
        // A full disk has no room for the shared-memory file a database in WAL mode
        // needs even to be read. The game can still start from what is stored; its
        // writes fail (and say so) until there is room again.
        Connection alone = Connect(path, true);
        if (alone.status == Connection::Status::Ok) {
            core::Log::Warningf(
                "Preferences: {} could not be opened as usual ({}), most likely the disk is "
                "full; opened it for this process alone",
                path, c.message);
            c = std::move(alone);
        }
    }
    if (c.status != Connection::Status::Ok) return fail("cannot open " + path + ": " + c.message);
    return std::unique_ptr<SqlitePreferenceStore>(new SqlitePreferenceStore(std::move(c)));
}

SqlitePreferenceStore::SqlitePreferenceStore(Connection&& connection)
    : path_(std::move(connection.path)),
      db_(std::move(connection.db)),
      upsert_(std::move(connection.upsert)),
      remove_(std::move(connection.remove)) {
    values_ = std::move(connection.values);
}

SqlitePreferenceStore::~SqlitePreferenceStore() = default;

int SqlitePreferenceStore::Run(const PreferenceChange& change, std::string& message) {
    sqlite3_stmt* s = change.value ? upsert_.get() : remove_.get();
    sqlite3_bind_text64(s, 1, change.key.data(), change.key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (change.value) {
        if (const auto* number = std::get_if<int32_t>(&*change.value)) {
            sqlite3_bind_text(s, 2, "int", -1, SQLITE_STATIC);
            sqlite3_bind_int(s, 3, *number);
        } else {
            const auto& text = std::get<std::string>(*change.value);
            sqlite3_bind_text(s, 2, "string", -1, SQLITE_STATIC);
            sqlite3_bind_text64(s, 3, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
        }
    }
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE) message = sqlite3_errmsg(db_.get());
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool SqlitePreferenceStore::Commit(const std::vector<PreferenceChange>& changes) {
    if (changes.empty()) return true;
    sqlite3* db = db_.get();
    // One change is a transaction of its own already.
    const bool together = changes.size() > 1;
    std::string message;
    auto exec = [&](const char* sql) {
        const int done = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (done != SQLITE_OK) message = sqlite3_errmsg(db);
        return done;
    };
    int rc = together ? exec("BEGIN IMMEDIATE") : SQLITE_OK;
    for (size_t i = 0; rc == SQLITE_OK && i < changes.size(); ++i) rc = Run(changes[i], message);
    if (rc == SQLITE_OK && together) rc = exec("COMMIT");
    if (rc != SQLITE_OK) {
        // A failed statement may leave its transaction open (a full disk does); none of the
        // batch may reach the file with a later write.
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        std::string keys;
        for (const PreferenceChange& change : changes)
            keys += (keys.empty() ? "\"" : ", \"") + change.key + "\"";
        // The memory copy keeps the old values: the game goes on reading what is on disk.
        core::Log::Errorf("Preferences: could not save {} {} to {}: {}", together ? "keys" : "key",
                          keys, path_, message);
        return false;
    }
    KeepAll(changes);
    return true;
}

}  // namespace storage
