// Routine: the one out-of-line member.
#include "engine/runtime/Routine.h"

#include "engine/base/Exception.h"

namespace engine {

void Routine::Reset() {
    throw NotSupportedError("Routine::Reset: a routine cannot be restarted");
}

}  // namespace engine
