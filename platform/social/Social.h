// Social: the game's entry to the social service (local user, score and achievement reports, boards).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/social/Leaderboard.h"
#include "platform/social/LocalUser.h"
#include "platform/social/SocialPlatform.h"

namespace social {

/// Forwards to the installed platform (`NullSocialPlatform` unless one is installed). Every callback
/// (may be empty) gets the platform's answer in the coroutine phase of a later frame, on the main
/// thread, never inside the call. Main thread only.
class Social {
public:
    /// The local user (one per process; forgotten when another platform is installed).
    static LocalUser& get_localUser();
    /// Reports `score` on leaderboard `board`; `callback` gets whether it was accepted.
    static void ReportScore(int64_t score, const std::string& board, BoolCallback callback);
    /// Reports achievement `id` as `progress` percent done (100 unlocks it); `callback` gets whether it
    /// was accepted.
    static void ReportProgress(const std::string& id, double progress, BoolCallback callback);
    /// A new leaderboard object (never null); set its id before reading its score.
    static std::shared_ptr<Leaderboard> CreateLeaderboard();
    /// Shows the platform's achievements screen (the null platform shows nothing).
    static void ShowAchievementsUI();

    /// The platform in use.
    static SocialPlatform& get_active();
    /// Installs `platform` (null restores the null platform), forgets the local user and returns the
    /// previous one (null when it was the null platform). The caller keeps `platform` alive until it is
    /// replaced; statics resets restore the null platform.
    static SocialPlatform* Install(SocialPlatform* platform);
};

}  // namespace social
