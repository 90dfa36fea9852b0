// ControllerReader: the loaders of animator controller files ("controller/1") and override controller
// files ("override/1").
#pragma once

#include <string>

#include "engine/scene/AssetDatabase.h"

namespace engine {

class ContentDocument;

class ControllerReader {
public:
    /// An `AnimatorController` named after the file: parameters, the clip library, then the layers. A
    /// condition on an undeclared parameter, a clip the library lacks, an unknown state or behaviour type
    /// raise `ContentError` naming the file, the position and the state; what was made is destroyed. The
    /// state behaviour prototypes are its sub-assets, named "<layer>.<state>/<index>".
    static LoadedAsset ReadController(const ContentDocument& document, const std::string& path);
    /// An `AnimatorOverrideController` over its base with the listed slots replaced; a slot the base does
    /// not have raises `ContentError`.
    static LoadedAsset ReadOverride(const ContentDocument& document, const std::string& path);
};

}  // namespace engine
