// Registers the analytics client's component types.
#pragma once

namespace game {

void RegisterAnalyticsTypes();

}  // namespace game
