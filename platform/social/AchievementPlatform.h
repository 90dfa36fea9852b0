// AchievementPlatform: the achievement calls of the social service that the game makes beyond `Social`.
#pragma once

#include "platform/social/SocialPlatform.h"

namespace social {

/// Forwards to the installed platform, answers deferred as `Social`'s. Main thread only.
class AchievementPlatform {
public:
    /// Whether the platform shows its own banner when an achievement unlocks.
    static void ShowDefaultAchievementBanner(bool value);
    /// Clears every achievement's progress; `callback` (may be empty) gets whether it succeeded.
    static void ResetAllAchievements(BoolCallback callback);
};

}  // namespace social
