// An mbed TLS context held for one scope: initialised on construction, freed (and wiped) on destruction.
#pragma once

namespace engine {

/// Owns one `Context` set up by `Init` and released by `Free`; pass `&context` to the mbed TLS calls.
/// Not copyable, since the library's contexts hold pointers into themselves and key material.
template <typename Context, void (*Init)(Context*), void (*Free)(Context*)>
struct MbedTlsContext {
    Context context;
    MbedTlsContext() { Init(&context); }
    ~MbedTlsContext() { Free(&context); }
    MbedTlsContext(const MbedTlsContext&) = delete;
    MbedTlsContext& operator=(const MbedTlsContext&) = delete;
};

}  // namespace engine
