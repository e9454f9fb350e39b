/*
 * Turns a browser's user agent string into an operating system and a model by plain text search.
 * The browser name and major version are found first and stand in as the model until a device name
 * replaces them. The tokens of the first parenthesised group are then read left to right, and the
 * first one that settles the platform ends the search. Whatever no token settles keeps the default
 * of UserAgentFacts.
 */
#include "platform/device/UserAgent.h"

#include <algorithm>
#include <vector>

namespace device {
namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// The first parenthesised group, split at ';'.
std::vector<std::string_view> PlatformTokens(std::string_view ua) {
    // The tokens are views into `ua`, so they are valid only as long as its text is. Without a
    // complete pair of parentheses the list is empty; blank tokens are dropped, which shifts later
    // ones forward.
    std::vector<std::string_view> tokens;
    const size_t open = ua.find('(');
    const size_t close = open == std::string_view::npos ? open : ua.find(')', open);
    if (close == std::string_view::npos) return tokens;
    std::string_view inside = ua.substr(open + 1, close - open - 1);
    while (!inside.empty()) {
        const size_t semicolon = inside.find(';');
        const std::string_view token = Trim(inside.substr(0, semicolon));
        if (!token.empty()) tokens.push_back(token);
        if (semicolon == std::string_view::npos) break;
        inside.remove_prefix(semicolon + 1);
    }
    return tokens;
}

// "Chrome/156.0.1.2" in the text -> "156".
std::string MajorVersionAfter(std::string_view ua, std::string_view product) {
    // Only the first occurrence is tried. When no digit follows it directly the result is empty,
    // and Browser moves on to its next product.
    const size_t at = ua.find(product);
    if (at == std::string_view::npos) return "";
    std::string major;
    for (size_t i = at + product.size(); i < ua.size() && ua[i] >= '0' && ua[i] <= '9'; ++i)
        major += ua[i];
    return major;
}

std::string Browser(std::string_view ua) {
    // Later products in a user agent pose as earlier ones, so the most specific goes first.
    struct Product {
        std::string_view token, name;
    };
    // Order decides: a text with both "Chrome/120.0" and "Edg/120.0" gives "Edge 120", because
    // "Edg/" is tried before "Chrome/".
    constexpr Product kProducts[] = {
        {"Edg/", "Edge"},          {"OPR/", "Opera"},     {"SamsungBrowser/", "Samsung Internet"},
        {"Firefox/", "Firefox"},   {"FxiOS/", "Firefox"}, {"CriOS/", "Chrome"},
        {"Chromium/", "Chromium"}, {"Chrome/", "Chrome"}, {"Version/", "Safari"},
    };
    for (const Product& p : kProducts) {
        const std::string major = MajorVersionAfter(ua, p.token);
        if (!major.empty()) return std::string(p.name) + " " + major;
    }
    return "";
}

std::string Replace(std::string text, char from, char to) {
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

}  // namespace

UserAgentFacts UserAgent::Parse(std::string_view ua) {
    UserAgentFacts facts;
    const std::string browser = Browser(ua);
    if (!browser.empty()) facts.model = browser;
    const std::vector<std::string_view> tokens = PlatformTokens(ua);
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string_view t = tokens[i];
        if (StartsWith(t, "Android")) {
            // The token after Android is taken as the model, cut before " Build/": "Pixel 7
            // Build/X" gives "Pixel 7". With no usable token the browser stays as the model.
            facts.operatingSystem = std::string(t);
            // Browsers that keep the model to themselves put a lone "K" there.
            if (i + 1 < tokens.size() && tokens[i + 1] != "K" && !StartsWith(tokens[i + 1], "wv"))
                facts.model =
                    std::string(Trim(tokens[i + 1].substr(0, tokens[i + 1].find(" Build/"))));
            return facts;
        }
        if (t == "iPhone" || t == "iPad" || t == "iPod touch") {
            facts.model = std::string(t);
            for (const std::string_view other : tokens) {
                // "CPU iPhone OS 17_2 like Mac OS X" is cut after the first " OS " and again at
                // the next space, leaving "17_2", reported as "iOS 17.2".
                const size_t os = other.find(" OS ");
                if (StartsWith(other, "CPU") && os != std::string_view::npos) {
                    std::string_view version = other.substr(os + 4);
                    version = version.substr(0, version.find(' '));
                    facts.operatingSystem = "iOS " + Replace(std::string(version), '_', '.');
                }
            }
            return facts;
        }
        if (StartsWith(t, "Windows NT")) {
            facts.operatingSystem = std::string(t);
            return facts;
        }
        if (StartsWith(t, "Intel Mac OS X") || StartsWith(t, "PPC Mac OS X")) {
            // Drops the processor name: "Intel Mac OS X 10_15_7" becomes "Mac OS X 10.15.7".
            facts.operatingSystem = Replace(std::string(t.substr(t.find("Mac OS X"))), '_', '.');
            return facts;
        }
        if (StartsWith(t, "CrOS")) {
            facts.operatingSystem = "ChromeOS";
            return facts;
        }
        // No return here, since an Android token may follow, as in "Linux; Android 13; Pixel 7",
        // and must overwrite this value.
        if (StartsWith(t, "Linux")) facts.operatingSystem = std::string(t);
    }
    return facts;
}

}  // namespace device
