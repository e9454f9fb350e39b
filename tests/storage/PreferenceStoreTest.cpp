/*
 * Exercises the SQLite-backed preference store through real files in temporary folders, checking
 * what its calls return, what it logs and what the folder holds afterwards. The fixture opens
 * stores on one folder per test, while a separate raw SQLite connection reads the table behind the
 * store's back or holds a lock against it. Persistence is checked by closing a store, opening
 * another on the same folder and reading again, so the order of close and open matters throughout.
 * Several tests run a table of cases, each planting a fault or a strange file before the store is
 * opened or written to. Failures of the store are expected as return values, error text and log
 * lines.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <regex>
#include <thread>

#include "platform/core/Log.h"
#include "platform/storage/SqlitePreferenceStore.h"
#include "storage/StorageTestSupport.h"

namespace storage {
namespace {

using core::LogCapture;
using core::LogLevel;
using storage_test::FileSizeLimit;
using storage_test::ImmutableFile;
using storage_test::ReadFile;
using storage_test::TempFolder;
using storage_test::WriteFile;

// A second, independent connection: shows what is really in the file, not what the
// store keeps in memory.
class OutsideConnection {
  public:
    // SQLite creates a missing database here, which the foreign-layout case relies on. A
    // constructor cannot use ASSERT, so a failed open is recorded and the object lives on.
    explicit OutsideConnection(const std::string& path) {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) ADD_FAILURE() << "cannot open " << path;
    }
    // Closing also rolls back a transaction still open on this connection, so a lock it holds
    // cannot outlast the object.
    ~OutsideConnection() { sqlite3_close(db_); }
    // The object owns the raw handle; a copy would close the same handle a second time.
    OutsideConnection(const OutsideConnection&) = delete;
    OutsideConnection& operator=(const OutsideConnection&) = delete;

    // The first row's columns joined with '|', or "<none>".
    std::string Query(const std::string& sql) {
        // This text stays in place when the callback never runs, which is how a result with no
        // rows differs from a row holding an empty string.
        std::string row = "<none>";
        char* message = nullptr;
        const int rc = sqlite3_exec(
            db_, sql.c_str(),
            [](void* out, int columns, char** values, char**) {
                // SQLite hands back the pointer passed as the fourth argument, here the address of
                // row; a capturing lambda would not convert to the plain function pointer it
                // wants.
                auto& text = *static_cast<std::string*>(out);
                text.clear();
                // The separator goes before every column but the first, so the columns int and 5
                // become "int|5". An SQL NULL arrives as a null pointer and is written as the word
                // NULL.
                for (int i = 0; i < columns; ++i)
                    text += (i ? "|" : "") + std::string(values[i] ? values[i] : "NULL");
                return 1;  // first row only
            },
            &row, &message);
        // The callback's return of 1 makes sqlite3_exec report SQLITE_ABORT, so for a query that
        // found a row that code means success.
        if (rc != SQLITE_OK && rc != SQLITE_ABORT)
            ADD_FAILURE() << sql << ": " << (message ? message : "");
        // SQLite allocates the message, and also sets one for the deliberate abort; freeing a null
        // pointer does nothing.
        sqlite3_free(message);
        return row;
    }
    // Gives back the outcome without recording a test failure, so callers wrap it in EXPECT_TRUE
    // or ASSERT_TRUE. Any rows are dropped.
    bool Exec(const std::string& sql) {
        return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }

  private:
    sqlite3* db_ = nullptr;
};

class PreferenceStoreTest : public ::testing::Test {
  protected:
    // ASSERT macros need a function returning void, so a failed open is only recorded here and a
    // null store returned. Tests must therefore check the pointer before using it.
    std::unique_ptr<PreferenceStore> OpenStore() {
        std::string error;
        auto store = SqlitePreferenceStore::Open(folder.Path(), &error);
        EXPECT_TRUE(store) << error;
        return store;
    }
    std::string DbPath() const { return folder.File(SqlitePreferenceStore::kFileName); }

    // GoogleTest builds a new fixture for each test, so no test sees another's database. Stores
    // are locals of the test body and are closed before this member is destroyed.
    TempFolder folder;
};

TEST_F(PreferenceStoreTest, MissingKeysReadAsDefaults) {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->HasKey("gameOpenCounter"));
    EXPECT_EQ(store->GetInt("gameOpenCounter"), 0);
    // The fallback passed by the caller wins over the built-in 0, and the call before it must not
    // have stored that 0.
    EXPECT_EQ(store->GetInt("gameOpenCounter", 7), 7);
    EXPECT_EQ(store->GetString("sessionStartTimeStamp"), "");
    EXPECT_EQ(store->GetString("sessionStartTimeStamp", "0"), "0");
    // Checked after the reads on purpose: asking for a missing key with a default must not create
    // an entry.
    EXPECT_TRUE(store->Entries().empty());
}

TEST_F(PreferenceStoreTest, ValuesReadBackExactly) {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    // The two ends of the 32-bit range show a value being narrowed or losing its sign on the way
    // through the database.
    const int32_t ints[] = {0, 1, -1, std::numeric_limits<int32_t>::max(),
                            std::numeric_limits<int32_t>::min()};
    for (int32_t value : ints) {
        store->SetInt("n", value);
        // The default 42 is none of the values written, so a lost write cannot pass for a correct
        // read.
        EXPECT_EQ(store->GetInt("n", 42), value);
    }
    // The empty string must count as a stored value, not as a missing one. The last string is
    // built with an explicit length of 3, since a plain literal would end at its NUL byte and test
    // just "a".
    const std::string strings[] = {"", "0", "1700000000", "caf\xc3\xa9 \"quoted\" 'single'",
                                   std::string("a\0b", 3)};
    for (const std::string& value : strings) {
        store->SetString("s", value);
        EXPECT_EQ(store->GetString("s", "default"), value);
    }
    // Keys are exact: case and near-spellings are other keys.
    store->SetInt("Key", 1);
    EXPECT_FALSE(store->HasKey("key"));
    EXPECT_TRUE(store->HasKey("Key"));
}

TEST_F(PreferenceStoreTest, WrongTypeReadsAsDefault) {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    store->SetString("digits", "12");
    store->SetInt("number", 12);
    EXPECT_EQ(store->GetInt("digits", -5), -5);  // no parsing of string values
    EXPECT_EQ(store->GetString("number", "none"), "none");
    // Reading with the wrong type gives the default, yet the key still exists: HasKey does not
    // look at the type.
    EXPECT_TRUE(store->HasKey("digits"));
    EXPECT_TRUE(store->HasKey("number"));
}

TEST_F(PreferenceStoreTest, OverwriteReplacesValueAndType) {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    store->SetInt("k", 1);
    store->SetInt("k", 2);
    EXPECT_EQ(store->GetInt("k"), 2);
    store->SetString("k", "now text");
    EXPECT_EQ(store->GetString("k"), "now text");
    EXPECT_EQ(store->GetInt("k", -1), -1);
    // Closed explicitly, because assigning the result of OpenStore directly would open the second
    // store before the first was destroyed.
    store = nullptr;

    store = OpenStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetString("k"), "now text");
    // The change from number to text must replace the row. A second row for the same key, one per
    // type, would make this count 2.
    EXPECT_EQ(OutsideConnection(DbPath()).Query("SELECT count(*) FROM prefs"), "1");
}

TEST_F(PreferenceStoreTest, EverythingSurvivesReopen) {
    {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        store->SetInt("numberOfSessionPlayed", 3);
        store->SetInt("p1item9unlocked", 1);
        store->SetString("fristTimePlayedDateStr", "1700000000");
        store->SetInt("negative", -12);
    }
    // The inner block has ended, so the first store is closed and what is read now comes from the
    // file.
    auto store = OpenStore();
    ASSERT_TRUE(store);
    const auto entries = store->Entries();
    // Fatal on a mismatch, because the indexes 0 to 3 below would otherwise run past the end.
    ASSERT_EQ(entries.size(), 4u);
    // Sorted by key, with each value's type kept.
    EXPECT_EQ(entries[0].key, "fristTimePlayedDateStr");
    EXPECT_FALSE(entries[0].IsInt());
    EXPECT_EQ(entries[0].Text(), "1700000000");
    EXPECT_EQ(entries[1].key, "negative");
    EXPECT_TRUE(entries[1].IsInt());
    EXPECT_EQ(entries[1].Text(), "-12");
    EXPECT_EQ(entries[2].key, "numberOfSessionPlayed");
    EXPECT_EQ(entries[3].key, "p1item9unlocked");
    EXPECT_EQ(store->GetInt("numberOfSessionPlayed"), 3);
    EXPECT_EQ(store->GetString("fristTimePlayedDateStr"), "1700000000");
}

// The memory copy must not stand in for the file: another reader sees a write at once,
// while the store is still open.
TEST_F(PreferenceStoreTest, WriteReachesTheDatabaseAtOnce) {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    // Opened before the writes and kept open, so each query below has to see a change made after
    // this connection existed.
    OutsideConnection outside(DbPath());
    store->SetInt("gameOpenCounter", 5);
    EXPECT_EQ(outside.Query("SELECT type, value FROM prefs WHERE key = 'gameOpenCounter'"),
              "int|5");
    // The same key changes type, and both columns must change together: a stale type beside the
    // new text would read "int|five".
    store->SetString("gameOpenCounter", "five");
    EXPECT_EQ(outside.Query("SELECT type, value FROM prefs WHERE key = 'gameOpenCounter'"),
              "string|five");
}

TEST_F(PreferenceStoreTest, RunsInWalMode) {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    store->SetInt("k", 1);
    // WAL mode is recorded in the database file itself, so a connection that never asked for it
    // reports it too.
    EXPECT_EQ(OutsideConnection(DbPath()).Query("PRAGMA journal_mode"), "wal");
}

TEST_F(PreferenceStoreTest, CreatesMissingDataFolder) {
    std::string error;
    // Two levels are missing, data and device inside it, so creating just the last folder would
    // not be enough.
    const std::string nested = folder.File("data/device");
    auto store = SqlitePreferenceStore::Open(nested, &error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->FilePath(), nested + "/prefs.sqlite3");
    EXPECT_TRUE(std::filesystem::exists(store->FilePath()));
}

// A write the database refuses must leave the old value readable, be logged with the
// key and the file, and throw nothing; once the cause is gone, writing works again.
TEST_F(PreferenceStoreTest, FailedWriteKeepsOldValueAndIsLogged) {
    // Each start function brings its fault about and returns the function that ends it, so the
    // loop below can treat all faults alike.
    struct Failure {
        const char* name;
        std::function<std::function<void()>(const std::string& dbPath)> start;  // returns "stop"
    };
    const Failure failures[] = {
        {"disk full",
         [](const std::string&) {
             // std::function needs a copyable callable, so the limit is held through a shared
             // pointer. The returned lambda keeps it in force after this function returns, and
             // resetting the pointer lifts it.
             auto limit = std::make_shared<FileSizeLimit>(0);
             return [limit]() mutable { limit.reset(); };
         }},
        {"another program holds the write lock",
         [](const std::string& dbPath) {
             auto other = std::make_shared<OutsideConnection>(dbPath);
             // IMMEDIATE takes the write lock at once. A plain BEGIN would take none until its
             // first write, and the store's writes would go through.
             EXPECT_TRUE(other->Exec("BEGIN IMMEDIATE"));
             return [other] { EXPECT_TRUE(other->Exec("ROLLBACK")); };
         }},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.name);
        // Each case gets its own folder, so values left by one fault cannot satisfy the checks of
        // the next.
        TempFolder data;
        std::string error;
        auto store = SqlitePreferenceStore::Open(data.Path(), &error);
        ASSERT_TRUE(store) << error;
        store->SetInt("basepricekey", 10);
        store->SetString("sessionStartTimeStamp", "100");

        // Capturing starts after the setup writes, so the count below covers the refused ones.
        LogCapture log;
        auto stop = failure.start(store->FilePath());
        EXPECT_FALSE(store->SetInt("basepricekey", 20));
        EXPECT_FALSE(store->SetString("sessionStartTimeStamp", "200"));
        // A key with no earlier value has nothing to fall back to, so a refused write must leave
        // it absent rather than present with a default.
        EXPECT_FALSE(store->SetInt("brandNew", 1));
        stop();

        EXPECT_EQ(store->GetInt("basepricekey"), 10);
        EXPECT_EQ(store->GetString("sessionStartTimeStamp"), "100");
        EXPECT_FALSE(store->HasKey("brandNew"));
        // One error for each of the three refused calls, with no repeat while the fault lasts.
        EXPECT_EQ(log.Count(LogLevel::Error), 3);
        EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "\"basepricekey\""));
        EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "\"brandNew\""));
        EXPECT_TRUE(log.ContainsAt(LogLevel::Error, store->FilePath()));

        // Uses the same store object, so a refused write must not leave its connection stuck, for
        // instance inside an unfinished transaction.
        EXPECT_TRUE(store->SetInt("basepricekey", 30));
        EXPECT_EQ(store->GetInt("basepricekey"), 30);
        store = nullptr;
        store = SqlitePreferenceStore::Open(data.Path(), &error);
        ASSERT_TRUE(store) << error;
        EXPECT_EQ(store->GetInt("basepricekey"), 30);
        EXPECT_EQ(store->GetString("sessionStartTimeStamp"), "100");
        EXPECT_FALSE(store->HasKey("brandNew"));
    }
}

// Values that only make sense together (an unlock, its price and the record of the coins
// paid for it) go in as one transaction: a full disk, another program's lock or a file
// that cannot be written keeps every one of them out of the file and out of what reads
// give, the store says so, and one error names the keys, the file and the cause. Once the
// cause is gone the same batch is stored whole, its removal included.
TEST_F(PreferenceStoreTest, ABatchIsStoredWholeOrNotAtAll) {
    // The cause is the piece of SQLite's own message that the logged error has to contain.
    struct Fault {
        const char* name;
        const char* cause;
        // Starts the fault on the store's folder (it may open the store anew); returns "stop".
        std::function<std::function<void()>(const std::string& folder,
                                            std::unique_ptr<SqlitePreferenceStore>& store)>
            start;
    };
    const Fault faults[] = {
        {"disk full", "disk I/O error",
         [](const std::string&, std::unique_ptr<SqlitePreferenceStore>&) {
             auto limit = std::make_shared<FileSizeLimit>(0);
             return std::function<void()>([limit]() mutable { limit.reset(); });
         }},
        {"another program holds the write lock", "database is locked",
         [](const std::string&, std::unique_ptr<SqlitePreferenceStore>& store) {
             auto other = std::make_shared<OutsideConnection>(store->FilePath());
             EXPECT_TRUE(other->Exec("BEGIN IMMEDIATE"));
             return std::function<void()>([other] { EXPECT_TRUE(other->Exec("ROLLBACK")); });
         }},
        {"a read-only file", "readonly database",
         [](const std::string& dataFolder, std::unique_ptr<SqlitePreferenceStore>& store) {
             const std::string path = store->FilePath();
             // Must come before the file is made immutable. Closing the last connection to a WAL
             // database copies the journal into the main file, which needs that file to be
             // writable.
             store = nullptr;
             auto readOnly = std::make_shared<ImmutableFile>(path);
             EXPECT_TRUE(readOnly->Set()) << "the file system keeps no immutable flag";
             std::string error;
             // Opening has to succeed although nothing can be written, since the old values must
             // remain readable; the refusal is expected later, from Commit.
             store = SqlitePreferenceStore::Open(dataFolder, &error);
             EXPECT_TRUE(store) << error;
             return std::function<void()>([readOnly]() mutable { readOnly.reset(); });
         }},
    };
    // One change of each kind: a new key, an overwrite from 10 to 20, and a removal, written as
    // nullopt. A partly applied batch would show in at least one of the three checks that follow.
    const std::vector<PreferenceChange> batch = {
        {"p1item2unlocked", 1}, {"basepricekey", 20}, {"pendingPurchaseBalance", std::nullopt}};
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        TempFolder data;
        std::string error;
        auto store = SqlitePreferenceStore::Open(data.Path(), &error);
        ASSERT_TRUE(store) << error;
        store->SetInt("basepricekey", 10);
        store->SetString("pendingPurchaseBalance", "25");

        auto stop = fault.start(data.Path(), store);
        // Checked again because starting the fault may have replaced the store, and that second
        // opening may have failed.
        ASSERT_TRUE(store);
        LogCapture log;
        EXPECT_FALSE(store->Commit(batch));
        EXPECT_FALSE(store->HasKey("p1item2unlocked"));
        EXPECT_EQ(store->GetInt("basepricekey"), 10);
        EXPECT_EQ(store->GetString("pendingPurchaseBalance"), "25");
        // A batch is one operation, so its three changes give one error, where three single writes
        // would give three. ASSERT stops here, as the searches below expect everything in that
        // line.
        ASSERT_EQ(log.Count(LogLevel::Error), 1);
        for (const char* named :
             {"\"p1item2unlocked\"", "\"basepricekey\"", "\"pendingPurchaseBalance\"", fault.cause})
            EXPECT_TRUE(log.ContainsAt(LogLevel::Error, named)) << named;
        EXPECT_TRUE(log.ContainsAt(LogLevel::Error, store->FilePath()));
        stop();
        {
            // Reads the file itself, because the store's answers above could come from its memory.
            // The block closes this connection before the store is reopened.
            OutsideConnection file(store->FilePath());
            EXPECT_EQ(file.Query("SELECT value FROM prefs WHERE key = 'basepricekey'"), "10");
            EXPECT_EQ(file.Query("SELECT count(*) FROM prefs WHERE key = 'p1item2unlocked'"), "0");
        }

        // The retry uses a new store for every fault: in the read-only case the current one was
        // opened while the file could not be written.
        store = nullptr;
        store = SqlitePreferenceStore::Open(data.Path(), &error);
        ASSERT_TRUE(store) << error;
        EXPECT_TRUE(store->Commit(batch));
        // Reopened once more so that the values checked below come from the file and not from the
        // store that committed them.
        store = nullptr;
        store = SqlitePreferenceStore::Open(data.Path(), &error);
        ASSERT_TRUE(store) << error;
        EXPECT_EQ(store->GetInt("p1item2unlocked"), 1);
        EXPECT_EQ(store->GetInt("basepricekey"), 20);
        EXPECT_FALSE(store->HasKey("pendingPurchaseBalance"));
    }
}

// The lock is released after a tenth of the store's busy wait: with a wait of 2000 ms that would
// be 200 ms, leaving 1800 ms to spare. A store that gave up at once would log an error and keep
// 10.
TEST_F(PreferenceStoreTest, AWriteWaitsOutALockThatIsSoonReleased) {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    store->SetInt("basepricekey", 10);
    OutsideConnection other(DbPath());
    ASSERT_TRUE(other.Exec("BEGIN IMMEDIATE"));
    // Another program finishes its transaction a short while into the store's wait.
    std::thread release([&other] {
        std::this_thread::sleep_for(
            std::chrono::milliseconds(SqlitePreferenceStore::kBusyWaitMilliseconds / 10));
        EXPECT_TRUE(other.Exec("COMMIT"));
    });
    LogCapture log;
    store->SetInt("basepricekey", 20);
    // Joined before anything that could leave the test early, since destroying a thread that is
    // still joinable ends the program. It also makes the query below wait for the COMMIT.
    release.join();
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(store->GetInt("basepricekey"), 20);
    EXPECT_EQ(other.Query("SELECT value FROM prefs WHERE key = 'basepricekey'"), "20");
}

// Files that exist but are no usable database are kept under a new name and replaced.
TEST_F(PreferenceStoreTest, UnusableFileIsMovedAsideAndReplaced) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
    };
    const Case cases[] = {
        {"garbage bytes",
         [](const std::string& path) {
             std::string bytes;
             // The phrase has 15 characters, so the file is 4500 bytes long, well past the
             // 100-byte header of an SQLite database.
             for (int i = 0; i < 300; ++i) bytes += "not a database ";
             WriteFile(path, bytes);
         }},
        {"a few bytes", [](const std::string& path) { WriteFile(path, "{\"x\":1}"); }},
        {"garbage with a journal beside it",
         [](const std::string& path) {
             WriteFile(path, std::string(8192, '\x7f'));
             // The journal files belong to the old database. Left under their names, they would
             // lie beside the replacement and could be taken for its own.
             WriteFile(path + "-wal", "old journal");
             WriteFile(path + "-shm", "old index");
         }},
        {"a database with a foreign table layout",
         [](const std::string& path) {
             // This file is sound SQLite, so it opens without complaint, and only a look at the
             // columns of its table shows it is not the store's. The connection closes when the
             // lambda ends, before the bytes are read for comparison.
             OutsideConnection other(path);
             EXPECT_TRUE(other.Exec("CREATE TABLE prefs (name TEXT, amount INTEGER)"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder data;
        const std::string path = data.File(SqlitePreferenceStore::kFileName);
        c.make(path);
        // Taken before the store opens, as afterwards this path holds the replacement.
        const std::string original = ReadFile(path);
        const bool hadWal = std::filesystem::exists(path + "-wal");

        LogCapture log;
        std::string error;
        auto store = SqlitePreferenceStore::Open(data.Path(), &error);
        ASSERT_TRUE(store) << error;
        EXPECT_TRUE(store->Entries().empty());
        store->SetInt("gameOpenCounter", 1);
        EXPECT_EQ(store->GetInt("gameOpenCounter"), 1);

        std::string moved;
        // Matches the moved database but not its companions, because regex_match needs the whole
        // name: prefs.sqlite3.corrupt-1700000000 fits, the same name with -wal at the end does
        // not.
        const std::regex copyName(R"(prefs\.sqlite3\.corrupt-\d{10,})");
        for (const std::string& name : data.Names())
            if (std::regex_match(name, copyName)) moved = data.File(name);
        ASSERT_FALSE(moved.empty()) << "no corrupt copy in the folder";
        // Compared inside EXPECT_TRUE, so a mismatch prints the short message; EXPECT_EQ would
        // print both contents, 8192 bytes each in one case.
        EXPECT_TRUE(ReadFile(moved) == original) << "the copy differs from the file that was moved";
        EXPECT_EQ(std::filesystem::exists(moved + "-wal"), hadWal);
        if (hadWal) {
            EXPECT_EQ(ReadFile(moved + "-wal"), "old journal");
        }
        // The trailing space pins this to the original path. The copy's path starts with the same
        // text but goes on with ".corrupt-", so naming the copy alone would not match.
        EXPECT_TRUE(log.ContainsAt(LogLevel::Error, path + " "));
        EXPECT_TRUE(log.ContainsAt(LogLevel::Error, moved));

        // The second opening must accept the replacement as a good database; if it were moved
        // aside again, the counter would read 0.
        store = nullptr;
        store = SqlitePreferenceStore::Open(data.Path(), &error);
        ASSERT_TRUE(store) << error;
        EXPECT_EQ(store->GetInt("gameOpenCounter"), 1);
    }
}

// A zero-length file is what a crash right after creating the database leaves; SQLite
// reads it as an empty database, and it must not be taken for a broken one.
TEST_F(PreferenceStoreTest, EmptyFileIsAnEmptyStore) {
    WriteFile(DbPath(), "");
    LogCapture log;
    auto store = OpenStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    // The file must still be there under its own name, and the loop below makes sure no copy was
    // put aside.
    EXPECT_EQ(folder.Names().count("prefs.sqlite3"), 1u);
    for (const std::string& name : folder.Names())
        EXPECT_EQ(name.find("corrupt"), std::string::npos) << name;
}

// What stands where the database or its -wal or -shm goes is named with what it is (they
// all used to read "unable to open database file", a FIFO -shm "most likely the disk is
// full"), and left as it is; the start-up stops.
TEST(PreferenceStoreFiles, SomethingElseInPlaceOfAFileOfTheStoreIsNamedWithWhatItIs) {
    // Each makes its thing at the path, in the data folder given.
    using Make = std::function<void(const std::string&, const TempFolder&)>;
    // ASSERT inside these makers leaves just the lambda, not the test, and requires that they
    // return void.
    const Make folderThere = [](const std::string& p, const TempFolder&) {
        std::filesystem::create_directory(p);
    };
    const Make fifoThere = [](const std::string& p, const TempFolder&) {
        ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0);
    };
    // Binding creates the socket's entry in the folder, and closing the descriptor does not remove
    // it, so it is still there when the store opens.
    const Make socketThere = [](const std::string& p, const TempFolder&) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address holds the path in a small fixed array. The strict comparison leaves room for
        // the closing NUL, which comes from the zeroed structure.
        ASSERT_LT(p.size(), sizeof address.sun_path);
        std::copy(p.begin(), p.end(), address.sun_path);
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    };
    // The target exists and is an ordinary file, so the link itself is the reason for the refusal
    // and not a missing target.
    const Make linkToAFile = [](const std::string& p, const TempFolder& data) {
        WriteFile(data.File("elsewhere"), "");
        std::filesystem::create_symlink(data.File("elsewhere"), p);
    };
    const Make linkToAFolder = [](const std::string& p, const TempFolder& data) {
        std::filesystem::create_directory(data.File("elsewhere"));
        std::filesystem::create_symlink(data.File("elsewhere"), p);
    };
    // The expected text is the planted path followed by said: a folder in place of the -wal must
    // give "prefs.sqlite3-wal is a folder, not a file". For links it stops before the target.
    struct Case {
        const char* name;
        const char* file;  // appended to the database's path
        Make make;
        std::string said;  // after the file's path
    };
    const std::vector<Case> cases = {
        {"a folder -wal", "-wal", folderThere, " is a folder, not a file"},
        {"a socket -wal", "-wal", socketThere, " is a socket, not a file"},
        {"a link -wal", "-wal", linkToAFile, " is a symbolic link to "},
        {"a folder -shm", "-shm", folderThere, " is a folder, not a file"},
        {"a FIFO -shm", "-shm", fifoThere, " is a FIFO, not a file"},
        {"a link -shm", "-shm", linkToAFile, " is a symbolic link to "},
        {"a FIFO database", "", fifoThere, ": it is a FIFO, not a file"},
        {"a socket database", "", socketThere, ": it is a socket, not a file"},
        {"a database linked to a folder", "", linkToAFolder, ": it is a symbolic link to "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder data;
        const std::string file = data.File(SqlitePreferenceStore::kFileName) + c.file;
        c.make(file, data);
        // Taken after planting, so it holds the planted thing and any link target. In the -wal and
        // -shm cases no database exists yet, so the comparison also catches one created before the
        // refusal.
        const std::set<std::string> before = data.Names();
        LogCapture log;
        std::string error;
        EXPECT_EQ(SqlitePreferenceStore::Open(data.Path(), &error), nullptr);
        EXPECT_NE(error.find(file + c.said), std::string::npos) << error;
        EXPECT_NE(error.find("move it out of the way"), std::string::npos) << error;
        EXPECT_EQ(data.Names(), before) << "nothing moved, made or removed";
    }
}

TEST(PreferenceStoreFiles, ADatabaseThatCannotBeOpenedIsNamedWithTheSystemsReason) {
    // A link into a folder that is gone: SQLite alone said "unable to open database file".
    TempFolder data;
    const std::string file = data.File(SqlitePreferenceStore::kFileName);
    // A symbolic link may point at nothing. Unlike the linked folder above, there is no target to
    // describe, so the system's reason for the failed open has to explain it.
    std::filesystem::create_symlink(data.File("gone/prefs.sqlite3"), file);
    LogCapture log;
    std::string error;
    EXPECT_EQ(SqlitePreferenceStore::Open(data.Path(), &error), nullptr);
    EXPECT_NE(error.find(file + ": unable to open database file (No such file or directory)"),
              std::string::npos)
        << error;
    // Creating the missing folder to make the link work would be wrong too: the store creates its
    // own data folder, not the place a link leads to.
    EXPECT_FALSE(std::filesystem::exists(data.File("gone"))) << "nothing made";
}

// The three cases fail at different steps: the data folder is itself a file, the data folder would
// have to be made beneath a file, and the folder is fine but the database's name is taken by a
// folder.
TEST_F(PreferenceStoreTest, UnusableFolderGivesNullAndReason) {
    WriteFile(folder.File("plain"), "x");
    std::filesystem::create_directory(DbPath());  // a folder where the database should be
    struct Case {
        std::string dataFolder;
        std::string named;  // what the message must name
    };
    const Case cases[] = {
        {folder.File("plain"), folder.File("plain")},
        {folder.File("plain/data"), folder.File("plain/data")},
        {folder.Path(), DbPath()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataFolder);
        LogCapture log;
        std::string error;
        EXPECT_EQ(SqlitePreferenceStore::Open(c.dataFolder, &error), nullptr);
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        // The path must be in the log as well as in the returned text, so the reason is on record
        // even when a caller drops the error string.
        EXPECT_TRUE(log.ContainsAt(LogLevel::Error, c.named));
    }
    // The folder in the database's place is not somebody's garbage to move.
    EXPECT_TRUE(std::filesystem::is_directory(DbPath()));
    // An exact comparison, so a renamed copy, a journal or any other leftover of the three
    // attempts would fail it.
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"plain", "prefs.sqlite3"}));
}

}  // namespace
}  // namespace storage
