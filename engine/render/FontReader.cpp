// Reading font files.
#include "engine/render/FontReader.h"

#include "engine/base/Exception.h"
#include "engine/render/Font.h"
#include "engine/scene/ContentDocument.h"

namespace engine {

// Turns a `font/1` document into a `Font`. The fields are read and checked first, with 16 pixels
// and bilinear standing in for an absent size or filter, and the font is created last from the
// checked values.
LoadedAsset FontReader::Read(const ContentDocument& document, const std::string& path) {
    (void)path;
    document.CheckFormat("font", 1);
    const ContentDocument::Json& root = document.get_root();
    document.CheckKeys(root, "", {"format", "family", "size", "filter"});
    document.RequireKey(root, "", "family");
    const std::string family = document.ReadName(root["family"], "/family");
    int32_t size = 16;
    if (root.contains("size")) {
        // The same 1..512 range that `Font::Create` accepts, so a bad size is reported at its
        // field.
        size = document.ReadInt32(root["size"], "/size", 1, 512);
    }
    FilterMode filter = FilterMode::Bilinear;
    if (root.contains("filter")) {
        const std::string name = document.ReadName(root["filter"], "/filter");
        if (name == "Point") {
            filter = FilterMode::Point;
        } else if (name == "Bilinear" || name == "Trilinear") {
            // Trilinear is accepted but stored as Bilinear, so the font reports Bilinear.
            filter = FilterMode::Bilinear;
        } else {
            document.Fail("/filter", "the filter '" + name + "' is not Point, Bilinear or Trilinear");
        }
    }
    LoadedAsset asset;
    try {
        asset.main = Font::Create(family, size, filter);
    } catch (const FileNotFoundError& error) {
        // A family without a font file becomes an error at its field.
        document.Fail("/family", error.what());
    }
    return asset;
}

}  // namespace engine
