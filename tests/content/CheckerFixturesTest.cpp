// Each content rule finds the faults planted in the fixture content, and nothing else.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/EngineModules.h"
#include "tests/support/ContentChecker.h"
#include "tests/support/ContentFixtures.h"

namespace {

using Files = std::set<std::string>;

// The files the findings name first.
Files Offenders(const std::vector<std::string>& findings) {
    Files files;
    for (const std::string& finding : findings) {
        files.insert(finding.substr(0, finding.find(':')));
    }
    return files;
}

class PlantedFaults : public ::testing::Test {
protected:
    void SetUp() override {
        game::RegisterModuleTypes();
        testkit::RegisterContentFixtures();
    }
    testkit::ContentChecker checker{FIXTURES_DIR "/content"};
};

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
const Files kRejectedPrefabs = {"prefabs/bad/broken.prefab.json", "prefabs/bad/cycle_a.prefab.json",
                                "prefabs/bad/cycle_b.prefab.json"};

Files Joined(Files a, const Files& b) {
    a.insert(b.begin(), b.end());
    return a;
}

TEST_F(PlantedFaults, FilesLoadListsEveryRejectedFileWithItsPlace) {
    const std::vector<std::string> findings = checker.FilesLoad();
    EXPECT_EQ(Offenders(findings), Joined(kRejectedScenes, kRejectedPrefabs))
        << testkit::ContentChecker::Report(findings);
    for (const std::string& finding : findings) {
        EXPECT_NE(finding.find(".json:"), std::string::npos) << finding;  // file:line:col of the fault
    }
}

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

TEST_F(PlantedFaults, RequiredComponentsNamesTheObjectLackingOne) {
    EXPECT_EQ(checker.RequiredComponents(),
              (std::vector<std::string>{
                  "scenes/checker_required.scene.json: 'Holder/Lacking': FixtureNeedsNote needs a "
                  "FixtureNote beside it"}));
}

TEST_F(PlantedFaults, PersistentCallsNamesTheListenerWithoutAMethod) {
    EXPECT_EQ(
        checker.PersistentCalls(),
        (std::vector<std::string>{"scenes/checker_listener.scene.json: 'Slider' FixtureProbe.changed[1]: "
                                  "'FixtureProbe' has no method 'OnMissing'"}));
}

}  // namespace
