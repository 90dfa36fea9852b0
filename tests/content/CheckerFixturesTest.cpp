// Each content rule finds the faults planted in the fixture content, and nothing else.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/EngineModules.h"
#include "game/core/SharedNames.h"
#include "tests/support/ContentChecker.h"
#include "tests/support/ContentFixtures.h"

namespace {

using Files = std::set<std::string>;

// The files the findings name first.
Files Offenders(const std::vector<std::string>& findings) {
    // A set, so a file with several findings counts once and the order of the findings does not
    // matter.
    Files files;
    for (const std::string& finding : findings) {
        // Cuts at the first colon: "scenes/a.scene.json:2:38: /objects/0" gives
        // "scenes/a.scene.json". A finding without a colon is kept whole, since `substr` accepts
        // `npos` as a length.
        files.insert(finding.substr(0, finding.find(':')));
    }
    return files;
}

// Gives each test its own checker over the fixture content, on which the test runs one rule.
// Results are compared for equality, so a planted fault that is missed and a finding too many both
// fail. The loading and running tests compare only the set of files; the others compare the full
// text, including position and order, so moving a line in a fixture file means updating the
// expected strings.
class PlantedFaults : public ::testing::Test {
protected:
    // GoogleTest builds the fixture object, and with it `checker`, before it calls this. The types
    // are therefore registered after the checker is constructed but before a rule runs, and again
    // for each test.
    void SetUp() override {
        game::RegisterModuleTypes();
        testkit::RegisterContentFixtures();
    }
    // The two literals are joined by the compiler, so `FIXTURES_DIR` has to expand to a quoted
    // string.
    testkit::ContentChecker checker{FIXTURES_DIR "/content"};
};

// Scenes that must fail to load. Both the loading and the running test expect the whole list, so a
// new rejected scene is added here once.
const Files kRejectedScenes = {
    "scenes/bad_broken_prefab.scene.json",     "scenes/bad_cross_scene.scene.json",
    "scenes/bad_dangling_asset.scene.json",    "scenes/bad_dangling_path.scene.json",
    "scenes/bad_dangling_ref.scene.json",      "scenes/bad_duplicate_id.scene.json",
    "scenes/bad_duplicate_key.scene.json",     "scenes/bad_missing_component.scene.json",
    "scenes/bad_override_field.scene.json",    "scenes/bad_prefab_cycle.scene.json",
    "scenes/bad_runtime_field.scene.json",     "scenes/bad_undeclared_tag.scene.json",
    "scenes/bad_unknown_component.scene.json", "scenes/bad_unknown_field.scene.json",
    "scenes/bad_unknown_format.scene.json",    "scenes/bad_unknown_layer.scene.json",
    "scenes/bad_unknown_version.scene.json",   "scenes/bad_wrong_type.scene.json",
};
// The two cycle files are both listed: each is expected to be reported, not just the one where the
// cycle is first met.
const Files kRejectedPrefabs = {"prefabs/bad/broken.prefab.json", "prefabs/bad/cycle_a.prefab.json",
                                "prefabs/bad/cycle_b.prefab.json"};

// `a` is taken by value, so joining changes a copy and leaves the shared constants as they are.
Files Joined(Files a, const Files& b) {
    a.insert(b.begin(), b.end());
    return a;
}

// `checker_faulty` and `faulty_start` are absent from this expectation: they load without a
// finding and fail only when run, which the next two tests cover.
TEST_F(PlantedFaults, FilesLoadListsEveryRejectedFileWithItsPlace) {
    const std::vector<std::string> findings = checker.FilesLoad();
    EXPECT_EQ(Offenders(findings), Joined(kRejectedScenes, kRejectedPrefabs))
        << testkit::ContentChecker::Report(findings);
    // The file sets alone would not show a lost position, so each finding must also go on with a
    // colon after the file name.
    for (const std::string& finding : findings) {
        EXPECT_NE(finding.find(".json:"), std::string::npos) << finding;  // file:line:col of the fault
    }
}

// A scene that cannot load cannot run either, so the rejected ones are expected again, joined by
// one whose fault shows only in running. Rejected prefab files are left to the prefab test.
TEST_F(PlantedFaults, ScenesRunListsRejectedScenesAndOneFailingInAwake) {
    const std::vector<std::string> findings = checker.ScenesRun();
    EXPECT_EQ(Offenders(findings), Joined(kRejectedScenes, {"scenes/checker_faulty.scene.json"}))
        << testkit::ContentChecker::Report(findings);
}

TEST_F(PlantedFaults, PrefabsRunListsRejectedPrefabsAndOneFailingInStart) {
    const std::vector<std::string> findings = checker.PrefabsRun();
    EXPECT_EQ(Offenders(findings), Joined(kRejectedPrefabs, {"prefabs/checker/faulty_start.prefab.json"}))
        << testkit::ContentChecker::Report(findings);
}

using Findings = std::vector<std::string>;

// One component can lack several things: the `Image` at `/objects/2` gives two findings with the
// same position, one for each missing component. The first finding sits on a child object, so the
// rule has to go down the hierarchy.
TEST_F(PlantedFaults, RequiredComponentsNamesEachComponentLackingOne) {
    EXPECT_EQ(checker.RequiredComponents(),
              (Findings{"scenes/checker_required.scene.json:2:87: /objects/0/children/0/components/0: "
                        "FixtureNeedsNote needs a FixtureNote on its object",
                        "scenes/checker_required.scene.json:4:50: /objects/2/components/0: "
                        "Image needs a RectTransform on its object",
                        "scenes/checker_required.scene.json:4:50: /objects/2/components/0: "
                        "Image needs a CanvasRenderer on its object"}));
}

// Two of these scenes are also in `kRejectedScenes`, so the rule must report names in files that
// do not load. The controller's finding shows that layer names in behaviour fields of animator
// states are covered, not only those in scenes.
TEST_F(PlantedFaults, DeclaredNamesListsEveryUndeclaredName) {
    EXPECT_EQ(
        checker.DeclaredNames(),
        (Findings{"animators/checker_layers.controller.json:5:84: "
                  "/layers/0/states/0/behaviours/0/fields/enterLayer: no layer is named 'Ghost'",
                  "scenes/bad_undeclared_tag.scene.json:2:38: /objects/0/tag: the tag 'Boss' is not declared",
                  "scenes/bad_unknown_layer.scene.json:2:40: /objects/0/layer: no layer is named 'Lava'",
                  "scenes/checker_names.scene.json:4:72: /objects/0/components/0/fields/tagName: "
                  "the tag 'Boss' is not declared",
                  "scenes/checker_names.scene.json:5:83: /objects/0/components/1/fields/sortingLayerName: "
                  "the sorting layer 'Sky' is not declared"}));
}

// The test passes in the layers to look at, and each of the two yields one trigger, with a box and
// a circle collider between them.
TEST_F(PlantedFaults, TriggersOnProbedLayersListsEachTrigger) {
    EXPECT_EQ(checker.TriggersOnProbedLayers({"Ground", "Wall"}),
              (Findings{"scenes/checker_triggers.scene.json:4:23: /objects/0/components/0: the trigger "
                        "BoxCollider2D is on 'Ground', which the ground and solid probes see",
                        "scenes/checker_triggers.scene.json:9:23: /objects/3/components/0: the trigger "
                        "CircleCollider2D is on 'Wall', which the ground and solid probes see"}));
}

// Tells two failures apart: a name the type does not have at all, and a name it has only with
// other arguments. Entry 0 of `changed` is not listed, so it has to pass.
TEST_F(PlantedFaults, PersistentCallsNamesMissingMethodsAndArguments) {
    EXPECT_EQ(checker.PersistentCalls(),
              (Findings{"scenes/checker_listener.scene.json:5:35: /objects/0/components/0/fields/changed/1: "
                        "'FixtureProbe' has no method 'OnMissing(Float)'",
                        "scenes/checker_listener.scene.json:6:35: /objects/0/components/0/fields/changed/2: "
                        "'FixtureNamed' has no method 'OnText(Float)' (it has one taking other arguments)"}));
}

// A function is looked up among all script types, as the wording of the first message shows.
// Events 0 and 1 of the clip draw no finding, so the numbering starts at 2.
TEST_F(PlantedFaults, AnimationEventsNamesUnknownFunctionsAndArguments) {
    EXPECT_EQ(checker.AnimationEvents(),
              (Findings{"clips/checker.clips.json:5:46: /clips/0/events/2/function: "
                        "no script type has a method 'OnMissing'",
                        "clips/checker.clips.json:6:46: /clips/0/events/3/function: "
                        "no method 'OnText' takes a Float"}));
}

// The field decides which kind of event is right: a loop is wrong in `oneShot`, and a snapshot is
// wrong in `sounds`. A path that no bank holds is reported as missing instead of as a wrong kind.
TEST_F(PlantedFaults, MiddlewarePathsNamesMissingPathsAndWrongKinds) {
    EXPECT_EQ(checker.MiddlewarePaths(),
              (Findings{"scenes/checker_audio.scene.json:5:22: /objects/0/components/0/fields/oneShot: "
                        "'music/theme' is a loop, not a one-shot",
                        "scenes/checker_audio.scene.json:5:72: /objects/0/components/0/fields/snapshot: "
                        "no loaded bank has the event 'snap/missing'",
                        "scenes/checker_audio.scene.json:6:34: /objects/0/components/0/fields/sounds/1: "
                        "'snap/quiet' is a snapshot, not an event"}));
}

TEST_F(PlantedFaults, SharedConstantsNamesEachConstantNamingNothing) {
    using engine::FieldRole;
    // Most roles get one name that resolves and one that does not, such as `kPlayer` and `kBoss`.
    // 'ui/click' appears twice on purpose: it passes as a one-shot and fails as a loop, so the
    // check must look at the role as well as the path.
    const game::SharedName names[] = {
        {FieldRole::Tag, false, "kPlayer", "Player"},
        {FieldRole::Tag, false, "kBoss", "Boss"},
        {FieldRole::Layer, true, "kGround", "Ground"},
        {FieldRole::Layer, false, "kWater", "Water"},
        {FieldRole::SortingLayer, false, "kSky", "Sky"},
        {FieldRole::Scene, false, "kLevel", "level"},
        {FieldRole::Scene, false, "kIntro", "intro"},
        {FieldRole::Message, false, "kText", "OnText"},
        {FieldRole::Message, false, "kJump", "OnJump"},
        {FieldRole::AudioOneShot, false, "kClick", "ui/click"},
        {FieldRole::AudioLoop, false, "kClickLoop", "ui/click"},
        {FieldRole::AnimatorParameter, false, "kRun", "Run"},
    };
    // Findings come in the order of the array, and the names that resolve (`kPlayer`, `kGround`,
    // `kLevel`, `kText`, `kClick`) leave no trace.
    EXPECT_EQ(
        checker.SharedConstants(names),
        (Findings{"kBoss 'Boss': the tag 'Boss' is not declared", "kWater 'Water': no layer is named 'Water'",
                  "kSky 'Sky': the sorting layer 'Sky' is not declared",
                  "kIntro 'intro': the project lists no scene 'intro'",
                  "kJump 'OnJump': no registered type has a method 'OnJump'",
                  "kClickLoop 'ui/click': 'ui/click' is a one-shot, not a loop",
                  "kRun 'Run': no controller declares the parameter 'Run'"}));
}

}  // namespace
