#include "Game/Online/OnlineSession.h"

namespace Game::Online
{
namespace
{
MatchSession* s_CurrentMatchSession = nullptr;
OnlineConnectionManager* s_OnlineConnectionManager = nullptr;
} // namespace

MatchSession* MatchSession::Current()
{
    return s_CurrentMatchSession;
}

void MatchSession::Install(MatchSession* session)
{
    s_CurrentMatchSession = session;
}

OnlineConnectionManager* OnlineConnectionManager::Instance()
{
    return s_OnlineConnectionManager;
}

void OnlineConnectionManager::Install(OnlineConnectionManager* manager)
{
    s_OnlineConnectionManager = manager;
}
} // namespace Game::Online
