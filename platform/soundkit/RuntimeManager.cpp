// The runtime manager: loaded events by path, instance creation, the middleware's audio-phase step.
#include "platform/soundkit/RuntimeManager.h"

#include <map>
#include <memory>
#include <utility>

#include "engine/audio/AudioSystem.h"
#include "engine/base/Exception.h"
#include "engine/base/StaticsRegistry.h"
#include "engine/runtime/Player.h"
#include "engine/scene/AssetDatabase.h"
#include "platform/soundkit/Bank.h"
#include "platform/soundkit/EventNotFoundError.h"

namespace soundkit {
namespace {

// Maps event paths to the definitions of the loaded banks and hands them out as instances or
// descriptions. Banks are loaded first; `CreateInstance` then looks up the path, hooks the
// middleware's step into the audio system and lets the instance table make the slot. From there on
// `Update` runs through that hook and carries the instances forward. Definitions are shared, so an
// instance or description keeps its own alive after `Reset` has emptied the maps.
struct Banks {
    std::vector<std::string> loaded;
    // Event path to the bank it came from and its definition; the bank path serves the duplicate
    // error. `std::less<>` allows lookups by `string_view` without building a string.
    std::map<std::string, std::pair<std::string, std::shared_ptr<const EventDefinition>>, std::less<>> events;
};

Banks& TheBanks() {
    static Banks* banks = new Banks();
    static const bool registered = [] {
        engine::StaticsRegistry::Register("platform.soundkit.banks", [] { TheBanks() = Banks(); });
        return true;
    }();
    (void)registered;
    return *banks;
}

// The reference points into the map and lasts until the banks are reset, so callers copy the
// pointer.
const std::shared_ptr<const EventDefinition>& FindEvent(std::string_view path) {
    const Banks& banks = TheBanks();
    const auto found = banks.events.find(path);
    if (found == banks.events.end()) {
        throw EventNotFoundError(std::string(path));
    }
    return found->second.second;
}

// Plugs the middleware's step into the audio phase of the current player.
void Attach() {
    engine::AudioSystem::set_middlewareUpdate([] { RuntimeManager::Update(); });
    engine::AudioSystem::Attach();
}

}  // namespace

void RuntimeManager::LoadBank(const std::string& path) {
    Banks& banks = TheBanks();
    for (const std::string& loaded : banks.loaded) {
        if (loaded == path) {
            return;
        }
    }
    const engine::Ref<Bank> bank =
        engine::AssetDatabase::LoadOrThrow(path, "", Bank::StaticType()).Cast<Bank>();
    // All paths are checked before the first is added, so a clash on the last event leaves the map
    // as it was.
    for (const std::shared_ptr<const EventDefinition>& event : bank->get_events()) {
        const auto found = banks.events.find(event->path);
        if (found != banks.events.end()) {
            throw engine::ArgumentError("RuntimeManager::LoadBank: the event '" + event->path + "' of '" +
                                        path + "' is already loaded from '" + found->second.first + "'");
        }
    }
    for (const std::shared_ptr<const EventDefinition>& event : bank->get_events()) {
        banks.events.emplace(event->path, std::make_pair(path, event));
    }
    // Noted only after success, so a bank whose load threw can be tried again.
    banks.loaded.push_back(path);
}

void RuntimeManager::LoadBanks(const std::vector<std::string>& paths) {
    // The first bank that throws ends the loop; those before it stay loaded.
    for (const std::string& path : paths) {
        LoadBank(path);
    }
}

std::vector<std::string> RuntimeManager::GetLoadedBanks() {
    return TheBanks().loaded;
}

EventInstance RuntimeManager::CreateInstance(std::string_view path) {
    // Recorded before the lookup, so requests for unknown paths show in the log too.
    if (engine::AudioSystem::get_recordingCalls()) {
        engine::AudioSystem::RecordCall("RuntimeManager.CreateInstance '" + std::string(path) + "'");
    }
    // A missing event throws here, before anything is attached or a slot is taken.
    std::shared_ptr<const EventDefinition> event = FindEvent(path);
    Attach();
    return InstanceTable::Get().Create(std::move(event));
}

EventDescription RuntimeManager::GetEventDescription(std::string_view path) {
    return EventDescription(FindEvent(path));
}

bool RuntimeManager::HasEvent(std::string_view path) {
    const Banks& banks = TheBanks();
    return banks.events.find(path) != banks.events.end();
}

std::vector<std::string> RuntimeManager::GetEventPaths() {
    std::vector<std::string> paths;
    // The map is sorted by path, which gives the result its order whatever the load order was.
    for (const auto& [path, event] : TheBanks().events) {
        paths.push_back(path);
    }
    return paths;
}

int32_t RuntimeManager::get_liveInstanceCount() {
    return InstanceTable::Get().get_liveCount();
}

std::vector<LiveInstance> RuntimeManager::GetLiveInstances() {
    return InstanceTable::Get().GetLive();
}

void RuntimeManager::Install(engine::Player& player) {
    // The hook is set before the player is installed, the same order as in `Attach`.
    engine::AudioSystem::set_middlewareUpdate([] { RuntimeManager::Update(); });
    engine::AudioSystem::Install(player);
}

void RuntimeManager::Update() {
    InstanceTable::Get().Update();
}

void RuntimeManager::Reset() {
    InstanceTable::Get().Reset();
    TheBanks() = Banks();
}

}  // namespace soundkit
