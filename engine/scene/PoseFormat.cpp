// The registered alternatives to "transform".
#include "engine/scene/PoseFormat.h"

#include <vector>

namespace engine {
namespace {

// Keeps the pose formats in one list that lookups scan in registration order. The list is created
// on first use, so registering during static initialization works. Lookups return pointers into
// it, which a later `Register` may invalidate by growing the vector.
std::vector<PoseFormat>& Formats() {
    static std::vector<PoseFormat> formats;
    return formats;
}

}  // namespace

void PoseFormats::Register(PoseFormat format) {
    for (PoseFormat& existing : Formats()) {
        if (existing.key == format.key) {
            // Replacing in place keeps keys unique.
            existing = std::move(format);
            return;
        }
    }
    Formats().push_back(std::move(format));
}

const PoseFormat* PoseFormats::FindByKey(std::string_view key) {
    for (const PoseFormat& format : Formats()) {
        if (format.key == key) {
            return &format;
        }
    }
    return nullptr;
}

const PoseFormat* PoseFormats::FindByType(const TypeInfo& type) {
    for (const PoseFormat& format : Formats()) {
        // Compares type identity, so a derived transform type doesn't match.
        if (format.transformType == &type) {
            return &format;
        }
    }
    return nullptr;
}

const PoseFormat* PoseFormats::FindIn(const ContentDocument::Json& object) {
    if (!object.is_object()) {
        return nullptr;
    }
    for (const PoseFormat& format : Formats()) {
        if (object.contains(format.key)) {
            return &format;
        }
    }
    return nullptr;
}

}  // namespace engine
