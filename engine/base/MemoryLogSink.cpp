// The in-memory sink's copies of entries and text.
#include "engine/base/MemoryLogSink.h"

namespace engine {

// Appends each entry and its formatted text under one mutex, so the two stay in step. The getters
// return copies, which later writes or a `Clear` on another thread cannot change.
void MemoryLogSink::Write(const LogEntry& entry, const std::string& formatted) {
    std::lock_guard<std::mutex> lock(mutex);
    entries.push_back(entry);
    text += formatted;
}

std::vector<LogEntry> MemoryLogSink::get_Entries() const {
    std::lock_guard<std::mutex> lock(mutex);
    return entries;
}

std::string MemoryLogSink::get_Text() const {
    std::lock_guard<std::mutex> lock(mutex);
    return text;
}

void MemoryLogSink::Clear() {
    std::lock_guard<std::mutex> lock(mutex);
    entries.clear();
    text.clear();
}

}  // namespace engine
