// The project's tags, layer names, collision matrix, query switches and execution order.
#include "engine/object/ProjectSettings.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string_view>

#include "engine/base/Exception.h"
#include "engine/base/NumberText.h"
#include "engine/base/StaticsRegistry.h"
#include "engine/object/TypeInfo.h"

namespace engine {
namespace {

// One declared tag in the lookup table: the table is sorted by hash, then text, then list position, so a
// repeated name lies next to its first declaration and a lookup is a binary search. Never iterated for
// anything observable.
struct TagEntry {
    // Stored so that sorting and searching compare texts only where two hashes are equal.
    size_t hash = 0;
    // Stays right only while `tags` and `tagTable` are replaced together, as set_tags and Reset
    // do.
    size_t index = 0;  // into the declared list
};

// The table and the lookup must hash in the same way, or the binary search would look in the wrong
// place.
size_t TagHash(std::string_view tag) noexcept {
    return std::hash<std::string_view>()(tag);
}

struct Settings {
    std::vector<std::string> tags;
    std::vector<TagEntry> tagTable;
    // Indexed by layer number; an empty text means unnamed, and no two layers share a non-empty
    // name.
    std::array<std::string, ProjectSettings::kLayerCount> layers;
    // Row n holds the layers that layer n ignores; kept symmetric.
    std::array<uint32_t, ProjectSettings::kLayerCount> ignoredLayers{};
    bool queriesHitTriggers = true;
    bool queriesStartInColliders = true;
    // The position in this list is the rank that ExecutionOrderOf returns.
    std::vector<std::string> executionOrder;

    Settings() {
        layers[0] = "Default";
        layers[5] = "UI";
    }
};

// The settings are built on first use, and the same first call registers the reset callback once.
// The callback only runs later, so its own way back through this function finds the object already
// built.
Settings& TheSettings() {
    static Settings settings;
    static const bool registered = [] {
        StaticsRegistry::Register("engine.object.settings", [] { ProjectSettings::Reset(); });
        return true;
    }();
    (void)registered;
    return settings;
}

bool IsBuiltInTag(std::string_view tag) noexcept {
    return tag == ProjectSettings::kUntaggedTag || tag == ProjectSettings::kMainCameraTag;
}

// Must run before a layer is used as an index or shift count: 32 would lie past the last row, and
// shifting a 32-bit value by 32 is undefined.
void CheckLayer(int32_t layer, const char* method) {
    if (layer < 0 || layer >= ProjectSettings::kLayerCount) {
        throw ArgumentOutOfRangeError(std::string("ProjectSettings::") + method + ": layer " +
                                      std::to_string(layer) + " is outside 0..31");
    }
}

}  // namespace

// Everything is built and checked in locals first, so a rejected list throws before the current
// tags and table are touched.
void ProjectSettings::set_tags(std::vector<std::string> value) {
    std::vector<TagEntry> table;
    table.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        table.push_back({TagHash(value[i]), i});
    }
    const auto before = [&](const TagEntry& a, const TagEntry& b) {
        if (a.hash != b.hash) {
            return a.hash < b.hash;
        }
        // Equal texts fall back to list position, which puts the earliest declaration first in its
        // run; the scan below relies on that to pick out the later ones.
        const int order = value[a.index].compare(value[b.index]);
        return order != 0 ? order < 0 : a.index < b.index;
    };
    std::sort(table.begin(), table.end(), before);
    // The first name in list order that repeats an earlier one.
    size_t repeat = value.size();
    // For {"A", "B", "B", "A"} the equal names become neighbours, giving repeats at list positions
    // 3 and 2. The smaller one, 2, is kept, so the error names "B".
    for (size_t i = 1; i < table.size(); ++i) {
        if (table[i].hash == table[i - 1].hash && value[table[i].index] == value[table[i - 1].index]) {
            repeat = std::min(repeat, table[i].index);
        }
    }
    // A pass in list order makes the error depend on the list and not on hash values: {"A", "A",
    // ""} fails on the repeated "A" before the empty name is reached.
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i].empty()) {
            throw ArgumentError("ProjectSettings::set_tags: a tag name is empty");
        }
        if (i == repeat || IsBuiltInTag(value[i])) {
            throw ArgumentError("ProjectSettings::set_tags: tag '" + value[i] + "' is declared twice");
        }
    }
    Settings& settings = TheSettings();
    settings.tags = std::move(value);
    // The indexes still fit, since moving the list keeps its element order.
    settings.tagTable = std::move(table);
}

std::vector<std::string> ProjectSettings::get_tags() {
    // The built-ins are not stored in `tags`, because set_tags rejects them, so they are put in
    // front of each returned copy.
    std::vector<std::string> tags{kUntaggedTag, kMainCameraTag};
    const auto& declared = TheSettings().tags;
    tags.insert(tags.end(), declared.begin(), declared.end());
    return tags;
}

bool ProjectSettings::IsTagDeclared(std::string_view tag) noexcept {
    if (IsBuiltInTag(tag)) {
        return true;
    }
    const Settings& settings = TheSettings();
    const size_t hash = TagHash(tag);
    // The comparison uses the first two sort keys, hash and then text, so the search lands on the
    // first entry not below the wanted tag. That entry may be a different tag or the end, hence
    // the three checks in the return.
    const auto found = std::lower_bound(settings.tagTable.begin(), settings.tagTable.end(), hash,
                                        [&](const TagEntry& entry, size_t wanted) {
                                            if (entry.hash != wanted) {
                                                return entry.hash < wanted;
                                            }
                                            return settings.tags[entry.index] < tag;
                                        });
    return found != settings.tagTable.end() && found->hash == hash && settings.tags[found->index] == tag;
}

void ProjectSettings::SetLayerName(int32_t layer, std::string name) {
    if (layer < kFirstUserLayer || layer >= kLayerCount) {
        throw ArgumentOutOfRangeError("ProjectSettings::SetLayerName: layer " + NumberText::Format(layer) +
                                      " cannot be named (6..31 can)");
    }
    auto& layers = TheSettings().layers;
    // Any number of layers may be unnamed, so clearing a name skips the uniqueness check.
    if (!name.empty()) {
        for (int32_t other = 0; other < kLayerCount; ++other) {
            // Built-in names are compared too, so "UI" is refused for layer 6. Leaving out the
            // layer itself lets it be given its present name again.
            if (other != layer && layers[static_cast<size_t>(other)] == name) {
                throw ArgumentError("ProjectSettings::SetLayerName: layer " + NumberText::Format(other) +
                                    " is already named '" + name + "'");
            }
        }
    }
    layers[static_cast<size_t>(layer)] = std::move(name);
}

const std::string& ProjectSettings::GetLayerName(int32_t layer) noexcept {
    // A static text, because the function returns a reference that must outlive the call.
    static const std::string none;
    if (layer < 0 || layer >= kLayerCount) {
        return none;
    }
    // The reference points into the settings, so a later SetLayerName or Reset changes the text
    // the caller sees.
    return TheSettings().layers[static_cast<size_t>(layer)];
}

int32_t ProjectSettings::NameToLayer(std::string_view name) noexcept {
    // Without this check an empty name would match the first unnamed layer.
    if (name.empty()) {
        return -1;
    }
    const auto& layers = TheSettings().layers;
    for (int32_t layer = 0; layer < kLayerCount; ++layer) {
        if (layers[static_cast<size_t>(layer)] == name) {
            return layer;
        }
    }
    return -1;
}

bool ProjectSettings::GetIgnoreLayerCollision(int32_t layer1, int32_t layer2) {
    CheckLayer(layer1, "GetIgnoreLayerCollision");
    CheckLayer(layer2, "GetIgnoreLayerCollision");
    // The shift binds tighter than the mask: for layer2 = 3 a row of binary 1000 becomes 1, and
    // the mask then yields true.
    return (TheSettings().ignoredLayers[static_cast<size_t>(layer1)] >> layer2 & 1u) != 0;
}

void ProjectSettings::IgnoreLayerCollision(int32_t layer1, int32_t layer2, bool ignore) {
    CheckLayer(layer1, "IgnoreLayerCollision");
    CheckLayer(layer2, "IgnoreLayerCollision");
    // The getter reads only the row of its first layer, so both rows must change together.
    // Ignoring the pair 6 and 8 sets bit 8 in row 6 and bit 6 in row 8; for a layer paired with
    // itself both writes hit the same bit.
    auto& rows = TheSettings().ignoredLayers;
    const uint32_t bit1 = 1u << layer1;
    const uint32_t bit2 = 1u << layer2;
    if (ignore) {
        rows[static_cast<size_t>(layer1)] |= bit2;
        rows[static_cast<size_t>(layer2)] |= bit1;
    } else {
        rows[static_cast<size_t>(layer1)] &= ~bit2;
        rows[static_cast<size_t>(layer2)] &= ~bit1;
    }
}

bool ProjectSettings::get_queriesHitTriggers() noexcept {
    return TheSettings().queriesHitTriggers;
}

void ProjectSettings::set_queriesHitTriggers(bool value) noexcept {
    TheSettings().queriesHitTriggers = value;
}

bool ProjectSettings::get_queriesStartInColliders() noexcept {
    return TheSettings().queriesStartInColliders;
}

void ProjectSettings::set_queriesStartInColliders(bool value) noexcept {
    TheSettings().queriesStartInColliders = value;
}

void ProjectSettings::set_executionOrder(std::vector<std::string> value) {
    TheSettings().executionOrder = std::move(value);
}

const std::vector<std::string>& ProjectSettings::get_executionOrder() noexcept {
    return TheSettings().executionOrder;
}

int32_t ProjectSettings::ExecutionOrderOf(const TypeInfo& type) noexcept {
    const auto& order = TheSettings().executionOrder;
    // Classes are the outer loop, so the nearest class wins over an earlier list place. With the
    // list {"A", "B"} and B derived from A, B gets 1 although A stands at 0, while an unlisted
    // class derived from A gets 0.
    for (const TypeInfo* current = &type; current != nullptr; current = current->get_base()) {
        for (size_t i = 0; i < order.size(); ++i) {
            if (order[i] == current->get_name()) {
                return static_cast<int32_t>(i);
            }
        }
    }
    // One past the last listed rank, so unlisted types compare after the listed ones.
    return static_cast<int32_t>(order.size());
}

void ProjectSettings::Reset() {
    // Assigning a fresh value restores the built-in layer names, the switches and an empty
    // collision matrix, while the settings object itself stays in place.
    TheSettings() = Settings();
}

}  // namespace engine
