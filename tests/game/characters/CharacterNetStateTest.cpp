// The character's world-state record: its size, a write and read between two characters, death and
// revival by record, the full-restore effect, and refused records (truncated, bad counts, NaN).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/base/BinaryReader.h"
#include "engine/base/BinaryWriter.h"
#include "engine/base/MemoryStream.h"
#include "engine/object/Transform.h"
#include "game/characters/Character.h"
#include "game/characters/StatModifier.h"
#include "game/characters/StatusEffectList.h"
#include "game/characters/Vitals.h"
#include "game/core/GameRoot.h"
#include "tests/support/CharacterKit.h"
#include "tests/support/CoreScene.h"

namespace game {
namespace {

using engine::Ref;

// Writes the character into memory and returns the bytes, so that tests can measure, cut or patch
// a record before it is read.
std::vector<uint8_t> Record(const Character& character) {
    engine::MemoryStream stream;
    engine::BinaryWriter writer(stream);
    character.WriteNetState(writer);
    return stream.ToArray();
}

// Takes the bytes by value and moves them into a read-only stream, so the caller's record stays
// intact and can be read again. The result tells whether the character accepted it.
bool Read(Character& character, std::vector<uint8_t> bytes) {
    engine::MemoryStream stream(std::move(bytes), false);
    engine::BinaryReader reader(stream);
    return character.ReadNetState(reader);
}

// Overwrites four bytes in little-endian order: 3 becomes 03 00 00 00. The cast to unsigned makes
// the shifts well defined for negative values, so -1 gives four FF bytes. The caller must leave
// room for four bytes from the offset, as there is no bounds check.
void PutInt32(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
    for (size_t i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
    }
}

// Copies the bit pattern instead of converting the number, which is how a NaN or an infinity gets
// into a record unchanged.
void PutSingle(std::vector<uint8_t>& bytes, size_t at, float value) {
    uint32_t raw = 0;
    std::memcpy(&raw, &value, 4);
    PutInt32(bytes, at, static_cast<int32_t>(raw));
}

/// Offsets of the record's fields.
constexpr size_t kHealthAt = 32;
constexpr size_t kEnergyAt = 36;
// Effects follow the count from byte 44, with four bytes of code and four of value each. Behind
// them come nine more bytes, of which the last five are the animator time and the death flag. An
// empty list thus gives 44 + 9 = 53 bytes, and two effects give 44 + 16 + 9 = 69.
constexpr size_t kCountAt = 40;

// Sets up two characters with vitals of their own. The writer gets distinctive values and the
// reader keeps its starting ones, so whatever matches after a read must have come through the
// record.
class CharacterNetStateTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        testkit::InstallProjectLayers();
        scene = testkit::LoadCoreScene(world(),
                                       "Holder " + testkit::CharacterLayout("Writer", false, true) + " " +
                                           testkit::CharacterLayout("Reader", false, true),
                                       "", [this](const testkit::ObjectTree& t) {
                                           writer = testkit::AddCharacter(t, "Writer");
                                           reader = testkit::AddCharacter(t, "Reader");
                                           writerVitals = testkit::AddHurtbox(t, "WriterHurt");
                                           readerVitals = testkit::AddHurtbox(t, "ReaderHurt");
                                           // Without gravity the chosen velocity and position are
                                           // not disturbed by falling.
                                           writer->gravityScale = reader->gravityScale = 0.0f;
                                       });
        world().RunFrame(0.02, 0);  // starts everything
        // The values are set once the start-up frame is over, so starting the components cannot
        // replace them.
        writer->position = FixInt3(1500, -250, 40);
        writer->previousPosition = FixInt3(1400, -200, 40);
        writer->velocity = FixInt2(-700, 3000);
        writerVitals->SetHealth(40.0f);
        writerVitals->SetEnergy(25.5f);
        writer->animator->Play("Walk", 0, 0.25f);
        // A zero-length update makes the played state current without moving its time on from
        // 0.25.
        writer->animator->Update(0.0f);
        // Drops what the setup logged, so tests can count the lines of their own reads.
        TakeLog();
    }

    /// What a read must not change when it refuses a record.
    std::string Snapshot() const {
        // A sample from each part of the record: movement, vitals, death, effects and animation. A
        // read that applied some fields before finding a bad one would show up as a changed text.
        std::string text = std::to_string(reader->position.x) + " " + std::to_string(reader->velocity.y) +
                           " " + std::to_string(readerVitals->get_Health()) + " " +
                           std::to_string(readerVitals->get_Energy()) + " " +
                           (reader->dead ? "dead" : "alive");
        for (const auto& effect : reader->get_StatusEffects().effects) {
            text += " " + std::to_string(effect->typeCode) + ":" + std::to_string(effect->value);
        }
        return text + " " + std::to_string(reader->animator->GetCurrentAnimatorStateInfo(0).fullPathHash);
    }

    testkit::CoreScene scene;
    Ref<Character> writer;
    Ref<Character> reader;
    Ref<Vitals> writerVitals;
    Ref<Vitals> readerVitals;
};

TEST_F(CharacterNetStateTest, TheRecordHoldsFiftyThreeBytesAndEightPerEffect) {
    EXPECT_EQ(Record(*writer).size(), 53u);
    writer->AddStatusEffect(1, 0.5f);
    writer->AddStatusEffect(3, 2.0f);
    EXPECT_EQ(Record(*writer).size(), 69u);
}

TEST_F(CharacterNetStateTest, AReadCharacterEqualsTheWriter) {
    // The codes are added out of numeric order, so the check on the result also proves that the
    // list keeps its order.
    writer->AddStatusEffect(3, 2.0f);
    writer->AddStatusEffect(1, 0.5f);
    writer->AddStatusEffect(99, 7.0f);  // an unknown code is not kept
    // The reader is made to differ from the writer here, so a read that touched the facing would
    // be noticed.
    reader->facingLeft = true;
    ASSERT_TRUE(Read(*reader, Record(*writer)));
    reader->animator->Update(0.0f);  // a played state shows from the next update
    EXPECT_EQ(reader->position, writer->position);
    EXPECT_EQ(reader->previousPosition, writer->previousPosition);
    // The read must move the transform as well as the fixed position: 1500, -250 and 40 are 1.5,
    // -0.25 and 0.04.
    EXPECT_EQ(reader->get_transform()->get_position(), engine::Vector3(1.5f, -0.25f, 0.04f));
    EXPECT_EQ(reader->velocity, writer->velocity);
    EXPECT_FLOAT_EQ(readerVitals->get_Health(), 40.0f);
    EXPECT_FLOAT_EQ(readerVitals->get_Energy(), 25.5f);
    const auto& effects = reader->get_StatusEffects().effects;
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0]->typeCode, 3);
    EXPECT_EQ(effects[1]->typeCode, 1);
    EXPECT_FLOAT_EQ(effects[1]->value, 0.5f);
    const engine::AnimatorStateInfo wrote = writer->animator->GetCurrentAnimatorStateInfo(0);
    const engine::AnimatorStateInfo read = reader->animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(read.fullPathHash, wrote.fullPathHash);
    EXPECT_FLOAT_EQ(read.normalizedTime, wrote.normalizedTime);
    EXPECT_FALSE(reader->dead);
    EXPECT_TRUE(reader->facingLeft) << "facing is not part of the record";
}

TEST_F(CharacterNetStateTest, AFullRestoreEffectLeavesTheReadHealthAndEnergy) {
    writer->AddStatusEffect(12, 0.0f);
    // The vitals are set after the effect is added, since adding it may fill them up. The same
    // trap awaits the read: if the rebuilt effect acted after the vitals were applied, the reader
    // would end up full instead of at 40 and 10.
    writerVitals->SetHealth(40.0f);
    writerVitals->SetEnergy(10.0f);
    ASSERT_TRUE(Read(*reader, Record(*writer)));
    EXPECT_FLOAT_EQ(readerVitals->get_Health(), 40.0f);
    EXPECT_FLOAT_EQ(readerVitals->get_Energy(), 10.0f);
}

TEST_F(CharacterNetStateTest, DeadReadTwiceDiesOnceAndAliveRevivesWithTheReadHealth) {
    writer->Die();
    ASSERT_TRUE(writer->dead);
    EXPECT_FLOAT_EQ(writerVitals->get_Health(), 0.0f);
    const std::vector<uint8_t> dead = Record(*writer);
    // Reading a dead record performs a full death and not just a flag change: animator, vitals and
    // parent all follow.
    ASSERT_TRUE(Read(*reader, dead));
    EXPECT_TRUE(reader->dead);
    EXPECT_TRUE(reader->animator->GetBool(Character::kDeadBool));
    EXPECT_TRUE(readerVitals->Dead);
    EXPECT_EQ(reader->get_transform()->get_parent(), scene.root->get_transform());
    // A second death would take the character back under the root.
    reader->get_transform()->SetParent(scene.tree["Holder"]->get_transform(), true);
    // The character is dead already, so this read must not run the death again; staying under the
    // holder proves it.
    ASSERT_TRUE(Read(*reader, dead));
    EXPECT_EQ(reader->get_transform()->get_parent(), scene.tree["Holder"]->get_transform());

    std::vector<uint8_t> revived = dead;
    // The last byte is the death flag. The dead record also carries a health of 0, so a living
    // value has to be patched in with it.
    revived.back() = 0;
    PutSingle(revived, kHealthAt, 30.0f);
    ASSERT_TRUE(Read(*reader, revived));
    EXPECT_FALSE(reader->dead);
    EXPECT_FALSE(reader->animator->GetBool(Character::kDeadBool));
    // Revival must end with the recorded 30, not with whatever health a revived character would
    // otherwise get.
    EXPECT_FLOAT_EQ(readerVitals->get_Health(), 30.0f);
}

TEST_F(CharacterNetStateTest, BadRecordsAreRefusedAndChangeNothing) {
    writer->AddStatusEffect(1, 0.5f);
    writer->AddStatusEffect(3, 2.0f);
    const std::vector<uint8_t> good = Record(*writer);
    const std::string before = Snapshot();
    // Cuts the 69-byte record at lengths 0 to 68, so the data ends once inside or in front of
    // every field. Each refusal has to log exactly one line.
    for (size_t length = 0; length < good.size(); ++length) {
        EXPECT_FALSE(Read(*reader, std::vector<uint8_t>(good.begin(), good.begin() + length))) << length;
        EXPECT_EQ(Snapshot(), before) << length;
        EXPECT_EQ(TakeLog().size(), 1u) << length;
    }
    struct Case {
        const char* name;
        size_t at;
        // The count is used for rows that patch the count field, the value for the other rows.
        int32_t count;
        float value;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // With n = 3 the effects would take 24 of the 25 bytes behind the count and leave 1 for the
    // nine-byte tail, so a check that looks at the effects alone would pass it. Byte 48 is the
    // value of the first effect, behind its code at 44, and five bytes from the end lies the
    // animator time.
    const Case cases[] = {
        {"n = -1", kCountAt, -1, 0.0f},
        {"n = 10^6", kCountAt, 1000000, 0.0f},
        {"n = 3 with room for two", kCountAt, 3, 0.0f},
        {"a NaN health", kHealthAt, 0, nan},
        {"an infinite energy", kEnergyAt, 0, std::numeric_limits<float>::infinity()},
        {"a NaN effect value", kCountAt + 8, 0, nan},
        {"a NaN animator time", good.size() - 5, 0, nan},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        if (c.at == kCountAt) {
            PutInt32(bad, c.at, c.count);
        } else {
            PutSingle(bad, c.at, c.value);
        }
        EXPECT_FALSE(Read(*reader, bad)) << c.name;
        EXPECT_EQ(Snapshot(), before) << c.name;
        const std::vector<std::string> log = TakeLog();
        ASSERT_EQ(log.size(), 1u) << c.name;
        EXPECT_NE(log[0].find("Character::ReadNetState: 'Reader' refused"), std::string::npos) << log[0];
    }
    // The untouched record is still accepted after the refusals, and the changed snapshot shows
    // that the comparison above can notice a read.
    EXPECT_TRUE(Read(*reader, good));
    EXPECT_NE(Snapshot(), before);
}

}  // namespace
}  // namespace game
