// The content rules over the shipped content: one test per rule, each listing every offender.
#include <gtest/gtest.h>

#include "app/EngineModules.h"
#include "tests/support/ContentChecker.h"

namespace {

class ShippedContent : public ::testing::Test {
protected:
    void SetUp() override { game::RegisterModuleTypes(); }
    testkit::ContentChecker checker{CONTENT_DIR};
};

TEST_F(ShippedContent, EveryFileLoads) {
    const std::vector<std::string> findings = checker.FilesLoad();
    EXPECT_TRUE(findings.empty()) << testkit::ContentChecker::Report(findings);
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

}  // namespace
