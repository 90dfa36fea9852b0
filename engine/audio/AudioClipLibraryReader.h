// AudioClipLibraryReader: the loader of clip-library files ("audioclips/1"): WAV files or generated tones.
#pragma once

#include <string>

#include "engine/scene/AssetDatabase.h"

namespace engine {

class ContentDocument;

class AudioClipLibraryReader {
public:
    static constexpr const char* kFormatKind = "audioclips";
    /// Where the game's clips are; other files of this kind may exist (fixtures).
    static constexpr const char* kLibraryPath = "audio/clips.json";

    /// The library (main asset) and each clip as a sub-asset by name. Every clip has a name unique in the
    /// file and either a "file" (a WAV file beside the library, read with SDL2) or a "tone" {"hz",
    /// "seconds", "wave" ("sine" by default, "square", "triangle", "sawtooth"), "volume" (1)}; a library's
    /// tones last at most 600 s together. A missing,
    /// unreadable or undecodable WAV file is a fault of the entry naming it. Raises `ContentError` at the
    /// first fault; nothing is made then.
    static LoadedAsset Read(const ContentDocument& document, const std::string& path);
};

}  // namespace engine
