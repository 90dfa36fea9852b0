// Test kit for the facade: a scripted platform, a scripted clock, a memory keychain and captured log lines.
#pragma once

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/base/ScriptedClock.h"
#include "game/analytics/KeychainStore.h"
#include "game/analytics/LinuxLocalMethod.h"
#include "game/analytics/LogFacility.h"
#include "game/analytics/TallyvoxImpl.h"
#include "platform/device/KeyItemStore.h"
#include "platform/device/SystemLog.h"
#include "tests/support/TempFolder.h"

namespace game {

/// The Linux platform with the files folder, the network and HTTP under the test's control. Requests
/// are answered by `answer` (status and body) unless `onRequest` is set, which then decides.
class ScriptedLocalMethod : public LinuxLocalMethod {
public:
    struct Call {
        std::string method;
        std::string url;
        std::string body;
    };
    /// Called instead of answering; false means the request cannot start.
    using Handler = std::function<bool(const Call& call, const HttpCompletion& complete, int32_t requestId)>;

    explicit ScriptedLocalMethod(std::string files) : folder(std::move(files)) {}

    std::string GetFilesPath() override { return folder; }
    int32_t IsNetworkReachable() override { return reachable; }
    void StartAppObserver() override { ++observerStarts; }
    bool HttpRequest(int32_t requestId, const char* url, const char* method, const char* body,
                     int32_t bodyLength, int32_t timeoutMs, const HttpCompletion& onComplete) override {
        Call call{
            method ? method : "", url ? url : "",
            body && bodyLength > 0 ? std::string(body, static_cast<size_t>(bodyLength)) : std::string()};
        Handler handler;
        int32_t status = 0;
        std::string text;
        {
            std::lock_guard<std::mutex> hold(mutex);
            calls.push_back(call);
            handler = onRequest;
            status = answerStatus;
            text = answerBody;
        }
        if (handler) {
            return handler(call, onComplete, requestId);
        }
        if (passThrough) {
            return LinuxLocalMethod::HttpRequest(requestId, url, method, body, bodyLength, timeoutMs,
                                                 onComplete);
        }
        onComplete(requestId, status, text.c_str(), static_cast<int32_t>(text.size()));
        return true;
    }

    void Answer(int32_t status, std::string body) {
        std::lock_guard<std::mutex> hold(mutex);
        answerStatus = status;
        answerBody = std::move(body);
    }
    void OnRequest(Handler handler) {
        std::lock_guard<std::mutex> hold(mutex);
        onRequest = std::move(handler);
    }
    std::vector<Call> Calls() {
        std::lock_guard<std::mutex> hold(mutex);
        return calls;
    }

    std::string folder;
    /// Unanswered requests go to the real transport (`device::Http::Shared()`).
    std::atomic<bool> passThrough{false};
    std::atomic<int32_t> reachable{1};
    std::atomic<int32_t> observerStarts{0};

private:
    std::mutex mutex;
    std::vector<Call> calls;
    Handler onRequest;
    int32_t answerStatus = 200;
    std::string answerBody = "OK\r\n";
};

/// The body of a child process: runs `body`, writing each failed expectation to standard error (which
/// the parent shows), then ends the child with 0 when none failed.
[[noreturn]] inline void RunAsChild(const std::function<void()>& body) {
    testing::TestPartResultArray results;
    {
        testing::ScopedFakeTestPartResultReporter intercept(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
        body();
    }
    int failures = 0;
    for (int i = 0; i < results.size(); ++i) {
        const testing::TestPartResult& result = results.GetTestPartResult(i);
        if (result.failed()) {
            ++failures;
            std::fprintf(stderr, "%s:%d: %s\n", result.file_name() ? result.file_name() : "?",
                         result.line_number(), result.message());
        }
    }
    std::fflush(nullptr);
    std::_Exit(failures == 0 ? 0 : 1);
}

/// Runs `body` in a child process of its own (the process's client is made once per process and kept)
/// and expects the child to exit with 0.
#define EXPECT_IN_CHILD(body) EXPECT_EXIT(::game::RunAsChild([&] body), ::testing::ExitedWithCode(0), "")

/// Installs the scripted platform over a temporary files folder, a scripted clock, a memory keychain and
/// a recording system log with the main log at every level.
class FacadeTest : public testing::Test {
protected:
    static constexpr const char* kKey = "0123456789abcdef0123456789ABCDEF";
    static constexpr int64_t kStart = 1700000000;

    /// `scriptedClock` false keeps the system clock (for threads that must really wait).
    explicit FacadeTest(bool scriptedClock = true) : scripted(scriptedClock) {}

    void SetUp() override {
        if (scripted) {
            previousClock = engine::Clock::SetSource(&clock);
        }
        previousLog = device::SystemLog::Install(&console);
        previousItems = device::KeyItemStore::Install(&items);
        previousPlatform = ILocalMethod::Install(&platform);
        LogFacility::Main().Configure(LogFacility::OutputSystemLog, 0, "");
    }
    void TearDown() override {
        facade.reset();
        LogFacility::Main().Configure(0, 0, "");
        KeychainStore::SetPrefix("", false);
        ILocalMethod::Install(previousPlatform);
        device::KeyItemStore::Install(previousItems);
        device::SystemLog::Install(previousLog);
        if (scripted) {
            engine::Clock::SetSource(previousClock);
        }
    }

    /// A keychain item of the application key, as an earlier run would have left it.
    void Stored(const std::string& key, const std::string& value) {
        items.Write(std::string(kKey) + "/" + key, value);
    }
    std::string StoredValue(const std::string& key) {
        return items.Read(std::string(kKey) + "/" + key).value_or("<none>");
    }

    /// A facade without its upload thread (passes run by hand) and with waits that return at once,
    /// initialised with the test key; a logger address is stored first so no gate thread starts.
    TallyvoxImpl& Started(bool withLogger = true) {
        if (withLogger) {
            Stored("logger_url", "https://logger.example/log");
        }
        TallyvoxOptions options;
        options.syncThread = false;
        options.serviceWait = [](int64_t) {};
        facade = std::make_unique<TallyvoxImpl>(options);
        facade->Init(kKey, "store");
        return *facade;
    }

    void At(int64_t seconds) { clock.set_UnixMicros(seconds * 1000000); }
    int64_t Now() { return clock.UnixMicros() / 1000000; }
    void Advance(int64_t seconds) { clock.Advance(seconds * 1000000); }

    int Count(const std::string& text) const {
        int count = 0;
        for (const auto& line : console.Lines()) {
            count += line.message == text ? 1 : 0;
        }
        return count;
    }
    bool Logged(const std::string& text) const { return Count(text) > 0; }
    bool LoggedContaining(const std::string& part) const {
        for (const auto& line : console.Lines()) {
            if (line.message.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    engine::test::TempFolder folder;
    engine::ScriptedClock clock{kStart * 1000000};
    device::RecordingSystemLog console;
    device::MemoryKeyItemStore items;
    ScriptedLocalMethod platform{folder.get_Path()};
    std::unique_ptr<TallyvoxImpl> facade;

private:
    bool scripted;
    engine::ClockSource* previousClock = nullptr;
    device::SystemLog* previousLog = nullptr;
    device::KeyItemStore* previousItems = nullptr;
    ILocalMethod* previousPlatform = nullptr;
};

}  // namespace game
