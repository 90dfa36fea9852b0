// GameCenterService: the social service that reports to the platform's achievement and score service.
#pragma once

#include "game/online/SocialService.h"

namespace game {

/// Chosen by the game root when its `variant` setting is 2.
class GameCenterService : public SocialService {
protected:
    friend class SocialService;
    GameCenterService() = default;
};

}  // namespace game
