// The received body of a web request.
#include "engine/system/DownloadHandler.h"

#include "engine/base/Text.h"
#include "engine/system/WebRequest.h"

namespace engine {

std::string DownloadHandler::get_text() const {
    return DecodeText(get_data());
}

const std::vector<uint8_t>& DownloadHandler::get_data() const {
    static const std::vector<uint8_t> none;
    const WebRequest::Result* result = owner.Published();
    return result ? result->body : none;
}

}  // namespace engine
