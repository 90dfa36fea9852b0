// Bank files: what loads, how the project's banks join, and every rejection naming its place.
#include "platform/soundkit/BankReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/object/Object.h"
#include "engine/scene/ContentDocument.h"
#include "platform/soundkit/RuntimeManager.h"
#include "tests/platform/soundkit/SoundkitKit.h"

namespace soundkit {
namespace {

class BankTest : public testkit::SoundkitTest {
protected:
    // Runs the text through the parser and the bank reader without a file on disk. It returns the
    // error message, or an empty string when the bank loads. Only ContentError is caught; another
    // exception type would escape and fail the test.
    static std::string ErrorOf(const std::string& text) {
        try {
            const engine::LoadedAsset asset = BankReader::Read(
                engine::ContentDocument::Parse(text, "audio/banks/b.bank.json"), "audio/banks/b.bank.json");
            // A bank that loads has created an object that nothing else here releases, so it is
            // destroyed at once.
            engine::Object::DestroyImmediate(asset.main);
            return "";
        } catch (const engine::ContentError& error) {
            return error.what();
        }
    }
};

TEST_F(BankTest, TheLoadedBanksEventsAreFoundByPath) {
    // The expected list is in alphabetical order, and the comparison is exact, so a new event in
    // the fixture's bank has to be added at its sorted place.
    EXPECT_EQ(RuntimeManager::GetEventPaths(),
              (std::vector<std::string>{"music/level", "sfx/engine", "sfx/hit", "sfx/silent", "snap/pause"}));
    EXPECT_EQ(RuntimeManager::GetLoadedBanks(), (std::vector<std::string>{"audio/banks/test.bank.json"}));
    RuntimeManager::LoadBank("audio/banks/test.bank.json");  // again: nothing changes
    EXPECT_EQ(RuntimeManager::GetLoadedBanks().size(), 1u);
    const std::shared_ptr<const EventDefinition> music =
        RuntimeManager::GetEventDescription("music/level").get_definition();
    EXPECT_EQ(music->clipName, "theme");
    EXPECT_TRUE(music->loop);
    EXPECT_TRUE(music->IsMusic());
    // Comparing floats exactly is fine here, as 0.5 and, further down, 0.25 have exact binary
    // forms.
    EXPECT_EQ(music->fadeOut, 0.5f);
    EXPECT_EQ(RuntimeManager::GetEventDescription("snap/pause").get_definition()->musicVolume, 0.25f);
}

TEST_F(BankTest, ABankRepeatingALoadedPathIsRefusedWhole) {
    // The check for repeated paths has to cover the whole bank before any of its events is added;
    // otherwise the refusal would leave some of them behind.
    EXPECT_THROW(RuntimeManager::LoadBank("audio/banks/other.bank.json"), engine::ArgumentError);
    EXPECT_FALSE(RuntimeManager::HasEvent("ui/click"));
    EXPECT_EQ(RuntimeManager::GetLoadedBanks().size(), 1u);
}

TEST_F(BankTest, EveryFaultNamesItsPlace) {
    // Each pair holds a bank and a part of the message it must cause. Places are written as paths
    // into the document with indexes from 0, so "/events/1/path" is the path of the second event.
    // A missing key has no place of its own, so that case expects the position 1:1 of the object
    // that lacks it. Apart from the fault under test, each bank should stay valid, or another
    // message could come first.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"format": "bank/2", "events": []})", "/format: "},
        {R"({"format": "bank/1"})", ":1:1: : missing key 'events'"},
        {R"({"format": "bank/1", "events": [{"path": "a"}, {"path": "a"}]})",
         "/events/1/path: the event 'a' is declared twice"},
        {R"({"format": "bank/1", "events": [{"path": ""}]})", "/events/0/path: "},
        {R"({"format": "bank/1", "events": [{"path": "a", "volume": 1}]})", "/events/0/volume: unknown key"},
        {R"({"format": "bank/1", "events": [{"path": "a", "fadeOut": -1}]})",
         "/events/0/fadeOut: a fade-out is not negative"},
        {R"({"format": "bank/1", "events": [{"path": "a", "sound": {"clip": "nothing"}}]})",
         "/events/0/sound/clip: no clip 'nothing' in audio/clips.json"},
        {R"({"format": "bank/1", "events": [{"path": "a", "oneShot": true}]})",
         "/events/0/oneShot: a one-shot needs a sound that does not loop"},
        {R"({"format": "bank/1", "events": [{"path": "a", "oneShot": true, "sound": {"clip": "beat", "loop": true}}]})",
         "/events/0/oneShot: a one-shot needs a sound that does not loop"},
        {R"({"format": "bank/1", "events": [{"path": "s", "snapshot": true, "sound": {"clip": "beat"}}]})",
         "/events/0/sound: a snapshot has no sound"},
        {R"({"format": "bank/1", "events": [{"path": "a", "effects": {"musicVolume": 0.5}}]})",
         "/events/0/effects: only snapshots have effects"},
        {R"({"format": "bank/1", "events": [{"path": "s", "snapshot": true, "effects": {"musicVolume": 2}}]})",
         "/events/0/effects/musicVolume: a music volume lies in [0, 1]"},
        {R"({"format": "bank/1", "events": [{"path": "a", "parameters": [{"name": "P", "min": 5, "max": 1}]}]})",
         "/events/0/parameters/0/max: the maximum lies below the minimum"},
        {R"({"format": "bank/1", "events": [{"path": "a", "parameters": [{"name": "P", "min": 0, "max": 1, "default": 3}]}]})",
         "/events/0/parameters/0/default: the default lies outside [min, max]"},
        {R"({"format": "bank/1", "events": [{"path": "a", "parameters": [{"name": "P", "min": 0, "max": 1},
            {"name": "P", "min": 0, "max": 1}]}]})",
         "/events/0/parameters/1/name: the parameter 'P' is declared twice"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        const std::string error = ErrorOf(text);
        // Searching backwards from position 0 can only match at the very start, so this demands
        // that the message begins with the file name. A bank that loads by mistake gives an empty
        // string and fails here.
        EXPECT_EQ(error.rfind("audio/banks/b.bank.json:", 0), 0u) << error;
        // The expected text may stand anywhere behind the file name, since several cases give only
        // the place and leave the wording open.
        EXPECT_NE(error.find(expected), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace soundkit
