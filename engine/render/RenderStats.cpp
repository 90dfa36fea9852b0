// Live counters per render resource kind.
#include "engine/render/RenderStats.h"

#include <array>
#include <set>

#include "engine/object/Object.h"

namespace engine {
namespace {

// Keeps one set of object addresses per resource kind and counts on demand those whose id still
// resolves to the same object. Kinds index the array directly, so a new one must raise this size.
constexpr size_t kKinds = 5;

std::array<std::set<const Object*>, kKinds>& Tracked() {
    static std::array<std::set<const Object*>, kKinds> tracked;
    return tracked;
}

}  // namespace

int32_t RenderStats::GetLiveCount(RenderResource kind) {
    int32_t count = 0;
    for (const Object* object : Tracked()[static_cast<size_t>(kind)]) {
        // A destroyed object can stay tracked until its destructor runs; the failed lookup leaves
        // it out.
        if (ObjectTable::Find(object->GetObjectId()) == object) {
            ++count;
        }
    }
    return count;
}

void RenderStats::Track(RenderResource kind, const Object* object) {
    Tracked()[static_cast<size_t>(kind)].insert(object);
}

void RenderStats::Untrack(RenderResource kind, const Object* object) noexcept {
    Tracked()[static_cast<size_t>(kind)].erase(object);
}

}  // namespace engine
