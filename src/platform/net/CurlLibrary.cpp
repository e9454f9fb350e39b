/*
 * Opens libcurl at run time, fills a table of function pointers from it and hands that table out
 * once it has proved usable. The steps run in a fixed order, each relying on the one before: open
 * the library, look up the calls, check the version, start it. The outcome is kept for the rest of
 * the process, so a load that failed is not tried again.
 */
#include "platform/net/CurlLibrary.h"

#include "platform/core/SharedLibrary.h"

namespace net {
namespace {

using core::SharedLibrary;

// The soname of libcurl's ABI, the same for every 7.x and 8.x release.
constexpr const char* kLibrary = "libcurl.so.4";

struct Loaded {
    CurlLibrary library{};
    bool ready = false;
    std::string error;
};

Loaded Open() {
    Loaded loaded;
    void* handle = SharedLibrary::Open(kLibrary, "libcurl4", loaded.error);
    if (!handle) return loaded;
    CurlLibrary& c = loaded.library;
    std::string missing;
    const auto find = [&](const char* name, auto& out) {
        return SharedLibrary::Find(handle, name, out, missing);
    };
    // The chain stops at the first name that is not found. The pointers after it stay null from
    // `library{}`, so the table is usable only when `ready` is set.
    const bool all =
        find("curl_global_init", c.globalInit) && find("curl_version_info", c.versionInfo) &&
        find("curl_easy_init", c.easyInit) && find("curl_easy_setopt", c.easySetopt) &&
        find("curl_easy_getinfo", c.easyGetinfo) && find("curl_easy_strerror", c.easyStrerror) &&
        find("curl_easy_cleanup", c.easyCleanup) && find("curl_multi_init", c.multiInit) &&
        find("curl_multi_add_handle", c.multiAddHandle) &&
        find("curl_multi_remove_handle", c.multiRemoveHandle) &&
        find("curl_multi_perform", c.multiPerform) &&
        find("curl_multi_info_read", c.multiInfoRead) && find("curl_multi_poll", c.multiPoll) &&
        find("curl_multi_wakeup", c.multiWakeup) && find("curl_multi_cleanup", c.multiCleanup);
    const std::string file = SharedLibrary::PathOf(handle, kLibrary);
    if (!all) {
        loaded.error = file + " has no " + missing + " (libcurl 7.87 or later)";
        return loaded;
    }
    const curl_version_info_data* version = c.versionInfo(CURLVERSION_NOW);
    // version_num holds one byte each for major, minor and patch, so a plain comparison orders
    // releases: 7.86.0 is 0x075600 and falls below 0x075700.
    if (!version || version->version_num < CurlLibrary::kOldestVersion) {
        loaded.error = file + " is libcurl " +
                       (version && version->version ? version->version : "of unknown version") +
                       "; the game needs 7.87 or later";
        return loaded;
    }
    if (const CURLcode code = c.globalInit(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
        loaded.error = file + " does not start (curl_global_init: error " +
                       std::to_string(static_cast<int>(code)) + ")";
        return loaded;
    }
    loaded.ready = true;
    return loaded;
}

}  // namespace

const CurlLibrary* CurlLibrary::Load(std::string& error) {
    // A local static is initialised once even when several threads arrive together, which keeps
    // curl_global_init to a single call. The pointer returned below points into it.
    static const Loaded loaded = Open();
    if (!loaded.ready) {
        error = loaded.error;
        return nullptr;
    }
    return &loaded.library;
}

}  // namespace net
