// PlayerSlot: one player number with its device slot, character roster and input state: the local poll,
// the online poll and the per-tick codes of online play, joining, and the dispatch of presses.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/Ref.h"
#include "game/input/DeviceSlot.h"
#include "game/input/PlayerRoster.h"
#include "game/input/QueuedInput.h"
#include "game/input/SlotInputRecord.h"

namespace game {

class Character;

/// Owned by the player-slot manager, one per player number; its address stays put. The character is not
/// owned: it is looked up by player number at every poll and every queued tick. Main thread only.
class PlayerSlot {
public:
    /// Online codes are taken only for ticks from the current one to this many ticks ahead.
    static constexpr int32_t kQueueWindowTicks = 3000;
    /// Codes a slot keeps queued at most; more are dropped.
    static constexpr int32_t kMaxQueuedCodes = 8192;

    // Fixed move names and the start argument that turns the character around (data of the move set).
    static constexpr const char* kEntrancePrimaryMove = "EntrancePrimary";
    static constexpr const char* kEntranceSecondaryMove = "EntranceSecondary";
    static constexpr const char* kSpecialPressMove = "SpecialPress";
    static constexpr const char* kSpecialReleaseMove = "SpecialRelease";
    static constexpr const char* kGroundMove = "Ground";
    static constexpr const char* kEscapeMove = "Escape";
    static constexpr const char* kBoostMove = "Boost";
    static constexpr const char* kTurnAroundArgument = "turn";
    /// The state a joined character plays once its appear animation has ended.
    static constexpr const char* kIdleState = "Idle";

    engine::Ref<Character> character;
    std::vector<CommandEntry> commands;
    std::vector<DirectionalMove> directionalMoves;
    std::vector<SlotInputRecord> activeCommands;
    /// Online codes by the tick they are applied on (ascending).
    std::map<int32_t, std::vector<QueuedInput>> queuedInput;
    /// The tick on which a command used a horizontal press: held directions do not move the character.
    int32_t consumedTick = 0;
    int32_t playerIndex = 0;
    /// The device slot this player polls; `None` while the slot is free.
    DeviceSlot device = DeviceSlot::None;
    std::unique_ptr<PlayerRoster> roster;
    bool inputDisabled = false;
    bool rightHeld = false;
    bool leftHeld = false;
    bool upHeld = false;
    bool downHeld = false;
    /// Moves unlocked for this player in the online game.
    std::vector<std::string> onlineUnlockedNames;
    /// The engine frame on which the touch interface already acted for this player: not polled then.
    int32_t consumedFrame = 0;

    /// The player number and a new roster of the same player index.
    void Init(int32_t index);
    /// This slot's own copies of the command catalogue and the directional moves.
    void SetCommandLists(const std::vector<CommandEntry>& catalogue,
                         const std::vector<DirectionalMove>& moves);

    /// Per frame: the character of this player number, then the local or the online poll (nothing while
    /// `inputDisabled`).
    void Poll();
    /// Local play: presses on the slot's device act at once, held directions walk and face. A slot
    /// without a character joins on a `Join` press of a free device (once some player has a device); a
    /// slot with a character but no device takes the first free device, read without effect.
    void PollInput();
    /// Online play, for the local player only: this frame's presses and one hold code go to the host; an
    /// unassigned player takes the first free device it pressed anything on.
    void PollOnlineInput();
    /// Joins the player into the running level beside the first player, appearing on the entrance layer.
    void Join();

    /// Queues `code` for `tick` (from the network client). A code outside 0-16, a tick outside the
    /// window from the current tick, or a full queue drops it with one warning.
    void QueueAction(int32_t tick, QueuedInput code);
    /// Applies the codes of `tick` in order and drops them; a player without a character keeps them.
    void ApplyQueuedInput(int32_t tick);
    /// -1: every queued code; otherwise the codes of `fromTick` and later ticks. Codes of ticks before the
    /// clock's current one go as well (they can no longer be applied).
    void TrimQueuedInput(int32_t fromTick);
    /// Drops the codes of ticks before `tick`.
    void DropQueuedBefore(int32_t tick);
    /// No consumed tick, no queued codes, every command record of the catalogue and the follow-ups reset.
    void Reset();
    /// The next roster entry, unless the character is busy or dead.
    void SwitchCharacter();
    void set_InputDisabled(bool value) noexcept { inputDisabled = value; }
    void ClearPendingList() { onlineUnlockedNames.clear(); }
    void AddPendingUnique(const std::string& name);

    /// Slot action `slotAction` (0-10; 11 does nothing) on the character: horizontal presses become
    /// forward (0) or back (1) by its facing; the press continues follow-ups and catalogue commands (a
    /// completion resets every catalogue record), else starts every directional move it matches with
    /// the vertical direction held, else the basic action. A horizontal press that took a step stops the
    /// held-direction walk for this tick.
    void PerformAction(int32_t slotAction);
    /// One record against one command code: whether the press took a step of it and whether it completed
    /// it (which starts its move, refused or not). A `Special` release (6) only continues follow-ups.
    struct CommandProgress {
        bool stepMatched = false;
        bool completed = false;
    };
    CommandProgress AdvanceCommand(SlotInputRecord& record, int32_t code, bool backward, bool fromActive);
    /// Step `index` wants `code`; a backward press also starts a sequence whose first step is either
    /// horizontal code.
    static bool MatchesStep(const std::vector<CommandStep>& steps, int32_t index, int32_t code,
                            bool backward) noexcept;
    /// Starts a named move ("argument,name" passes a start argument) with `facingCode` (0 right, 1 left,
    /// 11 unchanged) for its start; false for an empty name, a move without its clip or override
    /// controller, a locked, blocked or unaffordable move.
    bool PlaySpecialMove(const std::string& moveName, int32_t facingCode);
    /// Whether the move may be used by this player (unlocks).
    bool IsMoveAvailable(std::string_view moveName) const;
    /// 1: `downHeld`; 0: `upHeld`; others false.
    bool IsVerticalHeld(int32_t vertical) const noexcept;
    /// With a horizontal direction held the character faces it (forced).
    void FaceHeldDirection();

private:
    /// The basic action of command code 2-7; false for the codes without one.
    bool PerformFallback(int32_t code);
    /// The presses of this frame on the selected device slot, acted on when `act`.
    void ReadPresses(bool act);
    /// Drops the codes of `tick` and their share of the count.
    void EraseQueuedTick(int32_t tick);
    /// The codes queued over all ticks.
    int32_t queuedCount = 0;
};

}  // namespace game
