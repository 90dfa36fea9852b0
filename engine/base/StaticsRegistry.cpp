// A name-ordered table of resets behind one mutex; resets run outside the lock so they may register.
#include "engine/base/StaticsRegistry.h"

#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Text.h"

namespace engine {
namespace {

// Keeps named reset callbacks in one process-wide table and runs them together on demand.
// Registering, removing and counting hold the mutex for their whole work, while ResetAll holds it
// just long enough to copy the callbacks. A running callback can therefore remove entries or add
// new ones without deadlocking, and such changes take effect at the next ResetAll.
struct Registry {
    std::mutex mutex;
    std::map<std::string, std::function<void()>, OrdinalLessCompare> resets;
};

Registry& TheRegistry() {
    // Built on the first call; C++ makes that construction thread-safe.
    static Registry registry;
    return registry;
}

}  // namespace

void StaticsRegistry::Register(std::string_view name, std::function<void()> reset) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.resets.insert_or_assign(std::string(name), std::move(reset));
}

bool StaticsRegistry::Unregister(std::string_view name) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    const auto found = registry.resets.find(name);
    if (found == registry.resets.end()) {
        return false;
    }
    registry.resets.erase(found);
    return true;
}

void StaticsRegistry::ResetAll() {
    std::vector<std::function<void()>> resets;
    {
        Registry& registry = TheRegistry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        for (const auto& [name, reset] : registry.resets) {
            // Copied, not referenced: a reset that unregisters or replaces itself would otherwise
            // destroy the function being run.
            resets.push_back(reset);
        }
    }
    std::exception_ptr first;
    for (const auto& reset : resets) {
        try {
            // Calling an empty function would throw bad_function_call, so it is skipped.
            if (reset) {
                reset();
            }
        } catch (...) {
            if (!first) {
                first = std::current_exception();
            }
        }
    }
    if (first) {
        std::rethrow_exception(first);
    }
}

int32_t StaticsRegistry::get_Count() {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return static_cast<int32_t>(registry.resets.size());
}

}  // namespace engine
