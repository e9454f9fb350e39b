#include "platform/net/CurlLibrary.h"

#include <dlfcn.h>

namespace net {
namespace {

// The soname of libcurl's ABI, the same for every 7.x and 8.x release.
constexpr const char* kLibrary = "libcurl.so.4";

struct Loaded {
    CurlLibrary library{};
    bool ready = false;
    std::string error;
};

template <class Function>
bool Find(void* handle, const char* name, Function& out, std::string& missing) {
    out = reinterpret_cast<Function>(::dlsym(handle, name));
    if (!out) missing = name;
    return out != nullptr;
}

Loaded Open() {
    Loaded loaded;
    void* handle = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        loaded.error = std::string("cannot load ") + kLibrary + " (" + (why ? why : "unknown") +
                       "; Debian: install libcurl4)";
        return loaded;
    }
    CurlLibrary& c = loaded.library;
    std::string missing;
    const bool all = Find(handle, "curl_global_init", c.globalInit, missing) &&
                     Find(handle, "curl_version_info", c.versionInfo, missing) &&
                     Find(handle, "curl_easy_init", c.easyInit, missing) &&
                     Find(handle, "curl_easy_setopt", c.easySetopt, missing) &&
                     Find(handle, "curl_easy_getinfo", c.easyGetinfo, missing) &&
                     Find(handle, "curl_easy_strerror", c.easyStrerror, missing) &&
                     Find(handle, "curl_easy_cleanup", c.easyCleanup, missing) &&
                     Find(handle, "curl_multi_init", c.multiInit, missing) &&
                     Find(handle, "curl_multi_add_handle", c.multiAddHandle, missing) &&
                     Find(handle, "curl_multi_remove_handle", c.multiRemoveHandle, missing) &&
                     Find(handle, "curl_multi_perform", c.multiPerform, missing) &&
                     Find(handle, "curl_multi_info_read", c.multiInfoRead, missing) &&
                     Find(handle, "curl_multi_poll", c.multiPoll, missing) &&
                     Find(handle, "curl_multi_wakeup", c.multiWakeup, missing) &&
                     Find(handle, "curl_multi_cleanup", c.multiCleanup, missing);
    if (!all) {
        loaded.error = std::string(kLibrary) + " has no " + missing + " (libcurl 7.87 or later)";
        return loaded;
    }
    const curl_version_info_data* version = c.versionInfo(CURLVERSION_NOW);
    if (!version || version->version_num < CurlLibrary::kOldestVersion) {
        loaded.error = std::string(kLibrary) + " is libcurl " +
                       (version && version->version ? version->version : "of unknown version") +
                       "; the game needs 7.87 or later";
        return loaded;
    }
    if (const CURLcode code = c.globalInit(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
        loaded.error = std::string(kLibrary) + " does not start (curl_global_init: error " +
                       std::to_string(static_cast<int>(code)) + ")";
        return loaded;
    }
    loaded.ready = true;
    return loaded;
}

}  // namespace

const CurlLibrary* CurlLibrary::Load(std::string& error) {
    static const Loaded loaded = Open();
    if (!loaded.ready) {
        error = loaded.error;
        return nullptr;
    }
    return &loaded.library;
}

}  // namespace net
