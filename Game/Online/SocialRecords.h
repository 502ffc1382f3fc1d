#pragma once
// The records of the player's social requests as the online session holds them: a friend's
// battle invitation, another player's friend request with its answer, and an entry of the
// friend list. Every text in them comes from other players through the online service.
// The session keeps them under the names BattleInvite (keyed by the inviter's id, its
// senderId) and FriendProfile; a request's id is its senderId, a profile's its id.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"

namespace Game::Online
{
class BattleInvitation : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<System::String> senderId;
    // The inviter's service region and the private room to join there; whether the invite
    // went to a nearby player found by local discovery rather than to a friend.
    ScriptRuntime::Ref<System::String> Region;
    ScriptRuntime::Ref<System::String> RoomName;
    bool FromNearbyPlayer;

    ScriptRuntime::Ref<BattleInvitation> Clone() const;
};
using BattleInvite = BattleInvitation;

class FriendRequest : public ScriptRuntime::Object
{
public:
    static constexpr int32_t kPending = 0;
    static constexpr int32_t kAccepted = 1;
    static constexpr int32_t kDeclined = 2;

    ScriptRuntime::Ref<System::String> senderId;
    ScriptRuntime::Ref<System::String> senderName;
    // Carried into the friend entry when the request is accepted.
    ScriptRuntime::Ref<System::String> data;
    int32_t state;
    ScriptRuntime::Ref<System::String> Portrait;
    int32_t Level;
    int32_t Rating;

    // Id, name, portrait, level, rating and state (no subscribers).
    ScriptRuntime::Ref<FriendRequest> Clone() const;
    void NotifyChanged() { Changed.Invoke(ScriptRuntime::Ref<FriendRequest>(this)); }

    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<FriendRequest>> Changed;
};

class FriendEntry : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<System::String> id;
    ScriptRuntime::Ref<System::String> name;
    ScriptRuntime::Ref<System::String> data;
    bool isFriend;
    ScriptRuntime::Ref<System::String> Portrait;
    int32_t Level;
    int32_t Rating;
    // Made by accepting the friend's request.
    bool Confirmed;
    bool IsOnline;
    bool IsPlaying;

    // Level 1, rating 2500.
    void ctor();
    // Id, name, portrait, level, rating and the confirmed flag (no subscribers).
    ScriptRuntime::Ref<FriendEntry> Clone() const;
    // A change of the flag raises both forms of StatusChanged, then (online only) both
    // forms of OnlineChanged; the current value raises nothing.
    void SetOnline(bool value);
    void SetPlaying(bool value);
    void NotifyChanged() { Changed.Invoke(ScriptRuntime::Ref<FriendEntry>(this)); }
    // Equal by id; the hash is the id's, so equal entries hash alike.
    bool Equals(const ScriptRuntime::Object* other) const;
    int32_t GetHashCode() const;

    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<FriendEntry>> Changed;
    ScriptRuntime::InterlockedEvent<> StatusChanged;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<FriendEntry>> StatusChangedWithProfile;
    ScriptRuntime::InterlockedEvent<> OnlineChanged;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<FriendEntry>> OnlineChangedWithProfile;
};
using FriendProfile = FriendEntry;

// Whether the player has seen a portrait unlocked: 0 new, any other value seen.
class PortraitSeenMark : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<System::String> Name;
    int32_t Seen;
};

// Whether a record is there and names its sender (a blank record stands for none).
bool HasSender(const BattleInvitation* invitation);
bool HasSender(const FriendRequest* request);
} // namespace Game::Online
