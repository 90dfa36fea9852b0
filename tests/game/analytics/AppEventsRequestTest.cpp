// AppEvents upload request, read back by a reader written from the format as the receiving service
// reads it; when an upload is due; the readable dump.
#include "game/analytics/AppEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "game/analytics/ByteBuffer.h"
#include "game/analytics/FormatSeal.h"
#include "tests/game/analytics/EventsTestKit.h"
#include "tests/game/analytics/RequestReader.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestBytes.h"

namespace game {
namespace {

using namespace requests;

// Fills the event list of a file store by hand, builds the upload request and compares what
// RequestReader makes of the bytes.
class AppEventsRequestTest : public EventsTest {
protected:
    static constexpr int64_t T = 1700000000;

    void SetUp() override {
        EventsTest::SetUp();
        // The folder is new, so there is nothing to load and the list starts out empty.
        events = OpenFile(folder / "tallyvox.dat");
    }

    Request Build(uint8_t sampleRate = 100) {
        // 4096 is only the starting size; the buffer has to grow for the larger requests below.
        ByteBuffer buffer(4096);
        // The result is the index of the last event the request accounts for. After an upload it
        // goes to markSynced.
        lastResult = events->getRequest(buffer, sampleRate);
        // The finished request must fill its buffer exactly, with no spare bytes at the end.
        EXPECT_EQ(buffer.Capacity(), buffer.Length());
        return ReadRequest(std::vector<uint8_t>(buffer.Data(), buffer.Data() + buffer.Length()));
    }

    void Keychain(const std::string& key, const std::string& value) {
        // Items are stored under the application key, a slash and their own name, so the tests
        // must write them in that form.
        items.Write(std::string(kKey) + "/" + key, value);
    }

    engine::test::TempFolder folder;
    std::unique_ptr<FileEvents> events;
    // Neither an index nor -1, so a test that reads it before Build is noticed.
    int32_t lastResult = -2;
};

TEST_F(AppEventsRequestTest, HeaderAndEveryFieldReadBack) {
    At(T);
    const int32_t code = static_cast<int32_t>(0xDEADBEEF);
    // One event of each kind, an unknown kind, a blanked record, and a second session that repeats
    // the error code of the first.
    events->events = {
        {"start", T - 500, "", "1.0", "0.9", 1, -1},
        {"sub-start", T - 490, "1.2", "1.1", "1.1", 1, 1},
        {"pass", T - 480, "1.2", "", "", 1, 10},
        {"buy", T - 470, "1.2", "store", "gem", 3, 299},
        {"share", T - 460, "1.2", "social", "pic", 1, -1},
        {"exchange", T - 450, "1.2", "coin", "", 5, -1},
        {"custom", T - 440, "1.2", "use", "potion", -7, -1},
        {"error", T - 430, "", "SIGSEGV", "crash\nat 0x1", code, -1},
        {"sub-end", T - 420, "1.2", "", "", 70, -1},
        {"mystery", T - 415, "", "", "", -1, -1},
        {"", T - 414, "", "", "", -1, -1},
        {"end", T - 410, "", "1.2", "", 90, -1},
        {"start", T - 300, "", "1.0", "", -1, -1},
        {"error", T - 290, "", "SIGSEGV", "again", code, static_cast<int32_t>(T - 430)},
        {"report", T - 280, "", "type", "line one\nline two", 0, -1},
    };
    events->rapidPurchase = 1;
    events->sampleValue = 57;
    events->statusTable = {{":hp", 50}};
    events->extraTable = {{"k", "v"}};
    events->setUser("user", 7, "two", "three", "four");
    Keychain("startTime", "1600000000");
    Keychain("channel", "gate-channel");

    const Request r = Build(90);
    // Numbers are little-endian. The length 1300 is 0x13 = 19: the 18 characters of the version
    // text and the zero byte that ends it.
    EXPECT_EQ(engine::test::Hex(r.header),
              "52455131"
              "0800"
              "0300"
              "1300" +
                  engine::test::Hex(engine::test::Bytes("2328bdb(c11+unity)")) + "00");
    // The index of the last of 15 events, although "mystery" and the blanked record give no entry
    // in the request.
    EXPECT_EQ(lastResult, 14);
    EXPECT_EQ(r.appKey, kKey);
    EXPECT_EQ(r.flags, 1u);
    EXPECT_EQ(r.appVersion, "1.0");
    EXPECT_EQ(r.channel, "gate-channel");  // the gate's channel before the application's
    EXPECT_EQ(r.sampleRate, 90u);
    EXPECT_EQ(r.sampleValue, 57u);
    EXPECT_EQ(r.device,
              (Strings{"device-1", "Brand", "Model", "1920x1080", "6.1", "wifi", "46001", "iOS", "en"}));
    // The order in the request differs from that of setUser: third text, fourth, second, first,
    // and then the number.
    EXPECT_EQ(r.user, (Strings{"three", "four", "two", "user", "7"}));
    // Current time, first start in the store, first start of this application version, last upload
    // and the duration of uploaded sessions. The 90 seconds of the unsent end are not in the last
    // number, so it is 0.
    EXPECT_EQ(r.totals, (Numbers{T, T - 500, T - 500, -1, 0}));
    EXPECT_EQ(r.daily, (Numbers{2, 2, 2, 2, 90, 90, 90, 90, 1, 1, 1, 1, 299, 299, 299, 299, 1, 1, 0}));
    EXPECT_EQ(r.status, (std::map<std::string, int32_t>{{":hp", 50}}));
    EXPECT_EQ(r.extra, (std::map<std::string, std::string>{{"k", "v"}}));
    EXPECT_EQ(r.purchases, (Strings{N(T - 470) + " 3 299 1.2 store gem"}));
    // The second error has a known previous time for its code and therefore goes without type and
    // text. The first one carries the type, the first line and the full message. sub-end and end
    // refer back to the time of the event that opened them.
    const Strings expected = {
        // The first start in the store: the previous start is the device's first start ever.
        "start " + N(T - 500) + " 1600000000 -1 '0.9' 2",
        "sub-start " + N(T - 490) + " -1 -1 1.2 1.1 1.1",
        "pass 1.2 1 10",
        "buy " + N(T - 470) + " -1 1.2 store gem 3 299",
        "share " + N(T - 460) + " 1.2 social pic 1",
        "exchange " + N(T - 450) + " 1.2 coin 5",
        "custom 1.2 use potion -7",
        "error " + N(T - 430) + " -1 'SIGSEGV' 'crash' 'crash\nat 0x1' deadbeef",
        "sub-end " + N(T - 420) + " " + N(T - 490) + " 1.2",
        "end " + N(T - 410) + " " + N(T - 500) + " '1.2' 0 0",
        // After an end, but an error came after the previous start: abnormal.
        "start " + N(T - 300) + " " + N(T - 500) + " " + N(T - 470) + " '' 1",
        "error " + N(T - 290) + " " + N(T - 430) + " '' '' '' deadbeef",
        "report " + N(T - 280) + " 'type' 'line one' 'line one\nline two'",
    };
    EXPECT_EQ(r.events, expected);
    EXPECT_TRUE(Logged("getRequest: 未知的事件: mystery"));
}

TEST_F(AppEventsRequestTest, StartFlagsAndPreviousStartTimes) {
    struct Case {
        Strings names;  // the last one is the start under test
        std::string firstStartEver;
        int64_t previous;
        uint32_t flags;
    };
    const int64_t base = T - 1000;  // event i is at base + 10 i
    // Flag 2 marks the first start in the store, flag 1 an abnormal end of the run before. Only
    // what follows the previous start matters: in the fourth row the error lies before the start
    // at base + 20, so the flag is 0.
    const Case cases[] = {
        {{"start", "end", "start"}, "", base, 0},
        {{"start", "sub-start", "start"}, "", base, 1},     // the last run ended without an end
        {{"start", "error", "end", "start"}, "", base, 1},  // it ended, but after an error
        {{"start", "error", "start", "end", "start"}, "", base + 20, 0},
        {{"start", "", "start"}, "", base, 0},  // a merged end
        {{"start"}, "1600000000", 1600000000, 2},
        {{"start"}, N(base), -1, 2},  // this start is the first ever
        {{"start"}, "", -1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Join(c.names));
        // The same store serves all cases, so the events of the previous one have to go.
        events->events.clear();
        for (size_t i = 0; i < c.names.size(); ++i) {
            events->events.push_back({c.names[i], base + 10 * static_cast<int64_t>(i), "", "1.0", "", 1, -1});
        }
        // Written for each case, also when it has no first start, so that no case sees the value
        // of the one before.
        items.Write(std::string(kKey) + "/startTime", c.firstStartEver);
        const Request r = Build();
        ASSERT_FALSE(r.events.empty());
        const std::string& last = r.events.back();
        const int64_t time = base + 10 * static_cast<int64_t>(c.names.size() - 1);
        // The text up to the first quote holds the time, the previous start and the last purchase,
        // which is -1 because no case has one.
        EXPECT_EQ(last.substr(0, last.find('\'')), "start " + N(time) + " " + N(c.previous) + " -1 ");
        // The flags are a single digit at the end of the line.
        EXPECT_EQ(last.back() - '0', static_cast<int>(c.flags));
    }
}

TEST_F(AppEventsRequestTest, SameDayStageEventsWaitForAnEndThatGoesWithoutDeviceOrDailySection) {
    At(T);
    events->events = {
        {"start", T - 1000, "", "1.0", "", 1, -1}, {"end", T - 900, "", "", "", 100, -1},
        {"start", T - 200, "", "1.0", "", -1, -1}, {"sub-start", T - 100, "1", "", "", 1, -1},
        {"sub-end", T - 50, "1", "", "", 50, -1},
    };
    // The upload covers the first three events and lies 150 seconds back on the same day, which
    // leaves the two stage events waiting.
    events->markSynced(2, T - 150);
    EXPECT_FALSE(events->hasEventsToSend(3, 100));
    events->events.push_back({"end", T - 10, "", "1", "", 190, -1});
    EXPECT_TRUE(events->hasEventsToSend(3, 100));

    // The end takes the waiting stage events along, which makes three records. The day has not
    // changed and there is no new purchase, so device, daily and purchase sections stay out.
    const Request r = Build();
    EXPECT_FALSE(r.device);
    EXPECT_FALSE(r.daily);
    EXPECT_FALSE(r.purchases);
    // The last number is the 100 seconds of the uploaded end; the 190 of the new one are not
    // counted yet.
    EXPECT_EQ(r.totals, (Numbers{T, T - 1000, T - 1000, T - 150, 100}));
    EXPECT_EQ(r.events.size(), 3u);
    events->markSynced(lastResult, T);
    EXPECT_FALSE(events->hasEventsToSend(3, 100));
}

TEST_F(AppEventsRequestTest, TheFirstRequestOfADayCarriesTheDailySection) {
    // Days are counted in UTC+8, so a day starts 28800 seconds before midnight UTC.
    const int64_t midnight = 19677 * 86400 - 28800;  // 00:00 in UTC+8
    const int64_t now = midnight + 60;
    const int64_t day = 86400;
    At(now);
    events->events = {
        {"start", now - 40 * day, "", "1.0", "", 1, -1},
        {"end", now - 40 * day + 100, "", "", "", 100, -1},
        {"start", now - 10 * day, "", "1.0", "", 1, -1},
        {"end", now - 10 * day + 200, "", "", "", 200, -1},
        {"start", now - 2 * day, "", "1.0", "", 1, -1},
        {"buy", now - 2 * day + 10, "", "store", "gem", 3, 150},
        {"end", now - 2 * day + 300, "", "", "", 300, -1},
        {"start", now - 3600, "", "1.0", "", -1, -1},
    };
    events->statusTable = {{":hp", 5}};
    struct Case {
        int64_t lastSyncTime;
        bool daily;
    };
    // The two upload times are 90 seconds apart with midnight between them. It is the change of
    // the day that brings the section, not the time that has passed.
    for (const Case& c : {Case{midnight - 60, true}, Case{midnight + 30, false}}) {
        SCOPED_TRACE(c.lastSyncTime);
        // Index 6 leaves just the last start unsent. The totals below must still come from the
        // whole list, uploaded events included.
        events->markSynced(6, c.lastSyncTime);
        const Request r = Build();
        ASSERT_EQ(r.daily.has_value(), c.daily);
        EXPECT_EQ(r.device.has_value(), c.daily);
        EXPECT_EQ(r.events, (Strings{"start " + N(now - 3600) + " " + N(now - 2 * day) + " " +
                                     N(now - 2 * day + 10) + " '' 0"}));
        if (c.daily) {
            // start counts, durations, purchases and revenue over 1, 7, 30 days and all; then day changes.
            EXPECT_EQ(r.daily,
                      (Numbers{1, 2, 3, 4, 0, 300, 500, 600, 0, 1, 1, 1, 0, 150, 150, 150, 2, 3, 3}));
            EXPECT_EQ(r.status, (std::map<std::string, int32_t>{{":hp", 5}}));
        }
    }
}

TEST_F(AppEventsRequestTest, SampleRateAgainstTheSamplingValue) {
    events->events = {{"start", T, "", "1.0", "", -1, -1}};
    events->sampleValue = 57;
    struct Case {
        int64_t rate;
        bool sends;
    };
    for (const Case& c :
         {Case{50, false}, Case{56, false}, Case{57, true}, Case{100, true}, Case{0, false}}) {
        // A device sends if its sampling value is not above the rate: 57 sends at 57 but not at
        // 56.
        EXPECT_EQ(events->hasEventsToSend(3, c.rate), c.sends) << c.rate;
    }
}

TEST_F(AppEventsRequestTest, OnlyStartsPurchasesReportsAndEndsMakeAnUploadDue) {
    events->events = {{"start", T, "", "1.0", "", 1, -1}};
    events->markSynced(0, T);
    EXPECT_FALSE(events->hasEventsToSend(3, 100));
    // Kinds match whole: "star" or "en" are not a start or an end.
    for (const char* waiting : {"sub-start", "sub-end", "pass", "exchange", "share", "custom", "error", "x",
                                "star", "en", "#buy"}) {
        // The events stay in the list, so each check also shows that those before it together do
        // not make an upload due.
        events->events.push_back({waiting, T, "", "", "", 1, -1});
        EXPECT_FALSE(events->hasEventsToSend(3, 100)) << waiting;
    }
    for (const char* trigger : {"start", "buy", "report", "end"}) {
        // Goes back to the uploaded start and one waiting event, so that the trigger of the
        // previous round cannot count.
        events->events.resize(2);
        events->events.push_back({trigger, T, "", "", "", 1, -1});
        EXPECT_TRUE(events->hasEventsToSend(3, 100)) << trigger;
        events->events.back().name.clear();  // a removed one does not count
        EXPECT_FALSE(events->hasEventsToSend(3, 100)) << trigger;
    }
}

TEST_F(AppEventsRequestTest, EventsBeforeTheUpgradeAreNotSent) {
    // Replaces the store of the set-up by one that runs as version 1.1.
    events = OpenFile(folder / "tallyvox.dat", kKey, "1.1");
    At(T);
    events->events = {
        {"start", T - 500, "", "1.0", "", 1, -1},  {"custom", T - 490, "", "use", "a", 1, -1},
        {"end", T - 480, "", "", "", 20, -1},      {"start", T - 100, "", "1.1", "1.0", -1, -1},
        {"custom", T - 90, "", "use", "b", 2, -1},
    };
    const Request r = Build();
    // The first start of version 1.1, while the first start in the store is older.
    EXPECT_EQ(r.totals[2], T - 100);
    EXPECT_EQ(r.events,
              (Strings{"start " + N(T - 100) + " " + N(T - 500) + " -1 '1.0' 0", "custom  use b 2"}));
    // The three events of version 1.0 are skipped but still covered by the index, so they count as
    // done after the upload. The start record still takes its previous time from them.
    EXPECT_EQ(lastResult, 4);
}

TEST_F(AppEventsRequestTest, ARequestStopsAfterTheEventThatCrossesTheSizeLimit) {
    At(T);
    events->events = {{"start", T - 1000, "", "1.0", "", -1, -1}};
    // 200 texts of 500 characters make about 100000 bytes, well above the limit of 32768.
    for (int i = 0; i < 200; ++i) {
        events->events.push_back({"custom", T - 900 + i, "stage", "use",
                                  std::string(500, static_cast<char>('a' + i % 26)), i, -1});
    }
    const Request r = Build();
    EXPECT_TRUE(Logged("getRequest: 数据太大，忽略后续的事件"));
    // The second last entry is read below; with fewer than two, size() - 2 would wrap around.
    ASSERT_GE(r.eventEnds.size(), 2u);
    EXPECT_LT(r.events.size(), 201u);
    // The size is checked after an event has been written, so the last but one ends below the
    // limit and the last one at or above it. A request can therefore exceed the limit by part of
    // one event.
    EXPECT_LT(r.eventEnds[r.eventEnds.size() - 2], 32768u);
    EXPECT_GE(r.eventEnds.back(), 32768u);
    EXPECT_EQ(lastResult, 200);

    // The events left out count as sent once the upload succeeds.
    events->markSynced(lastResult, T);
    EXPECT_FALSE(events->hasEventsToSend(3, 100));
    EXPECT_TRUE(Build().events.empty());
}

TEST_F(AppEventsRequestTest, ThePurchaseSectionRepeatsTheWholeHistory) {
    At(T);
    events->events = {
        {"start", T - 500, "", "1.0", "", 1, -1},    {"buy", T - 490, "s1", "store", "a", 1, 100},
        {"end", T - 480, "", "", "", 20, -1},        {"start", T - 100, "", "1.0", "", -1, -1},
        {"", T - 95, "s2", "store", "merged", 1, 1}, {"buy", T - 90, "s2", "store", "b", 2, 200},
    };
    // The first purchase is uploaded already and still appears in the section; the blanked record
    // of s2 does not.
    events->markSynced(2, T - 470);
    const Request r = Build();
    EXPECT_EQ(r.purchases, (Strings{N(T - 490) + " 1 100 s1 store a", N(T - 90) + " 2 200 s2 store b"}));
    EXPECT_TRUE(r.device);  // a purchase since the last upload brings the device along on any day

    // Removes the unsent purchase. The uploaded one alone does not bring the section.
    events->events.resize(4);
    EXPECT_FALSE(Build().purchases);
}

TEST_F(AppEventsRequestTest, APurchaseHistoryLongerThanItsCountHoldsSendsTheFirst65535) {
    At(T);
    events->events = {{"start", T - 100000, "", "1.0", "", -1, -1}};
    // Two more than the 16-bit count can hold. Cut to 16 bits, 65537 would read as 1 and the
    // reader would take the remaining purchases for something else.
    for (int i = 0; i < 65537; ++i) {
        // The running number as value tells which purchases were kept.
        events->events.push_back({"buy", T - 70000 + i, "", "", "", 1, i});
    }
    const Request r = Build();
    ASSERT_TRUE(r.purchases);
    ASSERT_EQ(r.purchases->size(), 65535u);
    // Number 65534 is the last kept, so the newest two are left out. The three spaces at the end
    // separate the empty stage, service and item.
    EXPECT_EQ(r.purchases->back(), N(T - 70000 + 65534) + " 1 65534   ");
    EXPECT_FALSE(r.events.empty());  // the records after the section still read
}

TEST_F(AppEventsRequestTest, DumpWritesTheRequestAsReadableLines) {
    At(T);
    // The first session is 20 days old, too old to be listed, yet its start still supplies
    // lastStartTime for the later one.
    events->events = {
        {"start", T - 20 * 86400, "", "1.0", "", 1, -1},
        {"end", T - 20 * 86400 + 5, "", "", "", 5, -1},
        {"start", T - 100, "", "1.0", "", -1, -1},
        {"sub-start", T - 90, "boss", "", "", -1, -1},
        {"buy", T - 80, "boss", "store", "gem", 2, 199},
        {"error", T - 70, "", "SIGABRT", "abort", 0x1234, -1},
    };
    console.Clear();
    events->dumpRequest();
    // Checks that the lines occur, not their order. The key appears by its length only, and the
    // error code is padded to eight hexadecimal digits.
    for (const std::string& line : {
             std::string("=====dumpRequest====="),
             std::string("APP_REQUEST_ID=31514552"),
             std::string("appKey=<hidden, 32 bytes>"),
             "start: time=" + N(T - 100) + ", lastStartTime=" + N(T - 20 * 86400) + ", lastBuyTime=-1",
             "sub-start: time=" + N(T - 90) + ", stage=boss, old stage=, -1",
             "buy: time=" + N(T - 80) +
                 ", lastBuyTime=-1, stage=boss, service=store, item=gem, count=2, value=199",
             std::string("error: code=00001234"),
         }) {
        EXPECT_TRUE(Logged(line)) << line;
    }
    // Events older than 14 days are not shown.
    EXPECT_FALSE(Logged("end: time=" + N(T - 20 * 86400 + 5) + ", duration=5, path="));
}

}  // namespace
}  // namespace game
