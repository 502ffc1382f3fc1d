#include "Game/Online/SocialRecords.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Online
{
namespace
{
bool IsPresent(const System::String* text)
{
    return text != nullptr && text->Length() > 0;
}
} // namespace

bool HasSender(const BattleInvitation* invitation)
{
    return invitation != nullptr && IsPresent(invitation->senderId.Get());
}

bool HasSender(const FriendRequest* request)
{
    return request != nullptr && IsPresent(request->senderId.Get());
}
} // namespace Game::Online

NUVRO_SCRIPT_CLASS(Game::Online::BattleInvitation, ScriptRuntime::Object, "Game.Online.dll", "Game.Online", "BattleInvitation")
{
    c.Field("senderId", &Game::Online::BattleInvitation::senderId);
}

NUVRO_SCRIPT_CLASS(Game::Online::FriendRequest, ScriptRuntime::Object, "Game.Online.dll", "Game.Online", "FriendRequest")
{
    using Game::Online::FriendRequest;
    c.Field("senderId", &FriendRequest::senderId);
    c.Field("senderName", &FriendRequest::senderName);
    c.Field("data", &FriendRequest::data);
    c.Field("state", &FriendRequest::state);
}

NUVRO_SCRIPT_CLASS(Game::Online::FriendEntry, ScriptRuntime::Object, "Game.Online.dll", "Game.Online", "FriendEntry")
{
    using Game::Online::FriendEntry;
    c.Field("id", &FriendEntry::id);
    c.Field("name", &FriendEntry::name);
    c.Field("data", &FriendEntry::data);
    c.Field("isFriend", &FriendEntry::isFriend);
}
