// The changed-under-enumeration check.
#include "engine/base/CollectionChecks.h"

namespace engine {

// Compares two change counts for equality, so any difference, higher or lower, stops the
// enumeration.
void CheckNotModified(uint64_t expected, uint64_t current) {
    if (expected != current) {
        throw InvalidOperationError("Collection was modified; enumeration operation may not execute.");
    }
}

}  // namespace engine
