// The save manager's test scene: the core objects with the save manager and every neighbour it calls, a
// persistent folder of its own, the shipped cipher setting, a social service with cloud storage in memory
// and a count of the files replaced.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/base/File.h"
#include "engine/base/Path.h"
#include "engine/object/ProjectSettings.h"
#include "engine/render/Camera.h"
#include "engine/system/Application.h"
#include "engine/system/PersistentDataFolder.h"
#include "engine/system/PlayerPrefs.h"
#include "engine/system/Screen.h"
#include "game/core/GameRoot.h"
#include "game/data/CipherSettings.h"
#include "game/data/GameDatabase.h"
#include "game/data/SaveManager.h"
#include "game/data/StringCipher.h"
#include "game/levels/LevelManager.h"
#include "game/objects/CameraShake.h"
#include "game/objects/FmodSoundPlayer.h"
#include "game/objects/SoundPlayer.h"
#include "game/objects/UiEffectSpawner.h"
#include "game/online/SocialService.h"
#include "game/ui/HudPanel.h"
#include "game/ui/Localization.h"
#include "game/ui/PanelManager.h"
#include "tests/support/CoreScene.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestWorld.h"

namespace game::test {

/// A social service whose cloud storage is a map (while `cloudOn`), recording the achievements reported.
class CloudSocialService : public SocialService {
public:
    bool cloudOn = false;
    std::map<std::string, std::string, std::less<>> cloud;
    std::vector<std::string> achievements;

    bool IsCloudAvailable() override { return cloudOn; }
    void CloudSave(std::string_view name, std::string_view text) override { cloud[std::string(name)] = text; }
    bool CloudLoad(std::string_view name, std::string& text) override {
        const auto found = cloud.find(name);
        text = found == cloud.end() ? std::string() : found->second;
        return found != cloud.end();
    }
    void CloudDelete(std::string_view name) override {
        if (const auto found = cloud.find(name); found != cloud.end()) {
            cloud.erase(found);
        }
    }
    bool CloudExists(std::string_view name) override { return cloud.find(name) != cloud.end(); }
    void UnlockAchievement(std::string_view id) override { achievements.emplace_back(id); }
};

/// Level groups: "forest" (f1, f2) and "cave" (c1). Unlockables: "hero" (the start name) and "rogue" need
/// unlocking, "free" does not. Experience steps {100, 200}. Five screen resolutions.
class SaveTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        engine::PersistentDataFolder::set_path(folder.get_Path());
        engine::Application::set_streamingAssetsPath(folder / "streaming");
        CipherSettings::set_Current(CipherSettings::Load(CipherSettings::PathIn(CONTENT_DIR)));
        previousHook = engine::File::SetBeforeRenameHook([this](const std::string& temporary) {
            // ".<name>.tmp-..." is the temporary of <name>.
            const std::string name = engine::Path::GetFileName(temporary);
            ++writes[name.substr(1, name.find(".tmp-") - 1)];
            if (failWrites) {
                throw engine::IOError("disk full");
            }
        });
        engine::Screen::set_resolutions(
            {{640, 480, 60}, {800, 600, 60}, {1024, 768, 60}, {1280, 720, 60}, {1920, 1080, 60}});
        scene = testkit::LoadCoreScene(
            world(), "View(Shaker) Sound -LevelUpFx", "", [this](const testkit::ObjectTree& t) {
                t["View"]->set_tag(engine::ProjectSettings::kMainCameraTag);
                t.Add<engine::Camera>("View");
                shake = t.Add<CameraShake>("Shaker");
                levelUpFx = t["LevelUpFx"];
                database = t.Add<GameDatabase>("Managers");
                database->unlockables = {{"hero", true, 0.0f}, {"rogue", true, 1.0f}, {"free", false, 0.0f}};
                t["Managers"]->GetComponent<LevelManager>()->groups = {{"forest", {"f1", "f2"}},
                                                                       {"cave", {"c1"}}};
                localization = t.Add<Localization>("Managers");
                sound = t.Add<SoundPlayer>("Sound");
                sound->musicSource = t.Add<engine::AudioSource>("Sound");
                fmod = t.Add<FmodSoundPlayer>("Sound");
                effects = t.Add<UiEffectSpawner>("Managers");
                effects->effects = {{std::string(SaveManager::kLevelUpEffect), levelUpFx}};
                hud = t.Add<HudPanel>("Managers");
                t.Add<PanelManager>("Managers")->hudPanel = hud;
                save = AddSaveManager(t["Managers"]);
            });
        social = SocialService::Create<CloudSocialService>();
    }

    void TearDown() override {
        engine::File::SetBeforeRenameHook(previousHook);
        social.reset();
        WorldTest::TearDown();
    }

    /// A save manager as the scene configures it, added to `holder` (it wakes at once on a live object).
    static engine::Ref<SaveManager> AddSaveManager(const engine::Ref<engine::GameObject>& holder) {
        const engine::Ref<SaveManager> manager = holder->AddComponent<SaveManager>();
        manager->levelSteps = {100, 200};
        manager->startName = "hero";
        return manager;
    }

    /// How many times the file `name` of any folder was replaced.
    int32_t WritesOf(std::string_view name) {
        const auto found = writes.find(std::string(name));
        return found == writes.end() ? 0 : found->second;
    }

    std::string SlotPath(int32_t slot) const { return folder / ("slot" + std::to_string(slot)); }

    /// The decrypted text of a slot file.
    std::string SlotText(int32_t slot) const {
        std::string plain;
        EXPECT_TRUE(StringCipher().Decrypt(engine::File::ReadAllText(SlotPath(slot)), Password(), plain));
        return plain;
    }

    /// Writes `plainText` as slot `slot`'s file, encrypted as the game writes it.
    void WriteSlot(int32_t slot, std::string_view plainText) const {
        engine::File::WriteAllText(SlotPath(slot), StringCipher().Encrypt(plainText, Password()));
    }

    static const std::string& Password() { return CipherSettings::get_Current().get_password(); }

    engine::test::TempFolder folder;
    testkit::CoreScene scene;
    engine::Ref<SaveManager> save;
    engine::Ref<GameDatabase> database;
    engine::Ref<Localization> localization;
    engine::Ref<CameraShake> shake;
    engine::Ref<engine::GameObject> levelUpFx;
    engine::Ref<SoundPlayer> sound;
    engine::Ref<FmodSoundPlayer> fmod;
    engine::Ref<UiEffectSpawner> effects;
    engine::Ref<HudPanel> hud;
    std::unique_ptr<CloudSocialService> social;
    std::map<std::string, int32_t> writes;
    bool failWrites = false;

private:
    engine::File::BeforeRenameHook previousHook;
};

}  // namespace game::test
