#pragma once
// The player's progress where the only lasting storage keeps one whole text value at a
// time (a browser's localStorage): every preference and every file of the data folder go
// together into one snapshot under one key of a KeyValueArea. The game writes its files
// into the data folder as it does anywhere else (a folder in memory in the browser), and
// the loop calls Flush after each frame, which writes a new snapshot when something
// changed. The area replaces a value in one step, so after a reload the progress is that
// of one flush or of the next, never a mix of the two: the promise the desktop keeps with
// its database and its atomic file writes.
//
// Reads are served from memory. Failures are logged, never thrown. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/storage/KeyValueArea.h"
#include "platform/storage/MemoryPreferenceStore.h"

namespace storage {

class SnapshotStore final : public MemoryPreferenceStore {
  public:
    // The snapshot's own marks: a value without them is no snapshot of this game.
    static constexpr const char* kFormat = "orderup-progress";
    static constexpr int kVersion = 1;
    // A snapshot that cannot be read back is kept under its key with this suffix.
    static constexpr const char* kCorruptSuffix = ".corrupt";
    // After a refused write, the flushes that pass before the next try (about a second
    // of frames), so a full storage is not asked again at every frame.
    static constexpr int kRetryAfterFlushes = 60;

    // Creates the data folder when missing and restores the snapshot kept under `key`:
    // its files into the folder, its preferences into the store. A value there that is no
    // readable snapshot (damaged, or not this game's) is kept aside under key + ".corrupt"
    // and the game starts afresh, as the desktop moves a broken database aside. An area
    // that cannot be read at all (the browser's storage turned off) is said once, and the
    // game starts afresh keeping nothing: Flush never writes over what the area holds.
    // nullptr and a message in *error when the folder cannot be used.
    static std::unique_ptr<SnapshotStore> Open(const std::string& dataFolder, KeyValueArea& area,
                                               const std::string& key,
                                               std::string* error = nullptr);

    bool SetInt(const std::string& key, int32_t value) override;
    bool SetString(const std::string& key, const std::string& value) override;
    // Whole by the nature of the snapshot: the batch goes into memory at once, and the
    // next Flush writes it in one step with whatever else the frame changed.
    bool Commit(const std::vector<PreferenceChange>& changes) override;

    // Writes a snapshot when a preference or a file of the data folder changed since the
    // last one. False when the area refused it (logged once until a write succeeds): the
    // area still holds the last snapshot, and a later Flush tries again. Always false, and
    // nothing written, when the area could not be read at Open.
    bool Flush();

    // Snapshots written since Open.
    uint64_t Writes() const { return writes_; }
    const std::string& Key() const { return key_; }
    const std::string& DataFolder() const { return folder_; }

  private:
    // What tells a file's change without reading it.
    struct Stamp {
        uint64_t inode = 0, size = 0;
        int64_t modifiedNs = 0;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    using Stamps = std::map<std::string, Stamp>;

    SnapshotStore(std::string folder, KeyValueArea& area, std::string key);
    bool Restore(const std::string& text, std::string& problem, std::string& error);
    Stamps Scan() const;
    // The snapshot of the preferences and of the files named in `stamps`; a file whose
    // content is not UTF-8 text is left out (and warned about once).
    std::string Serialize(const Stamps& stamps);

    std::string folder_;
    KeyValueArea& area_;
    std::string key_;
    bool dirty_ = false;
    uint64_t filesWritten_ = 0;  // Files::WriteCount() at the last snapshot
    Stamps stamps_;
    std::string written_;  // the snapshot the area holds
    uint64_t writes_ = 0;
    bool keeping_ = true;  // false: the area could not be read, so it is never written
    bool failing_ = false;
    int retryIn_ = 0;
    std::set<std::string> skipped_;  // files already warned about
};

}  // namespace storage
