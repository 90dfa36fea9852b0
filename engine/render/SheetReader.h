// SheetReader: sprite sheets (sheet/1): a PNG and its sprite rectangles, or flat-colour placeholders.
#pragma once

#include <string>

#include "engine/scene/AssetDatabase.h"

namespace engine {

class SheetReader {
public:
    /// The asset of a sheet file: the texture as main asset, the sprites as named sub-assets. The image is
    /// read from the sheet's folder; with `"image": null` each sprite's `size` and `color` make its pixels
    /// (one strip texture). Raises `ContentError` for any fault (a rectangle outside the image, a
    /// repeated name, an image that does not decode).
    static LoadedAsset Read(const ContentDocument& document, const std::string& path);
};

}  // namespace engine
