// Shared pieces of the scene module's tests: the fixture content world and tree comparisons.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/GameObject.h"
#include "engine/scene/ContentDocument.h"
#include "tests/support/ContentFixtures.h"

namespace engine {

/// A test on the fixture content folder (tests/fixtures/content).
class FixtureContentTest : public testkit::ContentWorldTest {
protected:
    FixtureContentTest() : ContentWorldTest(FIXTURES_DIR "/content") {}

    /// Reads scene file `path` (under the fixture folder) into a new dormant scene; the roots.
    std::vector<Ref<GameObject>> ReadSceneFile(const std::string& path);
};

/// Every object, component and serialized value of two trees agree; references are compared by
/// where they point inside their own tree (or by asset path).
void ExpectSameTrees(const std::vector<Ref<GameObject>>& expected,
                     const std::vector<Ref<GameObject>>& actual);

}  // namespace engine
