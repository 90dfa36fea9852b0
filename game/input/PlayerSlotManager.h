// PlayerSlotManager: the five player slots; here, the nested input block and the per-tick input step.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/object/MonoBehaviour.h"

namespace game {

/// A component of the game scene; `Instance` is set when it wakes, which also loads the input bindings
/// (`GameInput::Init`) before any player polls.
class PlayerSlotManager : public engine::MonoBehaviour {
    ENGINE_TYPE(PlayerSlotManager, engine::MonoBehaviour, "Input.PlayerSlotManager")

public:
    static engine::Ref<PlayerSlotManager> Instance;

    void Awake() override;

    /// Applies the inputs queued for `tick`; nothing unless the game root's world is ready. Called by the
    /// main clock every tick.
    void ApplyQueuedInputs(int32_t tick);
    /// Adds (true) or removes (false) one input block; never below 0. Nothing unless the game root's world
    /// is ready, nothing during an online session.
    void SetInputBlocked(bool block);
    /// Resets every player slot's roster and gives it the character `characterName` ("" for none).
    void SetAllRosters(std::string_view characterName);
    /// Drops every input block.
    void ClearInputBlocks() { inputBlock = 0; }
    /// True while an input block is held.
    bool HasActiveCount() const noexcept { return inputBlock > 0; }
    /// The nesting count of input blocks.
    int32_t get_InputBlock() const noexcept { return inputBlock; }

private:
    int32_t inputBlock = 0;
};

}  // namespace game
