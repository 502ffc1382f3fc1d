#pragma once
// The records of the player's social requests as the online session holds them: a friend's
// battle invitation, another player's friend request with its answer, and an entry of the
// friend list. Every text in them comes from other players through the online service.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Online
{
class BattleInvitation : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<System::String> senderId;
};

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
};

class FriendEntry : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<System::String> id;
    ScriptRuntime::Ref<System::String> name;
    ScriptRuntime::Ref<System::String> data;
    bool isFriend;
};

// Whether a record is there and names its sender (a blank record stands for none).
bool HasSender(const BattleInvitation* invitation);
bool HasSender(const FriendRequest* request);
} // namespace Game::Online
