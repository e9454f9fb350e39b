#include "platform/device/LanguageNames.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace device {
namespace {

struct Language {
    const char* code;  // ISO 639-1, lower case
    const char* name;
};

// Every language of the platform's list that has a code of its own. Chinese is decided by
// its script or region; Norwegian Bokmål and Nynorsk share one name, as do the languages
// once called Serbo-Croatian.
constexpr Language kLanguages[] = {
    {"af", "Afrikaans"},     {"ar", "Arabic"},        {"eu", "Basque"},
    {"be", "Belarusian"},    {"bg", "Bulgarian"},     {"ca", "Catalan"},
    {"cs", "Czech"},         {"da", "Danish"},        {"nl", "Dutch"},
    {"en", "English"},       {"et", "Estonian"},      {"fo", "Faroese"},
    {"fi", "Finnish"},       {"fr", "French"},        {"de", "German"},
    {"el", "Greek"},         {"he", "Hebrew"},        {"iw", "Hebrew"},
    {"is", "Icelandic"},     {"id", "Indonesian"},    {"in", "Indonesian"},
    {"it", "Italian"},       {"ja", "Japanese"},      {"ko", "Korean"},
    {"lv", "Latvian"},       {"lt", "Lithuanian"},    {"no", "Norwegian"},
    {"nb", "Norwegian"},     {"nn", "Norwegian"},     {"pl", "Polish"},
    {"pt", "Portuguese"},    {"ro", "Romanian"},      {"ru", "Russian"},
    {"sh", "SerboCroatian"}, {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"},
    {"bs", "SerboCroatian"}, {"sk", "Slovak"},        {"sl", "Slovenian"},
    {"es", "Spanish"},       {"sv", "Swedish"},       {"th", "Thai"},
    {"tr", "Turkish"},       {"uk", "Ukrainian"},     {"vi", "Vietnamese"},
    {"hu", "Hungarian"},
};

std::vector<std::string> Subtags(std::string_view tag) {
    std::vector<std::string> parts(1);
    for (char c : tag) {
        if (c == '-' || c == '_') {
            parts.emplace_back();
        } else {
            parts.back() += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return parts;
}

}  // namespace

std::string LanguageNames::ForTag(std::string_view tag) {
    const std::vector<std::string> parts = Subtags(tag);
    const std::string& language = parts.front();
    if (language == "zh") {
        // Traditional characters by script, else by the regions that write them.
        for (size_t i = 1; i < parts.size(); ++i) {
            if (parts[i] == "hant" || parts[i] == "tw" || parts[i] == "hk" || parts[i] == "mo")
                return "ChineseTraditional";
            if (parts[i] == "hans") return "ChineseSimplified";
        }
        return "ChineseSimplified";
    }
    const auto it = std::find_if(std::begin(kLanguages), std::end(kLanguages),
                                 [&](const Language& l) { return language == l.code; });
    return it == std::end(kLanguages) ? "Unknown" : it->name;
}

}  // namespace device
