#include "platform/storage/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifndef __EMSCRIPTEN__
#include <sys/vfs.h>
#endif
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

// write may take only part of the text: of 10 bytes it may accept 4, and the loop then offers the
// remaining 6. On failure errno is left as write set it, for the caller to report.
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

// Raised only after a rename has succeeded. Failed writes, the folder probe and removed
// temporaries do not count.
std::atomic<uint64_t> writes{0};

// A pipe without a name (a shell's `<(...)`, a standard input piped from a command) has a
// writer of its own: unlike a named FIFO, it is made together with the process that
// writes it.
bool IsPipe(int fd, const struct stat& info) {
#ifdef __EMSCRIPTEN__
    // A page has no other processes to pipe from.
    (void)fd;
    (void)info;
    return false;
#else
    constexpr long kPipeFileSystem = 0x50495045;  // "PIPE": the kernel's pipefs
    struct statfs where {};
    return S_ISFIFO(info.st_mode) && ::fstatfs(fd, &where) == 0 && where.f_type == kPipeFileSystem;
#endif
}

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a regular file";
}

// Looks at the link itself, so a symbolic link whose target is gone still counts as a taken name.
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
    if (S_ISLNK(info.st_mode)) {
        std::error_code ec;
        const std::filesystem::path target = std::filesystem::read_symlink(path, ec);
        return ec ? "a symbolic link" : "a symbolic link to " + target.string();
    }
    return KindOf(info.st_mode);
}

bool Files::ReadText(const std::string& path, std::string& out, std::string& error) {
    return ReadText(path, out, error, ReadLimits{});
}

bool Files::ReadText(const std::string& path, std::string& out, std::string& error,
                     const ReadLimits& limits, int* openError) {
    if (openError) *openError = 0;
    // Non-blocking, so that opening a FIFO nobody writes to returns at once; for a regular
    // file the flag changes nothing.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int why = errno;
        if (openError) *openError = why;
        error = "cannot open " + path + ": " + ErrnoText(why);
        return false;
    }
    auto fail = [&](std::string why) {
        ::close(fd);
        error = std::move(why);
        return false;
    };
    struct stat info {};
    if (::fstat(fd, &info) != 0) return fail("cannot read " + path + ": " + ErrnoText(errno));
    if (!S_ISREG(info.st_mode)) {
        if (limits.regularFileOnly || !IsPipe(fd, info))
            return fail("cannot read " + path + ": not a regular file");
        // A pipe's writer is a process of the caller's: wait for what it writes.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
            return fail("cannot read " + path + ": " + ErrnoText(errno));
    }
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
            // A stop signal: whoever sent it wants the game to end, not to wait on.
            if (errno == EINTR) return fail("cannot read " + path + ": interrupted by a signal");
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

bool Files::AppendText(const std::string& path, const std::string& text, std::string& error) {
    // Non-blocking: opening a FIFO for writing would wait for a reader, for good.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int why = errno;
        if (fd >= 0) ::close(fd);
        // What a link leads to is what would have been written.
        struct stat there {};
        error = "cannot append to " + path + ": " +
                (::stat(path.c_str(), &there) == 0 && !S_ISREG(there.st_mode)
                     ? "it is " + KindOf(there.st_mode) + ", not a regular file"
                     : ErrnoText(fd >= 0 ? EINVAL : why));
        return false;
    }
    const bool written = WriteAll(fd, text);
    const int why = errno;
    if (::close(fd) != 0 || !written) {
        error = "cannot append to " + path + ": " + ErrnoText(written ? errno : why);
        return false;
    }
    return true;
}

bool Files::WriteTextAtomic(const std::string& path, const std::string& text, std::string& error) {
    // Beside the target, so the rename stays within one file system and is atomic.
    std::string temp = path + ".tmp-XXXXXX";
    // mkstemp replaces the X's in place, so from here on temp holds the real name that unlink and
    // rename need.
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = "cannot write " + path + ": cannot create a temporary file: " + ErrnoText(errno);
        return false;
    }
    auto abandon = [&](const char* step) {
        // Saved first, because close and unlink may overwrite errno before the message is built.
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
    // Cleared before closing, so that abandon, which sees fd by reference, does not close the same
    // descriptor a second time.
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
    // With path "a" and suffix ".bad", the names tried are "a.bad", "a.bad.1", "a.bad.2". The
    // check matters because Rename would replace a file already there.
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
