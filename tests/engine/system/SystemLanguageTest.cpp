// Locale names and the language environment mapped onto the game's languages.
#include "engine/system/SystemLanguage.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/system/Application.h"
#include "tests/support/ScopedEnvironment.h"

namespace engine {
namespace {

// Checks how locale names and the language variables become a SystemLanguage. One table feeds
// names straight to SystemLanguageFromLocale, a second sets four environment variables for each
// row before calling SystemLanguageFromEnvironment, and the last test shows that a language set on
// Application wins over the environment. The tables compare through EnumName, so a mismatch prints
// names.
struct LocaleCase {
    const char* name;
    SystemLanguage expected;
};

TEST(SystemLanguageTest, LocaleNames) {
    // Reading a row: HK alone gives Traditional, as in zh_HK, but the script in zh-Hans-HK turns
    // the answer to Simplified. The plain locale C is matched by exact case, so "C" is English and
    // "c" is Unknown. "_TW" has a region but no language before it, so it is Unknown too.
    const LocaleCase cases[] = {
        // Traditional-Chinese regions, by either separator and any case.
        {"zh_TW.UTF-8", SystemLanguage::ChineseTraditional},
        {"zh_HK", SystemLanguage::ChineseTraditional},
        {"zh-MO", SystemLanguage::ChineseTraditional},
        {"ZH_tw.big5", SystemLanguage::ChineseTraditional},
        // Simplified regions.
        {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
        {"zh_SG.GB2312", SystemLanguage::ChineseSimplified},
        {"zh-cn", SystemLanguage::ChineseSimplified},
        // The script decides over the region.
        {"zh-Hant", SystemLanguage::ChineseTraditional},
        {"zh-Hans-HK", SystemLanguage::ChineseSimplified},
        {"zh-Hant-CN", SystemLanguage::ChineseTraditional},
        // Bare Chinese, or a region not listed.
        {"zh", SystemLanguage::Chinese},
        {"zh.UTF-8", SystemLanguage::Chinese},
        {"zh_MY", SystemLanguage::Chinese},
        // Others.
        {"en_US.UTF-8", SystemLanguage::English},
        {"en", SystemLanguage::English},
        {"C", SystemLanguage::English},
        {"C.UTF-8", SystemLanguage::English},
        {"POSIX", SystemLanguage::English},
        {"de_DE@euro", SystemLanguage::German},
        {"ja_JP.eucJP", SystemLanguage::Japanese},
        {"pt_BR", SystemLanguage::Portuguese},
        {"es-419", SystemLanguage::Spanish},
        {"nb_NO", SystemLanguage::Norwegian},
        {"iw_IL", SystemLanguage::Hebrew},
        {"sr_RS@latin", SystemLanguage::SerboCroatian},
        // Unknown languages.
        {"eo", SystemLanguage::Unknown},
        {"tlh_001", SystemLanguage::Unknown},
        {"", SystemLanguage::Unknown},
        {"_TW", SystemLanguage::Unknown},
        {"c", SystemLanguage::Unknown},
    };
    for (const LocaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EnumName(SystemLanguageFromLocale(c.name)), EnumName(c.expected));
    }
}

// Keeps a null entry apart from an empty string, because the table below has rows for both.
std::optional<std::string> Value(const char* text) {
    return text ? std::optional<std::string>(text) : std::nullopt;
}

// The four text fields stand in the order in which the variables are consulted: LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG. Null means the variable has no value.
struct EnvironmentCase {
    const char* language;
    const char* all;
    const char* messages;
    const char* lang;
    SystemLanguage expected;
};

TEST(SystemLanguageEnvironmentTest, FirstSetVariableDecides) {
    // LANGUAGE is a colon-separated list whose empty entries are skipped: "::ko:en" gives Korean,
    // while ":" holds nothing usable and the search goes on to LC_MESSAGES, here German. An empty
    // variable is passed over in the same way. A variable that names an unknown language still
    // decides, so xx_YY gives Unknown, whereas English is the answer when nothing is set.
    const EnvironmentCase cases[] = {
        {"zh_TW:en", "fr_FR.UTF-8", "de_DE", "ja_JP", SystemLanguage::ChineseTraditional},
        {"::ko:en", nullptr, nullptr, "ja_JP", SystemLanguage::Korean},
        {"", "fr_FR.UTF-8", "de_DE", "ja_JP", SystemLanguage::French},
        {":", nullptr, "de_DE", "ja_JP", SystemLanguage::German},
        {nullptr, "", "", "zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
        {nullptr, nullptr, nullptr, "xx_YY", SystemLanguage::Unknown},
        {nullptr, nullptr, nullptr, nullptr, SystemLanguage::English},
    };
    for (const EnvironmentCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.language ? c.language : "-") << " " << (c.all ? c.all : "-") << " "
                     << (c.messages ? c.messages : "-") << " " << (c.lang ? c.lang : "-"));
        // These must be named locals, since they have to live until the call below; an unnamed
        // temporary would be gone at the end of its own line. Setting all four keeps the settings
        // of the machine running the test out of the result.
        const test::ScopedEnvironment language("LANGUAGE", Value(c.language));
        const test::ScopedEnvironment all("LC_ALL", Value(c.all));
        const test::ScopedEnvironment messages("LC_MESSAGES", Value(c.messages));
        const test::ScopedEnvironment lang("LANG", Value(c.lang));
        EXPECT_EQ(EnumName(SystemLanguageFromEnvironment()), EnumName(c.expected));
    }
}

TEST(SystemLanguageEnvironmentTest, ConfigurationOverridesTheEnvironment) {
    // The three variables consulted before LANG are emptied, so that LANG alone decides the first
    // answer.
    const test::ScopedEnvironment language("LANGUAGE", std::nullopt);
    const test::ScopedEnvironment all("LC_ALL", std::nullopt);
    const test::ScopedEnvironment messages("LC_MESSAGES", std::nullopt);
    const test::ScopedEnvironment lang("LANG", "zh_HK.UTF-8");
    EXPECT_EQ(Application::get_systemLanguage(), SystemLanguage::ChineseTraditional);

    // Set after the first read, so the override must also work once the environment's answer has
    // been given out.
    Application::set_systemLanguage(SystemLanguage::German);
    EXPECT_EQ(Application::get_systemLanguage(), SystemLanguage::German);
}

}  // namespace
}  // namespace engine
