// Leaderboard: a leaderboard object of the social service, and the local user's score on it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace social {

/// One score as the platform reports it.
struct Score {
    int64_t value = 0;
    /// The platform's text for the value ("1:02.50", "1,200").
    std::string formattedValue;
};

/// A leaderboard made by `Social::CreateLeaderboard`. The base knows no scores.
class Leaderboard {
public:
    virtual ~Leaderboard() = default;

    /// The board's identifier ("" until set).
    const std::string& get_id() const noexcept { return id_; }
    void set_id(std::string value) { id_ = std::move(value); }
    /// The local user's score on this board; none when the platform has none.
    virtual std::optional<Score> get_localUserScore() const { return std::nullopt; }

private:
    std::string id_;
};

}  // namespace social
