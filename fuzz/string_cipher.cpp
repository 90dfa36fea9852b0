// Fuzz target: the string cipher's decryption. The input is a password line, then the cipher text; a
// text that decrypts is encrypted again (a fresh IV) and decrypts to the same plain text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/base/Log.h"
#include "game/data/StringCipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::set_StderrEnabled(false), true);
    (void)quiet;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t end = input.find('\n');
    const std::string_view password =
        end == std::string_view::npos ? std::string_view() : input.substr(0, end);
    const std::string_view cipherText = end == std::string_view::npos ? input : input.substr(end + 1);
    const game::StringCipher cipher;
    std::string plain = "left over";
    if (!cipher.Decrypt(cipherText, password, plain)) {
        if (!plain.empty()) {
            std::abort();
        }
        return 0;
    }
    std::string again;
    if (!cipher.Decrypt(cipher.Encrypt(plain, password), password, again) || again != plain) {
        std::abort();
    }
    return 0;
}
