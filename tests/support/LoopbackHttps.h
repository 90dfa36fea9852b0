// Loopback HTTPS for tests: a throw-away self-signed certificate and a cpp-httplib server on a free port.
// Tests that include this link cpp-httplib (PkgConfig::HTTPLIB).
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace engine::test {

/// Writes a self-signed certificate for 127.0.0.1 and its key with the openssl tool; false when the tool
/// failed. The certificate also serves as the trust anchor a client is given.
inline bool MakeLoopbackCertificate(const std::string& certificate, const std::string& key) {
    const std::string command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout '" + key +
        "' -out '" + certificate +
        "' -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

/// An HTTPS server on 127.0.0.1, answering on its own thread from `Start` until the object goes. Add the
/// routes to `server` before `Start`.
class LoopbackHttpsServer {
public:
    LoopbackHttpsServer(const std::string& certificate, const std::string& key)
        : server(certificate.c_str(), key.c_str()) {}
    ~LoopbackHttpsServer() {
        server.stop();
        if (listener.joinable()) {
            listener.join();
        }
    }
    LoopbackHttpsServer(const LoopbackHttpsServer&) = delete;
    LoopbackHttpsServer& operator=(const LoopbackHttpsServer&) = delete;

    /// Binds a free port and waits (at most 5 s) until the accept loop runs; false when it does not.
    bool Start() {
        port = server.bind_to_any_port("127.0.0.1");
        if (port <= 0 || !server.is_valid()) {
            return false;
        }
        listener = std::thread([this] { server.listen_after_bind(); });
        // A stop before the accept loop runs would be lost, and the loop would never end.
        for (int i = 0; i < 500 && !server.is_running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return server.is_running();
    }
    /// The address of `path` on this server.
    std::string Url(const std::string& path, const std::string& scheme = "https") const {
        return scheme + "://127.0.0.1:" + std::to_string(port) + path;
    }

    httplib::SSLServer server;
    int port = 0;

private:
    std::thread listener;
};

}  // namespace engine::test
