// The asset cache: loads by path, sub-assets, types, errors naming the asset, loaders by format kind and
// nothing left behind by a failed load.
#include "engine/scene/AssetDatabase.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/Exception.h"
#include "engine/scene/ContentDocument.h"
#include "tests/engine/scene/SceneKit.h"

namespace engine {
namespace {

using testkit::FixtureNote;
using testkit::FixtureProbe;
using testkit::FixtureSheet;
using testkit::FixtureSprite;

// Adds nothing to the shared fixture; TEST_F takes the suite's name from the class.
class AssetDatabaseTest : public FixtureContentTest {};

TEST_F(AssetDatabaseTest, AssetsAreCachedByPathWithTheirSubAssets) {
    const Ref<FixtureSheet> sheet = AssetDatabase::Load<FixtureSheet>("sprites/icons.testsheet.json");
    ASSERT_TRUE(sheet);
    // Compares references, not contents: the second load must give the very same object.
    EXPECT_EQ(AssetDatabase::Load<FixtureSheet>("sprites/icons.testsheet.json"), sheet);
    const Ref<FixtureSprite> star =
        AssetDatabase::Load<FixtureSprite>("sprites/icons.testsheet.json", "star");
    ASSERT_TRUE(star);
    EXPECT_EQ(star->get_name(), "star");
    // Sub-assets of one file are separate objects, told apart by the name passed as second
    // argument.
    EXPECT_NE(star, AssetDatabase::Load<FixtureSprite>("sprites/icons.testsheet.json", "heart"));

    std::string path;
    std::string name;
    // The reverse lookup fills both strings and returns true for an object that came from a file.
    // For a sub-asset the name is the one it is loaded by.
    ASSERT_TRUE(AssetDatabase::TryGetPath(*star, path, name));
    EXPECT_EQ(path, "sprites/icons.testsheet.json");
    EXPECT_EQ(name, "star");
    // An object made at run time has no asset path, so the lookup returns false.
    EXPECT_FALSE(AssetDatabase::TryGetPath(*GameObject::Create("Loose"), path, name));

    // A prefab asked for as a component type gives its root's component.
    const Ref<FixtureNote> note = AssetDatabase::Load<FixtureNote>("prefabs/unit.prefab.json");
    ASSERT_TRUE(note);
    // Asking for the component and asking for the object lead to the same cached prefab; the
    // component type does not bring in a second copy.
    EXPECT_EQ(note->get_gameObject(), AssetDatabase::Load<GameObject>("prefabs/unit.prefab.json"));
}

TEST_F(AssetDatabaseTest, AFaultyRequestLogsOneErrorNamingTheAssetAndGivesNull) {
    // The rows cover a missing file, paths refused for their form (one with `..`, an absolute one,
    // one with an empty segment), an unknown sub-asset, wrong types, kinds that cannot be loaded
    // this way and a syntax error inside the file. `reason` is only a part of the message, so the
    // rest of the wording may change.
    const struct {
        const char* path;
        const char* name;
        const TypeInfo& type;
        const char* reason;
    } cases[] = {
        {"prefabs/missing.prefab.json", "", GameObject::StaticType(),
         "no file 'prefabs/missing.prefab.json'"},
        {"../content/project.json", "", GameObject::StaticType(), "not a relative path"},
        {"/etc/passwd", "", GameObject::StaticType(), "not a relative path"},
        {"prefabs//unit.prefab.json", "", GameObject::StaticType(), "not a relative path"},
        {"sprites/icons.testsheet.json", "moon", FixtureSprite::StaticType(), "has no sub-asset 'moon'"},
        {"sprites/icons.testsheet.json", "", GameObject::StaticType(), "is a FixtureSheet, not a GameObject"},
        {"prefabs/shot.prefab.json", "", FixtureNote::StaticType(), "has no FixtureNote on its root 'Shot'"},
        {"scenes/level.scene.json", "", GameObject::StaticType(), "is a scene"},
        {"project.json", "", GameObject::StaticType(), "unknown format 'project/1'"},
        {"prefabs/bad/broken.prefab.json", "", GameObject::StaticType(),
         "broken.prefab.json:3:47: /root/components/0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_FALSE(AssetDatabase::Load(c.path, c.name, c.type));
        // Taking the log also has to empty it, otherwise the second case would find two lines and
        // fail the count below.
        const std::vector<testkit::LoggedLine> lines = TakeLog();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].kind, EngineLogKind::Error);
        // rfind with position 0 can match only at the start, so this is a test for the prefix. The
        // path appears exactly as it was requested, even when its form is what was refused.
        EXPECT_EQ(lines[0].text.rfind("AssetDatabase::Load: '" + std::string(c.path) + "': ", 0), 0u)
            << lines[0].text;
        EXPECT_NE(lines[0].text.find(c.reason), std::string::npos) << lines[0].text;
    }
}

TEST_F(AssetDatabaseTest, AFailedLoadLeavesNothingBehindAndIsTriedAgain) {
    // The scene that holds loaded prefabs. The root counts below are absolute, so they rely on
    // nothing having been loaded before in this test.
    const Scene assets = AssetDatabase::GetAssetScene();
    try {
        // LoadOrThrow lets the ContentError out, where Load would log it and return null, so the
        // error's fields can be checked here.
        AssetDatabase::LoadOrThrow("prefabs/bad/cycle_a.prefab.json", "", GameObject::StaticType());
        ADD_FAILURE() << "accepted";
    } catch (const ContentError& error) {
        // The request was for cycle_a, but the error carries cycle_b, the nested file in which the
        // loop was found.
        EXPECT_EQ(error.get_file(), "prefabs/bad/cycle_b.prefab.json");
        EXPECT_NE(error.get_detail().find("prefab instance cycle"), std::string::npos);
    }
    // Objects built before the error must be removed again, or half-built prefabs would stay among
    // the assets.
    EXPECT_EQ(assets.get_rootCount(), 0);
    // The chain must be unwound on the error path too, so that the next load starts from an empty
    // one.
    EXPECT_TRUE(AssetDatabase::GetLoadChain().empty());
    // The failure is not remembered as a result: asking for the other file of the cycle loads it
    // again and throws again.
    EXPECT_THROW(AssetDatabase::LoadOrThrow("prefabs/bad/cycle_b.prefab.json", "", GameObject::StaticType()),
                 ContentError);
    EXPECT_EQ(assets.get_rootCount(), 0);

    // A good load after a bad one brings in exactly the prefabs it needs.
    ASSERT_TRUE(AssetDatabase::Load<GameObject>("prefabs/squad.prefab.json"));
    EXPECT_EQ(assets.get_rootCount(), 3);  // squad, the unit it nests, the shot the unit refers to
}

TEST_F(AssetDatabaseTest, LoadersAreFoundByFormatKind) {
    EXPECT_TRUE(AssetDatabase::HasLoader("prefab"));
    EXPECT_FALSE(AssetDatabase::HasLoader("controller"));
    int calls = 0;
    // The key is the part of the file's format text before the slash: project.json says
    // "project/1", so this loader gets it. The document arrives already parsed, together with the
    // path that was requested.
    AssetDatabase::RegisterLoader("project",
                                  [&calls](const ContentDocument& document, const std::string& path) {
                                      ++calls;
                                      EXPECT_EQ(path, "project.json");
                                      EXPECT_EQ(document.get_root()["product"], "Fixture");
                                      LoadedAsset asset;
                                      // Only the main object is set. Its type must fit the type
                                      // asked for below, or the load would be refused.
                                      asset.main = NewObject<FixtureSheet>();
                                      return asset;
                                  });
    EXPECT_TRUE(AssetDatabase::Load<FixtureSheet>("project.json"));
    EXPECT_TRUE(AssetDatabase::Load<FixtureSheet>("project.json"));
    // Two loads but one call: the second is answered from the cache without reaching the loader.
    EXPECT_EQ(calls, 1);
    // The lambda holds a reference to the local `calls`, so it must not stay registered after this
    // test returns.
    AssetDatabase::RegisterLoader("project", nullptr);
}

}  // namespace
}  // namespace engine
