// The body a web request received, as bytes or as text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class WebRequest;

/// Reads its request's body; empty until the request is done. Lives as long as its request.
class DownloadHandler {
public:
    /// The body decoded as UTF-8 text (a byte-order mark dropped, invalid bytes replaced).
    std::string get_text() const;
    /// The body's bytes.
    const std::vector<uint8_t>& get_data() const;

private:
    friend class WebRequest;
    explicit DownloadHandler(const WebRequest& request) : owner(request) {}

    const WebRequest& owner;
};

}  // namespace engine
