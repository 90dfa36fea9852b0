// RuntimeManager: the middleware's entry point: banks loaded at start, instances created by event path,
// the audio phase's update and the live-instance counters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/soundkit/EventDescription.h"
#include "platform/soundkit/EventInstance.h"
#include "platform/soundkit/InstanceTable.h"

namespace engine {
class Player;
}

namespace soundkit {

/// Process-wide, main thread only. Banks stay loaded across scene loads until `Reset`.
class RuntimeManager {
public:
    /// Loads the bank file at content path `path` (through the asset database) and adds its events.
    /// Raises what the loader raises for a bad file, and `engine::ArgumentError` when one of its paths is
    /// already loaded from another bank (nothing of the file is added then). Loading a bank again does
    /// nothing.
    static void LoadBank(const std::string& path);
    /// `LoadBank` for each path in order (the project's banks at start).
    static void LoadBanks(const std::vector<std::string>& paths);
    /// The loaded bank paths in load order.
    static std::vector<std::string> GetLoadedBanks();

    /// A new unstarted instance of the event at `path`. Raises `EventNotFoundError` naming the path when
    /// no loaded bank holds it.
    static EventInstance CreateInstance(std::string_view path);
    /// The description of the event at `path`; raises `EventNotFoundError` as `CreateInstance` does.
    static EventDescription GetEventDescription(std::string_view path);
    static bool HasEvent(std::string_view path);
    /// Every loaded event path, in ordinal order.
    static std::vector<std::string> GetEventPaths();

    /// Instances created and not yet freed (leaks show here).
    static int32_t get_liveInstanceCount();
    /// Those instances in slot order, with their states.
    static std::vector<LiveInstance> GetLiveInstances();

    /// Runs the middleware's update in `player`'s audio phase, after the engine's sources (idempotent;
    /// creating an instance also does it for the current player).
    static void Install(engine::Player& player);
    /// The audio phase's middleware step (see `InstanceTable::Update`).
    static void Update();

    /// Frees every instance and unloads every bank.
    static void Reset();
};

}  // namespace soundkit
