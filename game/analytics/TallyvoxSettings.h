// The analytics client's settings kept out of its code: the gate address and the parameter cipher.
#pragma once

#include <string>

namespace game {

/// Read from the content's config folder by the host before the client starts. The key and the IV are
/// secrets: no log line or error text shows them.
struct TallyvoxSettings {
    static constexpr const char* Format = "analytics-client/1";

    /// The HTTPS base of the gate endpoint, such as "https://gate.example"; "/resolve" follows it.
    std::string gateUrl;
    /// 32 ASCII characters; the first 16 bytes are the AES-128 key of the remote parameters.
    std::string paramKey;
    /// 16 ASCII characters: the initialisation vector of the remote parameters.
    std::string paramIv;

    /// The settings file under a content folder: <contentDir>/config/analytics-client.json.
    static std::string PathIn(const std::string& contentDir);
    /// Reads {"format": "analytics-client/1", "gateUrl": ..., "paramKey": ..., "paramIv": ...}. Raises
    /// `FileNotFoundError` or `IOError` when the file cannot be read and `FormatError` when it is not that
    /// format, the gate address is not https or the key or IV has the wrong size.
    static TallyvoxSettings Load(const std::string& path);

    /// The settings in force (empty texts until configured). Any thread.
    static TallyvoxSettings Current();
    static void Configure(TallyvoxSettings settings);
};

}  // namespace game
