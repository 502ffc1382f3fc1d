// The connection manager's hold on the room's shared countdown: one countdown per client
// while the countdown's network object is in the room, made and taken away by the master.

#include "Game/Online/OnlineSession.h"
#include "Game/Online/RoomCountdown.h"
#include "Platform/Realtime/RealtimeClient.h"

namespace Game::Online
{
void OnlineConnectionManager::InstantiateCountdown()
{
    if (m_Client == nullptr || !m_Client->IsMasterClient() || m_Countdown != nullptr)
        return;
    // The creator hears of its own view only here: the service tells the others.
    if (const int32_t viewId = m_Client->Instantiate(RoomCountdown::kPrefab, 0); viewId != 0)
        KeepCountdownOf(viewId);
}

void OnlineConnectionManager::DestroyCountdown()
{
    if (m_Client == nullptr || !m_Client->IsMasterClient() || m_Countdown == nullptr)
        return;
    m_Client->DestroyView(m_CountdownView);
}

void OnlineConnectionManager::KeepCountdownOf(int32_t viewId)
{
    if (m_Client == nullptr || m_Countdown != nullptr)
        return;
    m_Countdown = std::make_unique<RoomCountdown>(*m_Client);
    m_Countdown->Awake();
    m_CountdownView = viewId;
}

void OnlineConnectionManager::DropCountdown(int32_t viewId)
{
    if (m_Countdown == nullptr || viewId != m_CountdownView)
        return;
    m_Countdown.reset();
    m_CountdownView = 0;
}
} // namespace Game::Online
