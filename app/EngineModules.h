// EngineModules: every module's registration function and frame-loop phase, called by the hosts.
#pragma once

namespace engine {
class Player;
}

namespace game {

/// Calls every module's type-registration function (content names their types); harmless twice.
void RegisterModuleTypes();

/// Plugs the modules' frame phases into `player` (the scene phase hooks itself in on the first load).
void InstallModulePhases(engine::Player& player);

}  // namespace game
