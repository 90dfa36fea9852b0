// The content fixtures' types, the fixture sheet loader and the content test world.
#include "tests/support/ContentFixtures.h"

#include "engine/base/Exception.h"
#include "engine/object/ObjectTypes.h"
#include "engine/object/TypeRegistry.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/ContentDocument.h"
#include "engine/scene/ProjectFile.h"
#include "engine/scene/SceneTypes.h"

namespace testkit {
namespace {

// Builds the parts that fixture content needs: a loader for sprite sheets, the field and method
// tables of two fixture behaviours, and a test world over one content folder. SetUp registers the
// types and the "testsheet" loader before it applies the folder's project, so the files can then
// be read by type and format name. FailIn lets a content file choose the callback that throws. The
// asset database and project are shared static state, so they are reset both before and after each
// test.
engine::LoadedAsset LoadFixtureSheet(const engine::ContentDocument& document, const std::string&) {
    document.CheckFormat("testsheet", 1);
    const engine::ContentDocument::Json& root = document.get_root();
    document.CheckKeys(root, "", {"format", "sprites"});
    engine::LoadedAsset asset;
    asset.main = engine::NewObject<FixtureSheet>();
    // A sheet without "sprites" is still accepted and yields the main object with no sub-assets.
    if (root.contains("sprites")) {
        document.RequireArray(root["sprites"], "/sprites", "sprite names");
        for (size_t i = 0; i < root["sprites"].size(); ++i) {
            const std::string name =
                document.ReadName(root["sprites"][i], engine::JsonPointerChild("/sprites", i));
            engine::Ref<FixtureSprite> sprite = engine::NewObject<FixtureSprite>();
            sprite->set_name(name);
            // Entries keep the file's order and repeated names are not merged here, so two equal
            // names give two sub-assets.
            asset.subAssets.emplace_back(name, sprite);
        }
    }
    return asset;
}

}  // namespace

// Content refers to these names, so renaming one means changing the fixture files that spell it.
// `objectKey` is added as a runtime field, which ContentWalker skips, and `OnChanged` takes a
// float, the argument type of `changed`.
void FixtureProbe::Reflect(engine::Reflector<FixtureProbe>& v) {
    v.field("flag", &FixtureProbe::flag)
        .field("count", &FixtureProbe::count)
        .field("big", &FixtureProbe::big)
        .field("speed", &FixtureProbe::speed)
        .field("precise", &FixtureProbe::precise)
        .field("title", &FixtureProbe::title)
        .field("mood", &FixtureProbe::mood)
        .field("v2", &FixtureProbe::v2)
        .field("v3", &FixtureProbe::v3)
        .field("v4", &FixtureProbe::v4)
        .field("turn", &FixtureProbe::turn)
        .field("tint", &FixtureProbe::tint)
        .field("area", &FixtureProbe::area)
        .field("box", &FixtureProbe::box)
        .field("mask", &FixtureProbe::mask)
        .field("curve", &FixtureProbe::curve)
        .field("target", &FixtureProbe::target)
        .field("anchor", &FixtureProbe::anchor)
        .field("peer", &FixtureProbe::peer)
        .field("prefab", &FixtureProbe::prefab)
        .field("sprite", &FixtureProbe::sprite)
        .field("phase", &FixtureProbe::phase)
        .field("phases", &FixtureProbe::phases)
        .field("numbers", &FixtureProbe::numbers)
        .field("targets", &FixtureProbe::targets)
        .field("changed", &FixtureProbe::changed)
        .runtimeField("objectKey", &FixtureProbe::objectKey)
        .method("OnChanged", &FixtureProbe::OnChanged);
}

void FixtureNamed::Reflect(engine::Reflector<FixtureNamed>& v) {
    using engine::FieldRole;
    // `role` applies to the field added just before it, so each pair must stay together when
    // entries are moved. `said` carries no role.
    v.field("tagName", &FixtureNamed::tagName)
        .role(FieldRole::Tag)
        .field("layerName", &FixtureNamed::layerName)
        .role(FieldRole::Layer)
        .field("sortingLayer", &FixtureNamed::sortingLayer)
        .role(FieldRole::SortingLayer)
        .field("message", &FixtureNamed::message)
        .role(FieldRole::Message)
        .field("oneShot", &FixtureNamed::oneShot)
        .role(FieldRole::AudioOneShot)
        .field("loop", &FixtureNamed::loop)
        .role(FieldRole::AudioLoop)
        .field("snapshot", &FixtureNamed::snapshot)
        .role(FieldRole::AudioSnapshot)
        .field("sounds", &FixtureNamed::sounds)
        .role(FieldRole::AudioEvent)
        .field("said", &FixtureNamed::said)
        .method("OnText", &FixtureNamed::OnText)
        .method("OnNothing", &FixtureNamed::OnNothing);
}

void FixtureFaulty::FailIn(const char* callback) {
    // Compares text, case included. With failIn "Start", Awake and OnEnable pass and Start throws;
    // an empty failIn matches no callback.
    if (failIn == callback) {
        throw engine::InvalidOperationError(std::string("FixtureFaulty fails in ") + callback);
    }
}

void RegisterContentFixtures() {
    // The engine's own types go in before the fixture types that derive from them. SetUp calls
    // this for each test, so the registrations repeat when one process runs several tests.
    engine::RegisterObjectTypes();
    engine::RegisterSceneTypes();
    engine::TypeRegistry::Register<FixtureProbe>();
    engine::TypeRegistry::Register<FixtureClock>();
    engine::TypeRegistry::Register<FixtureNote>();
    engine::TypeRegistry::Register<FixtureAbstract>();
    engine::TypeRegistry::Register<FixtureNeedsNote>();
    engine::TypeRegistry::Register<FixtureFaulty>();
    engine::TypeRegistry::Register<FixtureNamed>();
    engine::TypeRegistry::Register<FixtureSheet>();
    engine::TypeRegistry::Register<FixtureSprite>();
    engine::AssetDatabase::RegisterLoader("testsheet", &LoadFixtureSheet);
}

void ContentWorldTest::SetUp() {
    ObjectWorldTest::SetUp();
    RegisterContentFixtures();
    // Drops what an earlier test may have left before this folder's project is read and applied.
    engine::AssetDatabase::Reset();
    engine::ProjectFile::Reset();
    engine::ProjectFile::Read(root_).Apply(root_);
}

void ContentWorldTest::TearDown() {
    // Undoes SetUp in reverse: content state goes first, while the object world still exists.
    engine::AssetDatabase::Reset();
    engine::ProjectFile::Reset();
    ObjectWorldTest::TearDown();
}

}  // namespace testkit
