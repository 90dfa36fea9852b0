// AppEvents upload request, read back by a reader written from the format as the receiving service
// reads it; when an upload is due; the readable dump.
#include "game/analytics/AppEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "game/analytics/ByteBuffer.h"
#include "game/analytics/FormatSeal.h"
#include "tests/game/analytics/EventsTestKit.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestBytes.h"

namespace game {
namespace {

using Strings = std::vector<std::string>;
using Numbers = std::vector<int64_t>;

constexpr size_t kBodyStart = 29;

// Little-endian fields over plain bytes; a read past the end fails the test and yields 0.
class Fields {
public:
    Fields(const std::vector<uint8_t>& data, size_t end) : bytes(data), limit(end) {}

    uint64_t Unsigned(size_t size) {
        if (at + size > limit) {
            ADD_FAILURE() << "read past the end at " << at;
            at = limit;
            return 0;
        }
        uint64_t value = 0;
        for (size_t k = 0; k < size; ++k) {
            value |= static_cast<uint64_t>(bytes[at + k]) << (8 * k);
        }
        at += size;
        return value;
    }
    void Skip(size_t size) { at = std::min(at + size, limit); }
    int64_t Long() { return static_cast<int64_t>(Unsigned(8)); }
    int32_t Int() { return static_cast<int32_t>(Unsigned(4)); }
    uint32_t Short() { return static_cast<uint32_t>(Unsigned(2)); }
    uint32_t Byte() { return static_cast<uint32_t>(Unsigned(1)); }
    std::string Text() {
        const size_t length = Short();
        if (length == 0) {
            return {};
        }
        if (at + length > limit || bytes[at + length - 1] != 0) {
            ADD_FAILURE() << "bad string at " << at;
            at = limit;
            return {};
        }
        std::string text(bytes.begin() + static_cast<long>(at),
                         bytes.begin() + static_cast<long>(at + length - 1));
        at += length;
        return text;
    }
    size_t Position() const { return at; }
    bool AtEnd() const { return at >= limit; }

private:
    const std::vector<uint8_t>& bytes;
    size_t limit;
    size_t at = 0;
};

struct Request {
    std::vector<uint8_t> header;
    std::string appKey;
    uint32_t flags = 0;
    std::string appVersion, channel;
    uint32_t sampleRate = 0, sampleValue = 0;
    std::optional<Strings> device;
    std::optional<Strings> user;
    Numbers totals;
    std::optional<Numbers> daily;
    std::map<std::string, int32_t> status;
    std::map<std::string, std::string> extra;
    std::optional<Strings> purchases;
    Strings events;
    // Where each event record ends, counted from the first byte of the request.
    std::vector<size_t> eventEnds;
};

std::string Join(const Strings& parts) {
    std::string line;
    for (const std::string& part : parts) {
        line += (line.empty() ? "" : " ") + part;
    }
    return line;
}

std::string N(int64_t value) {
    return std::to_string(value);
}

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

// Takes the checksum from the end, unscrambles the body with the checksum as the table offset, checks
// the checksum and reads the sections by their tags.
Request ReadRequest(std::vector<uint8_t> bytes) {
    Request r;
    if (bytes.size() < kBodyStart + 4) {
        ADD_FAILURE() << "request too short: " << bytes.size();
        return r;
    }
    const size_t end = bytes.size() - 4;
    Fields tail(bytes, bytes.size());
    tail.Skip(end);
    const uint32_t stored = static_cast<uint32_t>(tail.Int());
    for (size_t i = kBodyStart, j = end - 1; i < j; ++i, --j) {
        const uint8_t x = bytes[i];
        const uint8_t y = bytes[j];
        bytes[i] = static_cast<uint8_t>(y - kRequestTable[(stored + j) % 256]);
        bytes[j] = static_cast<uint8_t>(x - kRequestTable[(stored + i) % 256]);
    }
    uint32_t computed = 0;
    for (size_t i = kBodyStart; i < end; ++i) {
        computed = computed * kChecksumMultiplier + bytes[i];
    }
    EXPECT_EQ(computed, stored) << "checksum";

    r.header.assign(bytes.begin(), bytes.begin() + kBodyStart);
    Fields f(bytes, end);
    f.Skip(kBodyStart);
    r.appKey = f.Text();
    r.flags = static_cast<uint32_t>(f.Int());
    EXPECT_EQ(f.Short(), 1u) << "application section";
    r.appVersion = f.Text();
    r.channel = f.Text();
    r.sampleRate = f.Byte();
    r.sampleValue = f.Byte();
    while (!f.AtEnd()) {
        const uint32_t tag = f.Short();
        switch (tag) {
            case 2:
                r.device.emplace();
                for (int i = 0; i < 9; ++i) {
                    r.device->push_back(f.Text());
                }
                break;
            case 5:
                r.user = Strings{f.Text(), f.Text(), f.Text(), f.Text()};
                r.user->push_back(N(f.Byte()));
                break;
            case 3:
                for (int i = 0; i < 5; ++i) {
                    r.totals.push_back(f.Long());
                }
                break;
            case 4: {
                r.daily.emplace();
                for (int group = 0; group < 4; ++group) {
                    for (int i = 0; i < 4; ++i) {
                        r.daily->push_back(group % 2 == 0 ? f.Short() : f.Int());
                    }
                }
                for (int i = 0; i < 3; ++i) {
                    r.daily->push_back(f.Int());
                }
                for (uint32_t n = f.Short(); n > 0; --n) {
                    std::string key = f.Text();
                    r.status[key] = f.Int();
                }
                for (uint32_t m = f.Short(); m > 0; --m) {
                    std::string key = f.Text();
                    r.extra[key] = f.Text();
                }
                break;
            }
            case 6: {
                r.purchases.emplace();
                for (uint32_t p = f.Short(); p > 0; --p) {
                    const int64_t time = f.Long();
                    const int32_t count = f.Int();
                    const int32_t value = f.Int();
                    r.purchases->push_back(Join({N(time), N(count), N(value), f.Text(), f.Text(), f.Text()}));
                }
                break;
            }
            case 0x101: {
                const int64_t time = f.Long(), previous = f.Long(), buy = f.Long();
                const std::string from = f.Text();
                r.events.push_back(Join({"start", N(time), N(previous), N(buy), Quoted(from), N(f.Byte())}));
                break;
            }
            case 0x102: {
                const int64_t time = f.Long(), start = f.Long();
                const std::string path = f.Text();
                const int32_t a = f.Int(), b = f.Int();
                r.events.push_back(Join({"end", N(time), N(start), Quoted(path), N(a), N(b)}));
                break;
            }
            case 0x201: {
                const int64_t time = f.Long(), previous = f.Long(), same = f.Long();
                const std::string stage = f.Text(), latest = f.Text(), greatest = f.Text();
                r.events.push_back(
                    Join({"sub-start", N(time), N(previous), N(same), stage, latest, greatest}));
                break;
            }
            case 0x202: {
                const int64_t time = f.Long(), start = f.Long();
                r.events.push_back(Join({"sub-end", N(time), N(start), f.Text()}));
                break;
            }
            case 0x206: {
                const std::string level = f.Text();
                const int32_t pass = f.Int();
                r.events.push_back(Join({"pass", level, N(pass), N(f.Int())}));
                break;
            }
            case 0x203: {
                const int64_t time = f.Long(), previous = f.Long();
                const std::string stage = f.Text(), service = f.Text(), item = f.Text();
                const int32_t count = f.Int();
                r.events.push_back(
                    Join({"buy", N(time), N(previous), stage, service, item, N(count), N(f.Int())}));
                break;
            }
            case 0x205: {
                const int64_t time = f.Long();
                const std::string stage = f.Text(), service = f.Text(), item = f.Text();
                r.events.push_back(Join({"share", N(time), stage, service, item, N(f.Int())}));
                break;
            }
            case 0x204: {
                const int64_t time = f.Long();
                const std::string stage = f.Text(), item = f.Text();
                r.events.push_back(Join({"exchange", N(time), stage, item, N(f.Int())}));
                break;
            }
            case 0x301: {
                const std::string stage = f.Text(), name = f.Text(), item = f.Text();
                r.events.push_back(Join({"custom", stage, name, item, N(f.Long())}));
                break;
            }
            case 0x300: {
                const int64_t time = f.Long(), previous = f.Long();
                const std::string type = f.Text(), line = f.Text(), message = f.Text();
                r.events.push_back(Join(
                    {"error", N(time), N(previous), Quoted(type), Quoted(line), Quoted(message), f.Text()}));
                break;
            }
            case 0x302: {
                const int64_t time = f.Long();
                const std::string type = f.Text(), line = f.Text();
                r.events.push_back(Join({"report", N(time), Quoted(type), Quoted(line), Quoted(f.Text())}));
                break;
            }
            default:
                ADD_FAILURE() << "unknown tag " << tag << " at " << f.Position();
                return r;
        }
        if (tag > 6) {
            r.eventEnds.push_back(f.Position());
        }
    }
    return r;
}

class AppEventsRequestTest : public EventsTest {
protected:
    static constexpr int64_t T = 1700000000;

    void SetUp() override {
        EventsTest::SetUp();
        events = OpenFile(folder / "tallyvox.dat");
    }

    Request Build(uint8_t sampleRate = 100) {
        ByteBuffer buffer(4096);
        lastResult = events->getRequest(buffer, sampleRate);
        EXPECT_EQ(buffer.Capacity(), buffer.Length());
        return ReadRequest(std::vector<uint8_t>(buffer.Data(), buffer.Data() + buffer.Length()));
    }

    void Keychain(const std::string& key, const std::string& value) {
        items.Write(std::string(kKey) + "/" + key, value);
    }

    engine::test::TempFolder folder;
    std::unique_ptr<FileEvents> events;
    int32_t lastResult = -2;
};

TEST_F(AppEventsRequestTest, HeaderAndEveryFieldReadBack) {
    At(T);
    const int32_t code = static_cast<int32_t>(0xDEADBEEF);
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
    EXPECT_EQ(engine::test::Hex(r.header),
              "52455131"
              "0800"
              "0300"
              "1300" +
                  engine::test::Hex(engine::test::Bytes("2328bdb(c11+unity)")) + "00");
    EXPECT_EQ(lastResult, 14);
    EXPECT_EQ(r.appKey, kKey);
    EXPECT_EQ(r.flags, 1u);
    EXPECT_EQ(r.appVersion, "1.0");
    EXPECT_EQ(r.channel, "gate-channel");  // the gate's channel before the application's
    EXPECT_EQ(r.sampleRate, 90u);
    EXPECT_EQ(r.sampleValue, 57u);
    EXPECT_EQ(r.device,
              (Strings{"device-1", "Brand", "Model", "1920x1080", "6.1", "wifi", "46001", "iOS", "en"}));
    EXPECT_EQ(r.user, (Strings{"three", "four", "two", "user", "7"}));
    EXPECT_EQ(r.totals, (Numbers{T, T - 500, T - 500, -1, 0}));
    EXPECT_EQ(r.daily, (Numbers{2, 2, 2, 2, 90, 90, 90, 90, 1, 1, 1, 1, 299, 299, 299, 299, 1, 1, 0}));
    EXPECT_EQ(r.status, (std::map<std::string, int32_t>{{":hp", 50}}));
    EXPECT_EQ(r.extra, (std::map<std::string, std::string>{{"k", "v"}}));
    EXPECT_EQ(r.purchases, (Strings{N(T - 470) + " 3 299 1.2 store gem"}));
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
        events->events.clear();
        for (size_t i = 0; i < c.names.size(); ++i) {
            events->events.push_back({c.names[i], base + 10 * static_cast<int64_t>(i), "", "1.0", "", 1, -1});
        }
        items.Write(std::string(kKey) + "/startTime", c.firstStartEver);
        const Request r = Build();
        ASSERT_FALSE(r.events.empty());
        const std::string& last = r.events.back();
        const int64_t time = base + 10 * static_cast<int64_t>(c.names.size() - 1);
        EXPECT_EQ(last.substr(0, last.find('\'')), "start " + N(time) + " " + N(c.previous) + " -1 ");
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
    events->markSynced(2, T - 150);
    EXPECT_FALSE(events->hasEventsToSend(3, 100));
    events->events.push_back({"end", T - 10, "", "1", "", 190, -1});
    EXPECT_TRUE(events->hasEventsToSend(3, 100));

    const Request r = Build();
    EXPECT_FALSE(r.device);
    EXPECT_FALSE(r.daily);
    EXPECT_FALSE(r.purchases);
    EXPECT_EQ(r.totals, (Numbers{T, T - 1000, T - 1000, T - 150, 100}));
    EXPECT_EQ(r.events.size(), 3u);
    events->markSynced(lastResult, T);
    EXPECT_FALSE(events->hasEventsToSend(3, 100));
}

TEST_F(AppEventsRequestTest, TheFirstRequestOfADayCarriesTheDailySection) {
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
    for (const Case& c : {Case{midnight - 60, true}, Case{midnight + 30, false}}) {
        SCOPED_TRACE(c.lastSyncTime);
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
        events->events.push_back({waiting, T, "", "", "", 1, -1});
        EXPECT_FALSE(events->hasEventsToSend(3, 100)) << waiting;
    }
    for (const char* trigger : {"start", "buy", "report", "end"}) {
        events->events.resize(2);
        events->events.push_back({trigger, T, "", "", "", 1, -1});
        EXPECT_TRUE(events->hasEventsToSend(3, 100)) << trigger;
        events->events.back().name.clear();  // a removed one does not count
        EXPECT_FALSE(events->hasEventsToSend(3, 100)) << trigger;
    }
}

TEST_F(AppEventsRequestTest, EventsBeforeTheUpgradeAreNotSent) {
    events = OpenFile(folder / "tallyvox.dat", kKey, "1.1");
    At(T);
    events->events = {
        {"start", T - 500, "", "1.0", "", 1, -1},  {"custom", T - 490, "", "use", "a", 1, -1},
        {"end", T - 480, "", "", "", 20, -1},      {"start", T - 100, "", "1.1", "1.0", -1, -1},
        {"custom", T - 90, "", "use", "b", 2, -1},
    };
    const Request r = Build();
    EXPECT_EQ(r.totals[2], T - 100);
    EXPECT_EQ(r.events,
              (Strings{"start " + N(T - 100) + " " + N(T - 500) + " -1 '1.0' 0", "custom  use b 2"}));
    EXPECT_EQ(lastResult, 4);
}

TEST_F(AppEventsRequestTest, ARequestStopsAfterTheEventThatCrossesTheSizeLimit) {
    At(T);
    events->events = {{"start", T - 1000, "", "1.0", "", -1, -1}};
    for (int i = 0; i < 200; ++i) {
        events->events.push_back({"custom", T - 900 + i, "stage", "use",
                                  std::string(500, static_cast<char>('a' + i % 26)), i, -1});
    }
    const Request r = Build();
    EXPECT_TRUE(Logged("getRequest: 数据太大，忽略后续的事件"));
    ASSERT_GE(r.eventEnds.size(), 2u);
    EXPECT_LT(r.events.size(), 201u);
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
    events->markSynced(2, T - 470);
    const Request r = Build();
    EXPECT_EQ(r.purchases, (Strings{N(T - 490) + " 1 100 s1 store a", N(T - 90) + " 2 200 s2 store b"}));
    EXPECT_TRUE(r.device);  // a purchase since the last upload brings the device along on any day

    events->events.resize(4);
    EXPECT_FALSE(Build().purchases);
}

TEST_F(AppEventsRequestTest, APurchaseHistoryLongerThanItsCountHoldsSendsTheFirst65535) {
    At(T);
    events->events = {{"start", T - 100000, "", "1.0", "", -1, -1}};
    for (int i = 0; i < 65537; ++i) {
        events->events.push_back({"buy", T - 70000 + i, "", "", "", 1, i});
    }
    const Request r = Build();
    ASSERT_TRUE(r.purchases);
    ASSERT_EQ(r.purchases->size(), 65535u);
    EXPECT_EQ(r.purchases->back(), N(T - 70000 + 65534) + " 1 65534   ");
    EXPECT_FALSE(r.events.empty());  // the records after the section still read
}

TEST_F(AppEventsRequestTest, DumpWritesTheRequestAsReadableLines) {
    At(T);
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
