// The crash helpers outside a crash: reads that cannot fault, the main binary's identity, symbols, and
// the stack each throw leaves behind.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <thread>

#include "platform/device/CrashImages.h"
#include "platform/device/CrashStack.h"
#include "platform/device/ThrowRecorder.h"

namespace device {

// Exercises the crash helpers in a healthy process: guarded memory reads, symbol lookup in the
// main binary, and the stack recorded at a throw. This function is kept out of line and outside
// the unnamed namespace, so it has a frame of its own and a symbol that can be found by its
// mangled name. The last test joins two helpers, as ThrowRecorder supplies the addresses and
// CrashImages turns them into names.
__attribute__((noinline)) void ThrowFromHere() {
    throw std::runtime_error("recorded");
}

namespace {

TEST(CrashStack, CheckedReadsTellReadableMemoryFromNone) {
    CrashStack::Prepare();
    const uint64_t value = 0x0123456789abcdefULL;
    uint64_t copy = 0;
    EXPECT_TRUE(CrashStack::CheckedRead(reinterpret_cast<uintptr_t>(&value), &copy, sizeof copy));
    EXPECT_EQ(copy, value);
    // The last address lies 64 bytes below the highest one, so an 8-byte read there does not wrap
    // round. Each read has to return false instead of faulting.
    for (const uintptr_t address : {uintptr_t{0}, uintptr_t{16}, ~uintptr_t{0} - 64}) {
        EXPECT_FALSE(CrashStack::CheckedRead(address, &copy, sizeof copy)) << address;
    }
    EXPECT_EQ(CrashStack::FromSignalContext(nullptr, &copy, 1), 0u);
}

TEST(CrashImages, TheMainBinaryHasANameABuildIdAndItsExportedSymbols) {
    CrashImages::LoadBinaryImageInfo();
    const BinaryImageInfo& binary = CrashImages::Binary();
    ASSERT_TRUE(binary.loaded);
    EXPECT_STREQ(binary.fileName, "test_platform_device");
    EXPECT_GE(std::strlen(binary.buildId), 32u);
    // The span of leading upper-case hex digits equals the whole length only when no other
    // character occurs.
    EXPECT_EQ(std::strspn(binary.buildId, "0123456789ABCDEF"), std::strlen(binary.buildId));
    EXPECT_NE(binary.cpuType[0], '\0');

    SymbolInfo symbol;
    const auto function = reinterpret_cast<uintptr_t>(&ThrowFromHere);
    // One byte past the entry is inside the function but not its start, so the lookup has to find
    // the symbol covering the address and report where it begins.
    ASSERT_TRUE(CrashImages::FindSymbolForAddress(function + 1, symbol));
    EXPECT_STREQ(symbol.symbolName, "_ZN6device13ThrowFromHereEv");
    EXPECT_EQ(symbol.symbolAddress, function);
    EXPECT_EQ(symbol.imageHeader, binary.header);
    EXPECT_FALSE(CrashImages::FindSymbolForAddress(16, symbol));
}

TEST(ThrowRecorder, EachThreadKeepsTheStackOfItsOwnLastThrow) {
    auto throwsAt = [] {
        try {
            ThrowFromHere();
        } catch (const std::exception&) {
        }
        // The exception has already been caught here, so the recorded stack must outlast the throw
        // itself.
        uintptr_t frames[ThrowRecorder::MaxFrames];
        const size_t count = ThrowRecorder::LastThrow(frames, ThrowRecorder::MaxFrames);
        // The recording entry first (a sanitizer's backtrace wrapper may come before it), then the
        // function that threw.
        for (size_t i = 1; i < count && i < 4; ++i) {
            SymbolInfo symbol;
            // A frame holds a return address, which may already lie past the end of a function
            // whose last instruction is the call. One byte less falls inside the call.
            if (CrashImages::FindSymbolForAddress(frames[i] - 1, symbol) && symbol.symbolName &&
                std::strcmp(symbol.symbolName, "_ZN6device13ThrowFromHereEv") == 0) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(throwsAt());
    bool otherThread = false;
    std::thread([&] {
        uintptr_t frames[4];
        // The order matters: the new thread must report no frames before its own first throw,
        // although the main thread has already thrown.
        otherThread = ThrowRecorder::LastThrow(frames, 4) == 0 && throwsAt();
    }).join();
    EXPECT_TRUE(otherThread);
}

}  // namespace
}  // namespace device
