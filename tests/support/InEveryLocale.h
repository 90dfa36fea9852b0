// Runs a check in the C locale and again under a comma-decimal locale, restoring the process locale.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>

namespace testkit {

inline void InEveryLocale(const std::function<void(const char* locale)>& body) {
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale;
        body(locale);
    }
    std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace testkit
