// The kinds of log entry, with the runtime's numbers.
#pragma once

#include "engine/base/EnumTable.h"

namespace engine {

ENUM_TABLE(LogType, (Error, 0), (Assert, 1), (Warning, 2), (Log, 3), (Exception, 4))

}  // namespace engine
