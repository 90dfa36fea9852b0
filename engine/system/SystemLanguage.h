// The user's language as the game sees it, and how a locale name maps onto it.
#pragma once

#include <string_view>

#include "engine/base/EnumTable.h"

namespace engine {

ENUM_TABLE(SystemLanguage, (Afrikaans, 0), (Arabic, 1), (Basque, 2), (Belarusian, 3), (Bulgarian, 4),
           (Catalan, 5), (Chinese, 6), (Czech, 7), (Danish, 8), (Dutch, 9), (English, 10), (Estonian, 11),
           (Faroese, 12), (Finnish, 13), (French, 14), (German, 15), (Greek, 16), (Hebrew, 17),
           (Hungarian, 18), (Icelandic, 19), (Indonesian, 20), (Italian, 21), (Japanese, 22), (Korean, 23),
           (Latvian, 24), (Lithuanian, 25), (Norwegian, 26), (Polish, 27), (Portuguese, 28), (Romanian, 29),
           (Russian, 30), (SerboCroatian, 31), (Slovak, 32), (Slovenian, 33), (Spanish, 34), (Swedish, 35),
           (Thai, 36), (Turkish, 37), (Ukrainian, 38), (Vietnamese, 39), (ChineseSimplified, 40),
           (ChineseTraditional, 41), (Unknown, 42))

/// The language of a locale name: POSIX ("zh_TW.UTF-8", "de_DE@euro") or tag form ("zh-Hant-HK"),
/// any letter case. Chinese goes by script (Hans, Hant), else by region: CN and SG simplified, TW, HK
/// and MO traditional, none or another region plain `Chinese`. "C" and "POSIX" are English; an empty
/// name or a language not listed is `Unknown`.
SystemLanguage SystemLanguageFromLocale(std::string_view name);

/// The language of the process environment: the first set and non-empty of LANGUAGE (its first
/// entry), LC_ALL, LC_MESSAGES and LANG; none set is the C locale, English.
SystemLanguage SystemLanguageFromEnvironment();

}  // namespace engine
