// BankReader: the loader of bank files ("bank/1"): events with flags, parameters, a sound or effects.
#pragma once

#include <string>

#include "engine/scene/AssetDatabase.h"

namespace engine {
class ContentDocument;
}

namespace soundkit {

class BankReader {
public:
    static constexpr const char* kFormatKind = "bank";

    /// The `Bank` of one file. Each event has a non-empty "path" unique in the file; "oneShot", "is3D",
    /// "snapshot" (false), "fadeOut" (seconds, 0); "parameters" [{"name", "min", "max", "default" (min)}]
    /// with unique names, min <= default <= max; a "sound" {"clip" (a clip of audio/clips.json),
    /// "loop" (false)} or, for snapshots only, "effects" {"musicVolume" in [0, 1]}. A snapshot has no
    /// sound; a one-shot has a sound that does not loop (it must end by itself). Raises
    /// `engine::ContentError` at the first fault (a fault inside audio/clips.json passes through as that
    /// file's error).
    static engine::LoadedAsset Read(const engine::ContentDocument& document, const std::string& path);
};

}  // namespace soundkit
