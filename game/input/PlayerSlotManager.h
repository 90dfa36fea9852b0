// PlayerSlotManager: the five player slots: their start-up, the per-frame poll, the per-tick online
// codes, devices, rosters, the nested input block and the screenshot key.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/MonoBehaviour.h"
#include "game/input/PlayerSlot.h"
#include "game/input/SlotInputRecord.h"

namespace game {

class Character;

/// A component of the game scene; `Instance` is set when it wakes, which also loads the input bindings
/// (`GameInput::Init`) before any player polls. Main thread only.
class PlayerSlotManager : public engine::MonoBehaviour {
    ENGINE_TYPE(PlayerSlotManager, engine::MonoBehaviour, "Input.PlayerSlotManager")

public:
    static engine::Ref<PlayerSlotManager> Instance;
    static constexpr int32_t SlotCount = 5;
    /// Screenshots go to this folder under the persistent-data folder, named by the screen size and the
    /// local date and time.
    static constexpr const char* kScreenshotFolder = "screenshots";
    static constexpr const char* kScreenshotDatePattern = "yyyy-MM-dd_HH-mm-ss";

    /// Commands every player can enter (each slot works on its own copy).
    std::vector<CommandEntry> commandCatalogue;
    std::vector<DirectionalMove> directionalMoves;
    /// Player numbers 0-4, made when the manager wakes.
    std::array<PlayerSlot, SlotCount> slots;

    static void Reflect(engine::Reflector<PlayerSlotManager>& v);

    void Awake() override;
    /// The screenshot key, then (while the world is ready and input is not blocked) every slot's poll in
    /// player order.
    void Update() override;
    /// F12 writes a screenshot.
    void CheckScreenshotKey();

    /// The slot of player `index`; null outside 0 .. `SlotCount` - 1.
    PlayerSlot* GetSlot(int32_t index);
    /// Whether player `index`'s slot holds a device.
    bool IsSlotAssigned(int32_t index) const;
    /// Whether some slot holds device slot `deviceSlot`.
    bool IsDeviceTaken(int32_t deviceSlot) const;
    /// Whether some slot holds one of device slots 0-4.
    bool IsAnyDeviceTaken() const;
    /// Every slot becomes free.
    void ReleaseAllDevices();

    /// Applies the inputs queued for `tick` in player order; nothing unless the game root's world is
    /// ready. Called by the main clock every tick.
    void ApplyQueuedInputs(int32_t tick);
    /// Adds (true) or removes (false) one input block; never below 0 (a release without a block is
    /// reported with a warning in debug builds). Nothing unless the game root's world is ready, nothing
    /// during an online session. While blocked, every player character stops walking.
    void SetInputBlocked(bool block);
    /// Drops every input block.
    void ClearInputBlocks() { inputBlock = 0; }
    /// True while an input block is held.
    bool HasActiveCount() const noexcept { return inputBlock > 0; }
    /// The nesting count of input blocks.
    int32_t get_InputBlock() const noexcept { return inputBlock; }
    /// Every slot's reset (queued codes, consumed tick, command progress).
    void ResetSlots();
    /// Every slot's roster reset to its default character, then given `characterName` ("" for none).
    void SetAllRosters(std::string_view characterName);
    /// Nothing outside 0 .. `SlotCount` - 1; else that slot's roster reset (`keepEmpty`: without the
    /// default character), then given `characterName`.
    void SetRoster(int32_t index, std::string_view characterName, bool keepEmpty);
    /// Every roster stores the values of its character in play (before a level change).
    void StoreAllRosterStats();
    /// Every roster's values refilled from its prefabs (`healthOnly`: the energy stays).
    void ResetAllRosterStats(bool healthOnly);
    /// Every slot's `TrimQueuedInput`.
    void TrimQueuedActions(int32_t fromTick);
    /// Every slot drops its codes of ticks before `tick` (the clock restarted there).
    void DropQueuedBefore(int32_t tick);
    /// The per-player step of an input block: the character stops walking.
    static void StopMoving(int32_t playerId, const engine::Ref<Character>& character);

private:
    int32_t inputBlock = 0;
};

}  // namespace game
