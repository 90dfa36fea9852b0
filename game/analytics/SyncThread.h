// The upload thread of the analytics client: saves the event store and uploads it when due.
#pragma once

#include <string>

#include "game/analytics/Mutex.h"
#include "game/analytics/ThreadIf.h"

namespace game {

class SyncRequest;
class TallyvoxImpl;

/// Every 200 ms: the facade saves its events, and when an upload is due (and the network is there) the
/// Base64 upload request is posted to the logger URL with the facade as receiver of the answer. Ends
/// once the session is over; the facade starts it again at the next session start.
class SyncThread : public VarkelUtil::ThreadIf {
public:
    static constexpr int64_t PassMs = 200;
    /// The rule `TallyvoxImpl::HasEventsToSend` is asked with.
    static constexpr int32_t UploadRule = 3;

    explicit SyncThread(TallyvoxImpl& facade);
    /// Asks the loop to end and waits for it (at most one pass).
    ~SyncThread() override;

    /// Starts the thread, or restarts it when it has ended; a thread still running after 100 ms is
    /// left running (true).
    bool Start() override;
    /// The loop: a pause of 200 ms, then `Pass`, until `Pass` says to end or the owner asks to stop.
    void Run() override;
    /// One pass after the pause; false when the thread should end (the session is over).
    bool Pass();
    /// The response body of the request in flight, empty when there is none.
    std::string CurrentResponse();

private:
    void Upload();

    TallyvoxImpl& facade;
    Mutex requestLock;
    SyncRequest* inFlight = nullptr;
};

}  // namespace game
