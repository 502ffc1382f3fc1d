#include "Game/Online/FriendsChat.h"

namespace Game::Online
{
namespace
{
FriendsChat* s_InstalledFriendsChat = nullptr;
}

FriendsChat* FriendsChat::Instance()
{
    return s_InstalledFriendsChat;
}

void FriendsChat::Install(FriendsChat* chat)
{
    s_InstalledFriendsChat = chat;
}
} // namespace Game::Online
