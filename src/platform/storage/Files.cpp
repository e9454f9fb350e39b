#include "platform/storage/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/core/Log.h"

namespace storage {
namespace {

std::string ErrnoText(int err) {
    return std::error_code(err, std::generic_category()).message();
}

bool WriteAll(int fd, const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

std::atomic<uint64_t> writes{0};

bool ExistsNoFollow(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

}  // namespace

std::string Files::PathJoin(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    if (b.front() == '/') return b;
    if (a.back() == '/') return a + b;
    return a + "/" + b;
}

bool Files::Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

std::string Files::WhatIsThere(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return "";
    if (S_ISDIR(info.st_mode)) return "a folder";
    if (S_ISFIFO(info.st_mode)) return "a FIFO";
    if (S_ISSOCK(info.st_mode)) return "a socket";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "a device";
    if (S_ISLNK(info.st_mode)) {
        std::error_code ec;
        const std::filesystem::path target = std::filesystem::read_symlink(path, ec);
        return ec ? "a symbolic link" : "a symbolic link to " + target.string();
    }
    return "not a regular file";
}

bool Files::ReadText(const std::string& path, std::string& out, std::string& error) {
    return ReadText(path, out, error, ReadLimits{});
}

bool Files::ReadText(const std::string& path, std::string& out, std::string& error,
                     const ReadLimits& limits) {
    // Non-blocking, so that opening a FIFO nobody writes to returns at once; for a regular
    // file the flag changes nothing.
    const int flags = O_RDONLY | O_CLOEXEC | (limits.regularFileOnly ? O_NONBLOCK : 0);
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        error = "cannot open " + path + ": " + ErrnoText(errno);
        return false;
    }
    auto fail = [&](std::string why) {
        ::close(fd);
        error = std::move(why);
        return false;
    };
    struct stat info {};
    if (::fstat(fd, &info) != 0) return fail("cannot read " + path + ": " + ErrnoText(errno));
    if (limits.regularFileOnly && !S_ISREG(info.st_mode))
        return fail("cannot read " + path + ": not a regular file");
    const std::string tooLarge =
        "cannot read " + path + ": larger than " + std::to_string(limits.maxBytes) + " bytes";
    if (S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) > limits.maxBytes)
        return fail(tooLarge);
    std::string text;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot read " + path + ": " + ErrnoText(errno));
        }
        // A file that grows while it is read, or a device that never ends.
        if (text.size() + static_cast<size_t>(n) > limits.maxBytes) return fail(tooLarge);
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    out = std::move(text);
    return true;
}

bool Files::WriteTextAtomic(const std::string& path, const std::string& text, std::string& error) {
    // Beside the target, so the rename stays within one file system and is atomic.
    std::string temp = path + ".tmp-XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = "cannot write " + path + ": cannot create a temporary file: " + ErrnoText(errno);
        return false;
    }
    auto abandon = [&](const char* step) {
        const int err = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        error = "cannot write " + path + ": " + step + ": " + ErrnoText(err);
        return false;
    };
    // mkstemp makes the file private; the save file is an ordinary file of the user's.
    if (::fchmod(fd, 0644) != 0) return abandon("setting the temporary file's mode failed");
    if (!WriteAll(fd, text)) return abandon("writing the temporary file failed");
    if (::fsync(fd) != 0) return abandon("syncing the temporary file failed");
    const int closing = fd;
    fd = -1;
    if (::close(closing) != 0) return abandon("closing the temporary file failed");
    if (::rename(temp.c_str(), path.c_str()) != 0)
        return abandon("renaming the temporary file failed");
    ++writes;
    // The content was on disk before the rename, so after a power cut the file holds
    // either the old or the new text. The folder itself is not synced: that would only
    // make the newest write survive, at the cost of a second flush on every coin change.
    return true;
}

bool Files::Rename(const std::string& from, const std::string& to, std::string& error) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        error = "cannot rename " + from + " to " + to + ": " + ErrnoText(errno);
        return false;
    }
    ++writes;
    return true;
}

std::string Files::MoveAside(const std::string& path, const std::string& suffix,
                             std::string& error) {
    std::string target = path + suffix;
    for (int n = 1; ExistsNoFollow(target); ++n) target = path + suffix + "." + std::to_string(n);
    if (!Rename(path, target, error)) return "";
    return target;
}

bool Files::EnsureWritableFolder(const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "no folder given";
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) {
        error = "cannot create folder " + path + ": " + ec.message();
        return false;
    }
    if (!std::filesystem::is_directory(path, ec)) {
        error = "cannot use " + path + " as a folder: it is not a folder";
        return false;
    }
    std::string probe = PathJoin(path, ".write-probe-XXXXXX");
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        error = "folder " + path + " is not writable: " + ErrnoText(errno);
        return false;
    }
    ::close(fd);
    if (::unlink(probe.c_str()) != 0) {
        error = "folder " + path + " does not let files be removed: " + ErrnoText(errno);
        return false;
    }
    return true;
}

uint64_t Files::WriteCount() {
    return writes.load();
}

namespace {

// The names mkstemp gives: a fixed start and six letters or digits.
bool IsMkstempName(const std::string& name, std::string_view start) {
    constexpr size_t kRandom = 6;
    if (name.size() != start.size() + kRandom || name.compare(0, start.size(), start) != 0)
        return false;
    return std::all_of(name.end() - kRandom, name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

bool IsTemporaryName(const std::string& name, const std::vector<std::string>& written) {
    if (IsMkstempName(name, ".write-probe-")) return true;
    return std::any_of(written.begin(), written.end(), [&](const std::string& target) {
        return !target.empty() && IsMkstempName(name, target + ".tmp-");
    });
}

}  // namespace

int Files::RemoveStaleTemporaries(const std::string& folder,
                                  const std::vector<std::string>& written, std::string& error) {
    int removed = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!IsTemporaryName(name, written) || !it->is_regular_file(ec) || it->is_symlink(ec))
            continue;
        if (::unlink(it->path().c_str()) == 0) {
            ++removed;
        } else if (error.empty()) {
            error = "cannot remove " + it->path().string() + ": " + ErrnoText(errno);
        }
    }
    if (ec && error.empty()) error = "cannot list folder " + folder + ": " + ec.message();
    return removed;
}

}  // namespace storage
