// LoopbackHub: matchmaking and messaging between the devices of one process, behind the session hooks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/session/Transport.h"

namespace session {

/// A lobby's id: distinct and non-zero; 0 means none.
using LobbyId = uint64_t;

/// A report of the matchmaking service to one member.
enum class LobbyEventKind {
    LobbyCreated,       // ok, lobby
    LobbyEntered,       // ok, lobby
    LobbyListReceived,  // ok, count (the member's search result)
    EnterSession,       // host: the server the lobby's owner published
};

struct LobbyEvent {
    LobbyEventKind kind = LobbyEventKind::LobbyCreated;
    bool ok = false;
    LobbyId lobby = 0;
    uint32_t count = 0;
    UserId host = 0;
};

/// Devices of one process meet here: each is a `Member` with a distinct non-zero id (1, 2, 3 ... in the
/// order they were added). What the hub reports to a member, and every message sent to it, waits in
/// that member's queues until it polls them. Main thread only.
class LoopbackHub {
public:
    class Member;

    LoopbackHub();
    ~LoopbackHub();
    LoopbackHub(const LoopbackHub&) = delete;
    LoopbackHub& operator=(const LoopbackHub&) = delete;

    /// A new member called `name` with the next id; it lives as long as the hub.
    Member& AddMember(std::string name);
    /// The member with id `id`, or null.
    Member* FindMember(UserId id) noexcept;
    /// Lobbies that exist (a lobby goes when its last member leaves).
    size_t get_lobbyCount() const noexcept { return lobbies_.size(); }

    /// One device: the matchmaking hooks on its behalf, and its transport (its server is reached under
    /// its own id). Lobby reads of an unknown lobby answer "" or 0; writes to it do nothing.
    class Member : public Transport {
    public:
        UserId get_id() const noexcept { return id_; }
        const std::string& get_name() const noexcept { return name_; }

        /// A new lobby owned by this member, with `capacity` (at least 1) as its member limit; reports
        /// `LobbyCreated`.
        void CreateLobby(int32_t capacity);
        /// Lobby data; only the owner writes it (false otherwise).
        bool SetLobbyData(LobbyId lobby, const std::string& key, const std::string& value);
        std::string GetLobbyData(LobbyId lobby, const std::string& key) const;
        /// Takes the lobbies that exist now, in creation order, as this member's search result;
        /// reports `LobbyListReceived` with their count.
        void SearchLobbies();
        /// Lobby data of entry `index` of the last search result ("" when there is none).
        std::string GetResultData(int32_t index, const std::string& key) const;
        /// Member count and member limit of entry `index` of the last search result (0 and 0 when none).
        void GetResultCounts(int32_t index, int32_t& players, int32_t& capacity) const;
        /// Joins entry `index` of the last search result; reports `LobbyEntered` (not ok when the entry
        /// or its lobby is gone or the lobby is full; ok again for a lobby already joined).
        void JoinLobby(int32_t index);
        /// Leaves the lobby, dropping this member's data there; the next member in join order becomes
        /// the owner when the owner leaves.
        void LeaveLobby(LobbyId lobby);
        /// Member limit; only the owner sets it (at least 1; false otherwise). Members beyond it stay.
        bool SetMemberLimit(LobbyId lobby, int32_t limit);
        int32_t GetMemberLimit(LobbyId lobby) const;
        /// This member's own data in a lobby it belongs to (false otherwise).
        bool SetMemberData(LobbyId lobby, const std::string& key, const std::string& value);
        std::string GetMemberData(LobbyId lobby, UserId member, const std::string& key) const;
        /// Tells every member, the owner included, that the session's server is `server`: each gets
        /// `EnterSession`. Only the owner publishes, a non-zero server (false otherwise).
        bool PublishServer(LobbyId lobby, UserId server);
        int32_t GetMemberCount(LobbyId lobby) const;
        /// Members in join order (the owner who created it first).
        std::string GetMemberName(LobbyId lobby, int32_t index) const;
        UserId GetMemberId(LobbyId lobby, int32_t index) const;
        UserId GetLobbyOwner(LobbyId lobby) const;
        /// The reports to this member since the last poll, in order.
        std::vector<LobbyEvent> PollLobbyEvents();

        bool Listen() override;
        void StopListening() override;
        UserId get_serverId() const override { return listening_ ? id_ : 0; }
        /// The client end's id; the server sees the peer under a connection id of its own.
        ConnectionId Connect(UserId host) override;
        bool Send(ConnectionId connection, const uint8_t* data, size_t length, int32_t channel) override;
        void Close(ConnectionId connection) override;
        std::vector<Delivery> PollClient() override;
        std::vector<Delivery> PollServer() override;

    private:
        friend class LoopbackHub;
        Member(LoopbackHub& hub, UserId id, std::string name) : hub_(hub), id_(id), name_(std::move(name)) {}

        LoopbackHub& hub_;
        UserId id_ = 0;
        std::string name_;
        bool listening_ = false;
        std::vector<LobbyId> searchResult_;
        std::deque<LobbyEvent> lobbyEvents_;
        std::deque<Delivery> clientInbox_;
        std::deque<Delivery> serverInbox_;
    };

private:
    struct Lobby {
        UserId owner = 0;
        int32_t limit = 0;
        std::vector<UserId> members;  // join order
        std::map<std::string, std::string> data;
        std::map<UserId, std::map<std::string, std::string>> memberData;
    };

    // A connection and its two ends: the client's (odd id) and the server's (the next id).
    struct Link {
        UserId client = 0;
        UserId host = 0;
        ConnectionId clientEnd = 0;
        ConnectionId serverEnd = 0;
        bool open = false;
    };

    struct End {
        Link* link = nullptr;
        bool serverSide = false;
    };

    Lobby* FindLobby(LobbyId id) noexcept;
    const Lobby* FindLobby(LobbyId id) const noexcept;
    /// The end `connection` when `member` holds it, else none.
    End FindEnd(const Member& member, ConnectionId connection) noexcept;
    /// Closes `link`: `Disconnected` to the side that did not close it, and the closer's undelivered
    /// messages on it dropped.
    void CloseLink(Link& link, bool closedByServer);

    std::vector<std::unique_ptr<Member>> members_;
    std::map<LobbyId, Lobby> lobbies_;
    std::map<ConnectionId, std::unique_ptr<Link>> links_;  // by client end
    LobbyId nextLobby_ = 1;
    ConnectionId nextConnection_ = 1;
};

}  // namespace session
