// The social singleton's life.
#include "game/online/SocialService.h"

namespace game {

SocialService* SocialService::Instance = nullptr;

SocialService::~SocialService() {
    if (Instance == this) {
        Instance = nullptr;
    }
}

}  // namespace game
