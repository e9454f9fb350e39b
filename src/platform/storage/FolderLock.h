#pragma once
// One copy of the game per data folder. Two copies on the same folder would each keep the
// wallet in memory and write it back over the other's, losing coins; so the second one
// stops at start-up. The lock is the kernel's advisory lock on the folder itself, held by
// its open descriptor, so deleting or replacing a file in it cannot undo the lock; it goes
// with the process, however the process ends, and leaves nothing stale behind. The file
// "orderup.lock" beside it names the process that holds the folder.

#include <memory>
#include <string>

namespace storage {

class FolderLock {
  public:
    static constexpr const char* kFileName = "orderup.lock";

    // The lock, or nullptr with an error that names the folder (and the process that
    // holds it, when known).
    static std::unique_ptr<FolderLock> Acquire(const std::string& folder, std::string& error);

    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

  private:
    FolderLock(int folderFd, int noteFd) : folderFd_(folderFd), noteFd_(noteFd) {}
    int folderFd_;
    int noteFd_;
};

}  // namespace storage
