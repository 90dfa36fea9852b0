// The loopback hub: member ids, lobbies and their data, searches, join and leave, publishing the host,
// and the transport's ordered delivery at the receiver's poll.
#include "platform/session/LoopbackHub.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace session {
namespace {

using Bytes = std::vector<uint8_t>;
using Member = LoopbackHub::Member;

// "<kind> ok=<0|1> lobby=<id> count=<n> host=<id>" per report, for whole-list comparisons.
std::vector<std::string> Texts(const std::vector<LobbyEvent>& events) {
    // Indexed by the numeric value of the event kind, so the order must match the enum; a new kind
    // needs its name added here.
    static const char* const kNames[] = {"LobbyCreated", "LobbyEntered", "LobbyListReceived", "EnterSession"};
    std::vector<std::string> texts;
    for (const LobbyEvent& event : events) {
        texts.push_back(std::string(kNames[static_cast<int>(event.kind)]) + " ok=" + (event.ok ? "1" : "0") +
                        " lobby=" + std::to_string(event.lobby) + " count=" + std::to_string(event.count) +
                        " host=" + std::to_string(event.host));
    }
    return texts;
}

// "<connection> from <id>: <event name or bytes as numbers>" per delivery.
std::vector<std::string> Texts(const std::vector<Delivery>& deliveries) {
    std::vector<std::string> texts;
    for (const Delivery& delivery : deliveries) {
        std::string text =
            std::to_string(delivery.connection) + " from " + std::to_string(delivery.from) + ":";
        // The event field decides, not the bytes: a transport event also carries bytes, but is
        // printed by name only.
        if (delivery.event == TransportCode::Connected) {
            text += " Connected";
        } else if (delivery.event == TransportCode::Disconnected) {
            text += " Disconnected";
        } else {
            for (uint8_t byte : delivery.bytes) {
                text += " " + std::to_string(byte);
            }
        }
        texts.push_back(text);
    }
    return texts;
}

// Sends the whole buffer on channel 0. Tests of other lengths or channels call Send directly.
bool SendBytes(Member& member, ConnectionId connection, const Bytes& bytes) {
    return member.Send(connection, bytes.data(), bytes.size(), 0);
}

// Polling takes the owner's reports, so the owner must have none waiting beforehand, or the count
// of 1 fails. A function that returns a value cannot use ASSERT, hence the explicit 0 for an empty
// list.
LobbyId CreatedLobby(Member& owner, int32_t capacity) {
    owner.CreateLobby(capacity);
    const std::vector<LobbyEvent> events = owner.PollLobbyEvents();
    EXPECT_EQ(events.size(), 1u);
    return events.empty() ? 0 : events[0].lobby;
}

// The index refers to the member's own latest search result, so the search has to come first. The
// two reports, the list and the join, stay queued for the caller to poll.
void SearchAndJoin(Member& member, int32_t index) {
    member.SearchLobbies();
    member.JoinLobby(index);
}

// Ann's lobby, which Bo and then Cy search for and try to join.
struct Trio {
    // The hub has to be declared before the references, because members are initialised in
    // declaration order and each reference comes from a call on the hub. The ids follow that
    // order: Ann 1, Bo 2, Cy 3.
    LoopbackHub hub;
    Member& ann = hub.AddMember("Ann");
    Member& bo = hub.AddMember("Bo");
    Member& cy = hub.AddMember("Cy");

    // Ann counts towards the capacity: with 2, Bo takes the last place and Cy is refused; with 3,
    // both get in. Ann's report is already taken on return, while Bo and Cy still have two each
    // waiting.
    LobbyId OpenLobby(int32_t capacity) {
        const LobbyId lobby = CreatedLobby(ann, capacity);
        SearchAndJoin(bo, 0);
        SearchAndJoin(cy, 0);
        return lobby;
    }
};

TEST(LoopbackHub, MembersHaveDistinctNonZeroIdsInOrder) {
    LoopbackHub hub;
    Member& ann = hub.AddMember("Ann");
    Member& bo = hub.AddMember("Bo");
    Member& cy = hub.AddMember("Cy");
    EXPECT_EQ(ann.get_id(), 1u);
    EXPECT_EQ(bo.get_id(), 2u);
    EXPECT_EQ(cy.get_id(), 3u);
    EXPECT_EQ(hub.FindMember(2), &bo);
    // 0 stands for no member, and 4 is one past the last id given out.
    EXPECT_EQ(hub.FindMember(0), nullptr);
    EXPECT_EQ(hub.FindMember(4), nullptr);
}

TEST(LoopbackHub, ALobbyIsCreatedFoundJoinedAndReadByEveryMember) {
    LoopbackHub hub;
    Member& ann = hub.AddMember("Ann");
    Member& bo = hub.AddMember("Bo");

    ann.CreateLobby(3);
    EXPECT_EQ(hub.get_lobbyCount(), 1u);
    EXPECT_TRUE(bo.PollLobbyEvents().empty());  // reports go to the asking member only
    const std::vector<LobbyEvent> created = ann.PollLobbyEvents();
    ASSERT_EQ(created.size(), 1u);
    const LobbyId lobby = created[0].lobby;
    EXPECT_NE(lobby, 0u);
    EXPECT_EQ(Texts(created), (std::vector<std::string>{"LobbyCreated ok=1 lobby=" + std::to_string(lobby) +
                                                        " count=0 host=0"}));
    // A poll hands over the waiting reports and empties the queue, so a second one finds nothing.
    EXPECT_TRUE(ann.PollLobbyEvents().empty());

    EXPECT_TRUE(ann.SetLobbyData(lobby, "mode", "Versus"));
    EXPECT_FALSE(bo.SetLobbyData(lobby, "mode", "Coop"));  // only the owner writes lobby data
    EXPECT_EQ(bo.GetLobbyData(lobby, "mode"), "Versus");
    EXPECT_EQ(bo.GetLobbyData(lobby, "missing"), "");

    bo.SearchLobbies();
    EXPECT_EQ(Texts(bo.PollLobbyEvents()),
              (std::vector<std::string>{"LobbyListReceived ok=1 lobby=0 count=1 host=0"}));
    EXPECT_EQ(bo.GetResultData(0, "mode"), "Versus");
    // Starting from -1, a value no lobby would report, shows that the call really writes both
    // results.
    int32_t players = -1;
    int32_t capacity = -1;
    bo.GetResultCounts(0, players, capacity);
    // The creator is a member from the start, so a new lobby already counts one player.
    EXPECT_EQ(players, 1);
    EXPECT_EQ(capacity, 3);

    bo.JoinLobby(0);
    EXPECT_EQ(
        Texts(bo.PollLobbyEvents()),
        (std::vector<std::string>{"LobbyEntered ok=1 lobby=" + std::to_string(lobby) + " count=0 host=0"}));
    bo.JoinLobby(0);  // joining again changes nothing
    EXPECT_TRUE(bo.PollLobbyEvents()[0].ok);
    EXPECT_EQ(ann.GetMemberCount(lobby), 2);
    EXPECT_EQ(ann.GetMemberId(lobby, 0), 1u);
    EXPECT_EQ(ann.GetMemberId(lobby, 1), 2u);
    EXPECT_EQ(ann.GetMemberName(lobby, 1), "Bo");
    // Indexes outside the member list give an id of 0 and an empty name: with two members, 2 is
    // just past the end and -1 is before the start.
    EXPECT_EQ(ann.GetMemberId(lobby, 2), 0u);
    EXPECT_EQ(ann.GetMemberName(lobby, -1), "");
    EXPECT_EQ(bo.GetLobbyOwner(lobby), 1u);

    EXPECT_TRUE(bo.SetMemberData(lobby, "ready", "True"));
    // Member data is looked up by member id, unlike GetMemberId and GetMemberName, which take an
    // index. Here 2 is Bo's id, and 1 is Ann, who has set nothing.
    EXPECT_EQ(ann.GetMemberData(lobby, 2, "ready"), "True");
    EXPECT_EQ(ann.GetMemberData(lobby, 1, "ready"), "");
    EXPECT_FALSE(hub.AddMember("Cy").SetMemberData(lobby, "ready", "True"));  // not a member

    EXPECT_FALSE(bo.SetMemberLimit(lobby, 5));
    EXPECT_TRUE(ann.SetMemberLimit(lobby, 5));
    EXPECT_EQ(bo.GetMemberLimit(lobby), 5);
    // A limit of 0 is refused even from the owner.
    EXPECT_FALSE(ann.SetMemberLimit(lobby, 0));
}

TEST(LoopbackHub, JoinIsRefusedForAFullOrVanishedLobbyAndABadIndex) {
    Trio t;
    auto& [hub, ann, bo, cy] = t;
    // A capacity of 2 is used up by Ann and Bo, so Cy's join inside OpenLobby is the refused one.
    const LobbyId lobby = t.OpenLobby(2);
    // The search found one lobby, so 0 is its only valid index. Joining with a bad index still
    // produces a report, with ok false.
    cy.JoinLobby(1);
    cy.JoinLobby(-1);
    const std::vector<LobbyEvent> events = cy.PollLobbyEvents();
    // In order: the search result, the refused join of the full lobby, and the two bad indexes.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1].kind, LobbyEventKind::LobbyEntered);
    EXPECT_FALSE(events[1].ok);  // full
    EXPECT_EQ(events[1].lobby, lobby);
    EXPECT_FALSE(events[2].ok);
    EXPECT_FALSE(events[3].ok);
    EXPECT_EQ(ann.GetMemberCount(lobby), 2);

    // The lobby disappears when its last member leaves, whichever of them created it.
    ann.LeaveLobby(lobby);
    bo.LeaveLobby(lobby);
    EXPECT_EQ(hub.get_lobbyCount(), 0u);
    cy.JoinLobby(0);  // the entry of an old search whose lobby is gone
    EXPECT_FALSE(cy.PollLobbyEvents()[0].ok);
    // Reading through the old search entry or the old lobby id gives an empty text or 0 once the
    // lobby is gone.
    EXPECT_EQ(cy.GetResultData(0, "mode"), "");
    EXPECT_EQ(cy.GetMemberLimit(lobby), 0);

    // A capacity of 0 is refused, and the refusal arrives as a report too; no lobby is made.
    cy.CreateLobby(0);
    EXPECT_FALSE(cy.PollLobbyEvents()[0].ok);
    EXPECT_EQ(hub.get_lobbyCount(), 0u);
}

TEST(LoopbackHub, WhenTheOwnerLeavesTheNextMemberOwnsTheLobby) {
    Trio t;
    auto& [hub, ann, bo, cy] = t;
    // With room for three, the members are Ann, Bo and Cy in that order.
    const LobbyId lobby = t.OpenLobby(3);
    ASSERT_TRUE(bo.SetMemberData(lobby, "ready", "True"));

    bo.LeaveLobby(lobby);
    EXPECT_EQ(ann.GetMemberData(lobby, 2, "ready"), "");  // a leaver's data goes with it
    // Bo has already left, so Cy, with id 3, is the next member in line and becomes the owner.
    ann.LeaveLobby(lobby);
    EXPECT_EQ(cy.GetLobbyOwner(lobby), 3u);
    EXPECT_EQ(cy.GetMemberCount(lobby), 1);
    // Ownership brings its rights with it: Cy can now write lobby data, which the hub allows to
    // the owner only.
    EXPECT_TRUE(cy.SetLobbyData(lobby, "mode", "Coop"));
    ann.LeaveLobby(lobby);  // not a member any more: nothing happens
    EXPECT_EQ(cy.GetMemberCount(lobby), 1);
}

TEST(LoopbackHub, PublishingTheHostReachesEveryMemberAtTheirPoll) {
    Trio t;
    auto& [hub, ann, bo, cy] = t;
    Member& outsider = hub.AddMember("Di");
    const LobbyId lobby = t.OpenLobby(3);
    // Takes the search and join reports out of both queues, so that the comparison below sees the
    // published host alone. Ann's queue was emptied when the lobby was created.
    bo.PollLobbyEvents();
    cy.PollLobbyEvents();

    EXPECT_FALSE(bo.PublishServer(lobby, bo.get_id()));  // only the owner publishes
    // Even the owner cannot publish a server id of 0, the value get_serverId gives for a member
    // that is not listening.
    EXPECT_FALSE(ann.PublishServer(lobby, 0));
    ASSERT_TRUE(ann.Listen());
    EXPECT_TRUE(ann.PublishServer(lobby, ann.get_serverId()));
    const std::vector<std::string> expected{"EnterSession ok=1 lobby=" + std::to_string(lobby) +
                                            " count=0 host=1"};
    // The owner is in the list as well: publishing reports to the publisher just as to the others.
    for (Member* member : {&ann, &bo, &cy}) {
        EXPECT_EQ(Texts(member->PollLobbyEvents()), expected) << member->get_name();
    }
    EXPECT_TRUE(outsider.PollLobbyEvents().empty());
}

// A host listening and a client connected to it, with the connection events taken.
struct Session {
    LoopbackHub hub;
    Member& host = hub.AddMember("Host");
    Member& client = hub.AddMember("Client");
    // Each end of the connection has its own id: the client sends with clientEnd and the host with
    // serverEnd.
    ConnectionId clientEnd = 0;
    ConnectionId serverEnd = 0;

    // Connects the two and takes the Connected event on both sides, so that a test's first poll
    // returns only its own traffic. The checks are EXPECT because a constructor cannot use ASSERT.
    Session() {
        EXPECT_TRUE(host.Listen());
        EXPECT_EQ(host.get_serverId(), 1u);
        clientEnd = client.Connect(host.get_serverId());
        const std::vector<Delivery> atClient = client.PollClient();
        const std::vector<Delivery> atServer = host.PollServer();
        EXPECT_EQ(atClient.size(), 1u);
        EXPECT_EQ(atServer.size(), 1u);
        // The failed size checks above do not stop the constructor, so this guard keeps it from
        // indexing an empty list.
        if (!atClient.empty() && !atServer.empty()) {
            EXPECT_EQ(atClient[0].event, TransportCode::Connected);
            // A Connected delivery also carries the bytes of its event message, not just the event
            // code.
            EXPECT_EQ(atClient[0].bytes, EventMessage(TransportCode::Connected));
            EXPECT_EQ(atServer[0].event, TransportCode::Connected);
            EXPECT_EQ(atServer[0].from, client.get_id());
            serverEnd = atServer[0].connection;
        }
        EXPECT_NE(serverEnd, clientEnd);
    }
};

TEST(LoopbackHub, MessagesArriveInOrderAndOnlyAtTheReceiversPoll) {
    Session s;
    ASSERT_TRUE(SendBytes(s.client, s.clientEnd, {9, 0, 0, 0, 1}));
    ASSERT_TRUE(SendBytes(s.client, s.clientEnd, {9, 0, 0, 0, 2}));
    // A member has separate client and server queues. Looking into the wrong one returns nothing
    // and does not use up the waiting messages.
    EXPECT_TRUE(s.host.PollClient().empty());  // the server's side, not the host's own client
    EXPECT_TRUE(s.client.PollServer().empty());
    ASSERT_TRUE(SendBytes(s.client, s.clientEnd, {9, 0, 0, 0, 3}));
    // The receiver sees its own end's connection id along with the sender's member id, which is 2
    // because the client was added second.
    const std::string from = std::to_string(s.serverEnd) + " from 2:";
    EXPECT_EQ(Texts(s.host.PollServer()),
              (std::vector<std::string>{from + " 9 0 0 0 1", from + " 9 0 0 0 2", from + " 9 0 0 0 3"}));
    EXPECT_TRUE(s.host.PollServer().empty());

    ASSERT_TRUE(SendBytes(s.host, s.serverEnd, {15, 0, 0, 0}));
    EXPECT_EQ(Texts(s.client.PollClient()),
              (std::vector<std::string>{std::to_string(s.clientEnd) + " from 1: 15 0 0 0"}));
}

TEST(LoopbackHub, ABufferChangedAfterSendArrivesAsSent) {
    Session s;
    Bytes buffer{5, 0, 0, 0, 42};
    ASSERT_TRUE(SendBytes(s.client, s.clientEnd, buffer));
    // Reuses the buffer while the first message is still waiting, so an implementation that kept
    // the pointer would deliver the new bytes twice.
    buffer.assign({6, 0, 0, 0, 7});
    ASSERT_TRUE(s.client.Send(s.clientEnd, buffer.data(), 4, 0));  // the first length bytes only
    // Overwrites the buffer once more before the poll; both messages must still hold the bytes
    // they had when sent.
    buffer.assign(buffer.size(), 0xEE);
    const std::vector<Delivery> got = s.host.PollServer();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].bytes, (Bytes{5, 0, 0, 0, 42}));
    EXPECT_EQ(got[1].bytes, (Bytes{6, 0, 0, 0}));
    EXPECT_EQ(got[0].event, TransportCode::None);
}

TEST(LoopbackHub, APeersFourByteMessageIsNotATransportEvent) {
    Session s;
    // These are exactly the bytes of the transport's own Disconnected message. Sent by a peer they
    // must arrive as plain data with event None, so receivers have to go by the event field and
    // not by the content.
    const Bytes lookalike = EventMessage(TransportCode::Disconnected);
    ASSERT_TRUE(SendBytes(s.client, s.clientEnd, lookalike));
    const std::vector<Delivery> got = s.host.PollServer();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes, lookalike);
    EXPECT_EQ(got[0].event, TransportCode::None);
}

TEST(LoopbackHub, TheHostsOwnClientTalksToItsServerThroughTheTransport) {
    LoopbackHub hub;
    Member& host = hub.AddMember("Host");
    ASSERT_TRUE(host.Listen());
    // One member plays both parts here: it connects to its own server id, and gets a client end
    // and a server end with separate queues.
    const ConnectionId clientEnd = host.Connect(host.get_serverId());
    ASSERT_EQ(host.PollClient().size(), 1u);
    const std::vector<Delivery> connected = host.PollServer();
    ASSERT_EQ(connected.size(), 1u);
    const ConnectionId serverEnd = connected[0].connection;

    // Both directions are sent before either is polled, which shows that the two queues do not
    // mix. Both deliveries name member 1 as the sender, so only the connection id tells them
    // apart.
    ASSERT_TRUE(SendBytes(host, clientEnd, {0, 0, 0, 0, 1, 0, 0, 0}));
    ASSERT_TRUE(SendBytes(host, serverEnd, {9, 0, 0, 0}));
    EXPECT_EQ(Texts(host.PollServer()),
              (std::vector<std::string>{std::to_string(serverEnd) + " from 1: 0 0 0 0 1 0 0 0"}));
    EXPECT_EQ(Texts(host.PollClient()),
              (std::vector<std::string>{std::to_string(clientEnd) + " from 1: 9 0 0 0"}));
}

TEST(LoopbackHub, ClosingDeliversWhatWasSentThenDisconnected) {
    Session s;
    ASSERT_TRUE(SendBytes(s.host, s.serverEnd, {8, 0, 0, 0}));  // never read by the client: dropped
    ASSERT_TRUE(SendBytes(s.client, s.clientEnd, {6, 0, 0, 0}));
    s.client.Close(s.clientEnd);
    // Closing one end shuts both at once: the host's send fails although it has not yet polled the
    // Disconnected event.
    EXPECT_FALSE(SendBytes(s.client, s.clientEnd, {6, 0, 0, 0}));
    EXPECT_FALSE(SendBytes(s.host, s.serverEnd, {7, 0, 0, 0}));
    const std::string from = std::to_string(s.serverEnd) + " from 2:";
    // The message sent before the close still arrives, ahead of the Disconnected that follows it.
    EXPECT_EQ(Texts(s.host.PollServer()),
              (std::vector<std::string>{from + " 6 0 0 0", from + " Disconnected"}));
    // The side that closes gets no Disconnected of its own, and the host's unread message is gone
    // as well.
    EXPECT_TRUE(s.client.PollClient().empty());
}

TEST(LoopbackHub, StoppingTheServerDisconnectsItsClients) {
    Session s;
    ASSERT_TRUE(SendBytes(s.host, s.serverEnd, {7, 0, 0, 0}));
    s.host.StopListening();
    // A stopped server has id 0.
    EXPECT_EQ(s.host.get_serverId(), 0u);
    const std::string from = std::to_string(s.clientEnd) + " from 1:";
    // As with a client's close, what the server sent before stopping comes first and the
    // Disconnected after it.
    EXPECT_EQ(Texts(s.client.PollClient()),
              (std::vector<std::string>{from + " 7 0 0 0", from + " Disconnected"}));
    EXPECT_TRUE(s.host.PollServer().empty());

    // Connect returns a connection id even when nobody answers; the failure shows up only as a
    // Disconnected at the next poll. The client must therefore wait for an event before it relies
    // on the connection.
    const ConnectionId again = s.client.Connect(1);  // nobody listens now
    EXPECT_EQ(Texts(s.client.PollClient()),
              (std::vector<std::string>{std::to_string(again) + " from 1: Disconnected"}));
    // An id that belongs to no member fails in the same way as a member that is not listening.
    const ConnectionId nowhere = s.client.Connect(77);
    EXPECT_EQ(Texts(s.client.PollClient()),
              (std::vector<std::string>{std::to_string(nowhere) + " from 77: Disconnected"}));
}

TEST(LoopbackHub, BadSendsSendNothing) {
    Session s;
    Member& stranger = s.hub.AddMember("Stranger");
    // One message exactly at the cap and one a single byte over it, to test both sides of the
    // limit.
    const Bytes full(kMaxMessageBytes, 1);
    const Bytes over(kMaxMessageBytes + 1, 1);
    const uint8_t one = 1;
    struct Case {
        const char* name;
        Member* sender;
        ConnectionId connection;
        const uint8_t* data;
        size_t length;
        int32_t channel;
    };
    // Each row breaks one rule and keeps the other arguments valid, so a send that succeeds points
    // to the one check that did not hold. The name is printed on failure.
    const Case cases[] = {
        {"another member's connection", &stranger, s.clientEnd, &one, 1, 0},
        {"the server's end used by the client", &s.client, s.serverEnd, &one, 1, 0},
        {"unknown connection", &s.client, 999, &one, 1, 0},
        {"channel 1", &s.client, s.clientEnd, &one, 1, 1},
        {"no bytes", &s.client, s.clientEnd, &one, 0, 0},
        {"null data", &s.client, s.clientEnd, nullptr, 1, 0},
        {"one byte over the cap", &s.client, s.clientEnd, over.data(), over.size(), 0},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.sender->Send(c.connection, c.data, c.length, c.channel)) << c.name;
    }
    // The refused sends must also leave nothing behind in the host's queue.
    EXPECT_TRUE(s.host.PollServer().empty());
    // The cap itself is allowed, and the connection still works after the refused attempts.
    EXPECT_TRUE(SendBytes(s.client, s.clientEnd, full));
    const std::vector<Delivery> got = s.host.PollServer();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes.size(), kMaxMessageBytes);
    stranger.Close(s.clientEnd);  // not its connection: nothing happens
    // Shows that the stranger's Close had no effect: the client can still send on its connection.
    EXPECT_TRUE(SendBytes(s.client, s.clientEnd, full));
}

}  // namespace
}  // namespace session
