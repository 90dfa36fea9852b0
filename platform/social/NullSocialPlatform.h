// NullSocialPlatform: the social service of our builds, where no social platform exists.
#pragma once

#include "platform/social/SocialPlatform.h"

namespace social {

/// Authentication, score and progress reports and the reset answer false; leaderboards know no score
/// (their score text is ""); the achievements screen and the banner setting do nothing.
class NullSocialPlatform : public SocialPlatform {
public:
    void Authenticate(AuthenticateCallback answer) override;
    void ReportScore(int64_t score, const std::string& board, BoolCallback answer) override;
    void ReportProgress(const std::string& id, double progress, BoolCallback answer) override;
    std::shared_ptr<Leaderboard> CreateLeaderboard() override;
    void ShowAchievementsUI() override {}
    void ShowDefaultAchievementBanner(bool) override {}
    void ResetAllAchievements(BoolCallback answer) override;
};

}  // namespace social
