// The session singleton's life and its members' names.
#include "game/online/NetSessionManager.h"

namespace game {

// Publishes the latest manager through Instance and keeps member names by id; looking up an
// unknown id adds no entry.
NetSessionManager* NetSessionManager::Instance = nullptr;

NetSessionManager::NetSessionManager() {
    Instance = this;
}

NetSessionManager::~NetSessionManager() {
    // An older manager destroyed after a newer one was made must leave the newer pointer alone.
    if (Instance == this) {
        Instance = nullptr;
    }
}

std::string NetSessionManager::GetMemberName(uint64_t id) const {
    const auto found = memberNames.find(id);
    return found == memberNames.end() ? std::string() : found->second;
}

void NetSessionManager::SetMemberName(uint64_t id, const std::string& name) {
    memberNames[id] = name;
}

}  // namespace game
