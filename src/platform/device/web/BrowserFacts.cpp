/*
 * Asks the browser for its language and user agent through JavaScript, then derives the language
 * name, model and operating system from those two strings in C++.
 */
#include "platform/device/web/BrowserFacts.h"

#include <emscripten/emscripten.h>

#include <cstdlib>

#include "platform/device/LanguageNames.h"
#include "platform/device/UserAgent.h"

namespace device {
namespace {

// The bodies are JavaScript.
// clang-format off
EM_JS(char*, orderup_browser_language, (), {
    return allocateUTF8(String(navigator.language || (navigator.languages || [])[0] || ""));
});

EM_JS(char*, orderup_browser_user_agent, (), {
    return allocateUTF8(String(navigator.userAgent || ""));
});
// clang-format on

std::string Take(char* text) {
    // The JavaScript side allocates this text with allocateUTF8, so it is copied first and then
    // freed here; a pointer must not be used again afterwards.
    std::string s = text ? text : "";
    std::free(text);
    return s;
}

}  // namespace

BrowserFacts BrowserFacts::Read() {
    BrowserFacts facts;
    facts.languageTag = Take(orderup_browser_language());
    facts.language = LanguageNames::ForTag(facts.languageTag);
    facts.userAgent = Take(orderup_browser_user_agent());
    const UserAgentFacts ua = UserAgent::Parse(facts.userAgent);
    facts.model = ua.model;
    facts.operatingSystem = ua.operatingSystem;
    return facts;
}

}  // namespace device
