// The analytics client's C entry points: C types and NUL-terminated UTF-8 texts (null: absent).
#pragma once

#include <stdint.h>

/// Calls that need the client do nothing (and answer -1 where they answer a number) until
/// `analytics_init`; the setting entries work at any time. They may be called from any thread.
extern "C" {

/// Creates the client on the first call and initialises it once with the application key and channel.
void analytics_init(const char* appKey, const char* channel);
/// Saves the event store when it changed.
void analytics_flush();
/// Outputs: bit 0 the system log, bit 1 the file "tallyvox.log"; levels below `minimumLevel` are not
/// written to the system log.
void analytics_setLogMode(int32_t outputs, int32_t minimumLevel);
void analytics_setSessionMergeSeconds(int32_t seconds);
/// 0 holds every upload back (events are still recorded and saved).
void analytics_setUploadSwitch(uint8_t on);
/// Installs the crash handlers (the first call only).
void analytics_enableCrashCapture();
/// Allows the remote parameters to be fetched (the first call only).
void analytics_enableOnlineParams();
/// The parameter's value in a new text released with `free` (`length` its size), or `defaultValue`
/// itself when the parameter is unknown or unusable (`length` -1, -2 or -3; -1 before init).
const char* analytics_getOnlineParam(const char* key, int32_t* length, const char* defaultValue);
void analytics_onStart();
void analytics_onEnd();
/// The stage's index, -1 when refused.
int32_t analytics_onSubStart(const char* stage);
void analytics_onSubEnd(const char* stage);
/// The result of the current stage: 0 failed, 1 passed.
void analytics_onPassFail(int32_t pass);
void analytics_onEvent(const char* name, const char* stage);
void analytics_onBalance(const char* name, const char* item, int32_t value, const char* stage);
void analytics_onLevelUp(const char* name, const char* oldLevel, const char* newLevel, const char* stage);
void analytics_onBuy(const char* service, const char* item, int32_t count, const char* stage, float value);
void analytics_onUse(const char* item, int32_t count, const char* stage);
void analytics_onExchange(const char* item, int32_t count, const char* stage);
void analytics_onCollect(const char* item, int32_t count, const char* stage);
void analytics_onReward(const char* item, int32_t count, const char* stage);
void analytics_onShare(const char* service, const char* item, const char* stage);
void analytics_onError(const char* type, const char* message);
void analytics_clearStatus();
void analytics_setStatus(const char* key, int32_t value, int32_t autoConvert);
void analytics_setUser(const char* user, int32_t level, const char* text2, const char* text3,
                       const char* text4);

}  // extern "C"
