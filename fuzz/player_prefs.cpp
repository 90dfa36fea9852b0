// Fuzz target: opening a preference store whose file holds the input, then a write and a reopen. An
// input the store cannot read is put aside; whatever it reads writes a file that reopens (nothing put
// aside) and writes the same bytes again.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/system/PlayerPrefs.h"

namespace {

// A folder for the store, removed when the process ends.
class StoreFolder {
public:
    StoreFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "player_prefs_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        path_ = pattern;
    }
    ~StoreFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& get_path() const { return path_; }
    std::filesystem::path get_store() const { return path_ / engine::PlayerPrefs::kFileName; }

    // Empties the folder.
    void Clear() const {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(path_, ignored)) {
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }
    bool HasPutAside() const {
        std::error_code ignored;
        return std::filesystem::exists(path_ / "prefs.json.bad", ignored);
    }
    std::string ReadStore() const {
        std::ifstream in(get_store(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::set_StderrEnabled(false), true);
    (void)quiet;
    static const StoreFolder folder;
    folder.Clear();
    std::ofstream(folder.get_store(), std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const std::string path = folder.get_path().string();
    engine::PlayerPrefs::Open(path);
    engine::PlayerPrefs::SetString("fuzz.written", "value");
    const std::string written = folder.ReadStore();
    std::filesystem::remove(folder.get_path() / "prefs.json.bad");
    engine::PlayerPrefs::Open(path);
    if (folder.HasPutAside() || engine::PlayerPrefs::GetString("fuzz.written") != "value") {
        std::abort();
    }
    engine::PlayerPrefs::SetString("fuzz.written", "value");
    if (folder.ReadStore() != written) {
        std::abort();
    }
    return 0;
}
