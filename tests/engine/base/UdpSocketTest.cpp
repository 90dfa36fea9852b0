// Datagrams on loopback: a round trip, and a receive from a silent peer that times out.
#include "engine/base/UdpSocket.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/Exception.h"

namespace engine {
namespace {

// Sends datagrams between two sockets of the same process and checks sizes, timeouts and errors.
// The server binds first and the client connects to the port it was given, since the number is not
// known before. AsBytes lends a view of the string without copying, so the string must outlive the
// call that uses the span.
std::span<const uint8_t> AsBytes(const std::string& text) {
    return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

TEST(UdpSocket, ReceiveFromASilentPeerTimesOut) {
    UdpSocket server;
    // Port 0 lets the system pick a free one, so parallel runs do not collide; get_LocalPort tells
    // which.
    server.Bind(IpAddress::Loopback(), 0);
    UdpSocket client;
    client.Connect(IpAddress::Loopback(), server.get_LocalPort());
    const std::string request(48, '\x1b');
    EXPECT_EQ(client.Send(AsBytes(request)), 48u);

    uint8_t buffer[64] = {};
    // The long timeout is only an upper bound, as the datagram is already sent. ASSERT stops here
    // because the next check reads the received byte.
    ASSERT_EQ(server.Receive(buffer, 5000), 48u);
    EXPECT_EQ(buffer[0], 0x1b);
    EXPECT_THROW(client.Receive(buffer, 20), SocketTimeoutError);  // the server never answers
    // The one datagram was consumed above, so a timeout of 0 finds nothing and raises at once.
    EXPECT_THROW(server.Receive(buffer, 0), SocketTimeoutError);
}

TEST(UdpSocket, LongDatagramIsCutToTheBuffer) {
    UdpSocket server;
    server.Bind(IpAddress::Loopback(), 0);
    UdpSocket client;
    client.Connect(IpAddress::Loopback(), server.get_LocalPort());
    // The temporary string behind the span lives until the end of this statement, long enough for
    // Send.
    client.Send(AsBytes("0123456789"));
    uint8_t buffer[4] = {};
    // The result is the number of bytes stored, 4, and not the 10 that were sent; a short buffer
    // raises no error.
    EXPECT_EQ(server.Receive(buffer, 5000), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "0123");
}

TEST(UdpSocket, MisuseRaises) {
    UdpSocket socket;
    uint8_t buffer[4];
    EXPECT_THROW(socket.Receive(buffer, -5), ArgumentOutOfRangeError);
    EXPECT_THROW(socket.Connect(IpAddress::IPv6Loopback(), 9), IOError);  // wrong family
    socket.Close();
    // Use after Close is reported as a misuse of the object, not as an IOError from the system.
    EXPECT_THROW(socket.Send(AsBytes("x")), InvalidOperationError);
    EXPECT_THROW(socket.Receive(buffer, 0), InvalidOperationError);
}

}  // namespace
}  // namespace engine
