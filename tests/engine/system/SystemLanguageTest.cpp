// Locale names and the language environment mapped onto the game's languages.
#include "engine/system/SystemLanguage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/system/Application.h"

namespace engine {
namespace {

struct LocaleCase {
    const char* name;
    SystemLanguage expected;
};

TEST(SystemLanguageTest, LocaleNames) {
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

// Sets the four language variables for one case and puts the process's values back afterwards.
class LanguageEnvironment : public testing::Test {
protected:
    static constexpr const char* kVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

    void SetUp() override {
        for (int i = 0; i < 4; ++i) {
            const char* value = std::getenv(kVariables[i]);
            saved[i] = value ? std::optional<std::string>(value) : std::nullopt;
        }
    }

    void TearDown() override {
        for (int i = 0; i < 4; ++i) {
            Put(kVariables[i], saved[i] ? saved[i]->c_str() : nullptr);
        }
    }

    static void Put(const char* variable, const char* value) {
        if (value) {
            setenv(variable, value, 1);
        } else {
            unsetenv(variable);
        }
    }

    static void PutAll(const char* language, const char* all, const char* messages, const char* lang) {
        Put("LANGUAGE", language);
        Put("LC_ALL", all);
        Put("LC_MESSAGES", messages);
        Put("LANG", lang);
    }

    std::optional<std::string> saved[4];
};

struct EnvironmentCase {
    const char* language;
    const char* all;
    const char* messages;
    const char* lang;
    SystemLanguage expected;
};

TEST_F(LanguageEnvironment, FirstSetVariableDecides) {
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
        PutAll(c.language, c.all, c.messages, c.lang);
        EXPECT_EQ(EnumName(SystemLanguageFromEnvironment()), EnumName(c.expected));
    }
}

TEST_F(LanguageEnvironment, ConfigurationOverridesTheEnvironment) {
    PutAll(nullptr, nullptr, nullptr, "zh_HK.UTF-8");
    EXPECT_EQ(Application::get_systemLanguage(), SystemLanguage::ChineseTraditional);

    Application::set_systemLanguage(SystemLanguage::German);
    EXPECT_EQ(Application::get_systemLanguage(), SystemLanguage::German);
}

}  // namespace
}  // namespace engine
