// DeviceInfo: the vendor identifier, the proxy and language from the environment, kernel facts, brand.
#include "platform/device/DeviceInfo.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

#include "engine/base/File.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace device {
namespace {

using engine::test::ScopedEnvironment;

TEST(DeviceInfo, VendorIdIsTheNameBasedUuidOfTheApplicationInTheMachinesNamespace) {
    const engine::test::TempFolder folder;
    engine::File::WriteAllText(folder / "machine-id", "0123456789abcdef0123456789abcdef\n");
    const std::vector<std::string> files = {folder / "missing", folder / "machine-id"};
    // Known answers of RFC 4122 version 5 (computed with another implementation).
    EXPECT_EQ(DeviceInfo::VendorId("side-brawler", files), "9354A404-11C1-5F41-9C4E-57608B0FA1FB");
    EXPECT_EQ(DeviceInfo::VendorId("other-app", files), "7B2614B0-4521-5A23-9AD9-0D31D7B516F5");
    EXPECT_EQ(DeviceInfo::VendorId("", files), "2DF9E5A4-3701-5D8D-9D55-4BB874936F1F");

    // Another process on the machine gives the same identifier.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string id = DeviceInfo::VendorId("side-brawler", files);
        _exit(write(pipeEnds[1], id.data(), id.size()) == static_cast<ssize_t>(id.size()) ? 0 : 1);
    }
    close(pipeEnds[1]);
    char text[64] = {};
    const ssize_t length = read(pipeEnds[0], text, sizeof text);
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(std::string(text, length > 0 ? static_cast<size_t>(length) : 0),
              "9354A404-11C1-5F41-9C4E-57608B0FA1FB");

    for (const char* bad : {"", "0123456789abcdef0123456789abcde", "0123456789abcdef0123456789abcdeg",
                            "0123456789abcdef0123456789abcdef0"}) {
        engine::File::WriteAllText(folder / "bad-id", bad);
        EXPECT_EQ(DeviceInfo::VendorId("side-brawler", {folder / "bad-id"}), "") << bad;
    }
    EXPECT_EQ(DeviceInfo::VendorId("side-brawler", {folder / "missing"}), "");
}

TEST(DeviceInfo, ProxyFromTheEnvironment) {
    struct Case {
        std::optional<std::string> httpsProxy;
        std::optional<std::string> httpProxy;
        std::string result;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, ""},
        {"http://proxy.example:3128/", std::nullopt, "proxy.example:3128"},
        {"proxy.example:0", std::nullopt, "proxy.example:80"},
        {"proxy.example", std::nullopt, "proxy.example:80"},
        {"http://user:secret@proxy.example:8080", std::nullopt, "proxy.example:8080"},
        {"http://[::1]:3128", std::nullopt, "[::1]:3128"},
        {"http://:3128", std::nullopt, ""},
        {"proxy.example:http", std::nullopt, "proxy.example:80"},
        {"", "http://fallback.example:8000", "fallback.example:8000"},
        {"https://first.example:1", "http://second.example:2", "first.example:1"},
    };
    for (const Case& c : cases) {
        const ScopedEnvironment https("https_proxy", c.httpsProxy);
        const ScopedEnvironment httpsUpper("HTTPS_PROXY", std::nullopt);
        const ScopedEnvironment http("http_proxy", c.httpProxy);
        const ScopedEnvironment httpUpper("HTTP_PROXY", std::nullopt);
        EXPECT_EQ(DeviceInfo::Proxy(), c.result) << c.httpsProxy.value_or("(unset)");
    }
}

TEST(DeviceInfo, LanguageFromTheEnvironment) {
    struct Case {
        std::optional<std::string> language, all, messages, lang;
        std::string result;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, "en_US.UTF-8", "en-US"},
        {"zh_CN:en", "de_DE.UTF-8", std::nullopt, "en_US", "zh-CN"},
        {"", "de_DE.UTF-8@euro", "fr_FR", "en_US", "de-DE"},
        {std::nullopt, std::nullopt, "pt_BR.UTF-8", "en_US", "pt-BR"},
        {std::nullopt, std::nullopt, std::nullopt, "C.UTF-8", ""},
        {std::nullopt, "POSIX", std::nullopt, std::nullopt, ""},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const ScopedEnvironment language("LANGUAGE", c.language);
        const ScopedEnvironment all("LC_ALL", c.all);
        const ScopedEnvironment messages("LC_MESSAGES", c.messages);
        const ScopedEnvironment lang("LANG", c.lang);
        EXPECT_EQ(DeviceInfo::Language(), c.result) << c.lang.value_or("(unset)");
    }
}

TEST(DeviceInfo, KernelFactsAndBrand) {
    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    EXPECT_EQ(DeviceInfo::SystemVersion(), names.release);
    EXPECT_EQ(DeviceInfo::Model(), names.machine);

    const engine::test::TempFolder folder;
    engine::File::WriteAllText(folder / "sys_vendor", "Dell Inc.  \nsecond line\n");
    EXPECT_EQ(DeviceInfo::Brand(folder / "sys_vendor"), "Dell Inc.");
    EXPECT_EQ(DeviceInfo::Brand(folder / "missing"), "");
}

}  // namespace
}  // namespace device
