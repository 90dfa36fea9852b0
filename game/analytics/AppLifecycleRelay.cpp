// AppLifecycleRelay: pause and quit messages to the observer.
#include "game/analytics/AppLifecycleRelay.h"

#include "game/analytics/AppObserver.h"

namespace game {

void AppLifecycleRelay::OnApplicationPause(bool paused) {
    AppObserver& observer = AppObserver::sharedInstance();
    if (paused) {
        observer.didEnterBackgroundCallBack();
    } else {
        observer.willEnterForegroundCallBack();
    }
}

void AppLifecycleRelay::OnApplicationQuit() {
    // Here a quit does not pass through the background first, as it does on a phone: the session ends now.
    AppObserver& observer = AppObserver::sharedInstance();
    observer.didEnterBackgroundCallBack();
    observer.willTerminateCallBack();
}

}  // namespace game
