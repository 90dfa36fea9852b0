// Test kit for the middleware stand-in: a test world with the fixture banks loaded.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/audio/VirtualAudioOutput.h"
#include "engine/base/EnumTable.h"
#include "engine/scene/AssetDatabase.h"
#include "platform/soundkit/RuntimeManager.h"
#include "platform/soundkit/SoundkitTypes.h"
#include "tests/support/TestWorld.h"

namespace testkit {

/// tests/fixtures/audio as the content folder and its test bank loaded (music/level, sfx/hit,
/// sfx/engine, sfx/silent, snap/pause).
class SoundkitTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        engine::RegisterAudioTypes();
        soundkit::RegisterSoundkitTypes();
        engine::AssetDatabase::set_contentRoot(FIXTURES_DIR "/audio");
        soundkit::RuntimeManager::LoadBank("audio/banks/test.bank.json");
    }

    /// The instance's state name ("InvalidHandle" once freed).
    static std::string State(const soundkit::EventInstance& instance) {
        soundkit::PlaybackState state = soundkit::PlaybackState::Stopped;
        const soundkit::Result result = instance.getPlaybackState(state);
        return result == soundkit::Result::Ok ? engine::EnumName(state) : engine::EnumName(result);
    }

    /// A started instance of `path`.
    static soundkit::EventInstance Started(const char* path) {
        soundkit::EventInstance instance = soundkit::RuntimeManager::CreateInstance(path);
        instance.start();
        return instance;
    }

    /// The last frame's peak, rounded to 1/1000.
    static double Peak() {
        const engine::VirtualAudioOutput* output = engine::AudioSystem::get_virtualOutput();
        return output != nullptr ? std::round(static_cast<double>(output->get_lastPeak()) * 1000.0) / 1000.0
                                 : -1.0;
    }
};

}  // namespace testkit
