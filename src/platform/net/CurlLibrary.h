#pragma once
// libcurl, loaded at the first request rather than with the program: most runs send
// none (no telemetry server, no remote settings over HTTP), and the library with its
// TLS, SSH, LDAP and Kerberos stacks is some thirty shared objects that would be
// mapped, relocated and started at every launch. Only the calls the HTTP client makes
// are looked up.

#include <curl/curl.h>

#include <string>

namespace net {

struct CurlLibrary {
    // The oldest libcurl that has every call and option the client uses.
    static constexpr unsigned kOldestVersion = 0x075700;  // 7.87.0

    CURLcode (*globalInit)(long flags);
    curl_version_info_data* (*versionInfo)(CURLversion stamp);
    CURL* (*easyInit)();
    CURLcode (*easySetopt)(CURL* easy, CURLoption option, ...);
    CURLcode (*easyGetinfo)(CURL* easy, CURLINFO info, ...);
    const char* (*easyStrerror)(CURLcode code);
    void (*easyCleanup)(CURL* easy);
    CURLM* (*multiInit)();
    CURLMcode (*multiAddHandle)(CURLM* multi, CURL* easy);
    CURLMcode (*multiRemoveHandle)(CURLM* multi, CURL* easy);
    CURLMcode (*multiPerform)(CURLM* multi, int* running);
    CURLMsg* (*multiInfoRead)(CURLM* multi, int* queued);
    CURLMcode (*multiPoll)(CURLM* multi, curl_waitfd* extra, unsigned count, int timeoutMs,
                           int* ready);
    CURLMcode (*multiWakeup)(CURLM* multi);
    CURLMcode (*multiCleanup)(CURLM* multi);

    // Loaded and started (curl_global_init) at the first call, from any thread, and kept
    // to the end; null and a message naming the library when it cannot be.
    static const CurlLibrary* Load(std::string& error);
};

}  // namespace net
