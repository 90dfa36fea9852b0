// The bindings table: built-in tables, the shipped and user files, rebinding, saving and control labels.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/BinaryWriter.h"
#include "engine/base/Exception.h"
#include "engine/base/File.h"
#include "engine/base/MemoryStream.h"
#include "engine/input/InputEvent.h"
#include "engine/input/KeyCode.h"
#include "engine/system/Application.h"
#include "engine/system/PersistentDataFolder.h"
#include "engine/system/RuntimePlatform.h"
#include "game/data/JsonArray.h"
#include "game/data/JsonNode.h"
#include "game/data/JsonObject.h"
#include "game/input/GameInput.h"
#include "game/input/PlayerSlotManager.h"
#include "tests/support/InEveryLocale.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestWorld.h"

namespace game {
namespace {

using engine::LogType;

// The built-in Keyboard1 table with Jump on U instead of Space: tells the shipped defaults apart.
constexpr const char* kDefaults = R"({
  "Keyboard1": {"Right": "D", "Left": "A", "Up": "W", "Down": "S", "Primary": "J", "Secondary": "K",
                "Special": "L", "Jump": "U", "Ground": "LeftShift", "Extra": "LeftControl", "Switch": "Q",
                "Join": "Return"}
})";

// Plain controls are keyed "control" plus the code, axis halves "axis" plus the code and the
// direction. The "NoDevice" entry is deliberately not an object, to test a lookup that meets the
// wrong kind of node.
constexpr const char* kLabels = R"({
  "FamilyA": {"control19": "A", "axis301,Positive": "Stick right", "axis301,Negative": "Stick left"},
  "Generic": {"control19": "Button 1"},
  "NoDevice": "not an object"
})";

// Parses the text and builds a table from it. A text that is not an object fails the test, but the
// function must still return a table, so it goes on with an empty object instead of dereferencing
// null.
BindingTable Build(const std::string& text) {
    const auto root = std::dynamic_pointer_cast<JsonObject>(JsonNode::Parse(text));
    EXPECT_NE(root, nullptr) << text;
    return GameInput::BuildBindingTable(root == nullptr ? *JsonObject::New() : *root);
}

// An empty document makes every slot fall back, which yields exactly the built-in tables. Tests
// assign this to GameInput::bindings, which copies it, so rebinding there does not alter the
// reference.
const BindingTable& BuiltIn() {
    static const BindingTable table = GameInput::BuildBindingTable(JsonObject());
    return table;
}

// Gives the binary form in which the user file is stored, so tests can damage it byte by byte.
std::vector<uint8_t> BinaryOf(const JsonNodePtr& root) {
    engine::MemoryStream stream;
    root->SaveToStream(stream);
    return stream.ToArray();
}

class GameInputBindingsTest : public testkit::WorldTest {
protected:
    /// The error lines logged since the last call that hold `text`.
    int32_t NewErrors(std::string_view text) {
        // TakeLog empties the log, so each line is counted at most once. Lines that do not match
        // are dropped too, and a later call cannot find them.
        int32_t count = 0;
        for (const std::string& line : TakeLog()) {
            count += line.rfind("Error: ", 0) == 0 && line.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    // Gives user files and shipped files separate folders, both without any file, so a test has
    // only the files it writes itself.
    void SetUp() override {
        WorldTest::SetUp();
        engine::PersistentDataFolder::set_path(data.get_Path());
        engine::Application::set_streamingAssetsPath(streaming.get_Path());
    }

    std::string UserPath() const { return data / "bindings.bin"; }
    void WriteDefaults(const std::string& text) const {
        engine::File::WriteAllText(streaming / "bindings_default.json", text);
    }
    void WriteLabels(const std::string& text) const {
        engine::File::WriteAllText(streaming / "control_labels.json", text);
    }
    static std::string BindingOf(DeviceSlot slot, InputAction action) {
        return GameInput::GetBindingName(slot, action);
    }

    engine::test::TempFolder data;
    engine::test::TempFolder streaming;
};

TEST_F(GameInputBindingsTest, SlotObjectsOfFiveMembersOrFewerAndMissingSlotsGetTheBuiltInTables) {
    // Five members are too few, so the whole slot is ignored, including the "X" for Right.
    const BindingTable five = Build(R"({"Keyboard1": {"Right": "X", "Left": "A", "Up": "W", "Down": "S",
                                                      "Jump": "U"}})");
    EXPECT_EQ(five, BuiltIn());

    const BindingTable six = Build(R"({"Keyboard1": {"Right": "X", "Left": "A", "Up": "W", "Down": "S",
                                                     "Jump": "U", "Primary": "I"}, "None": {"Jump": "Z"}})");
    // Six members are enough, and the slot is then taken as it stands: the missing actions are not
    // filled in from the built-in table.
    EXPECT_EQ(six.at(DeviceSlot::Keyboard1).keys.size(), 6u);
    EXPECT_TRUE(six.at(DeviceSlot::Keyboard1).axes.empty());
    EXPECT_EQ(six.at(DeviceSlot::Keyboard1).keys.at(InputAction::Right), "X");
    EXPECT_TRUE(six.at(DeviceSlot::None).keys.empty());  // no built-in table for this slot
    for (const DeviceSlot slot :
         {DeviceSlot::Keyboard2, DeviceSlot::Gamepad1, DeviceSlot::Gamepad2, DeviceSlot::Gamepad3}) {
        EXPECT_EQ(six.at(slot), BuiltIn().at(slot)) << engine::EnumName(slot);
    }

    // The built-in tables themselves: keyboards by key, controllers by stick and buttons; Spare unbound.
    const SlotBindings& pad = BuiltIn().at(DeviceSlot::Gamepad2);
    EXPECT_EQ(pad.axes.at(InputAction::Up), AxisBinding(AxisDirection::Positive, "LeftStickY", 0.6f));
    // On a controller Join shares its button with Primary, which is why rebinding has to leave
    // Join out of its conflicts.
    EXPECT_EQ(pad.keys.at(InputAction::Join), pad.keys.at(InputAction::Primary));
    EXPECT_EQ(BuiltIn().at(DeviceSlot::Keyboard2).keys.at(InputAction::Jump), "Keypad0");
    for (const auto& [slot, table] : BuiltIn()) {
        EXPECT_FALSE(table.keys.contains(InputAction::Spare) || table.axes.contains(InputAction::Spare));
        // Keys and axes together cover twelve actions in every slot, with Spare left out.
        EXPECT_EQ(table.keys.size() + table.axes.size(), 12u) << engine::EnumName(slot);
    }
    EXPECT_EQ(BuiltIn().size(), 5u);
}

TEST_F(GameInputBindingsTest, AxisArraysReadDirectionNameAndThresholdWithLenientGaps) {
    // The slot has six members, so it is read. The threshold may be a number or a text, as 0.25
    // and "0.75" show.
    const BindingTable table = Build(R"({"Gamepad1": {"Right": ["Positive", "LeftStickX", 0.25],
        "Left": ["Negative", "LeftStickX", "0.75"], "Up": ["Positive"], "Down": ["Negative", "LeftStickY", "x"],
        "Jump": "Action1", "Primary": "Action3"}})");
    const SlotBindings& pad = table.at(DeviceSlot::Gamepad1);
    EXPECT_EQ(pad.axes.at(InputAction::Right), AxisBinding(AxisDirection::Positive, "LeftStickX", 0.25f));
    EXPECT_EQ(pad.axes.at(InputAction::Left), AxisBinding(AxisDirection::Negative, "LeftStickX", 0.75f));
    // An array that ends after the direction gives an empty axis name and threshold 0. A threshold
    // that is no number, as for Down, gives 0 as well.
    EXPECT_EQ(pad.axes.at(InputAction::Up), AxisBinding(AxisDirection::Positive, "", 0.0f));
    EXPECT_EQ(pad.axes.at(InputAction::Down), AxisBinding(AxisDirection::Negative, "LeftStickY", 0.0f));
}

TEST_F(GameInputBindingsTest, DocumentsNamingUnknownSlotsActionsOrDirectionsAreRefused) {
    // Holds five members. Each case that uses it adds the sixth, which brings the slot to the size
    // at which its entries are read.
    const char* six = R"("Right": "D", "Left": "A", "Up": "W", "Down": "S", "Jump": "U")";
    // Slot names are checked even when the slot is empty, and they are case-sensitive, so
    // "keyboard1" is unknown. The other cases are a misspelt action, a slot that is no object, a
    // binding that is an object and an unknown direction.
    for (const std::string& text : {
             std::string(R"({"Keyboard9": {}})"),
             std::string(R"({"keyboard1": {}})"),
             R"({"Keyboard1": {)" + std::string(six) + R"(, "Jumpp": "J"}})",
             std::string(R"({"Keyboard1": "D"})"),
             R"({"Keyboard1": {)" + std::string(six) + R"(, "Primary": {"a": "b"}}})",
             R"({"Keyboard1": {)" + std::string(six) + R"(, "Primary": ["Sideways", "LeftStickX", 0.5]}})",
         }) {
        // Parsed apart from the building, so that the expected error can only come from
        // BuildBindingTable and not from malformed JSON.
        const auto root = std::dynamic_pointer_cast<JsonObject>(JsonNode::Parse(text));
        ASSERT_NE(root, nullptr) << text;
        EXPECT_THROW(GameInput::BuildBindingTable(*root), engine::FormatError) << text;
    }
    // An unknown action in a slot too small to be read is never looked at.
    EXPECT_NO_THROW(Build(R"({"Keyboard1": {"Jumpp": "J"}})"));
}

TEST_F(GameInputBindingsTest, RebindingUnbindsConflictingActionsExceptJoin) {
    GameInput::bindings = BuiltIn();
    // The result counts the bindings lost: Space belonged to Jump, so it is 1.
    EXPECT_EQ(GameInput::SetKeyBinding(DeviceSlot::Keyboard1, InputAction::Primary, "Space"), 1);
    EXPECT_EQ(BindingOf(DeviceSlot::Keyboard1, InputAction::Primary), "Space");
    EXPECT_EQ(BindingOf(DeviceSlot::Keyboard1, InputAction::Jump), "");
    // The unbound key stays in the table as the text "None", while GetBindingName shows it as
    // empty.
    EXPECT_EQ(GameInput::bindings->at(DeviceSlot::Keyboard1).keys.at(InputAction::Jump), "None");
    // Join may share a key, so nothing is unbound and Primary keeps Space.
    EXPECT_EQ(GameInput::SetKeyBinding(DeviceSlot::Keyboard1, InputAction::Join, "Space"), 0);
    EXPECT_EQ(BindingOf(DeviceSlot::Keyboard1, InputAction::Primary), "Space");

    // Up already has this half of the axis, and an action does not conflict with itself.
    EXPECT_EQ(GameInput::SetAxisBinding(DeviceSlot::Gamepad1, InputAction::Up, "LeftStickY",
                                        AxisDirection::Positive),
              0);
    EXPECT_EQ(GameInput::SetAxisBinding(DeviceSlot::Gamepad1, InputAction::Special, "LeftStickY",
                                        AxisDirection::Positive),
              1);
    // A reference into the live table, so the checks further down see the later rebindings through
    // it.
    const SlotBindings& pad = GameInput::bindings->at(DeviceSlot::Gamepad1);
    // An unbound axis loses only its name. Direction and threshold stay.
    EXPECT_EQ(pad.axes.at(InputAction::Up), AxisBinding(AxisDirection::Positive, "", 0.6f));
    // An action given an axis drops its key, so it is never left bound both ways by a rebinding.
    EXPECT_FALSE(pad.keys.contains(InputAction::Special));
    EXPECT_EQ(BindingOf(DeviceSlot::Gamepad1, InputAction::Special), "LeftStickY,Positive");
    EXPECT_EQ(BindingOf(DeviceSlot::Gamepad1, InputAction::Up), "");
    // The other half of the same axis is no conflict.
    EXPECT_EQ(pad.axes.at(InputAction::Down).axisName, "LeftStickY");

    // Join answers whether it lost a binding of the other kind, and leaves the others alone.
    EXPECT_EQ(GameInput::SetAxisBinding(DeviceSlot::Gamepad1, InputAction::Join, "LeftStickX",
                                        AxisDirection::Positive),
              1);
    // Right holds the same half of LeftStickX that Join has just taken, and keeps it.
    EXPECT_EQ(pad.axes.at(InputAction::Right).axisName, "LeftStickX");
    // The 1 stands for the axis Join gives up here. Primary still holds Action3 and is not counted
    // as a conflict.
    EXPECT_EQ(GameInput::SetKeyBinding(DeviceSlot::Gamepad1, InputAction::Join, "Action3"), 1);
    EXPECT_EQ(pad.keys.at(InputAction::Primary), "Action3");

    // A rebound axis keeps its threshold; a new one gets the default.
    GameInput::bindings->at(DeviceSlot::Gamepad2).axes.at(InputAction::Left).threshold = 0.25f;
    // Changed only now, so 0.4 can reach Jump, which had no axis, but not Left, which already has
    // its own 0.25.
    GameInput::defaultThreshold = 0.4f;
    GameInput::SetAxisBinding(DeviceSlot::Gamepad2, InputAction::Left, "RightStickX",
                              AxisDirection::Negative);
    GameInput::SetAxisBinding(DeviceSlot::Gamepad2, InputAction::Jump, "RightStickY",
                              AxisDirection::Negative);
    EXPECT_EQ(GameInput::bindings->at(DeviceSlot::Gamepad2).axes.at(InputAction::Left).threshold, 0.25f);
    EXPECT_EQ(GameInput::bindings->at(DeviceSlot::Gamepad2).axes.at(InputAction::Jump).threshold, 0.4f);

    struct Unbound {
        DeviceSlot slot;
        bool expected;
    };
    // Keyboard1 lost Jump and Gamepad1 lost Up in the steps above, while the other two slots still
    // have all their actions. Spare is unbound everywhere, so the false answers show that it is
    // not counted.
    for (const Unbound& c : {Unbound{DeviceSlot::Keyboard1, true}, Unbound{DeviceSlot::Gamepad1, true},
                             Unbound{DeviceSlot::Keyboard2, false}, Unbound{DeviceSlot::Gamepad3, false}}) {
        // HasUnboundAction takes no slot and answers for the selected one.
        GameInput::SelectSlot(c.slot);
        EXPECT_EQ(GameInput::HasUnboundAction(), c.expected) << engine::EnumName(c.slot);
    }
}

TEST_F(GameInputBindingsTest, LookupsOfSlotsWithoutBindings) {
    GameInput::bindings = BuiltIn();
    // Preset so that the checks show a failed lookup overwriting its outputs: "None" for a key,
    // the empty text and Negative for an axis.
    std::string name = "x";
    AxisDirection direction = AxisDirection::Positive;
    EXPECT_FALSE(GameInput::TryGetKeyName(DeviceSlot::None, InputAction::Jump, name));
    EXPECT_EQ(name, "None");
    EXPECT_FALSE(GameInput::TryGetAxisBinding(DeviceSlot::Keyboard1, InputAction::Jump, name, direction));
    EXPECT_EQ(name, "");
    EXPECT_EQ(direction, AxisDirection::Negative);
    EXPECT_TRUE(GameInput::TryGetAxisBinding(DeviceSlot::Gamepad1, InputAction::Left, name, direction));
    EXPECT_EQ(name + "," + engine::EnumName(direction), "LeftStickX,Negative");
    EXPECT_EQ(BindingOf(DeviceSlot::Keyboard1, InputAction::Spare), "");
    // Unlike the Try lookups, rebinding and GetBindingName throw for a slot the table does not
    // hold.
    EXPECT_THROW(GameInput::SetKeyBinding(DeviceSlot::None, InputAction::Jump, "J"),
                 engine::KeyNotFoundError);
    EXPECT_THROW(GameInput::GetBindingName(DeviceSlot::None, InputAction::Jump), engine::KeyNotFoundError);
    GameInput::bindings.reset();
    EXPECT_THROW(GameInput::SaveBindings(), engine::NullReferenceError);
    // Saving without a table must fail before it creates a file.
    EXPECT_FALSE(engine::File::Exists(UserPath()));
}

TEST_F(GameInputBindingsTest, SavedBindingsWinAtTheNextLoadAndThresholdsReadBackInEveryLocale) {
    WriteDefaults(kDefaults);
    // Some locales write a decimal comma. A threshold formatted or parsed by the locale would not
    // come back as 0.35, so the whole round trip runs in each.
    testkit::InEveryLocale([](const char* locale) {
        GameInput::bindings = BuiltIn();
        // Keyboard1 gets an axis and Gamepad1 a key, the opposite of their built-in kinds, so both
        // forms are saved in both sorts of slot.
        GameInput::SetAxisBinding(DeviceSlot::Keyboard1, InputAction::Right, "LeftStickX",
                                  AxisDirection::Positive);
        GameInput::SetKeyBinding(DeviceSlot::Gamepad1, InputAction::Up, "DPadUp");
        SlotBindings& pad = GameInput::bindings->at(DeviceSlot::Gamepad2);
        pad.axes.at(InputAction::Right).threshold = 0.35f;
        pad.axes.at(InputAction::Left).threshold = 0.125f;
        pad.keys.emplace(InputAction::Left, "Action4");  // bound both ways: written with its axis
        GameInput::SaveBindings();
        const BindingTable saved = *GameInput::bindings;

        // Cleared so that everything checked below has to come from the file.
        GameInput::bindings.reset();
        GameInput::LoadBindings();
        ASSERT_TRUE(GameInput::bindings.has_value());
        const SlotBindings& right = GameInput::bindings->at(DeviceSlot::Keyboard1);
        EXPECT_FALSE(right.keys.contains(InputAction::Right)) << locale;
        // The axis was new on this action, so it carries the default threshold of 0.6.
        EXPECT_EQ(right.axes.at(InputAction::Right),
                  AxisBinding(AxisDirection::Positive, "LeftStickX", 0.6f));
        EXPECT_EQ(BindingOf(DeviceSlot::Keyboard1, InputAction::Right), "LeftStickX,Positive");
        EXPECT_EQ(GameInput::bindings->at(DeviceSlot::Gamepad2).axes.at(InputAction::Right).threshold, 0.35f);
        EXPECT_EQ(GameInput::bindings->at(DeviceSlot::Gamepad2).axes.at(InputAction::Left).threshold, 0.125f);
        // Of an action bound both ways only the axis survives saving. Gamepad2 therefore cannot be
        // compared whole, as Gamepad1 is below.
        EXPECT_FALSE(GameInput::bindings->at(DeviceSlot::Gamepad2).keys.contains(InputAction::Left));
        EXPECT_EQ(GameInput::bindings->at(DeviceSlot::Gamepad1), saved.at(DeviceSlot::Gamepad1)) << locale;
    });
    // The file is the binary form, holding every slot.
    const auto root = std::dynamic_pointer_cast<JsonObject>(JsonNode::LoadFromFile(UserPath()));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->get_Count(), 5);
    // The threshold is the third item of the axis array and is stored as text with a point in
    // whatever locale it was saved.
    EXPECT_EQ(root->Get("Gamepad2")->Get("Right")->Get(2)->get_Value(), "0.35");
    TakeLog();
}

TEST_F(GameInputBindingsTest, AFailedSaveKeepsThePreviousUserFile) {
    GameInput::bindings = BuiltIn();
    GameInput::SaveBindings();
    const std::vector<uint8_t> before = engine::File::ReadAllBytes(UserPath());
    GameInput::SetKeyBinding(DeviceSlot::Keyboard1, InputAction::Jump, "U");
    // Throws after the temporary is written but before it takes the place of the user file, the
    // last moment at which a save can still fail harmlessly.
    engine::File::SetBeforeRenameHook([](const std::string&) { throw engine::IOError("injected"); });
    EXPECT_THROW(GameInput::SaveBindings(), engine::IOError);
    // The hook is global to File, so it has to be removed before anything else is written.
    engine::File::SetBeforeRenameHook({});
    EXPECT_EQ(engine::File::ReadAllBytes(UserPath()), before);
    GameInput::LoadBindings();
    // Space comes from the first save. The U of the failed one existed only in memory.
    EXPECT_EQ(BindingOf(DeviceSlot::Keyboard1, InputAction::Jump), "Space");
    TakeLog();
}

TEST_F(GameInputBindingsTest, AnUnreadableUserFileIsLoggedOnceKeptAsideAndTheDefaultsAreLoaded) {
    const auto good = JsonObject::New();
    const auto slot = JsonObject::New();
    // Six actions, so the slot is large enough to be read. "X" is bound by neither the shipped nor
    // the built-in table.
    for (const char* action : {"Right", "Left", "Up", "Down", "Jump", "Primary"}) {
        slot->Add(action, JsonNode::FromString("X"));
    }
    good->Add("Keyboard1", slot);
    const std::vector<uint8_t> goodBytes = BinaryOf(good);

    std::vector<uint8_t> nested;
    // Each round opens one more level with a tag byte and a four-byte count of 1, low byte first,
    // which ends ten levels past the limit.
    for (int32_t i = 0; i < JsonNode::kMaxDepth + 10; ++i) {
        nested.insert(nested.end(), {1, 1, 0, 0, 0});  // an array holding one item
    }
    const auto array = JsonArray::New();
    // Readable as a document, but with an array at its root instead of an object.
    array->Add(good);
    const auto unknownSlot = JsonObject::New();
    unknownSlot->Add("Keyboard9", JsonObject::New());
    const auto unknownAction = JsonObject::New();
    const auto badSlot = JsonObject::New();
    // The misspelt action is the sixth member. With fewer the slot would be skipped and the name
    // never checked.
    for (const char* action : {"Right", "Left", "Up", "Down", "Jump", "Jumpp"}) {
        badSlot->Add(action, JsonNode::FromString("X"));
    }
    unknownAction->Add("Keyboard1", badSlot);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // These fail at different stages: the bytes cannot be read, the root is of the wrong kind, or
    // a name is unknown. The "count beyond the bytes" case claims 2147483647 members with two
    // bytes left.
    const std::vector<Case> cases = {
        {"truncated", std::vector<uint8_t>(goodBytes.begin(), goodBytes.end() - 3)},
        {"empty", {}},
        {"root an array", BinaryOf(array)},
        {"unknown slot", BinaryOf(unknownSlot)},
        {"unknown action", BinaryOf(unknownAction)},
        {"count beyond the bytes", {2, 0xff, 0xff, 0xff, 0x7f, 1, 'a'}},
        {"nested past the cap", nested},
        {"unknown tag", {9}},
    };
    WriteDefaults(kDefaults);
    WriteLabels(kLabels);
    for (const Case& c : cases) {
        engine::File::WriteAllBytes(UserPath(), c.bytes);
        // Cleared so that bindings of the previous case cannot pass for those loaded by this Init.
        GameInput::bindings.reset();
        GameInput::Init();
        EXPECT_EQ(NewErrors("GameInput::LoadBindings: the user bindings"), 1) << c.name;
        EXPECT_FALSE(engine::File::Exists(UserPath())) << c.name;
        // The bad file is moved aside byte for byte, so the player's data is kept and the next
        // start does not trip over it again.
        EXPECT_EQ(engine::File::ReadAllBytes(UserPath() + ".bad"), c.bytes) << c.name;
        // Removed so that the next case cannot pass on this case's copy.
        engine::File::Delete(UserPath() + ".bad");
        ASSERT_TRUE(GameInput::bindings.has_value()) << c.name;
        EXPECT_EQ(BindingOf(DeviceSlot::Keyboard1, InputAction::Jump), "U") << c.name;
        // Labels are loaded by the same Init, and unreadable bindings must not stop that.
        EXPECT_EQ(GameInput::GetControlLabelPlain(DeviceKind::FamilyA, 19), "A") << c.name;
    }
    // The queries read the loaded defaults.
    GameInput::SelectSlot(DeviceSlot::Keyboard1);
    // U is Jump only in the shipped defaults, the built-in key being Space. The event takes effect
    // in the frame run next.
    world().get_input().AddNext(engine::InputEvent::Key(engine::KeyCode::U, true));
    world().RunFrame(0.02, 1);
    EXPECT_TRUE(GameInput::GetButtonDown(InputAction::Jump));

    // A good file loads as it stands.
    engine::File::WriteAllBytes(UserPath(), goodBytes);
    GameInput::Init();
    EXPECT_EQ(BindingOf(DeviceSlot::Keyboard1, InputAction::Jump), "X");
    // A readable file stays in its place and is not renamed.
    EXPECT_TRUE(engine::File::Exists(UserPath()));
    TakeLog();
}

TEST_F(GameInputBindingsTest, WithoutUsableFilesTheBuiltInTablesAreLoaded) {
    struct Case {
        const char* name;
        const char* defaults;  // null: no file
        bool userFile;
        int32_t errors;
    };
    // A missing file is no error, so the first case expects none. "Both bad" expects two: one for
    // the user file, one for the unknown slot in the defaults.
    for (const Case& c :
         {Case{"no files", nullptr, false, 0}, Case{"defaults not an object", "[1, 2]", false, 1},
          Case{"defaults malformed", R"({"Keyboard1": {}}})", false, 1},
          Case{"both bad", R"({"Keyboard9": {}})", true, 2}}) {
        // Removes the defaults of the previous case, so that null really means no file.
        engine::File::Delete(streaming / "bindings_default.json");
        if (c.defaults != nullptr) {
            WriteDefaults(c.defaults);
        }
        if (c.userFile) {
            engine::File::WriteAllText(UserPath(), "garbage");
        }
        GameInput::bindings.reset();
        EXPECT_NO_THROW(GameInput::Init()) << c.name;
        EXPECT_EQ(GameInput::bindings, BuiltIn()) << c.name;
        // The short prefix matches the messages of both LoadBindings and LoadDefaultBindings.
        EXPECT_EQ(NewErrors("GameInput::Load"), c.errors) << c.name;
    }
    TakeLog();
}

TEST_F(GameInputBindingsTest, RestoringDefaultsReplacesTheTableOnlyWhenTheFileLoads) {
    GameInput::bindings = BuiltIn();
    GameInput::SetKeyBinding(DeviceSlot::Keyboard1, InputAction::Jump, "Z");
    GameInput::LoadDefaultBindings();  // no file: the table stays
    EXPECT_EQ(BindingOf(DeviceSlot::Keyboard1, InputAction::Jump), "Z");
    // Valid JSON but no object, so it is refused with an error and the table is kept.
    WriteDefaults("[]");
    GameInput::LoadDefaultBindings();
    // The count reaches back past the first call, so it also shows that the missing file logged no
    // error.
    EXPECT_EQ(NewErrors("GameInput::LoadDefaultBindings"), 1);
    EXPECT_EQ(BindingOf(DeviceSlot::Keyboard1, InputAction::Jump), "Z");
    WriteDefaults(kDefaults);
    GameInput::LoadDefaultBindings();
    EXPECT_EQ(BindingOf(DeviceSlot::Keyboard1, InputAction::Jump), "U");
    // The file names only Keyboard1, so the other slots return to their built-in tables.
    EXPECT_EQ(GameInput::bindings->at(DeviceSlot::Gamepad1), BuiltIn().at(DeviceSlot::Gamepad1));
    TakeLog();
}

TEST_F(GameInputBindingsTest, ControlLabelsByAxisAndPlainKeysAnswerEmptyWhenMissing) {
    EXPECT_EQ(GameInput::GetControlLabel(DeviceKind::FamilyA, 301, true), "");  // no table loaded
    EXPECT_EQ(GameInput::GetControlLabelPlain(DeviceKind::FamilyA, 19), "");
    WriteLabels(kLabels);
    GameInput::LoadControlLabels();
    // The last argument picks the half of the axis: true for Positive, false for Negative.
    EXPECT_EQ(GameInput::GetControlLabel(DeviceKind::FamilyA, 301, true), "Stick right");
    EXPECT_EQ(GameInput::GetControlLabel(DeviceKind::FamilyA, 301, false), "Stick left");
    EXPECT_EQ(GameInput::GetControlLabel(DeviceKind::FamilyA, 302, true), "");
    EXPECT_EQ(GameInput::GetControlLabelPlain(DeviceKind::Generic, 19), "Button 1");
    // A device kind without labels gets the empty text and does not fall back to "Generic", which
    // does have a control 19.
    EXPECT_EQ(GameInput::GetControlLabelPlain(DeviceKind::FamilyB, 19), "");
    EXPECT_EQ(GameInput::GetControlLabelPlain(DeviceKind::NoDevice, 19), "");

    WriteLabels("{\"FamilyA\": {}}}");  // does not parse: the table stays
    GameInput::LoadControlLabels();
    EXPECT_EQ(NewErrors("GameInput::LoadControlLabels"), 1);
    EXPECT_EQ(GameInput::GetControlLabelPlain(DeviceKind::FamilyA, 19), "A");
    // This parses but is no object. Unlike the malformed text before it, it clears the table, so
    // the old label is gone.
    WriteLabels("[\"A\"]");
    GameInput::LoadControlLabels();
    EXPECT_EQ(GameInput::controlLabels, nullptr);
    EXPECT_EQ(GameInput::GetControlLabelPlain(DeviceKind::FamilyA, 19), "");
}

TEST_F(GameInputBindingsTest, TheDownloadPlatformFetchesEachFileByItsAddress) {
    // On this platform files are fetched through a download instead of being read directly, and
    // the results have to be the same.
    engine::Application::set_platform(engine::RuntimePlatform::AssetDownloadPlayer);
    WriteDefaults(kDefaults);
    WriteLabels(kLabels);
    GameInput::Init();
    EXPECT_EQ(BindingOf(DeviceSlot::Keyboard1, InputAction::Jump), "U");
    EXPECT_EQ(GameInput::GetControlLabelPlain(DeviceKind::FamilyA, 19), "A");

    GameInput::SetKeyBinding(DeviceSlot::Keyboard1, InputAction::Jump, "V");
    GameInput::SaveBindings();
    GameInput::Init();
    // The saved user file is found on this platform too and wins over the shipped U.
    EXPECT_EQ(BindingOf(DeviceSlot::Keyboard1, InputAction::Jump), "V");

    engine::File::Delete(UserPath());
    engine::File::Delete(streaming / "bindings_default.json");
    GameInput::Init();
    // Two files are gone but only one failed download is logged.
    EXPECT_EQ(world().get_log().Count(LogType::Log, "CommonUtils::Download: failed"), 1);
    EXPECT_EQ(GameInput::bindings, BuiltIn());
    TakeLog();
}

TEST_F(GameInputBindingsTest, WithoutAPersistentFolderThePlayerSlotsStillWakeWithBindings) {
    // An empty path leaves no place for a user file. Loading must still get as far as the shipped
    // defaults.
    engine::PersistentDataFolder::set_path("");
    WriteDefaults(kDefaults);
    // The test never calls Init itself: waking the PlayerSlotManager has to load the bindings.
    world().LoadScene("main", "Managers",
                      [](const testkit::ObjectTree& tree) { tree.Add<PlayerSlotManager>("Managers"); });
    ASSERT_TRUE(GameInput::bindings.has_value());
    EXPECT_EQ(BindingOf(DeviceSlot::Keyboard1, InputAction::Jump), "U");
    TakeLog();
}

}  // namespace
}  // namespace game
