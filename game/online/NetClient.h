// NetClient: the device's side of a lockstep session; here, handing the local player's input codes on.
#pragma once

#include <cstdint>
#include <vector>

namespace game {

/// One per session, made by the session layer; the most recently constructed one is `Instance` until it
/// is destroyed. Main thread only.
class NetClient {
public:
    static NetClient* Instance;

    /// Becomes `Instance`.
    NetClient();
    virtual ~NetClient();
    NetClient(const NetClient&) = delete;
    NetClient& operator=(const NetClient&) = delete;

    /// Sends the local player's input codes of this frame (0-16 each) to the host, which stamps them
    /// with a tick for every peer. The base has no transport and sends nothing.
    virtual void SendInputs(const std::vector<int32_t>& codes);
};

}  // namespace game
