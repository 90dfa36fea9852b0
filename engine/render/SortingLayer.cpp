// The sorting layer list.
#include "engine/render/SortingLayer.h"

#include "engine/base/StaticsRegistry.h"
#include "engine/scene/ProjectFile.h"

namespace engine {
namespace {

// Resolves sorting layer names and indices against one list: the override kept in this static when
// it is non-empty, else the current project's layers, else the single default name. Lookups
// rebuild that list through get_layers, so a new override counts from the next call. An empty
// override means no override, which is why Reset only has to clear it.
std::vector<std::string>& Override() {
    static std::vector<std::string> layers;
    static const bool registered = [] {
        StaticsRegistry::Register("engine.render.sortinglayers", [] { SortingLayer::Reset(); });
        return true;
    }();
    (void)registered;
    return layers;
}

}  // namespace

std::vector<std::string> SortingLayer::get_layers() {
    // A copy, so filling in the project's layers below never writes them into the override.
    std::vector<std::string> layers = Override();
    if (layers.empty()) {
        layers = ProjectFile::get_current().sortingLayers;
    }
    if (layers.empty()) {
        layers.push_back(kDefaultName);
    }
    return layers;
}

void SortingLayer::set_layers(std::vector<std::string> value) {
    Override() = std::move(value);
}

int32_t SortingLayer::NameToIndex(std::string_view name) {
    const std::vector<std::string> layers = get_layers();
    // With the layers Back, Default, Front an unknown name gives 1; if Default is not listed
    // either, it gives 0.
    int32_t fallback = 0;
    for (size_t i = 0; i < layers.size(); ++i) {
        if (layers[i] == name) {
            return static_cast<int32_t>(i);
        }
        if (layers[i] == kDefaultName) {
            fallback = static_cast<int32_t>(i);
        }
    }
    return fallback;
}

std::string SortingLayer::IndexToName(int32_t index) {
    const std::vector<std::string> layers = get_layers();
    if (index < 0 || static_cast<size_t>(index) >= layers.size()) {
        return {};
    }
    return layers[static_cast<size_t>(index)];
}

bool SortingLayer::IsDeclared(std::string_view name) {
    for (const std::string& layer : get_layers()) {
        if (layer == name) {
            return true;
        }
    }
    return false;
}

void SortingLayer::Reset() {
    Override().clear();
}

}  // namespace engine
