// GameSession: what both hosts share: the modules, the project, the folders, the player and the first
// scene.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "app/AppOptions.h"
#include "engine/runtime/Player.h"
#include "engine/scene/SceneManager.h"

namespace game {

/// One run of the game. Counts the Error, Assert and Exception entries logged while it lives.
class GameSession {
public:
    explicit GameSession(AppOptions options);
    /// Drops the player, the audio (closing a device), every object and the cached assets.
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    /// Registers the modules, reads and applies the project, sets the streaming and persistent folders,
    /// loads the project's sound banks, installs the input script when one is given, makes the player and
    /// starts loading the project's first scene. False, with `get_failure()`, when the project, a bank or
    /// the input script cannot be read or the persistent folder not resolved.
    bool Start();
    /// Runs one frame counting `dt` seconds, asking first for the captures the options name for it; false
    /// once the loop has ended (quit) or the first scene was rejected (then `get_failure()` holds the
    /// loader's message).
    bool RunFrame(double dt);

    engine::Player& get_player() { return *player_; }
    /// Why the content did not load ("" while it did).
    const std::string& get_failure() const noexcept { return failure_; }
    /// Error, Assert and Exception entries logged so far.
    int64_t get_errorCount() const noexcept;
    /// 0 when the content loaded and no error was logged, else 1.
    int ExitCode() const noexcept;

private:
    class ErrorCounter;

    AppOptions options_;
    std::shared_ptr<ErrorCounter> counter_;
    std::unique_ptr<engine::Player> player_;
    std::shared_ptr<engine::SceneOperation> firstLoad_;
    std::string failure_;
    int64_t frame_ = 0;
};

}  // namespace game
