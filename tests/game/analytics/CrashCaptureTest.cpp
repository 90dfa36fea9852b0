// Crash capture in child processes that really crash: the report, its code, the handlers before ours,
// and the pending file when the event store cannot be reached.
#include "game/analytics/CrashCapture.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "game/analytics/AppCrash.h"
#include "game/analytics/CrashReport.h"
#include "platform/device/CrashImages.h"
#include "platform/device/vkCrashSignalHandler.h"
#include "tests/game/analytics/EventsTestKit.h"
#include "tests/game/analytics/FacadeTestKit.h"

namespace game {

// Runs real crashes in child processes and lets the parent inspect what they left behind. Parent
// and child share a folder; the child starts the client and crash capture there and then crashes
// by signal or exception. The parent checks how the child ended, then reads the events file or the
// pending report. The helpers that crash have names of their own, so the report's stack lines can
// be compared with them. The last tests check names, stack lines and upload answers without
// crashing.
void SegfaultOnAWorker();

namespace {

#if !defined(__has_feature)
// Compilers without this feature test could not parse the conditions below, so it is made to
// answer 0 there.
#define __has_feature(x) 0
#endif
#if defined(__SANITIZE_THREAD__) || __has_feature(thread_sanitizer)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif
#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer) || kThreadSanitizer
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// A crash that reaches the event store records through it from the signal handler, which allocates:
// ThreadSanitizer stops such a child before it records.
#define SKIP_UNDER_THREAD_SANITIZER()                                                        \
    if (kThreadSanitizer) {                                                                  \
        GTEST_SKIP() << "ThreadSanitizer ends a child that allocates in its signal handler"; \
    }

// A folder shared by the parent and the children it starts (which run the test again from its start):
// the parent makes it and hands it down in the environment.
class ChildFolder {
public:
    // The variable's name includes the folder's, so a test can hand down several folders without
    // mixing them up.
    explicit ChildFolder(const char* name) : variable(std::string("ANALYTICS_CRASH_FOLDER_") + name) {
        // Set in a child, which then uses the parent's folder and does not become its owner.
        if (const char* inherited = std::getenv(variable.c_str())) {
            path = inherited;
            return;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "analytics-crash-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so the pattern holds the real path
        // afterwards.
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path = pattern;
        owner = true;
        ::setenv(variable.c_str(), path.c_str(), 1);
    }
    // Removes the folder just where it was made; a child that deleted it would take away the files
    // the parent is about to read. Clearing the variable lets a repeated run in the same process
    // make a new folder.
    ~ChildFolder() {
        if (owner) {
            // The overload with an error code does not throw, which matters in a destructor.
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
            ::unsetenv(variable.c_str());
        }
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }

    std::string variable;
    std::string path;
    bool owner = false;
};

// The child ends by `signal`; a sanitizer's own handler, which ours hands a fault on to, may end it
// with an exit code instead.
std::function<bool(int)> EndedBy(int signal) {
    return [signal](int status) {
        return (WIFSIGNALED(status) && WTERMSIG(status) == signal) ||
               (kSanitized && signal == SIGSEGV && WIFEXITED(status) && WEXITSTATUS(status) != 0);
    };
}

// Does not derive from std::exception and has no text to offer, so its report shows (NULL) as the
// description.
struct Unrelated {
    int value = 1;
};

// Holds every line that mentions a stage start until the process ends: whoever logs it keeps the
// facade's event lock.
class StuckLog : public device::SystemLog {
public:
    // Atomic because the crashing thread polls it while the logging thread sets it.
    std::atomic<bool> stuck{false};

protected:
    void DoOpen(const std::string&, const std::string&) override {}
    void DoWrite(int32_t, std::string_view message) override {
        if (message.find("onSubStart") == std::string_view::npos) {
            return;
        }
        // Set before the wait: from here on the logging thread is known to be inside this call,
        // with the facade's lock still held.
        stuck.store(true);
        std::mutex never;
        std::unique_lock<std::mutex> hold(never);
        // The predicate stays false, so even a spurious wakeup does not let the thread return and
        // release the lock.
        std::condition_variable().wait(hold, [] { return false; });
    }
};

class CrashCaptureTest : public FacadeTest {
protected:
    void SetUp() override {
        // In this style the child runs the test program anew up to the death statement instead of
        // carrying on from a plain fork. ChildFolder's handing down through the environment
        // depends on it.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        FacadeTest::SetUp();
    }

    // In the child: a started client over `files` with crash capture on, then the crash.
    [[noreturn]] void CrashChild(const ChildFolder& files, const std::function<void()>& crash) {
        // Has to be set before the client starts, so that its files go to the shared folder.
        platform.folder = files.path;
        Started();
        if (!CrashCapture::StartCrashCapture()) {
            std::_Exit(90);
        }
        // Notes where this run was loaded, for comparing two runs. The temporary stream closes at
        // the end of the statement, so the number is on disk before the crash.
        std::ofstream(files / "base.txt") << device::CrashImages::Binary().slide;
        crash();
        std::_Exit(91);
    }

    // The error events of the events file in `files`.
    std::vector<EventRecord> Errors(const ChildFolder& files) {
        auto clockValue = std::make_shared<int64_t>(kStart);
        FileEvents events(clockValue);
        events.init(kKey, "1.0", "store", "", "", "", "", "", "", "", "", files / "tallyvox.dat");
        std::vector<EventRecord> errors;
        for (const EventRecord& e : events.get_Events()) {
            if (e.name == "error") {
                errors.push_back(e);
            }
        }
        return errors;
    }
};

}  // namespace

// Outside the unnamed namespace, so reports name them (the dynamic symbol table holds only exported
// names). Each calls on after its call, so each keeps a frame of its own.
volatile uintptr_t unmapped = 16;  // no page holds it; read at run time, so the compiler cannot see it

// The empty asm statement counts as a side effect, so the compiler cannot drop the calls to this
// otherwise empty function.
__attribute__((noinline)) void Touch() {
    asm volatile("");
}

// Left out of AddressSanitizer's checks so that the write itself raises the signal, and not a
// report made before it.
__attribute__((noinline, no_sanitize_address)) void WriteToUnmapped() {
    Touch();
    *reinterpret_cast<volatile int*>(unmapped) = 1;
    Touch();
}

__attribute__((noinline)) void CallsTheWrite() {
    WriteToUnmapped();
    Touch();
}

// The thread's own entry function calls on after the write as well; the join is reached but does
// not return, since the process dies first.
__attribute__((noinline)) void SegfaultOnAWorker() {
    std::thread([] {
        CallsTheWrite();
        Touch();
    }).join();
}

namespace {

TEST_F(CrashCaptureTest, ASegfaultOnAWorkerIsRecordedOnceWithTheSameCodeInEveryRun) {
    SKIP_UNDER_THREAD_SANITIZER();
    // Both folders are made before the first child starts. The second child runs the test from the
    // top, passes both constructors and finds both paths in its environment.
    ChildFolder first("segv1");
    ChildFolder second("segv2");
    EXPECT_EXIT(CrashChild(first, SegfaultOnAWorker), EndedBy(SIGSEGV), "");
    EXPECT_EXIT(CrashChild(second, SegfaultOnAWorker), EndedBy(SIGSEGV), "");
    const auto one = Errors(first);
    const auto two = Errors(second);
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(one[0].text2, "SIGSEGV");
    // Searching backwards from position 0 matches at the very start or not at all, so this is a
    // test for a prefix. (NULL) stands where an exception would have its description.
    EXPECT_EQ(one[0].text3.rfind("Application crashed with signal: SIGSEGV\n(NULL)\n(\n0   ", 0), 0u)
        << one[0].text3;
    // Names stay mangled in a signal handler (demangling allocates).
    EXPECT_NE(one[0].text3.find(" _ZN4game15WriteToUnmappedEv + "), std::string::npos) << one[0].text3;
    EXPECT_NE(one[0].text3.find("\n1   test_game_analytics"), std::string::npos) << one[0].text3;
    EXPECT_NE(one[0].value1, 0);
    // Equal codes at different load addresses show that the code does not depend on absolute
    // addresses. The check of the two bases further down makes sure that the addresses did differ.
    EXPECT_EQ(one[0].value1, two[0].value1);
    // The report reached the event store, so no pending file may be left for the next start to
    // record again.
    EXPECT_FALSE(std::filesystem::exists(first / AppCrash::FileName));
    std::ifstream baseOne(first / "base.txt");
    std::ifstream baseTwo(second / "base.txt");
    uintptr_t a = 0;
    uintptr_t b = 0;
    baseOne >> a;
    baseTwo >> b;
    std::ifstream randomise("/proc/sys/kernel/randomize_va_space");
    int mode = 0;
    randomise >> mode;
    // A value of 0 means the kernel does not randomise addresses, so equal bases are then fine.
    // The mode also stays 0 when the file cannot be opened, which skips the check.
    if (mode != 0) {
        EXPECT_NE(a, b) << "both runs loaded the binary at the same address";
    }
}

TEST_F(CrashCaptureTest, AnUncaughtExceptionIsReportedWithItsTypeDescriptionAndThrowStack) {
    struct Case {
        const char* name;
        std::function<void()> thrower;
        std::string heading;
    };
    // The heading ends with the type, the description and the opening of the stack. A
    // std::exception is described by its text and an int by its value.
    const Case cases[] = {
        {"runtime", [] { throw std::runtime_error("boom"); },
         "Application crashed with C++ exception: std::runtime_error\nboom\n(\n"},
        {"int", [] { throw 42; }, "Application crashed with C++ exception: int\n42\n(\n"},
        {"unrelated", [] { throw Unrelated(); },
         "Application crashed with C++ exception: game::(anonymous namespace)::Unrelated\n(NULL)\n(\n"},
    };
    // Every child runs the test again from its start, so all folders are there from the start.
    std::vector<std::unique_ptr<ChildFolder>> folders;
    for (const Case& c : cases) {
        folders.push_back(std::make_unique<ChildFolder>(c.name));
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const ChildFolder& files = *folders[i];
        // An exception that leaves a thread's function calls std::terminate, so the child ends
        // with SIGABRT.
        EXPECT_EXIT(CrashChild(files, [&] { std::thread(c.thrower).join(); }), EndedBy(SIGABRT), "")
            << c.name;
        const auto errors = Errors(files);
        // One record for each child: the abort that follows the exception must not be recorded as
        // a crash of its own.
        ASSERT_EQ(errors.size(), 1u) << c.name;
        EXPECT_EQ(errors[0].text2, "C++_Exception");
        EXPECT_EQ(errors[0].text3.rfind(c.heading, 0), 0u) << errors[0].text3;
        EXPECT_NE(errors[0].value1, 0) << errors[0].text3;
    }
}

TEST_F(CrashCaptureTest, TheHandlerInForceBeforeStillRuns) {
    SKIP_UNDER_THREAD_SANITIZER();
    ChildFolder files("previous");
    // Installs the earlier handler and crashes nothing itself. It has to run in the child before
    // capture starts, so that capture finds this handler already in force.
    auto crash = [] {
        struct sigaction mine {};
        // _exit may be called from a signal handler, and the code 42 tells the parent that this
        // handler ran.
        mine.sa_handler = [](int) { ::_exit(42); };
        sigemptyset(&mine.sa_mask);
        ::sigaction(SIGSEGV, &mine, nullptr);
    };
    EXPECT_EXIT(
        {
            crash();
            CrashChild(files, SegfaultOnAWorker);
        },
        testing::ExitedWithCode(42), "");
    // Exit code 42 together with one record shows the order: the crash is recorded first and then
    // handed on.
    EXPECT_EQ(Errors(files).size(), 1u);
}

TEST_F(CrashCaptureTest, OnlyFatalSignalsAreTakenAndAnIgnoredOneStaysIgnored) {
    // Signal dispositions belong to the whole process, so the changes are made in a child and
    // cannot affect later tests. The SIGSEGV action is saved first, as the reset at the end has to
    // bring it back.
    EXPECT_IN_CHILD({
        ::signal(SIGTRAP, SIG_IGN);
        struct sigaction original {};
        ::sigaction(SIGSEGV, nullptr, &original);
        ASSERT_TRUE(CrashCapture::StartCrashCapture());
        struct sigaction now {};
        ::sigaction(SIGTRAP, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_IGN);
        ::sigaction(SIGPIPE, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL);
        for (const int signal : CrashCapture::Signals) {
            // Was set to be ignored before capture started and was left alone, so it does not
            // carry the capture's flags.
            if (signal == SIGTRAP) {
                continue;
            }
            ::sigaction(signal, nullptr, &now);
            // SA_SIGINFO hands the handler the details of the fault. SA_ONSTACK lets it run on an
            // alternate stack, which is needed when the crash was a stack overflow.
            EXPECT_EQ(now.sa_flags & (SA_SIGINFO | SA_ONSTACK), SA_SIGINFO | SA_ONSTACK) << signal;
        }
        // A second registration of a signal installs nothing new.
        struct sigaction before {};
        ::sigaction(SIGSEGV, nullptr, &before);
        ASSERT_TRUE(
            device::vkCrashSignalHandler::sharedHandler()->registerHandlerWithSignal(SIGSEGV, nullptr));
        ::sigaction(SIGSEGV, nullptr, &now);
        EXPECT_EQ(now.sa_sigaction, before.sa_sigaction);
        device::vkCrashSignalHandler::resetSigaction();
        ::sigaction(SIGSEGV, nullptr, &now);
        EXPECT_EQ(now.sa_sigaction, original.sa_sigaction);
    });
}

TEST_F(CrashCaptureTest, AReportThatCannotReachTheStoreWaitsInThePendingFileForTheNextStart) {
    SKIP_UNDER_THREAD_SANITIZER();
    ChildFolder files("pending");
    EXPECT_EXIT(CrashChild(files,
                           [&] {
                               // Static, so it still exists for the thread that stays inside it
                               // until the process ends.
                               static StuckLog stuckLog;
                               device::SystemLog::Install(&stuckLog);
                               // Detached because this thread does not come back from the log
                               // call; joining it would hang the child.
                               std::thread([&] { facade->OnSubStart("1.1"); }).detach();
                               // Without this wait the crash could come before the lock is held,
                               // and the report would reach the store after all.
                               while (!stuckLog.stuck.load()) {
                                   std::this_thread::sleep_for(std::chrono::milliseconds(1));
                               }
                               SegfaultOnAWorker();
                           }),
                EndedBy(SIGSEGV), "");
    const std::string pending = files / AppCrash::FileName;
    ASSERT_TRUE(std::filesystem::exists(pending));
    EXPECT_TRUE(Errors(files).empty());
    {
        std::ifstream in(pending);
        std::string type, time, heading;
        // The pending file opens with the error's type, the time in seconds and the first line of
        // the report.
        std::getline(in, type);
        std::getline(in, time);
        std::getline(in, heading);
        EXPECT_EQ(type, "SIGSEGV");
        EXPECT_GT(std::stoll(time), 1600000000);
        EXPECT_EQ(heading, "Application crashed with signal: SIGSEGV");
    }
    // The parent now plays the next start over the child's folder. It has to pick up the pending
    // file, remove it and record the error.
    platform.folder = files.path;
    Started();
    EXPECT_TRUE(LoggedContaining("appcrash.log size="));
    EXPECT_FALSE(std::filesystem::exists(pending));
    // The events file is read by a separate store below, so the recovered error has to be written
    // out first.
    facade->FlushEvents();
    const auto errors = Errors(files);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text2, "SIGSEGV");
    EXPECT_NE(errors[0].value1, 0);
}

TEST(CrashReportText, SignalsAreNamedAndStackLinesKeepTheirLayout) {
    char buffer[16];
    EXPECT_STREQ(CrashCapture::SignalName(SIGSEGV, buffer, sizeof buffer), "SIGSEGV");
    EXPECT_STREQ(CrashCapture::SignalName(SIGBUS, buffer, sizeof buffer), "SIGBUS");
    // A signal that capture does not take is given as its decimal number, written into the
    // caller's buffer; 13 and 10 are the Linux numbers.
    EXPECT_STREQ(CrashCapture::SignalName(SIGPIPE, buffer, sizeof buffer), "13");
    EXPECT_STREQ(CrashCapture::SignalName(SIGUSR1, buffer, sizeof buffer), "10");

    // The frames below are matched to images by address, so the list of loaded images has to be
    // filled first.
    device::CrashImages::LoadBinaryImageInfo();
    const auto known = reinterpret_cast<uintptr_t>(&SegfaultOnAWorker);
    // The first address lies 4 bytes into a known function and so prints as its name + 4. The
    // second lies in no image: a zero address takes the place of image and symbol, and the offset
    // is the address itself, 16.
    const uintptr_t frames[] = {known + 4, 16};
    auto report = std::make_unique<CrashReport>();
    // The last argument asks for readable names, which is possible here outside a signal handler;
    // the recorded crash above keeps the mangled ones.
    CrashCapture::FormatCrashStack(*report, frames, 2, true);
    const std::string text = report->Text();
    const std::string binary = device::CrashImages::Binary().fileName;
    char image[40];
    // The image name is left-aligned and padded to 31 characters, so the addresses line up in a
    // column.
    std::snprintf(image, sizeof image, "%-31s", binary.c_str());
    EXPECT_EQ(text.rfind("0   " + std::string(image) + " 0x", 0), 0u) << text;
    EXPECT_NE(text.find(" game::SegfaultOnAWorker() + 4\n"), std::string::npos) << text;
    std::snprintf(image, sizeof image, "%-31s", "0x0000000000000000");
    EXPECT_NE(text.find("\n1   " + std::string(image) + " 0x"), std::string::npos) << text;
    EXPECT_NE(text.find(" 0x0000000000000000 + 16\n"), std::string::npos) << text;

    report->Clear();
    CrashCapture::FormatBinaryImage(*report);
    // Compares the entry's position with the start of the last line, so the binary's own image has
    // to come last and begin its line.
    EXPECT_EQ(std::string(report->Text()).find("Binary Image: " + binary),
              std::string(report->Text()).rfind("\n") + 1);
}

TEST(CrashReportText, ACrashLogUploadsAnswerKeepsOrClearsThePendingReport) {
    AppCrash crash;
    // After these answers the report is kept for another attempt, server errors and the timeout
    // 408 among them.
    for (const int32_t code : {0, 408, 500, 599, -1000}) {
        crash.OnResult(code, "");
        EXPECT_TRUE(crash.get_Pending()) << code;
    }
    // These answers settle the matter, refusals such as 404 included, so the report is not sent
    // again. The mark is still set from the loop above when 200 arrives, so that answer has to
    // clear it.
    for (const int32_t code : {200, 404, 302, -2000}) {
        crash.OnResult(code, "");
        EXPECT_FALSE(crash.get_Pending()) << code;
    }
}

}  // namespace
}  // namespace game
