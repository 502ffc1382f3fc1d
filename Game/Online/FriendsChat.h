#pragma once
// The friends service of online play as the battle and the map reach it: the presence
// state the player shows to friends (a session battle's end sets it to 2) and the chat
// client the map starts as the game launches. Installed by the online
// layer (a test installs its own); none is installed outside online play.
//
// It keeps the match session's friends, friend requests and battle invitations in step with
// the other players by private chat messages between user ids. A message is one kind byte
// and its body: 1, a text token in UTF-8; 2, one social record in the binary snapshot.
// Every received record must name its sender (the chat server's user id of the message) as
// its own id; answers go to that sender.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"

namespace Realtime
{
class ChatClient;
class Link;
} // namespace Realtime

namespace Game::Online
{
class MatchSession;

class FriendsChat
{
public:
    static constexpr int32_t kAfterSessionBattle = 2;
    static constexpr int32_t kPresenceOnline = 2;
    static constexpr int32_t kPresencePlaying = 6;

    // The tokens.
    static constexpr const char* kInviteWithdrawnNotice = "InviteWithdrawn";
    static constexpr const char* kInviteAcceptedNotice = "InviteAccepted";
    static constexpr const char* kInviteDeclinedNotice = "InviteDeclined";
    static constexpr const char* kRequestAcceptedNotice = "RequestAccepted";
    static constexpr const char* kRequestDeclinedNotice = "RequestDeclined";
    static constexpr const char* kAnswerReceivedAck = "AnswerReceived";
    static constexpr const char* kFriendshipEndedNotice = "FriendshipEnded";
    static constexpr const char* kFriendshipEndedAck = "FriendshipEndedAck";
    static constexpr uint8_t kTokenMessage = 1;
    static constexpr uint8_t kRecordMessage = 2;
    // Received friend requests from players who are not friends kept at most.
    static constexpr int32_t kDefaultMaxStrangerRequests = 100;

    FriendsChat();
    virtual ~FriendsChat();

    // The installed service, or null.
    static FriendsChat* Instance();
    // Installs the service (null removes it); the caller keeps ownership.
    static void Install(FriendsChat* chat);

    // The own presence as friends see it, without a status message (with a chat client).
    virtual void SetPresence(int32_t state);
    // Makes the chat client and connects it with the user id, unless there is one.
    virtual void StartClient(const std::string& userId) { Connect(userId); }

    // Sending, skipped without a connected chat client; and the chat friend list whose
    // presence the service reports.
    virtual void SendToken(const std::string& userId, const std::string& token);
    virtual void SendRecord(const std::string& userId, ScriptRuntime::Object* record);
    virtual void AddChatFriends(const std::vector<std::string>& ids);
    virtual void RemoveChatFriend(const std::string& id);
    // The chat client's own user id, empty without one.
    virtual std::string OwnChatUserId() const;

    // The chat client: made and connected under the user id unless one exists (then nothing
    // changes, also for another id), over a link the online layer gives; its sender worker
    // sends every SendInterval. It is dropped once it tells it is disconnected.
    std::function<std::shared_ptr<Realtime::Link>()> ChatLinks;
    std::chrono::milliseconds SendInterval{50};
    void Connect(const std::string& userId);
    void Disconnect();
    bool get_IsChatActive() const { return m_Client != nullptr; }
    Realtime::ChatClient* Client() const { return m_Client.get(); }
    // Hands the chat client's received traffic to the handlers; once a frame.
    void Update();
    void OnChatDisconnected();

    // The session whose lists the messages keep: the one given, else the current one.
    void SetSession(MatchSession* session) { m_Session = session; }
    MatchSession* Session() const;

    // The private messages' bodies.
    static std::vector<uint8_t> TokenMessage(const std::string& token);
    static std::vector<uint8_t> RecordMessage(ScriptRuntime::Object* record);
    // The record of snapshot bytes: a battle invitation, friend request or friend entry;
    // none, with the reason in error, for anything else.
    static ScriptRuntime::Ref<ScriptRuntime::Object> BytesToRecord(std::span<const uint8_t> bytes, std::string& error);

    // Sends the withdrawal to the friend, then raises InviteWithdrawn (also when nothing
    // could be sent).
    void WithdrawInvite(const std::string& friendId);
    // Invites the friend into the named room: the invitation carries the own chat id, the
    // connection's current region and whether it goes to a nearby player.
    void SendInvite(const std::string& friendId, const std::string& roomName, bool fromNearbyPlayer);

    // The chat client's notifications.
    void OnChatConnected();
    void OnFriendStatus(const std::string& userId, int32_t presence);
    void OnPrivateMessage(const std::string& senderId, std::span<const uint8_t> body);
    // The reactions to a token and to a record from the sender.
    void HandleToken(const std::string& senderId, const std::string& token);
    void HandleRecord(const std::string& senderId, ScriptRuntime::Object* record, const std::string& channel);

    // Whether the battle lobby's discovery currently lists the user as a nearby player (the
    // lobby sets it); an invitation from a nearby player who is no friend is kept only then.
    std::function<bool(const std::string& userId)> IsNearbyPeer;
    int32_t MaxStrangerRequests = kDefaultMaxStrangerRequests;

    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<System::String>> PeerAcceptedInvite;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<System::String>> PeerDeclinedInvite;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<System::String>> InviteWithdrawn;

    static void Log(const std::string& text);

private:
    class ClientListener;

    std::unique_ptr<ClientListener> m_Listener;
    std::unique_ptr<Realtime::ChatClient> m_Client;
    std::string m_UserId;
    MatchSession* m_Session = nullptr;
    bool m_DropClient = false;
};
} // namespace Game::Online
