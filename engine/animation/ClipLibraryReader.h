// ClipLibraryReader: the loader of clip-library files ("clips/1").
#pragma once

#include <string>

#include "engine/scene/AssetDatabase.h"

namespace engine {

class ContentDocument;

class ClipLibraryReader {
public:
    /// The library (main asset) and each clip as a sub-asset by name. Every clip needs a name unique in
    /// the file and a positive length; key and event times lie in [0, length], keys in increasing time;
    /// track targets read `<childPath>#<Type>.<property>`; frame keys name sprites of the track's sheet.
    /// Raises `ContentError` at the first fault, destroying what it made.
    static LoadedAsset Read(const ContentDocument& document, const std::string& path);
};

}  // namespace engine
