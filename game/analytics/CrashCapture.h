// Crash capture: fatal signals and uncaught C++ exceptions become error events of the analytics client.
#pragma once

#include <signal.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/device/vkCrashSignalHandler.h"

namespace game {

class CrashReport;

/// Once started, a crash builds a plain-text report (what happened, a description, the stack and the
/// main binary's identity) in buffers made beforehand, records it as an error event of the current
/// facade when its event lock can be had within about 100 ms, and otherwise leaves it in the pending
/// crash file for the next start; then the handlers in force before take over, so the process ends as it
/// would have. The signal path is async-signal-safe up to the recording, which it attempts only after
/// the report is safely in the pending file.
class CrashCapture {
public:
    /// The fatal signals captured, in order.
    static constexpr int Signals[] = {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV, SIGSYS, SIGTRAP};

    /// Installs the signal and terminate handlers; false (with an error line) when a signal could not be
    /// registered, in which case the terminate handler is not installed.
    static bool StartCrashCapture();
    /// Where reports wait when they cannot be recorded at once (set by the facade's initialisation).
    static void SetPendingFile(const std::string& path);

    /// The signal's name ("SIGSEGV"), or its number in decimal for a signal not captured.
    static const char* SignalName(int signal, char* buffer, size_t capacity);
    /// One line per address: index, image, address within the main binary, symbol and offset (the first
    /// address taken as it is, later ones as return addresses). Symbols are demangled only when
    /// `demangle` (never in a signal handler).
    static void FormatCrashStack(CrashReport& report, const uintptr_t* addresses, size_t count,
                                 bool demangle);
    /// "dSYM UUID: <build id>\nCPU Type: <cpu>\nBinary Image: <file name>".
    static void FormatBinaryImage(CrashReport& report);

    static bool OnCrashSignal(int signal, siginfo_t* info, void* threadContext, void* entryContext,
                              const device::vkCrashSignalHandler::Next* next);
    [[noreturn]] static void OnTerminate();
};

}  // namespace game
