// The social facade: the installed platform, the local user, and every answer deferred to a frame.
#include "platform/social/Social.h"

#include <utility>

#include "engine/base/StaticsRegistry.h"
#include "platform/social/NullSocialPlatform.h"
#include "platform/social/SocialDispatch.h"

namespace social {
namespace {

// Keeps one process-wide state and routes calls to the installed platform, or to a built-in null
// one while the pointer is null. Report callbacks are wrapped by SocialDispatch::Defer before the
// platform sees them, so it may answer at any time. The installed pointer is borrowed, not owned.
struct State {
    NullSocialPlatform nullPlatform;
    SocialPlatform* installed = nullptr;
    LocalUser localUser;
};

State& TheState() {
    static State state;
    // The initializer runs once, on first use, so the reset handler is registered a single time.
    static const bool registered = [] {
        engine::StaticsRegistry::Register("platform.social", [] { Social::Install(nullptr); });
        return true;
    }();
    (void)registered;
    return state;
}

}  // namespace

LocalUser& Social::get_localUser() {
    return TheState().localUser;
}

void Social::ReportScore(int64_t score, const std::string& board, BoolCallback callback) {
    get_active().ReportScore(score, board, SocialDispatch::Defer<bool>(std::move(callback)));
}

void Social::ReportProgress(const std::string& id, double progress, BoolCallback callback) {
    get_active().ReportProgress(id, progress, SocialDispatch::Defer<bool>(std::move(callback)));
}

std::shared_ptr<Leaderboard> Social::CreateLeaderboard() {
    std::shared_ptr<Leaderboard> board = get_active().CreateLeaderboard();
    // A platform that returns null still yields a usable board, one without a score.
    return board != nullptr ? board : std::make_shared<Leaderboard>();
}

void Social::ShowAchievementsUI() {
    get_active().ShowAchievementsUI();
}

SocialPlatform& Social::get_active() {
    State& state = TheState();
    return state.installed != nullptr ? *state.installed : state.nullPlatform;
}

SocialPlatform* Social::Install(SocialPlatform* platform) {
    State& state = TheState();
    // The result can be passed back to Install to restore the earlier platform, null included.
    SocialPlatform* previous = std::exchange(state.installed, platform);
    state.localUser.Reset();
    return previous;
}

}  // namespace social
