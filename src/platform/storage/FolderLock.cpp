#include "platform/storage/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/storage/Files.h"

namespace storage {
namespace {

// The lock file only says who holds the folder; a FIFO or a device in its place must not
// hold start-up, nor a link take the note somewhere else.
int OpenNote(const std::string& path, int flags, std::string& error) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    const int why = errno;
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) return fd;
    if (fd >= 0) ::close(fd);
    const std::string what = Files::WhatIsThere(path);
    error = "cannot use the lock file " + path + ": " +
            (!what.empty() ? "it is " + what + ", not a file; remove it"
                           : std::string(std::strerror(fd >= 0 ? EINVAL : why)));
    return -1;
}

std::string Holder(const std::string& path) {
    std::string ignored;
    const int fd = OpenNote(path, O_RDONLY, ignored);
    if (fd < 0) return "";
    char pid[32] = {};
    const ssize_t n = ::pread(fd, pid, sizeof pid - 1, 0);
    ::close(fd);
    std::string holder(pid, n > 0 ? static_cast<size_t>(n) : 0);
    while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) holder.pop_back();
    return holder;
}

std::string HeldBy(const std::string& folder, const std::string& note) {
    const std::string holder = Holder(note);
    return "another copy of the game" +
           (holder.empty() ? std::string() : " (process " + holder + ")") +
           " is running on the data folder " + folder +
           "; close it first, or choose another folder with --data-dir DIR";
}

}  // namespace

std::unique_ptr<FolderLock> FolderLock::Acquire(const std::string& folder, std::string& error) {
    const std::string path = Files::PathJoin(folder, kFileName);
    // The folder itself is what is locked: a file in it can be deleted or replaced while a
    // copy runs, and a second copy would then lock the new one and start.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        error = "cannot open the data folder " + folder + " to lock it (" + path +
                "): " + std::strerror(errno);
        return nullptr;
    }
    if (::flock(folderFd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        error = why == EWOULDBLOCK
                    ? HeldBy(folder, path)
                    : "cannot lock the data folder " + folder + ": " + std::strerror(why);
        ::close(folderFd);
        return nullptr;
    }
    const int fd = OpenNote(path, O_RDWR | O_CREAT, error);
    if (fd < 0) {
        ::close(folderFd);
        return nullptr;
    }
    // Builds before the folder lock locked only this file; one of them may run here still.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        error = why == EWOULDBLOCK ? HeldBy(folder, path)
                                   : "cannot lock " + path + ": " + std::strerror(why);
        ::close(fd);
        ::close(folderFd);
        return nullptr;
    }
    // For the message above in the next copy; the lock holds whatever this write does.
    const std::string self = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, self.data(), self.size(), 0);
    }
    return std::unique_ptr<FolderLock>(new FolderLock(folderFd, fd));
}

FolderLock::~FolderLock() {
    // Closing releases the locks; the file stays, so that no copy of an earlier build locks
    // a file another has just unlinked.
    ::close(noteFd_);
    ::close(folderFd_);
}

}  // namespace storage
