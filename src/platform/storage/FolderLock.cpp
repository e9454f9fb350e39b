#include "platform/storage/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/storage/Files.h"

namespace storage {

std::unique_ptr<FolderLock> FolderLock::Acquire(const std::string& folder, std::string& error) {
    const std::string path = Files::PathJoin(folder, kFileName);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        error = "cannot open the lock file " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        if (why != EWOULDBLOCK) {
            error = "cannot lock " + path + ": " + std::strerror(why);
            ::close(fd);
            return nullptr;
        }
        // The holder wrote its process id into the file.
        char pid[32] = {};
        const ssize_t n = ::pread(fd, pid, sizeof pid - 1, 0);
        std::string holder(pid, n > 0 ? static_cast<size_t>(n) : 0);
        while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' '))
            holder.pop_back();
        error = "another copy of the game" +
                (holder.empty() ? std::string() : " (process " + holder + ")") +
                " is running on the data folder " + folder +
                "; close it first, or choose another folder with --data-dir DIR";
        ::close(fd);
        return nullptr;
    }
    // For the message above in the next copy; the lock holds whatever this write does.
    const std::string self = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, self.data(), self.size(), 0);
    }
    return std::unique_ptr<FolderLock>(new FolderLock(fd));
}

FolderLock::~FolderLock() {
    // Closing releases the lock; the file stays, so that no copy locks a file another has
    // just unlinked.
    ::close(fd_);
}

}  // namespace storage
