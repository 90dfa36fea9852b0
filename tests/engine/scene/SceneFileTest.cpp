// Scene and prefab files: every field kind and reference form, prefab instances with overrides, the
// round trip through the writer, and every rejection with its file, place and pointer.
#include "engine/scene/ObjectTreeReader.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "engine/object/Transform.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/ObjectTreeWriter.h"
#include "tests/engine/scene/SceneKit.h"

namespace engine {
namespace {

using testkit::FixtureMood;
using testkit::FixtureNote;
using testkit::FixtureProbe;
using testkit::FixtureSprite;

// Checks the way from scene and prefab JSON to object trees and back. ObjectTreeReader builds a
// document's objects in a dormant scene, so no callbacks run, while prefabs and other assets come
// from AssetDatabase and live in its shared asset scene. The tests look at the resulting trees
// directly, or send them through ObjectTreeWriter and compare with ExpectSameTrees. For faulty
// files they also check that neither the target scene nor the asset scene keeps anything.
class SceneFileTest : public FixtureContentTest {};

// The literals mirror scenes/every_field.scene.json, which three other tests here also read; a
// change to that file has to be carried through all of them.
TEST_F(SceneFileTest, EveryFieldKindAndReferenceFormIsRead) {
    const std::vector<Ref<GameObject>> roots = ReadSceneFile("scenes/every_field.scene.json");
    ASSERT_EQ(roots.size(), 2u);
    const Ref<GameObject> root = roots[0];
    const Ref<GameObject> child = root->get_transform()->Find("Child")->get_gameObject();
    EXPECT_EQ(root->get_tag(), "Player");
    EXPECT_EQ(root->get_layer(), 8);
    EXPECT_EQ(root->get_transform()->get_localPosition().x, 1.5f);
    EXPECT_EQ(root->get_transform()->get_localEulerAngles().y, 180.0f);
    EXPECT_EQ(root->get_transform()->get_localScale().x, 2.0f);
    EXPECT_FALSE(child->get_activeSelf());

    const Ref<FixtureProbe> probe = root->GetComponent<FixtureProbe>();
    EXPECT_TRUE(probe->flag);
    EXPECT_EQ(probe->count, -7);
    // This is 2^53 + 1, which a double cannot hold. A reader that passed integers through double
    // would give 9007199254740992.
    EXPECT_EQ(probe->big, 9007199254740993);
    // The float and the double field are each compared at their own precision. Reading the double
    // by way of float would fail the next check, since 0.1f widened to double is not 0.1.
    EXPECT_EQ(probe->speed, 0.1f);
    EXPECT_EQ(probe->precise, 0.1);
    EXPECT_EQ(probe->title, "Grüße, 世界");
    EXPECT_EQ(probe->mood, FixtureMood::Angry);
    EXPECT_EQ(probe->v4.w, 4.0f);
    EXPECT_EQ(probe->turn.get_eulerAngles().z, 90.0f);
    EXPECT_EQ(probe->tint.b, 0.25f);
    EXPECT_EQ(probe->area.height, 96.0f);
    EXPECT_EQ(probe->box.get_size().x, 2.0f);
    // Layers 8 and 9 become bits 256 and 512, so the mask value is 768.
    EXPECT_EQ(probe->mask.value, (1 << 8) | (1 << 9));
    ASSERT_EQ(probe->curve.get_length(), 2);
    EXPECT_EQ(probe->curve.get_keys()[1].tangentMode, 2);
    EXPECT_EQ(probe->numbers, (std::vector<int32_t>{3, 1, 4}));
    EXPECT_EQ(probe->phase.repeat, 2);
    // A reference two levels down, inside a struct's list, resolves like one at the top of the
    // component.
    EXPECT_EQ(probe->phase.entries[0].target, root);
    EXPECT_EQ(probe->phases.size(), 2u);

    // Object, component and transform references into the file; assets and sub-assets by path.
    EXPECT_EQ(probe->target, child);
    EXPECT_EQ(probe->anchor, child->get_transform());
    // The same child can be reached as an object, as its transform or as its probe; the field's
    // type decides which of them the reference yields.
    EXPECT_EQ(probe->peer, child->GetComponent<FixtureProbe>());
    EXPECT_FALSE(probe->peer->get_enabled());
    // 4096 is bit 12 alone.
    EXPECT_EQ(probe->peer->mask.value, 4096);
    // Equality here means the same object: the reference and a direct Load must both give the one
    // shared asset, not two copies of it.
    EXPECT_EQ(probe->prefab, AssetDatabase::Load<GameObject>("prefabs/shot.prefab.json"));
    EXPECT_EQ(probe->prefab->get_scene(), AssetDatabase::GetAssetScene());
    // One sheet file holds several sprites, so the path alone is not enough and the second
    // argument picks the one inside it.
    EXPECT_EQ(probe->sprite, AssetDatabase::Load<FixtureSprite>("sprites/icons.testsheet.json", "heart"));
    EXPECT_EQ(probe->sprite->get_name(), "heart");
    ASSERT_EQ(probe->targets.size(), 3u);
    EXPECT_EQ(probe->targets[0], child);
    // A null entry keeps its place in the list; dropping it would shift the third target to index
    // 1.
    EXPECT_FALSE(probe->targets[1]);
    // This reference crosses into the other root and down through a nested prefab instance, so it
    // can only resolve once that instance has been expanded.
    EXPECT_EQ(probe->targets[2], roots[1]->get_transform()->Find("Leader/Body")->get_gameObject());
    ASSERT_EQ(probe->changed.get_persistentCalls().size(), 1u);
    EXPECT_EQ(probe->changed.get_persistentCalls()[0].target, probe->peer);
    EXPECT_EQ(root->GetComponent<FixtureNote>()->text, "note");
}

// Three layers meet here: the unit prefab, the squad prefab that contains a unit, and the scene
// that places the squad. The checks tell apart which layer's value won for each field.
TEST_F(SceneFileTest, NestedPrefabInstancesExpandWithOverridesAndRemappedReferences) {
    const std::vector<Ref<GameObject>> roots = ReadSceneFile("scenes/every_field.scene.json");
    const Ref<GameObject> squad = roots[1];
    EXPECT_EQ(squad->get_name(), "Squad A");
    EXPECT_EQ(squad->get_layer(), 9);
    EXPECT_EQ(squad->get_transform()->get_localPosition().x, 10.0f);
    ASSERT_EQ(squad->get_componentCount(), 3);  // Transform, the prefab's probe, the added note
    // Index 0 is the Transform, so the component added by the scene comes last, at index 2, behind
    // the prefab's own probe.
    EXPECT_EQ(squad->GetComponentAtIndex(2).Cast<FixtureNote>()->text, "added");

    const Ref<GameObject> leader = squad->get_transform()->Find("Leader")->get_gameObject();
    const Ref<GameObject> body = leader->get_transform()->Find("Body")->get_gameObject();
    const Ref<GameObject> hurtbox = body->get_transform()->Find("Hurtbox")->get_gameObject();
    EXPECT_EQ(leader->get_tag(), "Enemy");
    EXPECT_EQ(leader->get_transform()->get_localPosition().x, 2.0f);
    EXPECT_EQ(hurtbox->get_layer(), 12);

    const Ref<FixtureProbe> squadProbe = squad->GetComponent<FixtureProbe>();
    const Ref<FixtureProbe> leaderProbe = leader->GetComponent<FixtureProbe>();
    EXPECT_EQ(squadProbe->title, "first squad");
    EXPECT_EQ(squadProbe->target, hurtbox);  // {"ref", "path"} into the nested instance, in this copy
    EXPECT_EQ(leaderProbe->count, 9);        // the squad prefab's override of the unit
    EXPECT_EQ(leaderProbe->title, "unit");
    EXPECT_EQ(body->GetComponent<FixtureProbe>()->title, "leader body");
    EXPECT_EQ(body->GetComponent<FixtureProbe>()->speed, 4.0f);
    // Overrides reach single list elements: entry 1 has its own time, while entry 0 beside it
    // keeps 1.
    EXPECT_EQ(leaderProbe->phases[0].entries[1].time, 7.5f);
    EXPECT_EQ(leaderProbe->phases[0].entries[0].time, 1.0f);
    EXPECT_EQ(leaderProbe->v3.y, 5.0f);
    EXPECT_EQ(leader->GetComponent<FixtureNote>()->text, "overridden");
    // An override may point out of the prefab altogether, here to a probe under the scene's first
    // root.
    EXPECT_EQ(leaderProbe->peer,
              roots[0]->get_transform()->Find("Child")->get_gameObject()->GetComponent<FixtureProbe>());

    // References inside the unit prefab point into this copy; its asset reference stays.
    EXPECT_EQ(leaderProbe->target, body);
    EXPECT_EQ(leaderProbe->anchor, hurtbox->get_transform());
    EXPECT_EQ(leaderProbe->phases[0].entries[0].target, hurtbox);
    // References run upwards as well, from the hurtbox back to the root of its own copy.
    EXPECT_EQ(hurtbox->GetComponent<FixtureProbe>()->target, leader);
    EXPECT_FALSE(hurtbox->GetComponent<FixtureProbe>()->get_enabled());
    EXPECT_EQ(leaderProbe->prefab, AssetDatabase::Load<GameObject>("prefabs/shot.prefab.json"));

    // The assets themselves are untouched by the overrides and never awake.
    const Ref<GameObject> unit = AssetDatabase::Load<GameObject>("prefabs/unit.prefab.json");
    // The asset still holds 3 where the instance above reads 9, so overrides were written to the
    // copy only.
    EXPECT_EQ(unit->GetComponent<FixtureProbe>()->count, 3);
    EXPECT_EQ(unit->GetComponent<FixtureProbe>()->target,
              unit->get_transform()->Find("Body")->get_gameObject());
    EXPECT_FALSE(unit->GetComponent<FixtureProbe>()->get_awakeCalled());
    // The journal would hold an entry for any recorded callback, so an empty one shows that
    // neither the dormant scene nor the loaded assets woke anything.
    EXPECT_TRUE(testkit::CallJournal::Take().empty());
}

// Goes round twice in effect: the reloaded tree must match the loaded one, and writing it again
// must give the same text.
TEST_F(SceneFileTest, WritingAndReadingBackGivesTheSameTree) {
    const std::vector<Ref<GameObject>> loaded = ReadSceneFile("scenes/every_field.scene.json");
    const std::string written = ContentText(ObjectTreeWriter::WriteScene(loaded));
    const ContentDocument document = ContentDocument::Parse(written, "written.scene.json");
    const std::vector<Ref<GameObject>> reloaded =
        ObjectTreeReader::ReadScene(document, SceneList::CreateDormant("again"));
    ExpectSameTrees(loaded, reloaded);
    // Comparing text is stricter than comparing trees, as it also catches a changed key order,
    // number format or numbering of ids.
    EXPECT_EQ(ContentText(ObjectTreeWriter::WriteScene(reloaded)), written);

    const Ref<GameObject> unit = AssetDatabase::Load<GameObject>("prefabs/unit.prefab.json");
    const ContentDocument prefab =
        ContentDocument::Parse(ContentText(ObjectTreeWriter::WritePrefab(unit)), "unit_again.prefab.json");
    // A prefab goes through the reader step by step. CreateRoot makes the objects, ReadFields then
    // fills them, and Commit comes last. Fields have to wait for the whole tree because a
    // reference may name an object that stands further down, as the unit's target names its child
    // Body.
    ObjectTreeReader reader(prefab, AssetDatabase::GetAssetScene());
    const Ref<GameObject> again = reader.CreateRoot(prefab.get_root()["root"], "/root");
    reader.ReadFields();
    reader.Commit();
    ExpectSameTrees({unit}, {again});
}

// Under a German locale the C library reads and prints 0.1 as "0,1". Content files must keep the
// point in both directions.
TEST_F(SceneFileTest, TheTreeReadsTheSameUnderACommaDecimalLocale) {
    const std::vector<Ref<GameObject>> expected = ReadSceneFile("scenes/every_field.scene.json");
    // Copied into a string at once, because a later setlocale call may overwrite the buffer that
    // this pointer refers to.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // A failed setlocale leaves the locale as it was, so the skip has nothing to restore.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    }
    // Drops the assets loaded by the first read, so that the prefabs are parsed again under the
    // new locale and not taken from memory. The content root is set again before the next read.
    AssetDatabase::Reset();
    AssetDatabase::set_contentRoot(get_root());
    const std::vector<Ref<GameObject>> actual = ReadSceneFile("scenes/every_field.scene.json");
    const std::string written = ContentText(ObjectTreeWriter::WriteScene(actual));
    // Restored before the checks, so that they and the messages they print run under the usual
    // locale.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(actual[0]->GetComponent<FixtureProbe>()->speed, 0.1f);
    EXPECT_NE(written.find("\"speed\": 0.1,"), std::string::npos);
    EXPECT_EQ(expected[0]->GetComponent<FixtureProbe>()->curve.get_keys()[1].time,
              actual[0]->GetComponent<FixtureProbe>()->curve.get_keys()[1].time);
}

// One faulty scene file and the exact error it must raise; the positions are tied to the layout of
// that file, so reformatting a fixture breaks its row.
struct Rejection {
    const char* rule;
    const char* file;    // the scene read (under scenes/)
    const char* faulty;  // the file the message names
    int32_t line;
    int32_t column;
    const char* pointer;
    // A part of the message; the place and pointer in front of it are checked in full.
    const char* detail;
};

// Each case must fail with a precise message and also undo what it had built up to the fault, both
// in the target scene and among the assets.
TEST_F(SceneFileTest, EveryRejectionNamesFilePlaceAndPointerAndLeavesNothing) {
    const Rejection cases[] = {
        {"unknown format", "bad_unknown_format", "", 1, 13, "/format",
         "expected a scene file, found format 'stage/1'"},
        {"unknown version", "bad_unknown_version", "", 1, 13, "/format", "'scene/2' is not supported"},
        {"unknown component", "bad_unknown_component", "", 3, 31, "/objects/0/components/0/type",
         "unknown component type 'Spaceship'"},
        {"unknown field", "bad_unknown_field", "", 3, 67, "/objects/0/components/0/fields/sped",
         "'FixtureProbe' has no field 'sped'"},
        {"run-time-only field", "bad_runtime_field", "", 3, 72, "/objects/0/components/0/fields/objectKey",
         "run-time-only"},
        {"wrong value type", "bad_wrong_type", "", 3, 68, "/objects/0/components/0/fields/count",
         "expected an integer, found a string"},
        {"duplicate key", "bad_duplicate_key", "", 3, 5, "/objects/0/name", "duplicate key 'name'"},
        {"duplicate id", "bad_duplicate_id", "", 3, 53, "/objects/0/components/0/id",
         "id 1 is used twice (also at 2:24)"},
        {"dangling reference", "bad_dangling_ref", "", 3, 69, "/objects/0/components/0/fields/target",
         "no object or component has id 99"},
        {"dangling asset", "bad_dangling_asset", "", 3, 69, "/objects/0/components/0/fields/prefab",
         "no file 'prefabs/gone.prefab.json'"},
        {"dangling path", "bad_dangling_path", "", 3, 71, "/objects/1/components/0/fields/target",
         "'Unit' has no child at 'Body/Tail'"},
        {"component reference to an object without it", "bad_missing_component", "", 3, 69,
         "/objects/1/components/0/fields/peer", "'Bare' has no FixtureProbe"},
        {"cross-scene reference", "bad_cross_scene", "", 3, 69, "/objects/0/components/0/fields/prefab",
         "is a scene"},
        {"prefab instance cycle", "bad_prefab_cycle", "prefabs/bad/cycle_b.prefab.json", 3, 31,
         "/root/children/0/prefab",
         "prefab instance cycle: prefabs/bad/cycle_a.prefab.json -> prefabs/bad/cycle_b.prefab.json -> "
         "prefabs/bad/cycle_a.prefab.json"},
        {"undeclared tag", "bad_undeclared_tag", "", 2, 38, "/objects/0/tag", "tag 'Boss' is not declared"},
        {"unknown layer", "bad_unknown_layer", "", 2, 40, "/objects/0/layer", "no layer is named 'Lava'"},
        {"override of a missing field", "bad_override_field", "", 3, 57,
         "/objects/0/overrides/Body#FixtureProbe.phases[0].bogus", "bogus"},
        {"fault inside a referenced prefab", "bad_broken_prefab", "prefabs/bad/broken.prefab.json", 3, 47,
         "/root/components/0", "object key"},
    };
    const Scene assets = AssetDatabase::GetAssetScene();
    for (const Rejection& c : cases) {
        SCOPED_TRACE(c.rule);
        const std::string path = std::string("scenes/") + c.file + ".scene.json";
        // An empty name means the fault is in the scene itself: "bad_undeclared_tag" expects
        // scenes/bad_undeclared_tag.scene.json. The cycle and broken prefab rows name the prefab
        // file instead.
        const std::string faulty = *c.faulty != '\0' ? c.faulty : path;
        // Counted afresh for each case, so the comparison covers only what this case brought in.
        const int32_t assetRoots = assets.get_rootCount();
        const Scene staging = SceneList::CreateDormant("staging");
        try {
            // The first argument locates the file on disk, the second is the content path that
            // errors report; the expected names are therefore free of the fixture folder.
            const ContentDocument document = ContentDocument::Read(get_root() + "/" + path, path);
            ObjectTreeReader::ReadScene(document, staging);
            ADD_FAILURE() << "accepted";
        } catch (const ContentError& error) {
            EXPECT_EQ(error.get_file(), faulty);
            EXPECT_EQ(error.get_line(), c.line) << error.what();
            EXPECT_EQ(error.get_column(), c.column) << error.what();
            EXPECT_EQ(error.get_pointer(), c.pointer);
            EXPECT_NE(error.get_detail().find(c.detail), std::string::npos) << error.what();
            // For the undeclared tag this gives "scenes/bad_undeclared_tag.scene.json:2:38:
            // /objects/0/tag: ".
            const std::string lead = faulty + ":" + std::to_string(c.line) + ":" + std::to_string(c.column) +
                                     ": " + c.pointer + ": ";
            // Searching backwards from position 0 can only match at the very start, so this is a
            // test for a prefix.
            EXPECT_EQ(std::string(error.what()).rfind(lead, 0), 0u) << error.what();
        }
        // Several faults lie in fields or in a second object, after earlier objects of the file
        // have been described; those must not stay behind in the scene either.
        EXPECT_EQ(staging.get_rootCount(), 0);
        EXPECT_EQ(assets.get_rootCount(), assetRoots);  // prefabs it brought in are gone again
    }
}

}  // namespace
}  // namespace engine
