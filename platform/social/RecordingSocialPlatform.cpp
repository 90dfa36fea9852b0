// The recording social platform: call texts and scripted answers for tests.
#include "platform/social/RecordingSocialPlatform.h"

#include <utility>

#include "engine/base/NumberText.h"

namespace social {
namespace {

// Appends one text per call to a log, then answers at once from stored fields that a test can
// change beforehand. Boards hold the same score table as the platform that made them, so a score
// set after a board was created is still found, and a board may outlive its platform. Completions
// are invoked unchecked and must not be empty.
class RecordedLeaderboard : public Leaderboard {
public:
    explicit RecordedLeaderboard(std::shared_ptr<const std::map<std::string, Score>> scores)
        : scores_(std::move(scores)) {}

    std::optional<Score> get_localUserScore() const override {
        const auto found = scores_->find(get_id());
        if (found == scores_->end()) {
            return std::nullopt;
        }
        return found->second;
    }

private:
    std::shared_ptr<const std::map<std::string, Score>> scores_;
};

}  // namespace

RecordingSocialPlatform::RecordingSocialPlatform() {
    authenticateAnswer_.authenticated = true;
    authenticateAnswer_.userName = "Player";
    authenticateAnswer_.id = "1";
}

void RecordingSocialPlatform::Authenticate(AuthenticateCallback answer) {
    calls_.push_back("Authenticate");
    answer(authenticateAnswer_);
}

void RecordingSocialPlatform::ReportScore(int64_t score, const std::string& board, BoolCallback answer) {
    // Logged before answering, so the entry is already there if the completion reads the log or
    // makes another call.
    calls_.push_back("ReportScore(" + engine::NumberText::Format(score) + ", " + board + ")");
    answer(reportScoreAnswer_);
}

void RecordingSocialPlatform::ReportProgress(const std::string& id, double progress, BoolCallback answer) {
    calls_.push_back("ReportProgress(" + id + ", " + engine::NumberText::FormatG15(progress) + ")");
    answer(reportProgressAnswer_);
}

std::shared_ptr<Leaderboard> RecordingSocialPlatform::CreateLeaderboard() {
    calls_.push_back("CreateLeaderboard");
    return std::make_shared<RecordedLeaderboard>(scores_);
}

void RecordingSocialPlatform::ShowAchievementsUI() {
    calls_.push_back("ShowAchievementsUI");
}

void RecordingSocialPlatform::ShowDefaultAchievementBanner(bool value) {
    calls_.push_back(value ? "ShowDefaultAchievementBanner(True)" : "ShowDefaultAchievementBanner(False)");
}

void RecordingSocialPlatform::ResetAllAchievements(BoolCallback answer) {
    calls_.push_back("ResetAllAchievements");
    answer(resetAnswer_);
}

std::vector<std::string> RecordingSocialPlatform::TakeCalls() {
    // Leaves an empty log behind, so the next take holds only the calls made in between.
    return std::exchange(calls_, {});
}

// Replaces an earlier score of the same board; boards already handed out see the new one at their
// next read.
void RecordingSocialPlatform::SetLocalUserScore(const std::string& board, Score score) {
    (*scores_)[board] = std::move(score);
}

}  // namespace social
