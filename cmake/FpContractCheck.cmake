# Fails the configure step when the compiler fuses a*b+c into one rounding: the simulation's results
# depend on every float operation rounding on its own.
include(CheckCXXSourceRuns)
set(CMAKE_REQUIRED_FLAGS "-O2 -ffp-contract=off -fno-fast-math -msse2 -mfpmath=sse")
check_cxx_source_runs([=[
  #include <cstdio>
  volatile float va = 1.0f + 1.0f / 4096.0f;
  volatile float vc = -(1.0f + 1.0f / 2048.0f);
  int main() {
    float a = va, c = vc;
    float r = a * a + c;           // unfused: a*a rounds to 1 + 2^-11, so r == 0
    return r == 0.0f ? 0 : 1;
  }
]=] FP_CONTRACT_OFF_WORKS)
unset(CMAKE_REQUIRED_FLAGS)
if(NOT FP_CONTRACT_OFF_WORKS)
  message(FATAL_ERROR "The compiler contracts a*b+c into a fused multiply-add; the simulation needs it off")
endif()
