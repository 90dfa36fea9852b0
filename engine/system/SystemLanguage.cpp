// Locale names to the game's languages.
#include "engine/system/SystemLanguage.h"

#include <cstdlib>
#include <string>

#include "engine/base/Text.h"

namespace engine {
namespace {

// Turns a locale name into one of the game's languages by cutting off its suffixes, splitting the
// rest at underscores and hyphens, and looking the first piece up in a fixed table. Chinese alone
// uses the later pieces, since its script or region picks the variant. The environment lookup
// finds the first usable variable and feeds its text through the same conversion, so both entry
// points agree on a given name.
struct LanguageCode {
    std::string_view code;
    SystemLanguage language;
};

// ISO 639 codes, with the retired ones still seen in the wild (iw, in) and the Norwegian and
// Serbo-Croatian variants folded together.
constexpr LanguageCode kCodes[] = {
    {"af", SystemLanguage::Afrikaans},     {"ar", SystemLanguage::Arabic},
    {"eu", SystemLanguage::Basque},        {"be", SystemLanguage::Belarusian},
    {"bg", SystemLanguage::Bulgarian},     {"ca", SystemLanguage::Catalan},
    {"zh", SystemLanguage::Chinese},       {"cs", SystemLanguage::Czech},
    {"da", SystemLanguage::Danish},        {"nl", SystemLanguage::Dutch},
    {"en", SystemLanguage::English},       {"et", SystemLanguage::Estonian},
    {"fo", SystemLanguage::Faroese},       {"fi", SystemLanguage::Finnish},
    {"fr", SystemLanguage::French},        {"de", SystemLanguage::German},
    {"el", SystemLanguage::Greek},         {"he", SystemLanguage::Hebrew},
    {"iw", SystemLanguage::Hebrew},        {"hu", SystemLanguage::Hungarian},
    {"is", SystemLanguage::Icelandic},     {"id", SystemLanguage::Indonesian},
    {"in", SystemLanguage::Indonesian},    {"it", SystemLanguage::Italian},
    {"ja", SystemLanguage::Japanese},      {"ko", SystemLanguage::Korean},
    {"lv", SystemLanguage::Latvian},       {"lt", SystemLanguage::Lithuanian},
    {"nb", SystemLanguage::Norwegian},     {"nn", SystemLanguage::Norwegian},
    {"no", SystemLanguage::Norwegian},     {"pl", SystemLanguage::Polish},
    {"pt", SystemLanguage::Portuguese},    {"ro", SystemLanguage::Romanian},
    {"ru", SystemLanguage::Russian},       {"sh", SystemLanguage::SerboCroatian},
    {"sr", SystemLanguage::SerboCroatian}, {"hr", SystemLanguage::SerboCroatian},
    {"bs", SystemLanguage::SerboCroatian}, {"sk", SystemLanguage::Slovak},
    {"sl", SystemLanguage::Slovenian},     {"es", SystemLanguage::Spanish},
    {"sv", SystemLanguage::Swedish},       {"th", SystemLanguage::Thai},
    {"tr", SystemLanguage::Turkish},       {"uk", SystemLanguage::Ukrainian},
    {"vi", SystemLanguage::Vietnamese},
};

// Script outranks region, so zh-Hans-HK is simplified although HK alone means traditional. Empty
// views, from a name with neither part, match nothing and fall through to plain Chinese.
SystemLanguage ChineseVariant(std::string_view script, std::string_view region) {
    if (OrdinalEqualsIgnoreCase(script, "Hans")) {
        return SystemLanguage::ChineseSimplified;
    }
    if (OrdinalEqualsIgnoreCase(script, "Hant")) {
        return SystemLanguage::ChineseTraditional;
    }
    for (std::string_view simplified : {"CN", "SG"}) {
        if (OrdinalEqualsIgnoreCase(region, simplified)) {
            return SystemLanguage::ChineseSimplified;
        }
    }
    for (std::string_view traditional : {"TW", "HK", "MO"}) {
        if (OrdinalEqualsIgnoreCase(region, traditional)) {
            return SystemLanguage::ChineseTraditional;
        }
    }
    return SystemLanguage::Chinese;
}

}  // namespace

SystemLanguage SystemLanguageFromLocale(std::string_view name) {
    // The codeset (".UTF-8") and modifier ("@euro") say nothing about the language.
    const size_t end = name.find_first_of(".@");
    if (end != std::string_view::npos) {
        name = name.substr(0, end);
    }
    // This test has to follow the cut above: C.UTF-8 is only recognised once it has become C, and
    // the table has no entry for either name.
    if (name == "C" || name == "POSIX") {
        return SystemLanguage::English;
    }
    std::string_view language;
    std::string_view script;
    std::string_view region;
    size_t start = 0;
    // The bound includes name.size(), so an empty name still makes one pass and a trailing
    // separator yields an empty piece that is ignored. In zh-Hant-HK the pieces start at 0, 3 and
    // 8; the last stop is 10, start becomes 11 and the loop ends.
    for (int32_t index = 0; start <= name.size(); ++index) {
        size_t stop = name.find_first_of("_-", start);
        if (stop == std::string_view::npos) {
            stop = name.size();
        }
        const std::string_view part = name.substr(start, stop - start);
        // After the language, length tells the pieces apart: four characters are a script, two or
        // three a region such as TW or 419. The first of each kind wins, and other lengths are
        // passed over.
        if (index == 0) {
            language = part;
        } else if (part.size() == 4 && script.empty()) {
            script = part;
        } else if ((part.size() == 2 || part.size() == 3) && region.empty()) {
            region = part;
        }
        start = stop + 1;
    }
    for (const LanguageCode& entry : kCodes) {
        if (OrdinalEqualsIgnoreCase(language, entry.code)) {
            return entry.language == SystemLanguage::Chinese ? ChineseVariant(script, region)
                                                             : entry.language;
        }
    }
    return SystemLanguage::Unknown;
}

SystemLanguage SystemLanguageFromEnvironment() {
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0') {
            continue;
        }
        std::string_view text(value);
        if (std::string_view(variable) == "LANGUAGE") {
            // A priority list: the first non-empty entry is the user's language.
            const size_t first = text.find_first_not_of(':');
            if (first == std::string_view::npos) {
                continue;
            }
            // For ::de:en, first is 2 and the next colon is at 4, so the entry is de. Without a
            // later colon find gives npos, and substr clamps the huge count to the end of the
            // text.
            text = text.substr(first, text.find(':', first) - first);
        }
        // The first usable variable decides: a name the table lacks gives Unknown here, and the
        // remaining variables are not tried.
        return SystemLanguageFromLocale(text);
    }
    return SystemLanguage::English;
}

}  // namespace engine
