#pragma once
// File access for the data folder. Nothing here throws: every operation that can fail
// returns false (or an empty path) and says why in `error`, naming the path, so that a
// full or broken storage never takes the game down.

#include <cstdint>
#include <string>
#include <vector>

namespace storage {

class Files {
  public:
    // Joins a folder and a name with one '/'. An absolute b stands alone, an empty side
    // gives the other, so joining never invents a root or doubles a separator.
    static std::string PathJoin(const std::string& a, const std::string& b);

    static bool Exists(const std::string& path);

    // What stands at path when it is no regular file, for a message: "a folder", "a FIFO",
    // "a socket", "a device", "a symbolic link to TARGET"; "" for a regular file or nothing.
    static std::string WhatIsThere(const std::string& path);

    struct ReadLimits {
        // A larger file is refused rather than read into memory.
        size_t maxBytes = 16u << 20;
        // Refuses FIFOs, devices and sockets: reading one could block start-up for good
        // (a FIFO without a writer) or never end (/dev/zero). False lets a pipe another
        // process writes through too (a shell's `<(...)`, standard input), never a named
        // FIFO, which may have no writer at all. A read that a signal interrupts ends the
        // read with an error instead of waiting on.
        bool regularFileOnly = true;
    };

    // Reads the whole file as bytes (no newline translation), within `limits`; the error
    // names the path and what was wrong.
    static bool ReadText(const std::string& path, std::string& out, std::string& error);
    // `openError`, when given, gets the system's error number of an open that failed (0
    // for any other failure): a file closed to this process (EACCES) is not a broken one.
    static bool ReadText(const std::string& path, std::string& out, std::string& error,
                         const ReadLimits& limits, int* openError = nullptr);

    // Adds text at the end of a regular file, creating it when missing. Anything else at
    // path (a FIFO, whose opening would wait for a reader, a folder, a device) is refused,
    // named in the error with what it is, and left as it is.
    static bool AppendText(const std::string& path, const std::string& text, std::string& error);

    // Replaces the file so that, whatever happens (failed write, crash, power cut), it
    // holds either its old content or the new one: the text goes to a temporary file in
    // the same folder (path + ".tmp-" and six characters), is synced and renamed over the
    // target. On failure the temporary file is removed and the target is left as it was;
    // a process killed mid-write leaves its temporary file behind (see below).
    static bool WriteTextAtomic(const std::string& path, const std::string& text,
                                std::string& error);

    // Renames from to to, replacing a file already at to.
    static bool Rename(const std::string& from, const std::string& to, std::string& error);

    // Renames path to path + suffix, keeps the broken file for a later look instead of
    // deleting it. When that name is taken it adds ".1", ".2", ... so an older copy is
    // never overwritten. Returns the new path, or "" (and error) when nothing was moved.
    static std::string MoveAside(const std::string& path, const std::string& suffix,
                                 std::string& error);

    // Removes the temporary files that writes of a process killed mid-write left in the
    // folder: ours only, regular files named exactly as WriteTextAtomic names them for one
    // of `written` (the names of the files the caller writes there, e.g. "levels.json"
    // gives "levels.json.tmp-" and six letters or digits) and as EnsureWritableFolder
    // names its probe. Anything else, whatever it looks like, is the player's. Call it
    // while no other process writes there. Returns how many went; the error names the
    // first that could not be removed.
    static int RemoveStaleTemporaries(const std::string& folder,
                                      const std::vector<std::string>& written, std::string& error);

    // Creates the folder with its parents when missing and proves it writable by creating
    // and removing a probe file (permission bits alone do not tell: read-only mounts, full
    // disks, and root ignoring them).
    static bool EnsureWritableFolder(const std::string& path, std::string& error);

    // Files written or renamed through this class so far, in the whole program: a store
    // that keeps the data folder elsewhere (SnapshotStore) learns from it that a file
    // changed even when its size and time stamp did not.
    static uint64_t WriteCount();
};

}  // namespace storage
