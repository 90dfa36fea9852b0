// Fuzz target: the sprite-sheet and material loaders on one file, and the image decoder on the raw bytes.
// A rejection must be a content error (or a false from the decoder); anything else is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "engine/object/Object.h"
#include "engine/object/ObjectTable.h"
#include "engine/render/MaterialReader.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/SheetReader.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/ContentDocument.h"

// Runs the same bytes through two separate paths: first as an encoded image loaded into a
// throwaway texture, then as a content document whose kind picks the loader. Each return is
// preceded by ObjectTable::FreeDead, after the objects made for this input have been given to
// DestroyImmediate, so that they do not pile up from one input to the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        engine::RegisterRenderTypes();
        return true;
    }();
    (void)ready;
    {
        const engine::Ref<engine::Texture2D> texture = engine::NewObject<engine::Texture2D>(2, 2);
        // A false from the decoder is a valid answer; only a success that leaves a side below 1 is
        // a fault.
        if (texture->LoadImage(std::span<const uint8_t>(data, size)) &&
            (texture->get_width() < 1 || texture->get_height() < 1)) {
            std::abort();
        }
        engine::Object::DestroyImmediate(texture);
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::ContentDocument document;
    try {
        document = engine::ContentDocument::Parse(text, "fuzz.json");
    } catch (const engine::ContentError&) {
        engine::ObjectTable::FreeDead();
        return 0;
    }
    // No try surrounds this call, so an exception from it ends the run as a fault.
    const std::string kind = document.PeekKind();
    engine::LoadedAsset asset;
    try {
        if (kind == "material") {
            asset = engine::MaterialReader::Read(document, "materials/fuzz.mat.json");
        } else {
            // Any kind other than "material", even an unknown one, lands here.
            asset = engine::SheetReader::Read(document, "sprites/fuzz.sheet.json");
        }
    } catch (const engine::ContentError& error) {
        if (error.get_line() < 1 || error.get_column() < 1) {
            std::abort();
        }
        engine::ObjectTable::FreeDead();
        return 0;
    }
    for (const auto& [name, sub] : asset.subAssets) {
        // The bounds are computed only to exercise that code on loaded sprites; sub-assets of
        // other types skip it.
        if (const engine::Ref<engine::Sprite> sprite = sub.As<engine::Sprite>()) {
            (void)sprite->get_bounds();
        }
        engine::Object::DestroyImmediate(sub);
    }
    engine::Object::DestroyImmediate(asset.main);
    engine::ObjectTable::FreeDead();
    return 0;
}
