// The game's own files (streaming folder) pass the strict lint and their own rules; each rule finds its
// planted fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/File.h"
#include "game/data/JsonArray.h"
#include "game/data/JsonNode.h"
#include "game/data/JsonObject.h"
#include "tests/support/ContentChecker.h"
#include "tests/support/GameFileLint.h"

namespace {

using testkit::GameFileLint;

// The two literals are joined at compile time, which needs CONTENT_DIR to be a macro for a string
// literal. The same holds for FIXTURES_DIR.
const std::string kStreaming = CONTENT_DIR "/streaming";
const std::string kFixtures = FIXTURES_DIR "/gamefiles";

// The first list is taken by value, so a caller can pass a list and assign the result back to it.
// The findings of `a` stay in front of those of `b`.
std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(ShippedGameFiles, EveryFilePassesTheStrictLint) {
    std::vector<std::string> findings;
    int32_t files = 0;
    // The iterator does not enter subfolders, so only files directly in the streaming folder are
    // linted. Their order is not specified, and the order of the findings in a report can differ
    // between machines.
    for (const auto& entry : std::filesystem::directory_iterator(kStreaming)) {
        if (entry.path().extension() == ".json") {
            ++files;
            findings =
                Joined(findings, GameFileLint::Lint(entry.path().string(), entry.path().filename().string()));
        }
    }
    EXPECT_TRUE(findings.empty()) << testkit::ContentChecker::Report(findings);
    // The count keeps the test from passing when the folder is empty or the files have moved.
    EXPECT_GE(files, 3);
}

TEST(ShippedGameFiles, DefaultBindingsAndControlLabelsKeepTheirRules) {
    const std::vector<std::string> findings =
        Joined(GameFileLint::CheckBindings(kStreaming + "/bindings_default.json", "bindings_default.json"),
               GameFileLint::CheckLabels(kStreaming + "/control_labels.json", "control_labels.json"));
    EXPECT_TRUE(findings.empty()) << testkit::ContentChecker::Report(findings);
}

TEST(GameFileRules, EachRuleFindsItsPlantedFaultAtItsPlace) {
    // The three rules share one signature, path and display name, so a plain function pointer can
    // hold each of them. `finding` is a fragment of the expected text, not the whole message.
    struct Case {
        const char* file;
        std::vector<std::string> (*rule)(const std::string&, const std::string&);
        const char* finding;
    };
    // A fixture listed twice has to give both findings from one run: "Spacebar" is no key name,
    // and because of it the slot also differs from the built-in table. Where only a file name and
    // line are given, the wording of the message is left open.
    const std::vector<Case> cases = {
        {"lint_duplicate_key.json", GameFileLint::Lint, "lint_duplicate_key.json:3:"},
        {"lint_empty_string.json", GameFileLint::Lint, "lint_empty_string.json:2:8: /a: an empty string"},
        {"lint_empty_key.json", GameFileLint::Lint, "/: an empty key"},
        {"lint_blank_key.json", GameFileLint::Lint, "/a : blanks at the ends of the key"},
        {"lint_null.json", GameFileLint::Lint, "/a: the unquoted word null"},
        {"lint_comment.json", GameFileLint::Lint, "lint_comment.json:2:"},
        {"lint_trailing_comma.json", GameFileLint::Lint, "lint_trailing_comma.json:2:"},
        {"bindings_small_slot.json", GameFileLint::CheckBindings,
         "/Gamepad1: 5 bindings, which the built-in"},
        {"bindings_key_name.json", GameFileLint::CheckBindings, "/Keyboard1/Jump: \"Spacebar\" names no key"},
        {"bindings_key_name.json", GameFileLint::CheckBindings, "Keyboard1 differs from the built-in table"},
        {"bindings_axis_name.json", GameFileLint::CheckBindings, "/Gamepad1/Right/1: names no axis control"},
        {"bindings_keyboard_differs.json", GameFileLint::CheckBindings,
         "Keyboard1 differs from the built-in"},
        {"bindings_slot_name.json", GameFileLint::CheckBindings,
         "does not load: GameInput::BuildBindingTable: "
         "\"Keyboard3\" is no device slot"},
        {"bindings_direction.json", GameFileLint::CheckBindings, "\"Sideways\" is no axis direction"},
        {"labels_missing_kind.json", GameFileLint::CheckLabels, "no labels for the device kind FamilyA"},
        {"labels_unknown_kind.json", GameFileLint::CheckLabels, "/FamilyC: \"FamilyC\" is no device kind"},
        {"labels_not_texts.json", GameFileLint::CheckLabels, "/Generic/control19: the label is no text"},
        {"labels_not_texts.json", GameFileLint::CheckLabels, "/FamilyB: the labels are no object"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> findings = c.rule(kFixtures + "/" + c.file, c.file);
        bool found = false;
        // Other findings in the same list are allowed; one that holds the fragment is enough.
        for (const std::string& finding : findings) {
            found = found || finding.find(c.finding) != std::string::npos;
        }
        EXPECT_TRUE(found) << c.file << ": no finding holds \"" << c.finding << "\" in\n"
                           << testkit::ContentChecker::Report(findings);
    }
    // The shipped files are clean fixtures for every rule.
    EXPECT_TRUE(GameFileLint::CheckBindings(kStreaming + "/control_labels.json", "labels").size() > 0);
    // Both rules are given the other rule's file, which they have to object to. A rule that
    // returned nothing for any input would pass the shipped files but not this.
    EXPECT_TRUE(GameFileLint::CheckLabels(kStreaming + "/bindings_default.json", "bindings").size() > 0);
}

TEST(GameFileRules, TheTreeComparisonNamesWhereTheLenientTreeDiffers) {
    // The tree is built by hand to stand for what the lenient reader gives: the number and the
    // word True are both made from text.
    const auto lenient = game::JsonObject::New();
    const auto list = game::JsonArray::New();
    list->Add(game::JsonNode::FromString("1.5"));
    list->Add(game::JsonNode::FromString("x"));
    lenient->Add("list", list);
    lenient->Add("flag", game::JsonNode::FromString("True"));
    // 1.50 and the lenient "1.5" are the same number, so the spelling of a number does not count.
    // The ordered JSON type keeps the keys as written; the default type sorts them, which would
    // hide the swapped keys in the last case below.
    const nlohmann::ordered_json same =
        nlohmann::ordered_json::parse(R"({"list": [1.50, "x"], "flag": "True"})");
    EXPECT_TRUE(GameFileLint::CompareTrees(same, lenient, "f").empty());
    struct Case {
        const char* strict;
        const char* finding;
    };
    // Each case differs from the matching tree in one place: another number, another string, a
    // shorter array, a real boolean where the lenient tree holds the text "True", and the two keys
    // swapped.
    for (const Case& c :
         {Case{R"({"list": [1.25, "x"], "flag": "True"})", "f: /list/0: the lenient reader reads the number"},
          Case{R"({"list": [1.5, "y"], "flag": "True"})", "f: /list/1: the lenient reader reads \"x\""},
          Case{R"({"list": [1.5], "flag": "True"})", "f: /list: the lenient reader reads no array of 1"},
          Case{R"({"list": [1.5, "x"], "flag": true})", "f: /flag: the lenient reader reads \"True\""},
          Case{R"({"flag": "True", "list": [1.5, "x"]})", "reads the key \"list\" for \"flag\""}}) {
        const std::vector<std::string> findings =
            GameFileLint::CompareTrees(nlohmann::ordered_json::parse(c.strict), lenient, "f");
        // One difference has to give one finding, so a mismatch does not bring further findings
        // after it. The check also comes before findings[0] is read.
        ASSERT_EQ(findings.size(), 1u) << c.strict << "\n" << testkit::ContentChecker::Report(findings);
        EXPECT_NE(findings[0].find(c.finding), std::string::npos) << findings[0];
    }
}

}  // namespace
