// The null social platform: every call fails quietly.
#include "platform/social/NullSocialPlatform.h"

namespace social {

// Completions are invoked unchecked before the call returns, so they must not be empty;
// SocialDispatch::Defer supplies a callable one even for an empty game callback. The boards are
// plain Leaderboard objects without scores.
void NullSocialPlatform::Authenticate(AuthenticateCallback answer) {
    answer(LocalUserState{});
}

void NullSocialPlatform::ReportScore(int64_t, const std::string&, BoolCallback answer) {
    answer(false);
}

void NullSocialPlatform::ReportProgress(const std::string&, double, BoolCallback answer) {
    answer(false);
}

std::shared_ptr<Leaderboard> NullSocialPlatform::CreateLeaderboard() {
    return std::make_shared<Leaderboard>();
}

void NullSocialPlatform::ResetAllAchievements(BoolCallback answer) {
    answer(false);
}

}  // namespace social
