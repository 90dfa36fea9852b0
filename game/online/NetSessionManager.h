// NetSessionManager: the process-wide owner of online play; here, the clock gate it holds, the level the
// session chose and the members' display names.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace game {

/// Created by the game root at start-up; the most recently constructed one is `Instance` until it is
/// destroyed. Main thread only.
class NetSessionManager {
public:
    static NetSessionManager* Instance;

    /// Becomes `Instance`.
    NetSessionManager();
    ~NetSessionManager();
    NetSessionManager(const NetSessionManager&) = delete;
    NetSessionManager& operator=(const NetSessionManager&) = delete;

    /// Set while an online game runs: the session, not the engine's fixed step, drives the clock.
    bool inSession = false;
    /// The highest tick the clock may simulate during a session; -1 outside one.
    int32_t frameLimit = -1;
    /// The level chosen for the online game: the decimal index of a level record, as the peers sent it.
    std::string chosenLevel;

    /// The display name stored for member `id` (as the lobby reported it), "" when there is none.
    std::string GetMemberName(uint64_t id) const;
    /// Stores (replaces) the display name of member `id`.
    void SetMemberName(uint64_t id, const std::string& name);
    void ClearMemberNames() { memberNames.clear(); }

private:
    std::map<uint64_t, std::string> memberNames;
};

}  // namespace game
