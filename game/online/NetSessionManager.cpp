// The session singleton's life.
#include "game/online/NetSessionManager.h"

namespace game {

NetSessionManager* NetSessionManager::Instance = nullptr;

NetSessionManager::NetSessionManager() {
    Instance = this;
}

NetSessionManager::~NetSessionManager() {
    if (Instance == this) {
        Instance = nullptr;
    }
}

}  // namespace game
