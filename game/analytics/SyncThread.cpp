// SyncThread: the upload loop and its start rules.
#include "game/analytics/SyncThread.h"

#include "game/analytics/ILocalMethod.h"
#include "game/analytics/LogFacility.h"
#include "game/analytics/SyncRequest.h"
#include "game/analytics/TallyvoxImpl.h"

namespace game {

// Runs the client's periodic save and upload on a thread of its own. Run pauses and calls Pass,
// which flushes the facade's events and calls Upload when some are due and the network is
// reachable. Upload posts the request synchronously, and requestLock guards the pointer through
// which CurrentResponse reads it.
SyncThread::SyncThread(TallyvoxImpl& owner) : VarkelUtil::ThreadIf(false), facade(owner) {}

SyncThread::~SyncThread() {
    // The thread must have ended before the members it uses are destroyed.
    Stop();
    Join();
}

bool SyncThread::Start() {
    if (IsRunning()) {
        SleepMs(100);
        if (IsRunning()) {
            LogInfo("# SyncThread is already running #");
            return true;
        }
        LogInfo("# SyncThread restart #");
    } else {
        LogInfo("# SyncThread start #");
    }
    return ThreadIf::Start();
}

void SyncThread::Run() {
    while (!StopRequested()) {
        SleepMs(PassMs);
        // Asked again because a stop may arrive during the pause.
        if (StopRequested() || !Pass()) {
            return;
        }
    }
}

bool SyncThread::Pass() {
    facade.FlushEvents();
    if (facade.IsSending() || facade.IsUploadBlocked()) {
        // This also skips the quit check, so the thread outlives an upload still being sent.
        return true;
    }
    if (facade.HasEventsToSend(UploadRule) && ILocalMethod::Instance().IsNetworkReachable() >= 1) {
        Upload();
    }
    if (facade.ShouldQuit()) {
        LogInfo("# SyncThread quit #");
        return false;
    }
    return true;
}

void SyncThread::Upload() {
    facade.SetNetworkType(ILocalMethod::Instance().GetNetwork());
    SyncRequest request;
    {
        ScopedLock hold(requestLock);
        inFlight = &request;
    }
    const std::string url = facade.GetLoggerUrl();
    if (!url.empty()) {
        const std::string body = facade.BuildRequest(false);
        if (!body.empty()) {
            request.Post(url.c_str(), body.c_str(), &facade);
        }
        // An answer that never came (or a request with nothing in it) must not hold every later upload.
        facade.EndUnansweredRequest();
    }
    facade.PostDebugLines();
    // The request lives on this stack frame, so the pointer is cleared under the lock before it
    // goes.
    ScopedLock hold(requestLock);
    inFlight = nullptr;
}

std::string SyncThread::CurrentResponse() {
    ScopedLock hold(requestLock);
    return inFlight ? inFlight->get_ResponseBody() : std::string();
}

}  // namespace game
