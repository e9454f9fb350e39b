/*
 * Turns the preference map and the regular files under the data folder into one JSON text, and
 * such a text back into both. Open restores the kept text and then records a baseline of file
 * stamps and write count. The setters touch memory alone and raise dirty_; Flush does the lasting
 * work. It goes from cheap to costly: flag, count and stamps first, then the serialized text
 * against written_, and last the write to the area. The baseline moves forward when the area is
 * known to hold the current text.
 */
#include "platform/storage/SnapshotStore.h"

#include <sys/stat.h>

#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>
#include <vector>

#include "platform/core/Log.h"
#include "platform/storage/Files.h"
#include "platform/storage/JsonRecord.h"

namespace storage {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF): what a
// JSON string can hold as it is.
bool IsUtf8(const std::string& text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        int more = 0;
        // `least` is the smallest code point that needs this many bytes. The bytes C0 AF decode to
        // 0x2F, below the 0x80 of a two-byte form, and are refused as overlong.
        uint32_t code = 0, least = 0;
        if (c < 0x80) {
            ++p;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            more = 1, code = c & 0x1F, least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2, code = c & 0x0F, least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3, code = c & 0x07, least = 0x10000;
        } else {
            return false;
        }
        // Refuses a sequence cut off by the end of the text, which also keeps p[i] below inside
        // it: a lead byte with more = 2 needs three bytes left.
        if (end - p <= more) return false;
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            code = code << 6 | (p[i] & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        p += more + 1;
    }
    return true;
}

// A path the snapshot may name: relative, inside the data folder, in plain steps.
bool IsPlainRelativePath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.back() == '/') return false;
    size_t start = 0;
    // Walks the path step by step: "a/b.txt" gives "a" and "b.txt", while "a//b" gives an empty
    // step and is refused.
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string step =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (step.empty() || step == "." || step == "..") return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    // System calls end a name at a NUL, so the file opened would not be the one whose steps were
    // checked.
    return path.find('\0') == std::string::npos;
}

}  // namespace

SnapshotStore::SnapshotStore(std::string folder, KeyValueArea& area, std::string key)
    : folder_(std::move(folder)), area_(area), key_(std::move(key)) {}

std::unique_ptr<SnapshotStore> SnapshotStore::Open(const std::string& dataFolder,
                                                   KeyValueArea& area, const std::string& key,
                                                   std::string* error) {
    std::string why;
    auto fail = [&](std::string message) -> std::unique_ptr<SnapshotStore> {
        core::Log::Error(message);
        if (error) *error = std::move(message);
        return nullptr;
    };
    if (!Files::EnsureWritableFolder(dataFolder, why)) return fail(why);
    std::optional<std::string> kept;
    // The constructor is private, out of reach of std::make_unique.
    std::unique_ptr<SnapshotStore> store(new SnapshotStore(dataFolder, area, key));
    if (!area.Read(key, kept, why)) {
        // A page whose storage the player turned off: the game is still worth playing. What
        // the area may hold was never read, so nothing is written over it.
        core::Log::Errorf(
            "cannot read the progress \"{}\" from {}: {}; the game plays on, and nothing of "
            "this session is kept",
            key, area.Describe(), why);
        store->keeping_ = false;
    } else if (kept) {
        std::string problem;
        if (!store->Restore(*kept, problem, why)) {
            // Restore puts a bad snapshot in `problem` and a failed file write in `why`. The
            // second means the folder cannot be filled, so Open gives up and leaves the kept value
            // alone.
            if (!why.empty()) return fail(why);
            // Starting afresh loses the progress, which is better than never saving any again;
            // the unreadable value stays there for a later look.
            const std::string aside = key + kCorruptSuffix;
            std::string asideError;
            if (area.Write(aside, *kept, asideError))
                core::Log::Warningf(
                    "the progress \"{}\" in {} cannot be read ({}); it is kept as \"{}\" and the "
                    "game starts afresh",
                    key, area.Describe(), problem, aside);
            else
                core::Log::Warningf(
                    "the progress \"{}\" in {} cannot be read ({}) nor kept aside ({}); the game "
                    "starts afresh",
                    key, area.Describe(), problem, asideError);
            store->values_.clear();
            store->dirty_ = true;  // the next flush replaces it
        } else {
            // Lets Flush recognise an unchanged snapshot and spare the area a write.
            store->written_ = *kept;
        }
    }
    // The baseline is taken after Restore, so the files it has just written do not count as
    // changes at the first Flush.
    store->stamps_ = store->Scan();
    store->filesWritten_ = Files::WriteCount();
    return store;
}

// False with `problem` set when the text is no usable snapshot, or with `error` set when a file
// could not be written. Preferences are replaced last, so either failure leaves values_ as it was.
bool SnapshotStore::Restore(const std::string& text, std::string& problem, std::string& error) {
    json root;
    if (!ParseJson(text, root, problem)) return false;
    // The object test comes first because value() throws on any other JSON type. A missing
    // "format" reads as null, which equals no string.
    if (!root.is_object() || root.value("format", json()) != kFormat) {
        problem = std::string("not a snapshot of this game (no \"format\": \"") + kFormat + "\")";
        return false;
    }
    if (root.value("version", json()) != kVersion) {
        problem = "snapshot version " + root.value("version", json()).dump() +
                  ", this game reads " + std::to_string(kVersion);
        return false;
    }
    // A missing section counts as empty, but one of the wrong type, null included, is refused
    // below.
    const json prefs = root.value("prefs", json::object());
    const json files = root.value("files", json::object());
    if (!prefs.is_object() || !files.is_object()) {
        problem = "\"prefs\" and \"files\" should be objects";
        return false;
    }
    // Everything is checked before anything is applied: a bad snapshot changes nothing.
    std::map<std::string, Value, std::less<>> values;
    for (const auto& [key, value] : prefs.items()) {
        // The range is tested in 64 bits before narrowing: 2147483647 is taken, 2147483648 is
        // refused rather than wrapped. A number written as 1.0 is no integer here and is refused
        // too.
        if (value.is_string()) {
            values.emplace(key, value.get<std::string>());
        } else if (value.is_number_integer() &&
                   value.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                   value.get<int64_t>() <= std::numeric_limits<int32_t>::max()) {
            values.emplace(key, static_cast<int32_t>(value.get<int64_t>()));
        } else {
            problem = "preference \"" + key + "\" should be a 32-bit integer or a string, found " +
                      value.dump();
            return false;
        }
    }
    // This pass checks names and contents alone; writing waits for the loop after it, so a bad
    // last entry cannot leave earlier files behind.
    for (const auto& [path, content] : files.items()) {
        if (!IsPlainRelativePath(path)) {
            problem = "file name \"" + path + "\" is not a plain path inside the data folder";
            return false;
        }
        if (!content.is_string()) {
            problem = "file \"" + path + "\" should hold a string";
            return false;
        }
    }
    for (const auto& [path, content] : files.items()) {
        const std::string target = Files::PathJoin(folder_, path);
        std::error_code ec;
        // A name such as "a/b.txt" needs folder "a" first.
        fs::create_directories(fs::path(target).parent_path(), ec);
        if (!Files::WriteTextAtomic(target, content.get<std::string>(), error)) return false;
    }
    values_ = std::move(values);
    return true;
}

// True means held in memory; whether the value lasts is told by Flush. Setting the same value
// again also raises dirty_, which costs one Serialize but no write, as the text comes out equal.
bool SnapshotStore::SetInt(const std::string& key, int32_t value) {
    Keep(key, value);
    dirty_ = true;
    return true;
}

bool SnapshotStore::SetString(const std::string& key, const std::string& value) {
    Keep(key, value);
    dirty_ = true;
    return true;
}

bool SnapshotStore::Commit(const std::vector<PreferenceChange>& changes) {
    KeepAll(changes);
    dirty_ = true;
    return true;
}

// Stamps the regular files at any depth. lstat does not follow links, so a symbolic link is passed
// over like a folder.
SnapshotStore::Stamps SnapshotStore::Scan() const {
    Stamps stamps;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder_, ec), end; !ec && it != end;
         it.increment(ec)) {
        struct stat info {};
        if (::lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        // Keys are relative with '/' between steps, the form IsPlainRelativePath expects:
        // "data/a/b.txt" in folder "data" becomes "a/b.txt".
        Stamp& s = stamps[it->path().lexically_relative(folder_).generic_string()];
        // A file replaced by renaming another over it gets a new inode, which shows the change
        // even when size and time are equal.
        s.inode = static_cast<uint64_t>(info.st_ino);
        s.size = static_cast<uint64_t>(info.st_size);
        s.modifiedNs =
            static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    }
    return stamps;
}

std::string SnapshotStore::Serialize(const Stamps& stamps) {
    // Starts as an object so that an empty section is written as {} and not null, which Restore
    // refuses. nlohmann::json keeps keys sorted, so equal state gives equal text, and Flush relies
    // on that comparison.
    json prefs = json::object();
    for (const auto& [key, value] : values_) {
        if (const auto* number = std::get_if<int32_t>(&value))
            prefs[key] = *number;
        else
            prefs[key] = std::get<std::string>(value);
    }
    json files = json::object();
    for (const auto& [path, stamp] : stamps) {
        std::string content, error;
        if (!Files::ReadText(Files::PathJoin(folder_, path), content, error)) {
            // Gone between the scan and now (a temporary file renamed away).
            continue;
        }
        // dump() throws on a string that is not UTF-8, so such content stays out. A name Restore
        // would refuse stays out too, as it would make the whole snapshot unreadable.
        if (!IsUtf8(content) || !IsPlainRelativePath(path)) {
            // insert tells whether the path is new to the set, so later flushes do not repeat the
            // warning.
            if (skipped_.insert(path).second)
                core::Log::Warningf(
                    "{}: not kept with the progress in {} (only UTF-8 text files are)",
                    Files::PathJoin(folder_, path), area_.Describe());
            continue;
        }
        files[path] = std::move(content);
    }
    json root = json::object();
    root["format"] = kFormat;
    root["version"] = kVersion;
    root["prefs"] = std::move(prefs);
    root["files"] = std::move(files);
    return root.dump();
}

bool SnapshotStore::Flush() {
    if (!keeping_) return false;
    // Counts down after a refusal: with retryIn_ at 60, the next 59 calls return here and the 60th
    // tries again.
    if (failing_ && --retryIn_ > 0) return false;
    Stamps stamps = Scan();
    const uint64_t filesWritten = Files::WriteCount();
    // Stamps also catch files changed by other means than Files. While failing_ is set, unchanged
    // state is no reason to return true, since the last attempt was refused.
    if (!failing_ && !dirty_ && filesWritten == filesWritten_ && stamps == stamps_) return true;

    const std::string text = Serialize(stamps);
    // Equal text needs no write, for example when a file was rewritten with the same content; the
    // baseline below still moves on, so the next Flush can stop early.
    if (text != written_) {
        std::string error;
        if (!area_.Write(key_, text, error)) {
            if (!failing_)
                core::Log::Errorf(
                    "cannot keep the progress \"{}\" in {}: {}; the last progress kept stays "
                    "there, and keeping it is tried again",
                    key_, area_.Describe(), error);
            // dirty_, written_ and the baseline stay as they were, so the pending change is still
            // seen as pending at the next try.
            failing_ = true;
            retryIn_ = kRetryAfterFlushes;
            return false;
        }
        if (failing_) core::Log::Infof("the progress \"{}\" is kept again", key_);
        written_ = text;
        ++writes_;
    }
    failing_ = false;
    dirty_ = false;
    // Stores the count read before Serialize, not a fresh one, so that it belongs to the state
    // that was scanned.
    filesWritten_ = filesWritten;
    stamps_ = std::move(stamps);
    return true;
}

}  // namespace storage
