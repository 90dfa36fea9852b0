// Achievement calls beyond the social facade, forwarded to the installed platform.
#include "platform/social/AchievementPlatform.h"

#include <utility>

#include "platform/social/Social.h"
#include "platform/social/SocialDispatch.h"

namespace social {

void AchievementPlatform::ShowDefaultAchievementBanner(bool value) {
    Social::get_active().ShowDefaultAchievementBanner(value);
}

void AchievementPlatform::ResetAllAchievements(BoolCallback callback) {
    Social::get_active().ResetAllAchievements(SocialDispatch::Defer<bool>(std::move(callback)));
}

}  // namespace social
