// Console lines as log entries, so library code never writes to standard output.
#include "engine/base/Console.h"

#include "engine/base/Log.h"

namespace engine {

void Console::WriteLine(std::string_view text) {
    Log::Write("Console", LogType::Log, text);
}

}  // namespace engine
