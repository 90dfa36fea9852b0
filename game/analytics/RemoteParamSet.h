// A configuration service's answer read into a parameter set: JSON, Base64, AES-128-CBC, JSON again.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace game {

/// What a 200 answer of the remote-parameter service holds. Nothing here logs a parameter's value.
struct RemoteParamSet {
    enum class Kind {
        /// Not a JSON object, or a set that could not be decoded: the stored set stays.
        Unreadable,
        /// A JSON object without members: the stored set is emptied.
        Empty,
        /// A decoded set (possibly holding no parameters).
        Parameters,
    };

    Kind kind = Kind::Unreadable;
    /// The answer's "dHash" (empty when missing).
    std::string hash;
    /// The set's members in their order (names may be empty); values that are not JSON strings are empty.
    std::vector<std::pair<std::string, std::string>> parameters;

    /// Reads `body`: its "data" member is Base64 of the set's JSON object encrypted under the first 16
    /// bytes of `keyText` with the 16-byte `iv`, read up to its first zero byte. Cipher failures are
    /// logged with their code.
    static RemoteParamSet Decode(const std::string& body, const std::string& keyText, const std::string& iv);
};

}  // namespace game
