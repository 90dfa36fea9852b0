// CrashCapture: the reports of a fatal signal and of a C++ exception nothing caught, and their delivery.
#include "game/analytics/CrashCapture.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <typeinfo>

#include "game/analytics/CrashReport.h"
#include "game/analytics/LogFacility.h"
#include "game/analytics/TallyvoxImpl.h"
#include "platform/device/CrashImages.h"
#include "platform/device/CrashStack.h"
#include "platform/device/ThrowRecorder.h"

namespace game {
namespace {

// Turns a fatal signal or an uncaught C++ exception into a text report and delivers it before the
// process ends. StartCrashCapture installs both entry points and prepares what they need while the
// process is still healthy. OnCrashSignal and OnTerminate collect frame addresses, format them
// into the one shared report and pass it to Deliver, which writes the pending file and then tries
// to record the crash. Both share one state block, whose busy flag admits a single report, and
// both hand over to the earlier handler afterwards.
constexpr size_t kMaxFrames = 128;
// Longest stack line, not counting the newline that follows it.
constexpr size_t kMaxLine = 255;
constexpr size_t kMaxDescription = 999;

// Holds the path in a fixed array, so Deliver can open the file without building a string. `set`
// tells whether `path` is complete and may be used.
struct Pending {
    char path[4096] = {};
    std::atomic<bool> set{false};
};

// Made before any crash and never freed: the crash path allocates nothing of its own.
struct CrashState {
    CrashReport report;
    uintptr_t frames[kMaxFrames] = {};
    Pending pending;
    // Taken by the first crash and not released, so `report` and `frames` have a single user and a
    // crash inside the reporting cannot start another report.
    std::atomic_flag busy = ATOMIC_FLAG_INIT;
    // The handler that was in place before OnTerminate, which OnTerminate calls at its end.
    std::terminate_handler previousTerminate = nullptr;
};

CrashState& State() {
    static CrashState* state = new CrashState();
    return *state;
}

bool WriteAll(int descriptor, const char* bytes, size_t size) {
    // One write may take just part of the bytes, so the rest is offered again. An error or a count
    // of 0 ends the attempt, as it would otherwise repeat for ever.
    while (size > 0) {
        const ssize_t written = ::write(descriptor, bytes, size);
        if (written <= 0) {
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// The report goes to the pending file first, so a recording that fails half-way loses nothing; once
// recorded, the file goes.
void Deliver(const char* type, const CrashReport& report) {
    CrashState& state = State();
    // Read once, so that the writing and the removal below rest on the same answer.
    const bool pendingFile = state.pending.set.load();
    if (pendingFile) {
        // An older report in the file is overwritten. The new one consists of a line with the
        // type, a line with the seconds since 1970 and then the report text.
        const int descriptor = ::open(state.pending.path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (descriptor >= 0) {
            timespec now{};
            ::clock_gettime(CLOCK_REALTIME, &now);
            char seconds[24];
            CrashReport::Decimal(now.tv_sec, seconds, sizeof seconds);
            WriteAll(descriptor, type, std::strlen(type));
            WriteAll(descriptor, "\n", 1);
            WriteAll(descriptor, seconds, std::strlen(seconds));
            WriteAll(descriptor, "\n", 1);
            WriteAll(descriptor, report.Text(), report.Length());
            ::fsync(descriptor);
            ::close(descriptor);
        }
    }
    TallyvoxImpl* facade = TallyvoxImpl::get_Current();
    // Without a facade, or when the recording fails, the file stays behind as the remaining copy
    // of the report.
    if (facade != nullptr && facade->RecordCrash(type, report.Text()) && pendingFile) {
        ::unlink(state.pending.path);
    }
}

// Picks the name for a stack line: the binary's own file name, else the last part of the image's
// path, else the header address in hexadecimal. The result may point into `buffer` or `symbol`, so
// both must outlive its use.
const char* ImageText(const device::SymbolInfo& symbol, bool found, char* buffer, size_t capacity) {
    const device::BinaryImageInfo& binary = device::CrashImages::Binary();
    if (found && symbol.imageHeader == binary.header && binary.fileName[0] != '\0') {
        return binary.fileName;
    }
    if (found && symbol.imagePath != nullptr && symbol.imagePath[0] != '\0') {
        const char* slash = std::strrchr(symbol.imagePath, '/');
        return slash ? slash + 1 : symbol.imagePath;
    }
    static const char kDigits[] = "0123456789abcdef";
    uint64_t value = found ? symbol.imageHeader : 0;
    // The address needs 19 bytes: "0x", 16 digits and the terminating zero.
    if (capacity < 19) {
        return "";
    }
    buffer[0] = '0';
    buffer[1] = 'x';
    // Fills the digits from the right, lowest four bits first, so leading zeros appear by
    // themselves: 0x1a00 becomes 0x0000000000001a00.
    for (int i = 17; i >= 2; --i) {
        buffer[i] = kDigits[value & 15];
        value >>= 4;
    }
    buffer[18] = '\0';
    return buffer;
}

// The C++ runtime's description of the exception being handled, at most 999 characters; false when it
// has none to give (or it is for the runtime itself to report).
bool DescribeCurrentException(char* text, size_t capacity) {
    try {
        // Throws the current exception again so that the clauses below can sort it by type. Call
        // this only while an exception is being handled: without one, a bare `throw` ends in
        // std::terminate.
        throw;
    } catch (const std::exception& e) {
        // Caught by reference, so a derived class answers with its own what(). snprintf cuts a
        // longer text to fit and still ends it with a zero.
        std::snprintf(text, capacity, "%s", e.what());
    } catch (char v) {
        // Handlers for arithmetic types match exactly, without conversions, which is why each has
        // its own clause. A char is printed as its number: 'A' gives 65.
        std::snprintf(text, capacity, "%d", v);
    } catch (short v) {
        std::snprintf(text, capacity, "%d", v);
    } catch (int v) {
        std::snprintf(text, capacity, "%d", v);
    } catch (long v) {
        std::snprintf(text, capacity, "%ld", v);
    } catch (long long v) {
        std::snprintf(text, capacity, "%lld", v);
    } catch (unsigned char v) {
        std::snprintf(text, capacity, "%u", v);
    } catch (unsigned short v) {
        std::snprintf(text, capacity, "%u", v);
    } catch (unsigned int v) {
        std::snprintf(text, capacity, "%u", v);
    } catch (unsigned long v) {
        std::snprintf(text, capacity, "%lu", v);
    } catch (unsigned long long v) {
        std::snprintf(text, capacity, "%llu", v);
    } catch (float v) {
        std::snprintf(text, capacity, "%f", static_cast<double>(v));
    } catch (double v) {
        std::snprintf(text, capacity, "%f", v);
    } catch (long double v) {
        std::snprintf(text, capacity, "%Lf", v);
    } catch (const char* v) {  // also takes a thrown char*
        std::snprintf(text, capacity, "%s", v);
    } catch (...) {
        return false;
    }
    return true;
}

}  // namespace

bool CrashCapture::StartCrashCapture() {
    device::vkCrashSignalHandler* handler = device::vkCrashSignalHandler::sharedHandler();
    // What the crash path needs is made now: the state, the reads, the image list, the unwinder.
    State();
    device::CrashStack::Prepare();
    uintptr_t warmUp[1];
    device::ThrowRecorder::LastThrow(warmUp, 1);
    for (const int signal : Signals) {
        // One refused registration ends the setup before the terminate handler is replaced and the
        // binary's details are loaded.
        if (handler == nullptr ||
            !handler->registerHandlerForSignal(signal, &OnCrashSignal, nullptr, nullptr)) {
            LogError("不支持signal %d", signal);
            return false;
        }
    }
    // Kept so that OnTerminate can pass control on. Call this function once: a second call would
    // store OnTerminate as its own predecessor.
    State().previousTerminate = std::set_terminate(&OnTerminate);
    device::CrashImages::LoadBinaryImageInfo();
    LogInfo("crash caught 初始化完成");
    return true;
}

void CrashCapture::SetPendingFile(const std::string& path) {
    Pending& pending = State().pending;
    // Withdrawn before the bytes change and set again after the copy, so a crash in between finds
    // no pending file rather than a half-copied path.
    pending.set.store(false);
    // The path needs room for its terminating zero, so 4095 bytes is the longest accepted. An
    // empty or longer path leaves the pending file switched off.
    if (path.empty() || path.size() >= sizeof pending.path) {
        return;
    }
    std::memcpy(pending.path, path.c_str(), path.size() + 1);
    pending.set.store(true);
}

// Known signals yield literals that need no storage. For others the number is formatted with the
// help of `buffer`, which must stay alive as long as the result is used.
const char* CrashCapture::SignalName(int signal, char* buffer, size_t capacity) {
    switch (signal) {
        case SIGILL:
            return "SIGILL";
        case SIGTRAP:
            return "SIGTRAP";
        case SIGABRT:
            return "SIGABRT";
        case SIGFPE:
            return "SIGFPE";
        case SIGBUS:
            return "SIGBUS";
        case SIGSEGV:
            return "SIGSEGV";
        case SIGSYS:
            return "SIGSYS";
        default:
            break;
    }
    return CrashReport::Decimal(signal, buffer, capacity);
}

// Appends one line per address: index, image name, address, symbol or image header, and the offset
// from it. Pass `demangle` as false inside a signal handler, because demangling allocates memory
// and the crash may have struck while the heap was locked.
void CrashCapture::FormatCrashStack(CrashReport& report, const uintptr_t* addresses, size_t count,
                                    bool demangle) {
    const device::BinaryImageInfo& binary = device::CrashImages::Binary();
    for (size_t i = 0; i < count; ++i) {
        const uintptr_t address = addresses[i];
        // A return address points after its call: look up the call itself.
        const uintptr_t lookup = i == 0 ? address : (address & ~uintptr_t{3}) - 1;
        device::SymbolInfo symbol;
        const bool found = device::CrashImages::FindSymbolForAddress(lookup, symbol);
        char headerText[24];
        const char* image = ImageText(symbol, found, headerText, sizeof headerText);
        const uint64_t imageHeader = found ? symbol.imageHeader : 0;
        // The base must match the name printed before the plus sign: the symbol's start if it has
        // a name, else the image header. For a header at 0x100000 and an address of 0x100040 the
        // offset is 0x40. If nothing was found the base is 0 and the offset is the address itself.
        const uintptr_t symbolAddress = found && symbol.symbolName != nullptr
                                            ? symbol.symbolAddress
                                            : static_cast<uintptr_t>(imageHeader);
        const size_t start = report.Length();
        report.AppendUnsigned(i);
        // Fills the index column to four characters: three spaces after a single digit, one after
        // 100. The min keeps the unsigned subtraction from wrapping.
        report.AppendPadded("", 4 - std::min<size_t>(report.Length() - start, 4));
        report.AppendPadded(image, 31);
        report.Append(" ");
        // Prints the original address, not the one used for the lookup. For frames in this binary,
        // taking off the slide gives the address as linked, which does not change from run to run.
        report.AppendHex16(address - binary.slide);
        report.Append(" ");
        if (found && symbol.symbolName != nullptr) {
            char* demangled = nullptr;
            if (demangle) {
                int status = 0;
                demangled = abi::__cxa_demangle(symbol.symbolName, nullptr, nullptr, &status);
            }
            // The demangler returns null for names it cannot read, such as plain C functions, and
            // the raw name is printed instead.
            report.Append(demangled ? demangled : symbol.symbolName);
            std::free(demangled);
        } else {
            report.AppendHex16(imageHeader);
        }
        report.Append(" + ");
        report.AppendUnsigned(address - symbolAddress);
        // Long demangled names are cut before the newline is added, so the line break survives.
        report.Limit(start, kMaxLine);
        report.Append("\n");
    }
}

// Appends the closing section shared by both kinds of report; the build id lets a reader find the
// symbols that belong to this binary.
void CrashCapture::FormatBinaryImage(CrashReport& report) {
    const device::BinaryImageInfo& binary = device::CrashImages::Binary();
    report.Append("dSYM UUID: ");
    report.Append(binary.buildId);
    report.Append("\nCPU Type: ");
    report.Append(binary.cpuType);
    report.Append("\nBinary Image: ");
    report.Append(binary.fileName);
}

bool CrashCapture::OnCrashSignal(int signal, siginfo_t*, void* threadContext, void*,
                                 const device::vkCrashSignalHandler::Next*) {
    CrashState& state = State();
    // A second crash while the first is reported goes straight on to the previous action.
    if (state.busy.test_and_set()) {
        return false;
    }
    const size_t count = device::CrashStack::FromSignalContext(threadContext, state.frames, kMaxFrames);
    // Without frames there is nothing to report. The busy flag stays set, so no later crash in
    // this process is reported either.
    if (count == 0) {
        return false;
    }
    // Lives in this function because `name` may point into it and is still needed by Deliver.
    char number[16];
    const char* name = SignalName(signal, number, sizeof number);
    CrashReport& report = state.report;
    report.Clear();
    report.Append("Application crashed with signal: ");
    report.Append(name);
    // "(NULL)" takes the line where OnTerminate puts the exception's description, so both reports
    // have the same layout.
    report.Append("\n(NULL)\n(\n");
    FormatCrashStack(report, state.frames, count, false);
    report.Append(")\n\n");
    FormatBinaryImage(report);
    Deliver(name, report);
    // False here too lets the previous action for the signal run after the report, so the process
    // still ends as it would have.
    return false;
}

void CrashCapture::OnTerminate() {
    CrashState& state = State();
    // Null when std::terminate was called without an exception. The test below then stops before
    // it takes the busy flag, and the function goes straight to the hand-over.
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (type != nullptr && !state.busy.test_and_set()) {
        int status = 0;
        char* demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
        char description[kMaxDescription + 1] = {};
        const bool described = DescribeCurrentException(description, sizeof description);
        CrashReport& report = state.report;
        report.Clear();
        report.Append("Application crashed with C++ exception: ");
        // The mangled type name stands in when demangling fails.
        report.Append(demangled && status == 0 ? demangled : type->name());
        std::free(demangled);
        report.Append("\n");
        // Types without a clause in DescribeCurrentException, such as a class not derived from
        // std::exception, get "(NULL)".
        report.Append(described ? description : "(NULL)");
        report.Append("\n(\n");
        const size_t count = device::ThrowRecorder::LastThrow(state.frames, kMaxFrames);
        // The first recorded address is left out: 12 addresses give 11 lines, numbered from 0.
        // With one or none, the parentheses stay empty.
        if (count > 1) {
            FormatCrashStack(report, state.frames + 1, count - 1, true);
        }
        report.Append(")\n\n");
        FormatBinaryImage(report);
        Deliver("C++_Exception", report);
    }
    device::vkCrashSignalHandler::resetSigaction();
    if (state.previousTerminate != nullptr) {
        // Restored before the call, so that a further std::terminate goes to the previous handler
        // and not back into this function.
        std::set_terminate(state.previousTerminate);
        state.previousTerminate();
    }
    // A terminate handler must not return, so the process is ended here if there was no previous
    // handler or it came back.
    std::abort();
}

}  // namespace game
