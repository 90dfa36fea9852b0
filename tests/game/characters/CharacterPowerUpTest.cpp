// The power-up and its look, the afterimage countdown, the hurtbox layer stack and the name marker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/object/ProjectSettings.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "game/characters/Character.h"
#include "game/characters/Vitals.h"
#include "game/core/GameRoot.h"
#include "game/core/SlowMotionController.h"
#include "game/core/UiTextSetter.h"
#include "game/data/GameDatabase.h"
#include "game/objects/FmodSoundPlayer.h"
#include "game/online/NetSessionManager.h"
#include "game/ui/HudPanel.h"
#include "game/ui/PanelManager.h"
#include "tests/support/ActionKit.h"
#include "tests/support/CoreScene.h"

namespace game {
namespace {

using engine::Ref;

// Sets up three fighters, a camera, a marker prefab and a sound player. A fighter counts as a
// player only once a test registers it with the root, so the tests decide whose power-up shows and
// who gets a marker.
class CharacterPowerUpTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        testkit::InstallProjectLayers();
        scene = testkit::LoadCoreScene(
            world(),
            "Rig(Camera) Ui(Hud Markers) -Marker " + testkit::FighterLayout("Hero") + " " +
                testkit::FighterLayout("Mate") + " " + testkit::FighterLayout("Foe"),
            "", [this](const testkit::ObjectTree& t) {
                testkit::AddCameraRig(t, "Rig", "Camera");
                const Ref<PanelManager> panels = t.Add<PanelManager>("Ui");
                panels->hudPanel = t.Add<HudPanel>("Hud");
                // Spawned markers become children of this object, which is where the marker test
                // counts them.
                panels->markerRoot = t["Markers"];
                t.Add<engine::Text>("Marker");
                t.Add<UiTextSetter>("Marker");
                t.Add<GameDatabase>("Managers")->playerMarkerPrefab = t["Marker"];
                sound = t.Add<FmodSoundPlayer>("Managers");
                for (const char* name : {"Hero", "Mate", "Foe"}) {
                    testkit::AddFighter(t, name, nullptr);
                }
            });
        world().RunFrame(0.02, 0);
        hero = Fighter("Hero");
        mate = Fighter("Mate");
        // Looks the layer up on each call, because the tests change it between checks. The hurtbox
        // is an object of its own, apart from the character.
        hurtLayer = [this] { return scene.tree["HeroHurt"]->get_layer(); };
    }

    Ref<Character> Fighter(const char* name) { return scene.tree[name]->GetComponent<Character>(); }
    // The visible side of the power-up is one flag on the main camera's animator. It is shared by
    // the players, so it cannot tell who switched it on.
    bool CameraLook() {
        return engine::Camera::get_main()->GetComponent<engine::Animator>()->GetBool(
            Character::kPowerUpCameraBool);
    }
    static int32_t Layer(const char* name) { return engine::ProjectSettings::NameToLayer(name); }
    void Tick(int32_t ticks = 1) { world().RunFrame(0.02 * ticks, ticks); }

    testkit::CoreScene scene;
    Ref<FmodSoundPlayer> sound;
    Ref<Character> hero;
    Ref<Character> mate;
    std::function<int32_t()> hurtLayer;
};

// The camera look and the sound snapshot are shared, so a player whose power-up ends may switch
// them off only if no other player is still powered up.
TEST_F(CharacterPowerUpTest, TheLookStaysWhileAnyPlayerIsPoweredUp) {
    scene.root->AddPlayerAt(hero, 0);
    scene.root->AddPlayerAt(mate, 1);
    hero->StartPowerUp(10.0f);
    mate->StartPowerUp(10.0f);
    EXPECT_TRUE(CameraLook());
    EXPECT_TRUE(sound->get_FirstSnapshotActive());
    hero->CancelPowerUp();
    EXPECT_FALSE(hero->powerUpActive);
    EXPECT_TRUE(CameraLook());
    EXPECT_TRUE(sound->get_FirstSnapshotActive());
    mate->CancelPowerUp();
    EXPECT_FALSE(CameraLook());
    EXPECT_FALSE(sound->get_FirstSnapshotActive());

    // This fighter is not registered as a player, so its power-up leaves the camera alone.
    Fighter("Foe")->StartPowerUp(10.0f);
    EXPECT_FALSE(CameraLook()) << "an enemy's power-up shows nothing";
}

TEST_F(CharacterPowerUpTest, APowerUpRunningOutKeepsTheLookOfAnotherPoweredPlayer) {
    scene.root->AddPlayerAt(hero, 0);
    scene.root->AddPlayerAt(mate, 1);
    // The timed end takes another way out than CancelPowerUp and needs the same check for other
    // players. At 20 ms per tick the second power-up lasts 50 ticks, which the 5 and 45 ticks
    // below add up to.
    hero->StartPowerUp(0.1f);  // 5 ticks
    mate->StartPowerUp(1.0f);
    Tick(5);
    EXPECT_FALSE(hero->powerUpActive);
    EXPECT_TRUE(mate->powerUpActive);
    EXPECT_TRUE(CameraLook());
    EXPECT_TRUE(sound->get_FirstSnapshotActive());
    Tick(45);
    EXPECT_FALSE(mate->powerUpActive);
    EXPECT_FALSE(CameraLook());
    EXPECT_FALSE(sound->get_FirstSnapshotActive());
}

TEST_F(CharacterPowerUpTest, AnAfterimageOfHalfASecondLasts25TicksAndLongerInSlowMotion) {
    // Counts the ticks until the afterimage goes out; the limit of 200 stops the loop if it does
    // not.
    const auto ticksLasted = [this](float factor) {
        if (factor != 1.0f) {
            // The slow motion is pushed for far longer than the measurement and is not taken back.
            // The full-speed case therefore has to be measured first.
            scene.root->slowMotion->Push(100.0f, factor);
        }
        hero->StartAfterimage(0.5f);
        int32_t ticks = 0;
        while (hero->IsAfterimageOn() && ticks < 200) {
            Tick();
            ++ticks;
        }
        return ticks;
    };
    EXPECT_EQ(ticksLasted(1.0f), 25);
    // At half speed a tick uses up 10 ms of the 0.5 s, so the countdown takes 500 / 10 = 50 ticks.
    EXPECT_EQ(ticksLasted(0.5f), 50);
    hero->StartAfterimage(5.0f);
    // Stopping takes effect at once, without waiting for a tick.
    hero->StopAfterimage();
    EXPECT_FALSE(hero->IsAfterimageOn());
}

TEST_F(CharacterPowerUpTest, TheLayerStackSetsTheHurtboxLayer) {
    EXPECT_FALSE(hero->IsTopLayerSpecial()) << "empty";
    hero->PushLayer("Intangible");
    // The stack is now Intangible, Entrance, and the top entry alone decides the hurtbox layer and
    // whether it counts as special.
    hero->PushLayer(Character::kEntranceLayerName);
    EXPECT_EQ(hurtLayer(), Layer("Entrance"));
    EXPECT_TRUE(hero->IsTopLayerSpecial());
    hero->PushLayer("Reaction");
    EXPECT_FALSE(hero->IsTopLayerSpecial()) << "hidden by a layer pushed over it";
    hero->PopLayer();
    EXPECT_TRUE(hero->IsTopLayerSpecial());
    hero->PopLayer();
    EXPECT_EQ(hurtLayer(), Layer("Intangible")) << "A, B, pop leaves A";
    EXPECT_EQ(scene.tree["Hero"]->get_layer(), Layer("PlayerBody")) << "the character keeps its own layer";
    hero->PopLayer();
    EXPECT_EQ(hurtLayer(), Layer(Character::kDefaultLayerName));

    // Changes the layer behind the stack's back, so the pop on the empty stack has something to
    // correct.
    scene.tree["HeroHurt"]->set_layer(Layer("Offscreen"));
    hero->PopLayer();
    EXPECT_TRUE(hero->layerStack.empty());
    EXPECT_EQ(hurtLayer(), Layer(Character::kDefaultLayerName))
        << "a pop on an empty stack re-applies the default";

    // Resetting has to drop the remaining entries and also apply the default layer; clearing the
    // list alone would leave the hurtbox intangible.
    hero->PushLayer("Intangible");
    hero->ResetLayers();
    EXPECT_TRUE(hero->layerStack.empty());
    EXPECT_EQ(hurtLayer(), Layer(Character::kDefaultLayerName));
}

TEST_F(CharacterPowerUpTest, AnUnknownLayerNameKeepsTheHurtboxLayerAndIsReportedOnce) {
    hero->PushLayer("Intangible");
    TakeLog();
    hero->PushLayer("Nowhere");
    // Both unknown names go onto the stack although they change no layer. That keeps pushes and
    // pops paired: the two pops below remove just these entries and leave the first one.
    hero->PushLayer("Nowhere");
    EXPECT_EQ(hurtLayer(), Layer("Intangible"));
    const std::vector<std::string> log = TakeLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("Character::ApplyHurtboxLayer: the project has no layer 'Nowhere'"),
              std::string::npos)
        << log[0];
    // This pop uncovers the other unknown name, which again leaves the hurtbox layer as it is.
    hero->PopLayer();
    hero->PopLayer();
    EXPECT_EQ(hurtLayer(), Layer("Intangible"));
    EXPECT_EQ(hero->layerStack, (std::vector<std::string>{"Intangible"}));
}

TEST_F(CharacterPowerUpTest, APlayersMarkerIsSpawnedOnceAndTakesTheSessionNameEveryTime) {
    NetSessionManager& session = *NetSessionManager::Instance;
    const Ref<engine::Transform> markers = scene.tree["Markers"]->get_transform();
    Fighter("Foe")->SpawnPlayerMarker();
    EXPECT_FALSE(Fighter("Foe")->marker) << "not a registered player";
    EXPECT_EQ(markers->get_childCount(), 0);

    // The player index 2 is also the member index under which the session keeps the name.
    scene.root->AddPlayerAt(hero, 2);
    hero->SetPosition(3.0f, 1.0f, 0.0f);
    session.SetMemberName(2, "<b>Ann</b>");
    hero->SpawnPlayerMarker();
    ASSERT_TRUE(hero->marker);
    const Ref<engine::Text> text = hero->marker->GetComponent<engine::Text>();
    EXPECT_EQ(text->get_text(), "<b>Ann</b>") << "shown as it came";
    // The marker hangs 1.2 x 1.5 = 1.8 above the character, here at y = 2.8. The product is
    // written out so that the float comparison is exact.
    EXPECT_EQ(hero->marker->get_transform()->get_position(), engine::Vector3(3.0f, 1.0f + 1.2f * 1.5f, 0.0f));
    session.SetMemberName(2, "A rather long name from the lobby");
    // Kept to prove that the second call reuses the marker and only renews its text, and to reach
    // the object after Reset has cleared the character's own reference.
    const Ref<UiTextSetter> first = hero->marker;
    hero->SpawnPlayerMarker();
    EXPECT_EQ(hero->marker, first);
    EXPECT_EQ(markers->get_childCount(), 1);
    // The cut counts the trailing space as the 24th character and does not trim it.
    EXPECT_EQ(text->get_text(), "A rather long name from ") << "cut to 24";
    hero->SetPosition(-2.0f, 0.5f, 0.0f);
    Tick();
    // The expected place comes from the position after the tick, because the character may have
    // moved from where it was set.
    const engine::Vector3 above = hero->position.ToVector3();
    EXPECT_EQ(hero->marker->get_transform()->get_position(),
              engine::Vector3(above.x, above.y + 1.2f * 1.5f, above.z))
        << "it follows the character every tick";

    session.SetMemberName(2, "");
    hero->SpawnPlayerMarker();
    EXPECT_EQ(text->get_text(), "");

    // Reset gives the marker up but does not destroy its object, which is why it can still be
    // asked whether it is active.
    hero->Reset();
    EXPECT_FALSE(hero->marker);
    EXPECT_FALSE(first->get_gameObject()->get_activeSelf()) << "back in the pool";
}

}  // namespace
}  // namespace game
