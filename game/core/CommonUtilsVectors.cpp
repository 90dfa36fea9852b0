// CommonUtils: the binary and text forms of vectors and curves, and their rounding.
#include "game/core/CommonUtils.h"

#include "engine/base/BinaryReader.h"
#include "engine/base/BinaryWriter.h"
#include "engine/base/Exception.h"
#include "engine/base/NumberText.h"

namespace game {

namespace {

// Converts vectors, quaternions and animation curves to binary and to comma-separated text, and
// back. The binary writers store bare components with no tag or length, so each must be paired
// with the reader of the same type, which takes the components in the same order. The text parsers
// split on commas and fetch each field through a bounds-checked lookup, so text that is too short
// fails the check instead of indexing past the pieces. Nothing here keeps state between calls.
const std::string& Piece(const std::vector<std::string>& pieces, size_t index) {
    engine::CheckIndex(static_cast<long long>(index), static_cast<long long>(pieces.size()));
    return pieces[index];
}

}  // namespace

void CommonUtils::WriteFixInt2(engine::BinaryWriter& writer, const FixInt2& value) {
    writer.WriteInt32(value.x);
    writer.WriteInt32(value.y);
}

// Consumes exactly two 32-bit integers, x first, to mirror WriteFixInt2; reading a FixInt3 with it
// would leave z in the stream and shift whatever is read next.
FixInt2 CommonUtils::ReadFixInt2(engine::BinaryReader& reader) {
    const int32_t x = reader.ReadInt32();
    const int32_t y = reader.ReadInt32();
    return {x, y};
}

void CommonUtils::WriteFixInt3(engine::BinaryWriter& writer, const FixInt3& value) {
    writer.WriteInt32(value.x);
    writer.WriteInt32(value.y);
    writer.WriteInt32(value.z);
}

FixInt3 CommonUtils::ReadFixInt3(engine::BinaryReader& reader) {
    const int32_t x = reader.ReadInt32();
    const int32_t y = reader.ReadInt32();
    const int32_t z = reader.ReadInt32();
    return {x, y, z};
}

void CommonUtils::WriteVector3(engine::BinaryWriter& writer, const engine::Vector3& value) {
    writer.WriteSingle(value.x);
    writer.WriteSingle(value.y);
    writer.WriteSingle(value.z);
}

engine::Vector3 CommonUtils::ReadVector3(engine::BinaryReader& reader) {
    const float x = reader.ReadSingle();
    const float y = reader.ReadSingle();
    const float z = reader.ReadSingle();
    return {x, y, z};
}

void CommonUtils::WriteQuaternion(engine::BinaryWriter& writer, const engine::Quaternion& value) {
    writer.WriteSingle(value.x);
    writer.WriteSingle(value.y);
    writer.WriteSingle(value.z);
    writer.WriteSingle(value.w);
}

// The scalar part w comes last, as WriteQuaternion puts it. The values are taken as stored, with
// no normalisation.
engine::Quaternion CommonUtils::ReadQuaternion(engine::BinaryReader& reader) {
    engine::Quaternion q;
    q.x = reader.ReadSingle();
    q.y = reader.ReadSingle();
    q.z = reader.ReadSingle();
    q.w = reader.ReadSingle();
    return q;
}

std::string CommonUtils::FormatPosition(float value) {
    return engine::NumberText::FormatFixed(value, 3);
}

std::string CommonUtils::FormatDepth(float value) {
    return engine::NumberText::FormatFixed(value, 2);
}

// Writes x and y with three decimals but z with only two, so ParseVector3 gives back the shortened
// values, not the original floats.
std::string CommonUtils::Vector3ToString(const engine::Vector3& value) {
    return FormatPosition(value.x) + "," + FormatPosition(value.y) + "," + FormatDepth(value.z);
}

// Needs at least three pieces; further ones are ignored, so "1,2,3,4" gives (1, 2, 3).
engine::Vector3 CommonUtils::ParseVector3(std::string_view text) {
    const std::vector<std::string> pieces = engine::Split(text, ',');
    const float x = engine::NumberText::ParseFloat(Piece(pieces, 0));
    const float y = engine::NumberText::ParseFloat(Piece(pieces, 1));
    const float z = engine::NumberText::ParseFloat(Piece(pieces, 2));
    return {x, y, z};
}

// The key count leads, then five fields per key: time, value, tangentMode, inTangent, outTangent.
// Two keys therefore make 1 + 5 x 2 = 11 pieces. CurveFromText depends on this order and on the
// five-field stride, so change both methods together.
std::string CommonUtils::CurveToText(const engine::AnimationCurve& curve) {
    const std::vector<engine::Keyframe>& keys = curve.get_keys();
    std::string text = engine::NumberText::Format(static_cast<int32_t>(keys.size()));
    for (const engine::Keyframe& key : keys) {
        text += "," + engine::NumberText::FormatG7(key.time);
        text += "," + engine::NumberText::FormatG7(key.value);
        text += "," + engine::NumberText::Format(key.tangentMode);
        text += "," + engine::NumberText::FormatG7(key.inTangent);
        text += "," + engine::NumberText::FormatG7(key.outTangent);
    }
    return text;
}

engine::AnimationCurve CommonUtils::CurveFromText(std::string_view text) {
    const std::vector<std::string> pieces = engine::Split(text, ',');
    const int32_t count = engine::NumberText::ParseInt32(Piece(pieces, 0));
    engine::AnimationCurve curve;
    // A count of zero or less skips the loop and returns the curve without keys. A count larger
    // than the text supports fails in Piece at the first absent field.
    for (int32_t k = 0; k < count; ++k) {
        // Piece 0 is the count, so key 0 starts at piece 1 and key 1 at piece 6. The cast makes
        // the multiplication run in size_t rather than int32_t.
        const size_t at = 1 + 5 * static_cast<size_t>(k);
        engine::Keyframe key;
        key.time = engine::NumberText::ParseFloat(Piece(pieces, at));
        key.value = engine::NumberText::ParseFloat(Piece(pieces, at + 1));
        key.tangentMode = engine::NumberText::ParseInt32(Piece(pieces, at + 2));
        key.inTangent = engine::NumberText::ParseFloat(Piece(pieces, at + 3));
        key.outTangent = engine::NumberText::ParseFloat(Piece(pieces, at + 4));
        curve.AddKey(key);
    }
    return curve;
}

// Applies the same rounding to z as to x and y, unlike Vector3ToString, which keeps an extra
// decimal for x and y.
engine::Vector3 CommonUtils::RoundVector3(const engine::Vector3& value) noexcept {
    return {Round2Decimals(value.x), Round2Decimals(value.y), Round2Decimals(value.z)};
}

engine::Vector2 CommonUtils::RoundVector2(const engine::Vector2& value) noexcept {
    return {Round2Decimals(value.x), Round2Decimals(value.y)};
}

}  // namespace game
