// The loopback hub: lobbies with their data and members, searches, and in-process connections whose
// messages wait for the receiver's poll.
#include "platform/session/LoopbackHub.h"

#include <algorithm>
#include <utility>

namespace session {
namespace {

// Lets the members of one process find each other and exchange messages without a network.
// Matchmaking calls change the hub's lobby table at once, and some also queue a report;
// `SearchLobbies` keeps only ids, which `JoinLobby` and the result reads look up again later.
// Messaging pairs two connection ids in a link, and `Send` puts a copy of the bytes straight into
// the other side's inbox. Nothing calls back: reports and deliveries wait until the member polls,
// and each poll empties its queue.
std::string ValueOf(const std::map<std::string, std::string>& table, const std::string& key) {
    const auto found = table.find(key);
    return found != table.end() ? found->second : std::string();
}

bool Contains(const std::vector<UserId>& members, UserId id) {
    return std::find(members.begin(), members.end(), id) != members.end();
}

template <typename T>
std::vector<T> Drain(std::deque<T>& queue) {
    std::vector<T> taken(std::make_move_iterator(queue.begin()), std::make_move_iterator(queue.end()));
    queue.clear();
    return taken;
}

void DropConnection(std::deque<Delivery>& inbox, ConnectionId connection) {
    std::erase_if(inbox, [&](const Delivery& delivery) { return delivery.connection == connection; });
}

Delivery Event(ConnectionId connection, UserId from, TransportCode code) {
    return Delivery{connection, from, EventMessage(code), code};
}

}  // namespace

LoopbackHub::LoopbackHub() = default;
LoopbackHub::~LoopbackHub() = default;

LoopbackHub::Member& LoopbackHub::AddMember(std::string name) {
    // Members are never removed, so ids run without gaps and id - 1 is the position in `members_`,
    // which `FindMember` relies on.
    const UserId id = members_.size() + 1;
    // Plain `new` because the constructor is private and `std::make_unique` is no friend. The
    // pointer keeps the member's address fixed while the vector grows, so the returned reference
    // stays good.
    members_.push_back(std::unique_ptr<Member>(new Member(*this, id, std::move(name))));
    return *members_.back();
}

LoopbackHub::Member* LoopbackHub::FindMember(UserId id) noexcept {
    return id >= 1 && id <= members_.size() ? members_[id - 1].get() : nullptr;
}

LoopbackHub::Lobby* LoopbackHub::FindLobby(LobbyId id) noexcept {
    const auto found = lobbies_.find(id);
    return found != lobbies_.end() ? &found->second : nullptr;
}

const LoopbackHub::Lobby* LoopbackHub::FindLobby(LobbyId id) const noexcept {
    const auto found = lobbies_.find(id);
    return found != lobbies_.end() ? &found->second : nullptr;
}

// Matchmaking.

void LoopbackHub::Member::CreateLobby(int32_t capacity) {
    if (capacity < 1) {
        // A refused creation uses up no lobby id and reports lobby 0.
        lobbyEvents_.push_back(LobbyEvent{LobbyEventKind::LobbyCreated, false});
        return;
    }
    const LobbyId id = hub_.nextLobby_++;
    // The subscript creates the entry. Ids only grow and are not reused, so the map's key order is
    // the creation order that a search returns.
    Lobby& lobby = hub_.lobbies_[id];
    lobby.owner = id_;
    lobby.limit = capacity;
    lobby.members.push_back(id_);
    lobbyEvents_.push_back(LobbyEvent{LobbyEventKind::LobbyCreated, true, id});
}

bool LoopbackHub::Member::SetLobbyData(LobbyId lobby, const std::string& key, const std::string& value) {
    Lobby* found = hub_.FindLobby(lobby);
    if (found == nullptr || found->owner != id_) {
        return false;
    }
    found->data[key] = value;
    return true;
}

std::string LoopbackHub::Member::GetLobbyData(LobbyId lobby, const std::string& key) const {
    const Lobby* found = hub_.FindLobby(lobby);
    return found != nullptr ? ValueOf(found->data, key) : std::string();
}

void LoopbackHub::Member::SearchLobbies() {
    searchResult_.clear();
    for (const auto& [id, lobby] : hub_.lobbies_) {
        // Only the id is kept. A lobby that dissolves after the search keeps its index in the
        // result, but reads as empty and can't be joined.
        searchResult_.push_back(id);
    }
    lobbyEvents_.push_back(
        LobbyEvent{LobbyEventKind::LobbyListReceived, true, 0, static_cast<uint32_t>(searchResult_.size())});
}

std::string LoopbackHub::Member::GetResultData(int32_t index, const std::string& key) const {
    if (index < 0 || static_cast<size_t>(index) >= searchResult_.size()) {
        return {};
    }
    return GetLobbyData(searchResult_[static_cast<size_t>(index)], key);
}

void LoopbackHub::Member::GetResultCounts(int32_t index, int32_t& players, int32_t& capacity) const {
    // Cleared first, so a bad index leaves both outputs at 0 and not at the caller's old values.
    players = 0;
    capacity = 0;
    if (index < 0 || static_cast<size_t>(index) >= searchResult_.size()) {
        return;
    }
    const LobbyId id = searchResult_[static_cast<size_t>(index)];
    players = GetMemberCount(id);
    capacity = GetMemberLimit(id);
}

void LoopbackHub::Member::JoinLobby(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= searchResult_.size()) {
        lobbyEvents_.push_back(LobbyEvent{LobbyEventKind::LobbyEntered, false});
        return;
    }
    const LobbyId id = searchResult_[static_cast<size_t>(index)];
    Lobby* lobby = hub_.FindLobby(id);
    bool ok = lobby != nullptr;
    // A member already inside skips the capacity test and is not added twice. With limit 2 and two
    // members, a third is refused while either of the two still gets ok.
    if (ok && !Contains(lobby->members, id_)) {
        ok = lobby->members.size() < static_cast<size_t>(lobby->limit);
        if (ok) {
            lobby->members.push_back(id_);
        }
    }
    lobbyEvents_.push_back(LobbyEvent{LobbyEventKind::LobbyEntered, ok, id});
}

void LoopbackHub::Member::LeaveLobby(LobbyId lobby) {
    Lobby* found = hub_.FindLobby(lobby);
    if (found == nullptr || !Contains(found->members, id_)) {
        return;
    }
    // The erase keeps join order, so `front()` below is the member who has been in the lobby
    // longest.
    std::erase(found->members, id_);
    found->memberData.erase(id_);
    if (found->members.empty()) {
        // This destroys the lobby `found` points to, so nothing may read it afterwards; the owner
        // change sits in the other branch for that reason.
        hub_.lobbies_.erase(lobby);
    } else if (found->owner == id_) {
        found->owner = found->members.front();
    }
}

bool LoopbackHub::Member::SetMemberLimit(LobbyId lobby, int32_t limit) {
    Lobby* found = hub_.FindLobby(lobby);
    if (found == nullptr || found->owner != id_ || limit < 1) {
        return false;
    }
    // Lowering the limit removes nobody but blocks joins: with 4 members and a new limit of 2, the
    // next join succeeds only once a single member is left.
    found->limit = limit;
    return true;
}

int32_t LoopbackHub::Member::GetMemberLimit(LobbyId lobby) const {
    const Lobby* found = hub_.FindLobby(lobby);
    return found != nullptr ? found->limit : 0;
}

bool LoopbackHub::Member::SetMemberData(LobbyId lobby, const std::string& key, const std::string& value) {
    Lobby* found = hub_.FindLobby(lobby);
    if (found == nullptr || !Contains(found->members, id_)) {
        return false;
    }
    // Both subscripts create what is missing, so a member's first write also makes its table.
    found->memberData[id_][key] = value;
    return true;
}

std::string LoopbackHub::Member::GetMemberData(LobbyId lobby, UserId member, const std::string& key) const {
    const Lobby* found = hub_.FindLobby(lobby);
    if (found == nullptr) {
        return {};
    }
    const auto data = found->memberData.find(member);
    return data != found->memberData.end() ? ValueOf(data->second, key) : std::string();
}

bool LoopbackHub::Member::PublishServer(LobbyId lobby, UserId server) {
    const Lobby* found = hub_.FindLobby(lobby);
    if (found == nullptr || found->owner != id_ || server == 0) {
        return false;
    }
    for (UserId id : found->members) {
        // The lookup can't give null here: lobbies hold only ids of real members, and those live
        // as long as the hub.
        hub_.FindMember(id)->lobbyEvents_.push_back(
            LobbyEvent{LobbyEventKind::EnterSession, true, lobby, 0, server});
    }
    return true;
}

int32_t LoopbackHub::Member::GetMemberCount(LobbyId lobby) const {
    const Lobby* found = hub_.FindLobby(lobby);
    return found != nullptr ? static_cast<int32_t>(found->members.size()) : 0;
}

std::string LoopbackHub::Member::GetMemberName(LobbyId lobby, int32_t index) const {
    const UserId id = GetMemberId(lobby, index);
    return id != 0 ? hub_.FindMember(id)->name_ : std::string();
}

UserId LoopbackHub::Member::GetMemberId(LobbyId lobby, int32_t index) const {
    const Lobby* found = hub_.FindLobby(lobby);
    if (found == nullptr || index < 0 || static_cast<size_t>(index) >= found->members.size()) {
        return 0;
    }
    return found->members[static_cast<size_t>(index)];
}

UserId LoopbackHub::Member::GetLobbyOwner(LobbyId lobby) const {
    const Lobby* found = hub_.FindLobby(lobby);
    return found != nullptr ? found->owner : 0;
}

std::vector<LobbyEvent> LoopbackHub::Member::PollLobbyEvents() {
    return Drain(lobbyEvents_);
}

// Messaging.

bool LoopbackHub::Member::Listen() {
    listening_ = true;
    return true;
}

void LoopbackHub::Member::StopListening() {
    listening_ = false;
    // Closing marks a link but leaves it in `links_`, so the iteration stays valid.
    for (auto& [id, link] : hub_.links_) {
        if (link->open && link->host == id_) {
            hub_.CloseLink(*link, true);
        }
    }
}

ConnectionId LoopbackHub::Member::Connect(UserId host) {
    auto link = std::make_unique<Link>();
    link->client = id_;
    link->host = host;
    // Each attempt takes two ids, even a refused one: the first gets 1 and 2, the next 3 and 4.
    // `FindEnd` depends on the two being adjacent.
    link->clientEnd = hub_.nextConnection_++;
    link->serverEnd = hub_.nextConnection_++;
    Member* server = hub_.FindMember(host);
    link->open = server != nullptr && server->listening_;
    if (link->open) {
        clientInbox_.push_back(Event(link->clientEnd, host, TransportCode::Connected));
        server->serverInbox_.push_back(Event(link->serverEnd, id_, TransportCode::Connected));
    } else {
        // A refusal still returns an id and stores a closed link; the caller learns of it from its
        // client inbox, and later sends on that id return false.
        clientInbox_.push_back(Event(link->clientEnd, host, TransportCode::Disconnected));
    }
    // Read before the move, which leaves `link` null.
    const ConnectionId id = link->clientEnd;
    hub_.links_.emplace(id, std::move(link));
    return id;
}

LoopbackHub::End LoopbackHub::FindEnd(const Member& member, ConnectionId connection) noexcept {
    // Server ends are client ends + 1, so a link is found from either.
    for (const ConnectionId key : {connection, connection - 1}) {
        const auto found = links_.find(key);
        if (found == links_.end()) {
            continue;
        }
        Link& link = *found->second;
        // For id 4, key 4 finds nothing and key 3 finds the link whose server end is 4. The member
        // must also hold that end, so knowing the peer's id is not enough to use it.
        if (connection == link.clientEnd && link.client == member.id_) {
            return End{&link, false};
        }
        if (connection == link.serverEnd && link.host == member.id_) {
            return End{&link, true};
        }
    }
    return End{};
}

bool LoopbackHub::Member::Send(ConnectionId connection, const uint8_t* data, size_t length, int32_t channel) {
    const End end = hub_.FindEnd(*this, connection);
    if (end.link == nullptr || !end.link->open || channel != 0 || data == nullptr || length == 0 ||
        length > kMaxMessageBytes) {
        return false;
    }
    const Link& link = *end.link;
    // The delivery carries the receiver's own connection id, not the sender's, and a copy of the
    // bytes, so the caller may reuse its buffer at once.
    Delivery delivery{end.serverSide ? link.clientEnd : link.serverEnd, id_,
                      std::vector<uint8_t>(data, data + length)};
    if (end.serverSide) {
        hub_.FindMember(link.client)->clientInbox_.push_back(std::move(delivery));
    } else {
        hub_.FindMember(link.host)->serverInbox_.push_back(std::move(delivery));
    }
    return true;
}

void LoopbackHub::Member::Close(ConnectionId connection) {
    const End end = hub_.FindEnd(*this, connection);
    // Closing twice does nothing, so the peer gets a single `Disconnected`.
    if (end.link != nullptr && end.link->open) {
        hub_.CloseLink(*end.link, end.serverSide);
    }
}

void LoopbackHub::CloseLink(Link& link, bool closedByServer) {
    link.open = false;
    // Only open links get here, and a link opens only with an existing host, so both lookups
    // succeed.
    Member& client = *FindMember(link.client);
    Member& server = *FindMember(link.host);
    if (closedByServer) {
        // Only the closer's inbox is purged. Messages it sent earlier stay in the peer's inbox
        // ahead of `Disconnected`, so the peer reads them before it sees the close.
        DropConnection(server.serverInbox_, link.serverEnd);
        client.clientInbox_.push_back(Event(link.clientEnd, link.host, TransportCode::Disconnected));
    } else {
        DropConnection(client.clientInbox_, link.clientEnd);
        server.serverInbox_.push_back(Event(link.serverEnd, link.client, TransportCode::Disconnected));
    }
}

std::vector<Delivery> LoopbackHub::Member::PollClient() {
    // Client and server inboxes are separate, so a member that hosts and also connects, even to
    // itself, has to poll both.
    return Drain(clientInbox_);
}

std::vector<Delivery> LoopbackHub::Member::PollServer() {
    return Drain(serverInbox_);
}

}  // namespace session
