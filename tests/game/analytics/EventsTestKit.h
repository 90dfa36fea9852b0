// Test kit for AppEvents: a scripted clock, an in-memory events file and captured log lines.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/analytics/AppEvents.h"
#include "game/analytics/KeychainStore.h"
#include "game/analytics/LogFacility.h"
#include "platform/device/KeyItemStore.h"
#include "platform/device/SystemLog.h"

namespace game {

/// What the in-memory events file keeps between two stores ("runs" of the application).
struct EventsDisk {
    bool written = false;
    int saves = 0;
    std::vector<EventRecord> events;
    int32_t lastSync = -1;
    int64_t lastSyncTime = -1;
    uint8_t rapidPurchase = 0;
    uint8_t sampleValue = 1;
    std::map<std::string, int32_t> status;
};

/// AppEvents whose events file is an `EventsDisk`: removed records are left out, as the real file does.
class MemoryEvents : public AppEvents {
public:
    MemoryEvents(std::shared_ptr<int64_t> clock, std::shared_ptr<EventsDisk> eventsDisk)
        : AppEvents([clock] { return *clock; }), disk(std::move(eventsDisk)) {}

    int32_t load(const std::string&) override {
        events.clear();
        if (!disk->written) {
            return -1;
        }
        events = disk->events;
        lastSync = disk->lastSync;
        lastSyncTime = disk->lastSyncTime;
        rapidPurchase = disk->rapidPurchase;
        sampleValue = disk->sampleValue;
        statusTable = disk->status;
        return static_cast<int32_t>(events.size());
    }
    int32_t save(const std::string&) override {
        disk->written = true;
        ++disk->saves;
        disk->events.clear();
        int32_t removedBeforeSync = 0;
        for (int32_t i = 0; i < static_cast<int32_t>(events.size()); ++i) {
            if (events[i].name.empty()) {
                removedBeforeSync += i <= lastSync ? 1 : 0;
            } else {
                disk->events.push_back(events[i]);
            }
        }
        disk->lastSync = lastSync - removedBeforeSync;
        disk->lastSyncTime = lastSyncTime;
        disk->rapidPurchase = rapidPurchase;
        disk->sampleValue = sampleValue;
        disk->status = statusTable;
        return static_cast<int32_t>(events.size());
    }

    int32_t get_LastSavedIndex() const { return lastSavedIndex; }

private:
    std::shared_ptr<EventsDisk> disk;
};

/// AppEvents over a real events file, with every field open to the test.
class FileEvents : public AppEvents {
public:
    explicit FileEvents(std::shared_ptr<int64_t> clock) : AppEvents([clock] { return *clock; }) {}

    using AppEvents::events;
    using AppEvents::extraTable;
    using AppEvents::lastSavedIndex;
    using AppEvents::lastSync;
    using AppEvents::lastSyncTime;
    using AppEvents::rapidPurchase;
    using AppEvents::sampleValue;
    using AppEvents::statusTable;
    using AppEvents::userBlockSet;
    using AppEvents::userNumber;
    using AppEvents::userText1;
    using AppEvents::userText2;
    using AppEvents::userText3;
    using AppEvents::userText4;
};

/// Installs a recording system log, the main log at every level, a memory keychain with the prefix set,
/// and makes stores ("runs") over one clock and one events file.
class EventsTest : public testing::Test {
protected:
    static constexpr const char* kKey = "0123456789abcdef0123456789ABCDEF";

    void SetUp() override {
        previousLog = device::SystemLog::Install(&console);
        previousItems = device::KeyItemStore::Install(&items);
        LogFacility::Main().Configure(LogFacility::OutputSystemLog, 0, "");
        KeychainStore::SetPrefix(kKey, false);
        Restart();
    }
    void TearDown() override {
        LogFacility::Main().Configure(0, 0, "");
        KeychainStore::SetPrefix("", false);
        device::KeyItemStore::Install(previousItems);
        device::SystemLog::Install(previousLog);
    }

    /// A new run of the application: the old store's last flush, then a fresh store reading the file.
    MemoryEvents& Restart(const std::string& version = "1.0") {
        if (store) {
            store->saveIfChanged();
        }
        store = std::make_unique<MemoryEvents>(clock, disk);
        store->init(kKey, version, "store", "Brand", "Model", "1920x1080", "6.1", "device-1", "wifi", "46001",
                    "en", "/data/tallyvox.dat");
        console.Clear();
        return *store;
    }

    /// A store over the events file at `path`, initialised like `Restart`'s.
    std::unique_ptr<FileEvents> OpenFile(const std::string& path, const std::string& key = kKey,
                                         const std::string& version = "1.0") {
        auto events = std::make_unique<FileEvents>(clock);
        events->init(key, version, "store", "Brand", "Model", "1920x1080", "6.1", "device-1", "wifi", "46001",
                     "en", path);
        return events;
    }

    void At(int64_t seconds) { *clock = seconds; }
    void Advance(int64_t seconds) { *clock += seconds; }

    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& line : console.Lines()) {
            texts.push_back(line.message);
        }
        return texts;
    }
    bool Logged(const std::string& text) const {
        for (const auto& line : console.Lines()) {
            if (line.message == text) {
                return true;
            }
        }
        return false;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const EventRecord& e : store->get_Events()) {
            names.push_back(e.name.empty() ? "-" : e.name);
        }
        return names;
    }
    const EventRecord& Event(size_t index) const { return store->get_Events().at(index); }
    const EventRecord& LastEvent() const { return store->get_Events().back(); }

    std::shared_ptr<int64_t> clock = std::make_shared<int64_t>(1700000000);
    std::shared_ptr<EventsDisk> disk = std::make_shared<EventsDisk>();
    std::unique_ptr<MemoryEvents> store;
    device::RecordingSystemLog console;
    device::MemoryKeyItemStore items;
    device::SystemLog* previousLog = nullptr;
    device::KeyItemStore* previousItems = nullptr;
};

}  // namespace game
