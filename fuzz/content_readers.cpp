// Fuzz target: the semantic readers of project, scene and prefab files, picked by the file's format,
// over the test fixtures' content folder and project (so their prefabs, sheets, tags and layers
// resolve), UI objects' "rect" included. What the scene or prefab reader accepts is written, read and
// written again to the same text; a rejection must be a located content error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/base/Log.h"
#include "engine/base/StaticsRegistry.h"
#include "engine/object/CallbackGuard.h"
#include "engine/object/ObjectTypes.h"
#include "engine/object/Scene.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/ContentDocument.h"
#include "engine/scene/ObjectTreeReader.h"
#include "engine/scene/ObjectTreeWriter.h"
#include "engine/scene/ProjectFile.h"
#include "engine/scene/SceneTypes.h"
#include "engine/ui/UiTypes.h"
#include "tests/support/ContentFixtures.h"

namespace {

void SetUpOnce() {
    static const bool done = [] {
        engine::Log::set_StderrEnabled(false);
        engine::RegisterObjectTypes();
        engine::RegisterSceneTypes();
        engine::RegisterUiTypes();
        testkit::RegisterContentFixtures();
        return true;
    }();
    (void)done;
}

// The text the writer gives for what `read` builds from `text`.
template <typename Read>
std::string Written(std::string_view text, const char* file, Read read) {
    return engine::ContentText(read(engine::ContentDocument::Parse(text, file)));
}

std::string WrittenScene(std::string_view text, const char* file) {
    return Written(text, file, [&](const engine::ContentDocument& document) {
        return engine::ObjectTreeWriter::WriteScene(
            engine::ObjectTreeReader::ReadScene(document, engine::SceneList::CreateDormant(file)));
    });
}

std::string WrittenPrefab(std::string_view text, const char* file) {
    return Written(text, file, [&](const engine::ContentDocument& document) {
        const engine::LoadedAsset asset = engine::ObjectTreeReader::ReadPrefab(document, file);
        return engine::ObjectTreeWriter::WritePrefab(asset.main.Cast<engine::GameObject>());
    });
}

void Read(std::string_view text) {
    const engine::ContentDocument document = engine::ContentDocument::Parse(text, "fuzz.json");
    const std::string kind = document.PeekKind();
    if (kind == "project") {
        engine::ProjectFile::Parse(document, FIXTURE_CONTENT).Apply(FIXTURE_CONTENT);
        return;
    }
    const bool prefab = kind == "prefab";
    const std::string first = prefab ? WrittenPrefab(text, "prefabs/fuzz.prefab.json")
                                     : WrittenScene(text, "scenes/fuzz.scene.json");
    const std::string again = prefab ? WrittenPrefab(first, "prefabs/again.prefab.json")
                                     : WrittenScene(first, "scenes/again.scene.json");
    if (again != first) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetUpOnce();
    engine::SetEngineLogHandler([](engine::EngineLogKind, const std::string&) {});
    // The fixtures' tags and layers, which their files use.
    static const engine::ProjectFile fixtures = engine::ProjectFile::Read(FIXTURE_CONTENT);
    fixtures.Apply(FIXTURE_CONTENT);
    try {
        Read(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const engine::ContentError& error) {
        if (error.get_line() < 1 || error.get_column() < 1) {
            std::abort();
        }
    }
    engine::StaticsRegistry::ResetAll();
    return 0;
}
