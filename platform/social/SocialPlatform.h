// SocialPlatform: the social service behind the game's social calls (local user, scores, achievements).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/social/Leaderboard.h"

namespace social {

/// A completion with the platform's answer: true when the call succeeded.
using BoolCallback = std::function<void(bool)>;

/// What the platform knows of the local user after an authentication attempt.
struct LocalUserState {
    bool authenticated = false;
    std::string userName;
    std::string id;
    bool underage = false;
};

/// One social service. Game code never calls a platform directly: it goes through `Social`,
/// `LocalUser` and `AchievementPlatform`, which hold every answer back to the next frame's coroutine
/// phase. A platform may therefore answer inside the call or later, on the main thread, exactly once
/// per call. Main thread only.
class SocialPlatform {
public:
    using AuthenticateCallback = std::function<void(const LocalUserState&)>;

    virtual ~SocialPlatform() = default;

    /// One authentication attempt; answers once with the local user's state (never retries on its own).
    virtual void Authenticate(AuthenticateCallback answer) = 0;
    /// Reports `score` on the leaderboard `board`.
    virtual void ReportScore(int64_t score, const std::string& board, BoolCallback answer) = 0;
    /// Reports the achievement `id` as `progress` percent done (100 unlocks it).
    virtual void ReportProgress(const std::string& id, double progress, BoolCallback answer) = 0;
    /// A new leaderboard object (never null); its id is set by the caller.
    virtual std::shared_ptr<Leaderboard> CreateLeaderboard() = 0;
    /// Shows the platform's achievements screen.
    virtual void ShowAchievementsUI() = 0;
    /// Whether the platform shows its own banner when an achievement unlocks.
    virtual void ShowDefaultAchievementBanner(bool value) = 0;
    /// Clears every achievement's progress.
    virtual void ResetAllAchievements(BoolCallback answer) = 0;
};

}  // namespace social
