// The friends service's messages: the connection's re-sends, friends' presence, and the
// reactions to received tokens and records.

#include <algorithm>
#include <string>

#include "Game/Online/BinarySnapshot.h"
#include "Game/Online/FriendsChat.h"
#include "Game/Online/OnlineSession.h"
#include "Game/Online/SocialRecords.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Online
{
using ScriptRuntime::Ref;

namespace
{
// Reacts to what the friends service receives and repeats what a peer may have missed.
// OnPrivateMessage reads the first byte of a body to choose between a token, which goes to
// HandleToken, and a serialized record, which goes to HandleRecord. Both change the MatchSession
// returned by Session(), save the changes of friends and requests, and answer through SendToken or
// SendRecord. Friendship changes work by notice and acknowledgement: OnChatConnected and
// OnFriendStatus send again what the session still holds as open, and the peer's acknowledgement
// removes it. Without a session the handlers change nothing.
std::string Utf8(const System::String* text)
{
    // Ref takes a non-const pointer, hence the cast. Null reads as an empty string, so unset
    // record fields can be compared and logged.
    return text != nullptr ? System::String::Utf8Of(Ref<System::String>(const_cast<System::String*>(text))) : std::string();
}

Ref<System::String> Text(const std::string& text)
{
    return System::String::New(text);
}

// Matches the exact class: an object of a derived class gives null, just as a null object does.
template<typename Record> Record* As(ScriptRuntime::Object* object)
{
    return object != nullptr && ScriptRuntime::GetObjectClass(object) == ScriptRuntime::ClassOf<Record>() ? static_cast<Record*>(object) : nullptr;
}

void SaveSession(MatchSession& session)
{
    session.Save();
}
} // namespace

void FriendsChat::Log(const std::string& text)
{
    NuvroEngine::Debug::Log(Text("[Friends] " + text));
}

std::vector<uint8_t> FriendsChat::TokenMessage(const std::string& token)
{
    // The kind byte comes first and the token's characters follow without a terminator; the
    // receiver takes the rest of the body as the token.
    std::vector<uint8_t> body{kTokenMessage};
    body.insert(body.end(), token.begin(), token.end());
    return body;
}

std::vector<uint8_t> FriendsChat::RecordMessage(ScriptRuntime::Object* record)
{
    std::vector<uint8_t> body{kRecordMessage};
    const std::vector<uint8_t> bytes = BinarySnapshot::Serialize(record);
    body.insert(body.end(), bytes.begin(), bytes.end());
    return body;
}

// Returns null and fills error when the bytes do not read or hold another class; on success error
// is left as it was.
Ref<ScriptRuntime::Object> FriendsChat::BytesToRecord(std::span<const uint8_t> bytes, std::string& error)
{
    Ref<ScriptRuntime::Object> value;
    try
    {
        value = BinarySnapshot::Deserialize(bytes);
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        // The script exception may carry no object, so its message is read only after a null
        // check.
        auto* thrown = static_cast<System::Exception*>(exception.GetException());
        error = "the record does not read: " + (thrown != nullptr ? System::String::Utf8Of(thrown->m_Message) : std::string());
        return nullptr;
    }
    ScriptRuntime::Object* object = value.Get();
    // The bytes can decode to some other script class, so only the three classes HandleRecord
    // knows are let through.
    if (As<BattleInvitation>(object) == nullptr && As<FriendRequest>(object) == nullptr && As<FriendEntry>(object) == nullptr)
    {
        error = "the message holds no social record";
        return nullptr;
    }
    return value;
}

void FriendsChat::SendInvite(const std::string& friendId, const std::string& roomName, bool fromNearbyPlayer)
{
    Ref<BattleInvitation> invite = ScriptRuntime::New<BattleInvitation>();
    // Must be the own chat id: the receiver's HandleRecord refuses an invitation whose senderId
    // differs from the chat sender.
    invite->senderId = System::String::New(OwnChatUserId());
    OnlineConnectionManager* manager = OnlineConnectionManager::Instance();
    invite->Region = System::String::New(manager != nullptr ? manager->get_CloudRegion() : std::string());
    invite->RoomName = System::String::New(roomName);
    invite->FromNearbyPlayer = fromNearbyPlayer;
    SendRecord(friendId, invite.Get());
}

// The token makes the peer's HandleToken drop the invitation; the local event is raised right
// after, without waiting for an answer.
void FriendsChat::WithdrawInvite(const std::string& friendId)
{
    SendToken(friendId, kInviteWithdrawnNotice);
    InviteWithdrawn.Invoke(Text(friendId));
}

// Sending again on every connection is what lets answers and end notices survive a peer that
// missed them. Presence is set even without a session; the rest needs one.
void FriendsChat::OnChatConnected()
{
    Log("Chat connected");
    MatchSession* session = Session();
    if (session != nullptr)
        session->ChatReady = true;
    SetPresence(kPresenceOnline);
    if (session == nullptr)
        return;
    std::vector<std::string> ids;
    for (const Ref<System::String>& id : session->GetFriendIds())
        ids.push_back(Utf8(id.Get()));
    // Players whose unfriending is unacknowledged stay chat friends too; HandleToken removes them
    // once their acknowledgement arrives.
    for (const Ref<System::String>& id : session->PendingUnfriends)
        ids.push_back(Utf8(id.Get()));
    AddChatFriends(ids);
    // Loops over a copy, so a change to the session's list during a send cannot invalidate the
    // iteration. A pending request gets the own profile again, an answered one its answer.
    for (const Ref<FriendRequest>& request : std::vector<Ref<FriendRequest>>(session->FriendRequestList))
    {
        const std::string requester = Utf8(request->senderId.Get());
        if (request->state == FriendRequest::kPending)
            SendRecord(requester, session->BuildOwnProfile().Get());
        else
            SendToken(requester, request->state == FriendRequest::kAccepted ? kRequestAcceptedNotice : kRequestDeclinedNotice);
    }
    for (const Ref<System::String>& id : std::vector<Ref<System::String>>(session->PendingUnfriends))
        SendToken(Utf8(id.Get()), kFriendshipEndedNotice);
}

// Presence above 1 counts as online, and kPresencePlaying sets the playing flag as well. A friend
// going offline loses its invitation.
void FriendsChat::OnFriendStatus(const std::string& userId, int32_t presence)
{
    Log("Status of " + userId + ": " + std::to_string(presence));
    MatchSession* session = Session();
    if (session == nullptr)
        return;
    Ref<FriendProfile> profile = session->FindFriend(Text(userId).Get());
    if (profile == nullptr)
    {
        // Someone who is no friend here but is reported online may still hold this player as one,
        // so the end notice is sent again. Presence 0 or 1 sends nothing.
        if (presence > 1)
            SendToken(userId, kFriendshipEndedNotice);
        return;
    }
    profile->SetOnline(presence > 1);
    profile->SetPlaying(presence == kPresencePlaying);
    if (profile->IsOnline)
    {
        // An unconfirmed friend has not been seen to accept yet, so the request is repeated; if
        // the peer has already answered, its HandleRecord repeats that answer.
        if (profile->Confirmed)
            SendRecord(userId, session->BuildOwnProfile().Get());
        else
            SendRecord(userId, session->BuildOwnRequest().Get());
    }
    else
        session->RemoveInvite(Text(userId).Get());
}

void FriendsChat::OnPrivateMessage(const std::string& senderId, std::span<const uint8_t> body)
{
    if (senderId == OwnChatUserId())
        return;
    if (body.empty())
    {
        Log("Error: an empty message from " + senderId);
        return;
    }
    // Relies on the empty check above, since subspan(1) of an empty span is undefined.
    const std::span<const uint8_t> content = body.subspan(1);
    if (body[0] == kTokenMessage)
    {
        const std::string token(content.begin(), content.end());
        Log("Message from " + senderId + ": " + token);
        HandleToken(senderId, token);
        return;
    }
    if (body[0] != kRecordMessage)
    {
        Log("Error: a message of unknown kind " + std::to_string(body[0]) + " from " + senderId);
        return;
    }
    std::string error;
    Ref<ScriptRuntime::Object> record = BytesToRecord(content, error);
    if (record == nullptr)
    {
        Log("Error: a message from " + senderId + " is refused: " + error);
        return;
    }
    HandleRecord(senderId, record.Get(), std::string());
}

// Each token acts only when the session holds the matching state, so a repeated or late one falls
// through without a change or reply. Unknown tokens are ignored.
void FriendsChat::HandleToken(const std::string& senderId, const std::string& token)
{
    MatchSession* session = Session();
    if (session == nullptr)
        return;
    const Ref<System::String> sender = Text(senderId);
    if (token == kFriendshipEndedNotice)
    {
        if (session->IsFriend(sender.Get()))
        {
            // With false no pending unfriend is left behind: the peer began the ending and needs
            // just the acknowledgement.
            session->RemoveFriend(sender.Get(), false);
            // Saved before acknowledging, because the acknowledgement makes the peer erase its
            // pending entry and stop repeating the notice on connecting.
            SaveSession(*session);
            SendToken(senderId, kFriendshipEndedAck);
        }
        else if (session->HasFriendRequest(sender.Get()))
        {
            session->RemoveFriendRequest(sender.Get());
            SaveSession(*session);
        }
    }
    else if (token == kFriendshipEndedAck)
    {
        std::vector<Ref<System::String>>& pending = session->PendingUnfriends;
        // Ids are compared as text because the list holds script string references, not plain
        // strings.
        const auto found = std::find_if(pending.begin(), pending.end(), [&](const Ref<System::String>& id) { return Utf8(id.Get()) == senderId; });
        if (found == pending.end())
            return;
        pending.erase(found);
        SaveSession(*session);
        RemoveChatFriend(senderId);
    }
    else if (token == kRequestAcceptedNotice)
    {
        if (Ref<FriendProfile> profile = session->FindFriend(sender.Get()))
        {
            profile->Confirmed = true;
            profile->NotifyChanged();
            SaveSession(*session);
            SendToken(senderId, kAnswerReceivedAck);
        }
    }
    else if (token == kRequestDeclinedNotice)
    {
        if (session->IsFriend(sender.Get()))
        {
            // With true the peer is kept in PendingUnfriends, so OnChatConnected repeats the end
            // notice until FriendshipEndedAck comes back.
            session->RemoveFriend(sender.Get(), true);
            SaveSession(*session);
            SendToken(senderId, kAnswerReceivedAck);
        }
    }
    else if (token == kAnswerReceivedAck)
    {
        Ref<FriendRequest> request = session->FindFriendRequest(sender.Get());
        // A pending request stays, since this player has not answered it and the acknowledgement
        // cannot belong to it.
        if (request != nullptr && request->state != FriendRequest::kPending)
        {
            session->RemoveFriendRequest(sender.Get());
            SaveSession(*session);
        }
    }
    else if (token == kInviteAcceptedNotice)
        PeerAcceptedInvite.Invoke(sender);
    else if (token == kInviteDeclinedNotice)
        PeerDeclinedInvite.Invoke(sender);
    else if (token == kInviteWithdrawnNotice)
        session->RemoveInvite(sender.Get());
}

// Takes profiles, friend requests and battle invitations; channel is used for the log alone. A
// profile gets no reply, which keeps two clients from answering each other's profiles without end.
void FriendsChat::HandleRecord(const std::string& senderId, ScriptRuntime::Object* record, const std::string& channel)
{
    MatchSession* session = Session();
    if (session == nullptr || record == nullptr)
        return;
    // A record counts only as its sender's own.
    const auto fromSender = [&](const Ref<System::String>& id, const char* kind) {
        if (Utf8(id.Get()) == senderId)
            return true;
        Log(std::string("Refused a ") + kind + " of " + Utf8(id.Get()) + " sent by " + senderId);
        return false;
    };
    if (FriendEntry* profile = As<FriendEntry>(record))
    {
        Log("Profile from " + senderId + " on " + channel + ", portrait " + Utf8(profile->Portrait.Get()));
        if (!fromSender(profile->id, "profile"))
            return;
        const Ref<FriendEntry> received(profile);
        if (session->IsFriend(profile->id.Get()))
            session->UpdateFriend(received);
        else
            session->AddFriend(received);
        SaveSession(*session);
    }
    else if (FriendRequest* request = As<FriendRequest>(record))
    {
        Log("Friend request from " + senderId + " on " + channel + ", name " + Utf8(request->senderName.Get()));
        if (!fromSender(request->senderId, "friend request"))
            return;
        const Ref<FriendRequest> received(request);
        if (Ref<FriendRequest> stored = session->FindFriendRequest(request->senderId.Get()))
        {
            // The update leaves the stored state alone: a repeat carrying pending does not reopen
            // a request that was declined.
            session->UpdateFriendRequest(received);
            // An answered request is answered again with its answer: the own profile would
            // make the requester count this player as a friend again after a decline.
            if (stored->state != FriendRequest::kPending)
            {
                SaveSession(*session);
                SendToken(senderId, stored->state == FriendRequest::kAccepted ? kRequestAcceptedNotice : kRequestDeclinedNotice);
                return;
            }
        }
        else
        {
            // Counts kept requests from players who are not friends. With a limit of 2 and two
            // kept, a third stranger is dropped, while a friend's request skips the limit.
            int32_t fromStrangers = 0;
            for (const Ref<FriendRequest>& kept : session->FriendRequestList)
                if (!session->IsFriend(kept->senderId.Get()))
                    ++fromStrangers;
            if (!session->IsFriend(request->senderId.Get()) && fromStrangers >= MaxStrangerRequests)
            {
                Log("Dropped the friend request of " + senderId + ": " + std::to_string(fromStrangers) + " are kept already");
                return;
            }
            // The state in the record is the sender's claim, so it is overwritten; otherwise a
            // request could arrive already accepted.
            received->state = FriendRequest::kPending;
            session->AddFriendRequest(received);
        }
        SaveSession(*session);
        SendRecord(senderId, session->BuildOwnProfile().Get());
    }
    else if (BattleInvitation* invite = As<BattleInvitation>(record))
    {
        Log("Invitation from " + senderId + " on " + channel + ": " + Utf8(invite->senderId.Get()) + ", " + Utf8(invite->Region.Get()) + ", " +
            Utf8(invite->RoomName.Get()));
        // One invitation is kept per inviter, and a later one is dropped without replacing the
        // first.
        if (!fromSender(invite->senderId, "battle invitation") || session->HasInviteFrom(invite->senderId.Get()))
            return;
        // The record's nearby flag is not enough by itself: IsNearbyPeer must be set and must
        // confirm the sender. Friends need neither.
        if (!session->IsFriend(invite->senderId.Get()) && !(invite->FromNearbyPlayer && IsNearbyPeer && IsNearbyPeer(senderId)))
            return;
        session->AddInvite(Ref<BattleInvitation>(invite));
    }
}
} // namespace Game::Online
