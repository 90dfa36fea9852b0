// The receiver of an HTTP answer of the analytics client.
#pragma once

#include <cstdint>

namespace game {

/// Implemented by whoever wants the answer of a `SyncRequest`.
class ICallback {
public:
    virtual ~ICallback() = default;
    /// The response code (the HTTP status, 0 when no answer arrived, -2000 when the request could not be
    /// started) and the body, NUL-terminated and valid only during the call.
    virtual void OnResult(int32_t code, const char* body) = 0;
};

}  // namespace game
