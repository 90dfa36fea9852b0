// The session client's life.
#include "game/online/NetClient.h"

namespace game {

// Tracks the latest client in Instance; a destructor clears it only if it still points to itself.
NetClient* NetClient::Instance = nullptr;

NetClient::NetClient() {
    Instance = this;
}

NetClient::~NetClient() {
    if (Instance == this) {
        Instance = nullptr;
    }
}

void NetClient::SendInputs(const std::vector<int32_t>&) {}

}  // namespace game
