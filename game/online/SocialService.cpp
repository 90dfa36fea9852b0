// The social singleton's life and the base's neutral answers.
#include "game/online/SocialService.h"

namespace game {

// Gives the behaviour of a service with no platform behind it: cloud calls store and find nothing,
// and achievement and stat reports are dropped.
SocialService* SocialService::Instance = nullptr;

SocialService::~SocialService() {
    if (Instance == this) {
        Instance = nullptr;
    }
}

void SocialService::CloudSave(std::string_view, std::string_view) {}

bool SocialService::CloudLoad(std::string_view, std::string& text) {
    // Clears the caller's string so old content can't pass for a loaded copy.
    text.clear();
    return false;
}

void SocialService::CloudDelete(std::string_view) {}

bool SocialService::CloudExists(std::string_view) {
    return false;
}

void SocialService::UnlockAchievement(std::string_view) {}

void SocialService::AddStat(int32_t, int32_t) {}

void SocialService::OnStatsChanged() {}

}  // namespace game
