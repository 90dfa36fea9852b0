// Fuzz target: the user bindings file as the game loads it at start-up, every query over the table it
// gives, and a save and load of what it accepts.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/base/NumberText.h"
#include "engine/system/Application.h"
#include "engine/system/PersistentDataFolder.h"
#include "fuzz/RunFolder.h"
#include "game/input/GameInput.h"

namespace {

using game::GameInput;

const std::string& Folder() {
    return fuzz::RunFolder("bindings-fuzz");
}

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Names, keys and axes as the file holds them; thresholds as saved.
std::string Describe(const game::BindingTable& table) {
    std::string text;
    for (const auto& [slot, bindings] : table) {
        text += engine::EnumName(slot) + ":";
        for (const auto& [action, key] : bindings.keys) {
            text += engine::EnumName(action) + "=" + key + ";";
        }
        for (const auto& [action, axis] : bindings.axes) {
            text += engine::EnumName(action) + "=" + engine::EnumName(axis.direction) + "," + axis.axisName +
                    "," + engine::NumberText::FormatCustom(axis.threshold, "0.###") + ";";
        }
        text += "\n";
    }
    return text;
}

// Every query answers on every slot without failing; the slots 0-4 always have tables.
void Query() {
    Require(GameInput::bindings.has_value());
    for (int32_t slot = 0; slot <= 5; ++slot) {
        const auto device = static_cast<game::DeviceSlot>(slot);
        const bool polled = slot < 5;
        Require(!polled || GameInput::bindings->contains(device));
        GameInput::SelectSlot(device);
        for (int32_t action = 0; action <= 12; ++action) {
            const auto which = static_cast<game::InputAction>(action);
            GameInput::GetButtonDown(which);
            GameInput::GetButtonUp(which);
            GameInput::GetButton(which);
            std::string name;
            game::AxisDirection direction = game::AxisDirection::Positive;
            GameInput::TryGetKeyName(device, which, name);
            GameInput::TryGetAxisBinding(device, which, name, direction);
            if (GameInput::bindings->contains(device)) {
                GameInput::GetBindingName(device, which);
            }
        }
        if (GameInput::bindings->contains(device)) {
            GameInput::HasUnboundAction();
        }
    }
    GameInput::EndFrame();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::Log::set_StderrEnabled(false);
        return true;
    }();
    (void)quiet;
    engine::PersistentDataFolder::set_path(Folder());
    engine::Application::set_streamingAssetsPath(Folder() + "/streaming");  // no defaults: built-in tables
    const std::string path = Folder() + "/" + GameInput::userBindingsFile;
    std::filesystem::remove(path + ".bad");
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    GameInput::bindings.reset();
    GameInput::LoadBindings();
    Query();
    // A refused file is set aside; an accepted one stays and saves to a file that loads to the same table.
    const bool accepted = std::filesystem::exists(path);
    Require(accepted != std::filesystem::exists(path + ".bad"));
    if (accepted) {
        const std::string loaded = Describe(*GameInput::bindings);
        GameInput::SaveBindings();
        GameInput::bindings.reset();
        GameInput::LoadBindings();
        Require(std::filesystem::exists(path) && Describe(*GameInput::bindings) == loaded);
    }
    return 0;
}
