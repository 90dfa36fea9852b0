// The content rules over the shipped content: one test per rule, each listing every offender.
#include <gtest/gtest.h>

#include "app/EngineModules.h"
#include "game/core/SharedNames.h"
#include "tests/support/ContentChecker.h"

namespace {

// Each test gets its own fixture, and with it a checker over the content folder the build passes
// in. Every rule works the same way: the checker returns one text per offender, an empty list
// means the rule holds, and Report turns the list into the failure message, so one run shows all
// offenders.
class ShippedContent : public ::testing::Test {
protected:
    // The module types are registered before a test body asks the checker for anything. The
    // checker member is constructed earlier, together with the fixture, so its constructor runs
    // without them.
    void SetUp() override { game::RegisterModuleTypes(); }
    testkit::ContentChecker checker{CONTENT_DIR};
};

TEST_F(ShippedContent, EveryFileLoads) {
    const std::vector<std::string> findings = checker.FilesLoad();
    EXPECT_TRUE(findings.empty()) << testkit::ContentChecker::Report(findings);
    // A checker that looks at no files has no findings either. This line keeps an empty or
    // misplaced content folder from passing.
    EXPECT_FALSE(checker.ContentFiles().empty());
}

TEST_F(ShippedContent, EverySceneRunsWithoutErrors) {
    const std::vector<std::string> findings = checker.ScenesRun();
    EXPECT_TRUE(findings.empty()) << testkit::ContentChecker::Report(findings);
}

TEST_F(ShippedContent, EveryPrefabRunsWithoutErrors) {
    const std::vector<std::string> findings = checker.PrefabsRun();
    EXPECT_TRUE(findings.empty()) << testkit::ContentChecker::Report(findings);
}

TEST_F(ShippedContent, RequiredComponentsArePresent) {
    const std::vector<std::string> findings = checker.RequiredComponents();
    EXPECT_TRUE(findings.empty()) << testkit::ContentChecker::Report(findings);
}

TEST_F(ShippedContent, PersistentCallsReachRegisteredMethods) {
    const std::vector<std::string> findings = checker.PersistentCalls();
    EXPECT_TRUE(findings.empty()) << testkit::ContentChecker::Report(findings);
}

TEST_F(ShippedContent, NamedTagsLayersAndSortingLayersAreDeclared) {
    const std::vector<std::string> findings = checker.DeclaredNames();
    EXPECT_TRUE(findings.empty()) << testkit::ContentChecker::Report(findings);
}

TEST_F(ShippedContent, TriggersStayOffTheProbedLayers) {
    std::vector<std::string> probed;
    // The layers come from the shared name table, so marking another name as probed extends this
    // rule without a change here.
    for (const game::SharedName& name : game::SharedNames::GetAll()) {
        if (name.probed) {
            probed.emplace_back(name.text);
        }
    }
    // With no probed names the check below would have nothing to compare and would pass.
    EXPECT_FALSE(probed.empty());
    const std::vector<std::string> findings = checker.TriggersOnProbedLayers(probed);
    EXPECT_TRUE(findings.empty()) << testkit::ContentChecker::Report(findings);
}

TEST_F(ShippedContent, AnimationEventsReachRegisteredMethods) {
    const std::vector<std::string> findings = checker.AnimationEvents();
    EXPECT_TRUE(findings.empty()) << testkit::ContentChecker::Report(findings);
}

TEST_F(ShippedContent, MiddlewarePathsAreInTheBanksWithTheirKind) {
    const std::vector<std::string> findings = checker.MiddlewarePaths();
    EXPECT_TRUE(findings.empty()) << testkit::ContentChecker::Report(findings);
}

TEST_F(ShippedContent, SharedConstantsNameWhatTheContentDeclares) {
    // The rule takes the name table as an argument, which lets the second half of the test hand it
    // a changed copy.
    const std::vector<std::string> findings = checker.SharedConstants(game::SharedNames::GetAll());
    EXPECT_TRUE(findings.empty()) << testkit::ContentChecker::Report(findings);
    // A constant renamed in code alone no longer names anything.
    std::vector<game::SharedName> renamed(game::SharedNames::GetAll().begin(),
                                          game::SharedNames::GetAll().end());
    // Only the copy is changed. If the constant is no longer in the table under this code name,
    // nothing is renamed, the expected finding does not appear and the comparison below fails.
    for (game::SharedName& name : renamed) {
        if (name.code == "CommonUtils::kGroundLayerName") {
            name.text = "Grund";
        }
    }
    // The whole list is compared, so the one rename has to give exactly this finding and leave
    // every other constant without one.
    EXPECT_EQ(checker.SharedConstants(renamed),
              (std::vector<std::string>{"CommonUtils::kGroundLayerName 'Grund': no layer is named 'Grund'"}));
}

}  // namespace
