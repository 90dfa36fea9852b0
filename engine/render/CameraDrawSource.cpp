// The registered camera draw sources.
#include "engine/render/CameraDrawSource.h"

#include <utility>

namespace engine {
namespace {

// Keeps a process-wide list of named callbacks and gathers a camera's extra draw items from them;
// the function-local static exists by the first call, however early that is.
std::vector<std::pair<std::string, CameraDrawSources::Source>>& Sources() {
    static std::vector<std::pair<std::string, CameraDrawSources::Source>> sources;
    return sources;
}

}  // namespace

void CameraDrawSources::Register(std::string name, Source source) {
    for (auto& [existing, registered] : Sources()) {
        if (existing == name) {
            registered = std::move(source);
            return;
        }
    }
    Sources().emplace_back(std::move(name), std::move(source));
}

void CameraDrawSources::Collect(const Camera& camera, std::vector<CameraDrawItem>& items) {
    // A copy, so a source that registers another while it runs does not invalidate this loop.
    const auto sources = Sources();
    for (const auto& [name, source] : sources) {
        if (source) {
            source(camera, items);
        }
    }
}

}  // namespace engine
