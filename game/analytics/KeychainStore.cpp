// KeychainStore over the device's key item store, under one process-wide lock.
#include "game/analytics/KeychainStore.h"

#include "engine/base/NumberText.h"
#include "engine/base/StaticsRegistry.h"
#include "game/analytics/DecimalText.h"
#include "game/analytics/Mutex.h"
#include "platform/device/KeyItemStore.h"

namespace game {
namespace {

// Keeps settings as text items whose names start with a shared prefix, which `SetPrefix` must set
// before reads can find anything. The integer calls only convert and go through the string calls,
// where the lock is taken. Lock and prefix are heap objects that are never destroyed, so they stay
// usable during process exit.
Mutex& StoreLock() {
    static Mutex* lock = new Mutex();
    return *lock;
}

std::string& Prefix() {
    static std::string* prefix = new std::string();
    return *prefix;
}

}  // namespace

void KeychainStore::SetPrefix(const std::string& appKey, bool atSign) {
    // Registered before the lock is taken, as the reset callback takes the same lock itself.
    engine::StaticsRegistry::Register("game.analytics.KeychainStore.prefix", [] {
        ScopedLock hold(StoreLock());
        Prefix().clear();
    });
    ScopedLock hold(StoreLock());
    Prefix() = atSign ? "@" + appKey : appKey;
}

std::string KeychainStore::GetString(const std::string& key, const std::string& defaultValue) {
    ScopedLock hold(StoreLock());
    if (Prefix().empty()) {
        return defaultValue;
    }
    // With application key "k1", `atSign` and key "level", the item is "@k1/level".
    std::optional<std::string> stored = device::KeyItemStore::Shared().Read(Prefix() + "/" + key);
    return stored && !stored->empty() ? *stored : defaultValue;
}

int64_t KeychainStore::GetInt(const std::string& key, int64_t defaultValue) {
    // The default travels as text and is parsed back, so 7 becomes "7" and then 7. A stored "abc"
    // gives 0, not the default.
    return LeadingDecimal(GetString(key, engine::NumberText::Format(defaultValue)));
}

void KeychainStore::SetString(const std::string& key, const std::string& value) {
    ScopedLock hold(StoreLock());
    device::KeyItemStore::Shared().Write(Prefix() + "/" + key, value);
}

void KeychainStore::SetInt(const std::string& key, int64_t value) {
    SetString(key, engine::NumberText::Format(value));
}

}  // namespace game
