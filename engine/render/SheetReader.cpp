// Reading sprite sheets.
#include "engine/render/SheetReader.h"

#include <set>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/base/File.h"
#include "engine/base/Path.h"
#include "engine/math/Vector4.h"
#include "engine/object/JsonFieldReader.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/ContentDocument.h"

namespace engine {
namespace {

using Json = ContentDocument::Json;

// Turns a sprite sheet document into one texture, the main asset, and a named sprite per entry.
// Read first checks the header and loads the image bytes, then parses the list into SpriteEntry
// records, builds the texture and finally cuts the sprites from it. A null image selects
// placeholder mode, where entries give a size and colour and the texture is a strip of plain
// blocks. Parsing finishes before any texture or sprite exists, so only the later stages have
// objects to destroy before they report an error.
struct SpriteEntry {
    std::string name;
    Rect rect;
    // The centre of the sprite, kept when the entry gives no pivot.
    Vector2 pivot{0.5f, 0.5f};
    Vector4 border;
    // Filled and used only in placeholder mode.
    Color32 color;
};

float ReadFloat(const ContentDocument& document, const Json& value, const std::string& pointer) {
    const double number = document.ReadNumber(value, pointer);
    // Checked while still a double, because converting a value such as 1e39 to float would be out
    // of range.
    if (number > 3.4e38 || number < -3.4e38) {
        document.Fail(pointer, "the number is outside the float range");
    }
    return static_cast<float>(number);
}

std::vector<float> ReadFloats(const ContentDocument& document, const Json& value, const std::string& pointer,
                              size_t count, std::string_view what) {
    document.RequireArray(value, pointer, what);
    // The count must match exactly: a border with three numbers fails with "a border needs 4
    // numbers". Errors in a single number point at that element instead of the whole array.
    if (value.size() != count) {
        document.Fail(pointer, std::string(what) + " needs " + std::to_string(count) + " numbers");
    }
    std::vector<float> numbers;
    for (size_t i = 0; i < count; ++i) {
        numbers.push_back(ReadFloat(document, value[i], JsonPointerChild(pointer, i)));
    }
    return numbers;
}

}  // namespace

LoadedAsset SheetReader::Read(const ContentDocument& document, const std::string& path) {
    document.CheckFormat("sheet", 1);
    const Json& root = document.get_root();
    document.CheckKeys(root, "", {"format", "image", "pixelsPerUnit", "sprites"});
    document.RequireKey(root, "", "image");
    document.RequireKey(root, "", "sprites");
    float pixelsPerUnit = 100.0f;
    if (root.contains("pixelsPerUnit")) {
        pixelsPerUnit = ReadFloat(document, root["pixelsPerUnit"], "/pixelsPerUnit");
        // The negated test refuses zero and negative values, and would refuse a NaN too.
        if (!(pixelsPerUnit > 0.0f)) {
            document.Fail("/pixelsPerUnit", "pixels per unit must be positive");
        }
    }
    const bool placeholder = root["image"].is_null();
    Ref<Texture2D> texture;
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    std::vector<uint8_t> imageBytes;
    if (!placeholder) {
        const std::string image = document.ReadName(root["image"], "/image");
        // The image name is relative to the sheet's own folder, so the validity check needs the
        // combined path and comes before the file is opened.
        const std::string imagePath = Path::Combine(Path::GetDirectoryName(path), image);
        if (!AssetDatabase::IsValidPath(imagePath)) {
            document.Fail("/image", "the image path '" + image + "' leaves the content folder");
        }
        try {
            imageBytes = File::ReadAllBytes(AssetDatabase::FullPath(imagePath));
        } catch (const Exception& error) {
            // A file error is reported again as a content error at /image, so the message leads
            // back to the sheet.
            document.Fail("/image", "cannot read '" + imagePath + "': " + error.what());
        }
    }

    const Json& sprites = root["sprites"];
    document.RequireArray(sprites, "/sprites", "a list of sprites");
    std::vector<SpriteEntry> entries;
    std::set<std::string> names;
    int32_t stripWidth = 0;
    // Height starts at 1 and the width is raised to at least 1 later, so an empty placeholder list
    // still yields a 1 x 1 texture.
    int32_t stripHeight = 1;
    for (size_t i = 0; i < sprites.size(); ++i) {
        const std::string pointer = JsonPointerChild("/sprites", i);
        const Json& json = sprites[i];
        document.RequireObject(json, pointer, "a sprite");
        // The two modes allow different keys: a placeholder has size and color, while a sprite cut
        // from an image has rect.
        if (placeholder) {
            document.CheckKeys(json, pointer, {"name", "size", "color", "pivot", "border"});
            document.RequireKey(json, pointer, "size");
            document.RequireKey(json, pointer, "color");
        } else {
            document.CheckKeys(json, pointer, {"name", "rect", "pivot", "border"});
            document.RequireKey(json, pointer, "rect");
        }
        document.RequireKey(json, pointer, "name");
        SpriteEntry entry;
        entry.name = document.ReadName(json["name"], JsonPointerChild(pointer, "name"));
        // The insert reports false for a repeated name; names must be unique because they label
        // the sub-assets.
        if (!names.insert(entry.name).second) {
            document.Fail(JsonPointerChild(pointer, "name"),
                          "the sprite '" + entry.name + "' is declared twice");
        }
        if (json.contains("pivot")) {
            const std::vector<float> p =
                ReadFloats(document, json["pivot"], JsonPointerChild(pointer, "pivot"), 2, "a pivot");
            entry.pivot = Vector2(p[0], p[1]);
        }
        if (json.contains("border")) {
            const std::vector<float> b =
                ReadFloats(document, json["border"], JsonPointerChild(pointer, "border"), 4, "a border");
            if (b[0] < 0.0f || b[1] < 0.0f || b[2] < 0.0f || b[3] < 0.0f) {
                document.Fail(JsonPointerChild(pointer, "border"), "a border is not negative");
            }
            entry.border = Vector4(b[0], b[1], b[2], b[3]);
        }
        if (placeholder) {
            const std::string sizeAt = JsonPointerChild(pointer, "size");
            document.RequireArray(json["size"], sizeAt, "a size");
            if (json["size"].size() != 2) {
                document.Fail(sizeAt, "a size needs 2 numbers");
            }
            const int32_t w =
                document.ReadInt32(json["size"][0], JsonPointerChild(sizeAt, size_t{0}), 1, 4096);
            const int32_t h =
                document.ReadInt32(json["size"][1], JsonPointerChild(sizeAt, size_t{1}), 1, 4096);
            const std::vector<float> c =
                ReadFloats(document, json["color"], JsonPointerChild(pointer, "color"), 4, "a colour");
            entry.color = Color32(Color(c[0], c[1], c[2], c[3]));
            // Blocks stand side by side from x = 0 along the bottom edge. Sizes 16 x 8 and 32 x 20
            // get x = 0 and x = 16, and the strip ends up 48 x 20.
            entry.rect =
                Rect(static_cast<float>(stripWidth), 0.0f, static_cast<float>(w), static_cast<float>(h));
            // Compared before adding, so stripWidth never passes the limit.
            if (stripWidth > RenderSurface::kMaxSide - w) {
                document.Fail(sizeAt, "the placeholders do not fit one texture");
            }
            stripWidth += w;
            stripHeight = std::max(stripHeight, h);
        } else {
            // Only the form is checked here; the image has not been decoded yet, so the bounds
            // test waits for the final loop.
            const std::vector<float> r =
                ReadFloats(document, json["rect"], JsonPointerChild(pointer, "rect"), 4, "a rectangle");
            entry.rect = Rect(r[0], r[1], r[2], r[3]);
        }
        entries.push_back(entry);
    }

    if (placeholder) {
        texture = NewObject<Texture2D>(std::max(stripWidth, 1), stripHeight);
        for (const SpriteEntry& entry : entries) {
            // Writes just the entry's own block; above a shorter block the texture keeps its
            // initial pixels.
            for (int32_t y = 0; y < static_cast<int32_t>(entry.rect.height); ++y) {
                for (int32_t x = 0; x < static_cast<int32_t>(entry.rect.width); ++x) {
                    texture->GetSurface().SetPixel(static_cast<int32_t>(entry.rect.x) + x, y, entry.color);
                }
            }
        }
        // Point filtering keeps the colours of neighbouring blocks from blending at their shared
        // edges.
        texture->set_filterMode(FilterMode::Point);
    } else {
        // The 2 x 2 size is provisional; the real size is read back after LoadImage.
        texture = NewObject<Texture2D>(2, 2);
        if (!texture->LoadImage(imageBytes)) {
            // Destroyed first, because Fail raises an error and does not come back here.
            Object::DestroyImmediate(texture);
            document.Fail("/image", "the image does not decode");
        }
    }
    imageWidth = texture->get_width();
    imageHeight = texture->get_height();
    texture->set_name(Path::GetFileName(path));

    LoadedAsset asset;
    asset.main = texture;
    // Remembers the sprites created so far, so that a bad rectangle further down the list can undo
    // them.
    std::vector<Ref<Sprite>> made;
    for (size_t i = 0; i < entries.size(); ++i) {
        const SpriteEntry& entry = entries[i];
        const Rect& r = entry.rect;
        // A rectangle may end exactly on the image edge: in a 64 pixel wide image, x = 48 with
        // width 16 passes and width 17 fails. The negated size tests refuse empty rectangles.
        if (!(r.width > 0.0f) || !(r.height > 0.0f) || r.x < 0.0f || r.y < 0.0f ||
            r.x + r.width > static_cast<float>(imageWidth) ||
            r.y + r.height > static_cast<float>(imageHeight)) {
            // No asset is returned on this path, so the sprites and then their texture are
            // released before the error is raised.
            for (const Ref<Sprite>& sprite : made) {
                Object::DestroyImmediate(sprite);
            }
            Object::DestroyImmediate(texture);
            document.Fail(JsonPointerChild(JsonPointerChild("/sprites", i), "rect"),
                          "the rectangle lies outside the " + std::to_string(imageWidth) + " x " +
                              std::to_string(imageHeight) + " image or is empty");
        }
        Ref<Sprite> sprite = Sprite::Create(texture, r, entry.pivot, pixelsPerUnit);
        sprite->set_name(entry.name);
        sprite->set_border(entry.border);
        made.push_back(sprite);
        // Sub-assets keep the order of the sheet's list.
        asset.subAssets.emplace_back(entry.name, sprite);
    }
    return asset;
}

}  // namespace engine
