// RecordingSocialPlatform: the test double of the social service; records calls, answers as scripted.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/social/SocialPlatform.h"

namespace social {

/// Every call is recorded as a text, in call order:
///   "Authenticate", "ReportScore(<score>, <board>)", "ReportProgress(<id>, <progress>)",
///   "CreateLeaderboard", "ShowAchievementsUI", "ShowDefaultAchievementBanner(True|False)",
///   "ResetAllAchievements".
/// Answers come inside the call (the facade holds them for a frame), as scripted: by default the user
/// "Player" with id "1" authenticates, and every report and the reset succeed.
class RecordingSocialPlatform : public SocialPlatform {
public:
    RecordingSocialPlatform();

    void Authenticate(AuthenticateCallback answer) override;
    void ReportScore(int64_t score, const std::string& board, BoolCallback answer) override;
    void ReportProgress(const std::string& id, double progress, BoolCallback answer) override;
    /// Its local score is the one set with `SetLocalUserScore` for its id at the time it is read.
    std::shared_ptr<Leaderboard> CreateLeaderboard() override;
    void ShowAchievementsUI() override;
    void ShowDefaultAchievementBanner(bool value) override;
    void ResetAllAchievements(BoolCallback answer) override;

    /// The calls so far.
    const std::vector<std::string>& get_calls() const noexcept { return calls_; }
    /// The calls so far, forgetting them.
    std::vector<std::string> TakeCalls();

    /// What authentication answers (its `authenticated` is the success flag).
    void set_authenticateAnswer(LocalUserState value) { authenticateAnswer_ = std::move(value); }
    void set_reportScoreAnswer(bool value) noexcept { reportScoreAnswer_ = value; }
    void set_reportProgressAnswer(bool value) noexcept { reportProgressAnswer_ = value; }
    void set_resetAnswer(bool value) noexcept { resetAnswer_ = value; }
    /// The local user's score on board `board` from now on.
    void SetLocalUserScore(const std::string& board, Score score);

private:
    using ScoreTable = std::map<std::string, Score>;

    std::vector<std::string> calls_;
    LocalUserState authenticateAnswer_;
    bool reportScoreAnswer_ = true;
    bool reportProgressAnswer_ = true;
    bool resetAnswer_ = true;
    std::shared_ptr<ScoreTable> scores_ = std::make_shared<ScoreTable>();  // shared with its boards
};

}  // namespace social
