// SlotInputRecord: one command sequence of a player (its steps and its progress), with the configured
// records around it: command steps, catalogue entries and directional moves.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/object/Reflector.h"

namespace game {

/// One press of a command: `code` is a facing-relative command code (0 forward, 1 back, 2-10 the slot
/// action numbers); `windowSeconds` is the time allowed for the next step.
struct CommandStep {
    int32_t code = 0;
    float windowSeconds = 0.0f;

    static void Reflect(engine::Reflector<CommandStep>& v) {
        v.field("code", &CommandStep::code).field("windowSeconds", &CommandStep::windowSeconds);
    }
};

/// Configured steps and move; the progress fields are the player's own (every slot holds a copy).
struct SlotInputRecord {
    std::vector<CommandStep> steps;
    /// Started when the last step is entered.
    std::string moveName;
    /// 0: only while grounded; 1: only while airborne; other values: always.
    int32_t groundCode = 0;
    int32_t progress = 0;
    /// The last tick on which the next step is accepted.
    int32_t deadlineTick = std::numeric_limits<int32_t>::max();
    /// The facing the move starts with: 0 right, 1 left, 11 unchanged.
    int32_t facingCode = 11;

    /// No progress, no deadline, facing unchanged.
    void Reset() {
        progress = 0;
        deadlineTick = std::numeric_limits<int32_t>::max();
        facingCode = 11;
    }

    static void Reflect(engine::Reflector<SlotInputRecord>& v) {
        v.field("steps", &SlotInputRecord::steps)
            .field("moveName", &SlotInputRecord::moveName)
            .field("groundCode", &SlotInputRecord::groundCode)
            .field("progress", &SlotInputRecord::progress)
            .field("deadlineTick", &SlotInputRecord::deadlineTick)
            .field("facingCode", &SlotInputRecord::facingCode);
    }
};

/// A command matched from its start, and the follow-up it opens when it completes (ignored without
/// steps).
struct CommandEntry {
    SlotInputRecord command;
    SlotInputRecord followUp;

    static void Reflect(engine::Reflector<CommandEntry>& v) {
        v.field("command", &CommandEntry::command).field("followUp", &CommandEntry::followUp);
    }
};

/// A move chosen by a press and the held vertical direction (0 `Up`, 1 `Down`, others never).
struct DirectionalMove {
    int32_t vertical = 0;
    int32_t groundCode = 0;
    int32_t action = 0;
    std::string moveName;

    static void Reflect(engine::Reflector<DirectionalMove>& v) {
        v.field("vertical", &DirectionalMove::vertical)
            .field("groundCode", &DirectionalMove::groundCode)
            .field("action", &DirectionalMove::action)
            .field("moveName", &DirectionalMove::moveName);
    }
};

}  // namespace game
