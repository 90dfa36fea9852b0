// The character's record of the online world-state message, and death without a hit.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/base/BinaryReader.h"
#include "engine/base/BinaryWriter.h"
#include "engine/base/Exception.h"
#include "engine/base/Stream.h"
#include "engine/object/Transform.h"
#include "engine/system/Debug.h"
#include "game/characters/Character.h"
#include "game/characters/StatModifier.h"
#include "game/characters/StatusEffectList.h"
#include "game/characters/Vitals.h"
#include "game/core/CommonUtils.h"
#include "game/core/GameRoot.h"

namespace game {
namespace {

/// A record as read, before anything is applied.
struct NetRecord {
    FixInt3 position;
    FixInt3 previousPosition;
    FixInt2 velocity;
    float health = 0.0f;
    float energy = 0.0f;
    // Type code and value of each effect, in the order they were sent.
    std::vector<std::pair<int32_t, float>> effects;
    // State and time of animator layer 0, the layer WriteNetState samples.
    int32_t stateHash = 0;
    float stateTime = 0.0f;
    bool dead = false;
};

// Raises when the character has no Vitals. Both net-state methods call it before they write or
// change anything.
Vitals& VitalsOf(const Character& character) {
    const engine::Ref<Vitals> vitals = character.GetComponentInChildren<Vitals>();
    engine::CheckNotNull(vitals, "Vitals of the character");
    return *vitals;
}

/// The record, or the reason it is refused. Reads never pass the stream's end: they raise there.
std::string ReadRecord(engine::BinaryReader& reader, NetRecord& record) {
    // The record carries no field tags, so this order must mirror WriteNetState exactly; a field
    // added to one has to be added at the same place in the other.
    record.position = CommonUtils::ReadFixInt3(reader);
    record.previousPosition = CommonUtils::ReadFixInt3(reader);
    record.velocity = CommonUtils::ReadFixInt2(reader);
    record.health = reader.ReadSingle();
    record.energy = reader.ReadSingle();
    const int32_t count = reader.ReadInt32();
    int64_t room = Character::kMaxNetEffects;
    if (const engine::Stream& stream = reader.get_BaseStream(); stream.get_CanSeek()) {
        // An effect takes 8 bytes, a 4-byte code and a 4-byte value, so 20 remaining bytes leave
        // room for 2 effects. A stream that can't seek is held to kMaxNetEffects alone.
        room = std::min(room, (stream.get_Length() - stream.get_Position()) / 8);
    }
    // Checked before the reserve, where a negative count would turn into a huge size and a large
    // one would claim memory for data that isn't there.
    if (count < 0 || count > room) {
        return "an effect count of " + std::to_string(count);
    }
    record.effects.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const int32_t code = reader.ReadInt32();
        const float value = reader.ReadSingle();
        if (!std::isfinite(value)) {
            return "an effect value that is not finite";
        }
        record.effects.emplace_back(code, value);
    }
    record.stateHash = reader.ReadInt32();
    record.stateTime = reader.ReadSingle();
    record.dead = reader.ReadBoolean();
    // Tested after the last field has been read. Positions and velocity need no such test because
    // they are integers.
    if (!std::isfinite(record.health) || !std::isfinite(record.energy) || !std::isfinite(record.stateTime)) {
        return "a health, energy or animator time that is not finite";
    }
    return {};
}

}  // namespace

// Runs the whole death sequence without any hit. ReadNetState uses it when the record says the
// character is dead.
void Character::Die() {
    if (dead) {
        return;
    }
    // Set before the other steps, so a call that comes back here during them returns at once.
    dead = true;
    StopCurveMotion(true);
    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    // Takes the character off any carrier platform it was parented to, so it stops moving along
    // with it.
    SetParent(GameRoot::Instance->get_transform());
    EndTumble();
    engine::CheckNotNull(animator, "Character.animator");
    // Pending triggers are dropped before the dead bool is raised, or one of them could still
    // start another transition.
    CommonUtils::ResetAllTriggers(animator);
    ApplyMoving(false);
    powerUpActive = false;
    powerUpElapsed = 0;
    powerUpDuration = 0;
    // Comes after the flag is cleared, so this character no longer keeps the shared look alive.
    UpdatePowerUpEffects();
    EndScriptedMotion();
    SetAnimatorBool(kDeadBool, true);
    if (attached) {
        Detach(0.0f, 0.0f);
    }
    // Vitals are optional here, unlike in VitalsOf, so a character without them can still die.
    if (const engine::Ref<Vitals> vitals = GetComponentInChildren<Vitals>()) {
        vitals->KillSilently();
    }
}

// Writes the fields in the order ReadRecord expects. The required parts are checked first, so a
// missing one raises before a partial record reaches the stream.
void Character::WriteNetState(engine::BinaryWriter& writer) const {
    const Vitals& vitals = VitalsOf(*this);
    engine::CheckNotNull(animator, "Character.animator");
    CommonUtils::WriteFixInt3(writer, position);
    CommonUtils::WriteFixInt3(writer, previousPosition);
    CommonUtils::WriteFixInt2(writer, velocity);
    writer.WriteSingle(vitals.get_Health());
    writer.WriteSingle(vitals.get_Energy());
    const StatusEffectList& effects = get_StatusEffects();
    // The count must match the pairs that follow, since the reader has no other way to find where
    // the animator state begins.
    writer.WriteInt32(static_cast<int32_t>(effects.effects.size()));
    for (const std::unique_ptr<StatModifier>& effect : effects.effects) {
        writer.WriteInt32(effect->typeCode);
        writer.WriteSingle(effect->value);
    }
    const engine::AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo(0);
    writer.WriteInt32(state.fullPathHash);
    writer.WriteSingle(state.normalizedTime);
    writer.WriteBoolean(dead);
}

// Reads the whole record into a local before applying it, so a refused one leaves the character as
// it was. After a refusal the reader stays wherever reading stopped.
bool Character::ReadNetState(engine::BinaryReader& reader) {
    NetRecord record;
    std::string refusal;
    try {
        refusal = ReadRecord(reader, record);
    } catch (const engine::EndOfStreamError&) {
        refusal = "a record that ends early";
    }
    if (!refusal.empty()) {
        engine::Debug::LogWarning("Character::ReadNetState: '" + get_gameObject()->get_name() + "' refused " +
                                  refusal + "; nothing applied");
        return false;
    }
    Vitals& vitals = VitalsOf(*this);
    engine::CheckNotNull(animator, "Character.animator");

    position = record.position;
    previousPosition = record.previousPosition;
    // Move reloads the position from the transform at the next step, so without this write the
    // received position would be lost.
    get_transform()->set_position(position.ToVector3());
    velocity = record.velocity;
    // The effects first: re-adding a full restore (code 12) would overwrite the health and energy read.
    StatusEffectList& effects = get_StatusEffects();
    // Emptied first, or every message would add its effects to those already running.
    effects.Clear();
    for (const auto& [code, value] : record.effects) {
        effects.AddEffect(code, value);
    }
    vitals.SetHealth(record.health);
    vitals.SetEnergy(record.energy);
    animator->Play(record.stateHash, 0, record.stateTime);
    // If the character is already dead, Die returns at once and its steps don't run twice. The
    // other branch resets the flag and the bool but doesn't undo the rest of what Die did, such as
    // the change of parent.
    if (record.dead) {
        Die();
    } else {
        dead = false;
        SetAnimatorBool(kDeadBool, false);
    }
    StopCurveMotion(true);
    return true;
}

}  // namespace game
