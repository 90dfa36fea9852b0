// ProjectFile: the project settings file (project.json), read strictly and applied to the engine.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/InputSettings.h"

namespace engine {

class ContentDocument;

/// What project.json holds. `Apply` hands each part to the engine setting that owns it; what has no
/// engine owner yet (banks, sorting layers) is read from `get_current()` by its module.
class ProjectFile {
public:
    static constexpr const char* kFileName = "project.json";
    static constexpr const char* kFormatKind = "project";
    static constexpr int32_t kFormatVersion = 1;

    std::string product;
    float fixedTimestep = 0.02f;
    /// Scene names (file stems under scenes/); the first one starts.
    std::vector<std::string> scenes;
    /// Bank asset paths under the content folder, loaded at start.
    std::vector<std::string> banks;
    std::vector<std::string> tags;
    /// Named layers (6..31) in file order.
    std::vector<std::pair<int32_t, std::string>> layers;
    /// Layer pairs that do not collide.
    std::vector<std::pair<int32_t, int32_t>> ignoreCollisions;
    std::vector<std::string> sortingLayers;
    std::vector<std::string> executionOrder;
    /// The named engine buttons and axes, in file order.
    InputSettings input;
    int32_t screenWidth = 1280;
    int32_t screenHeight = 720;
    bool fullScreen = false;
    /// Offered resolutions as (width, height).
    std::vector<std::pair<int32_t, int32_t>> resolutions;
    bool queriesHitTriggers = true;
    bool queriesStartInColliders = true;

    /// Reads `<contentRoot>/project.json`; every listed scene and bank file must exist. Raises
    /// `ContentError` ("project.json:line:col: /pointer: message") for any fault, `FileNotFoundError` or
    /// `IOError` when the file cannot be read.
    static ProjectFile Read(const std::string& contentRoot);
    /// Reads an already parsed project document (scene and bank files are looked up under `contentRoot`).
    static ProjectFile Parse(const ContentDocument& document, const std::string& contentRoot);

    /// Makes this the current project: tags, layers, the collision matrix, query switches and execution
    /// order into `ProjectSettings` (reset first), the fixed step, the product name, screen size and
    /// resolutions, the input buttons and axes, and the content folder of `AssetDatabase` (`contentRoot`).
    void Apply(const std::string& contentRoot) const;
    /// The project applied last (an empty one before any).
    static const ProjectFile& get_current();
    /// Index of scene `name` in `scenes`, or -1.
    int32_t FindScene(const std::string& name) const;
    /// The content path of scene `name`: "scenes/<name>.scene.json".
    static std::string ScenePath(const std::string& name);

    /// Forgets the current project (between tests).
    static void Reset();
};

}  // namespace engine
