#pragma once
// The district map's ticket hunt: while a hunt runs, the map's nodes leave their music,
// their conversations and their stops to it. Current is the scene's hunt controller
// (none without one); IsHuntRunning answers whether there is one and it runs.

#include "Game/Map/MapEvent.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
class TicketHuntController : public NuvroEngine::NovaBehaviour
{
public:
    static ScriptRuntime::Ref<TicketHuntController> Current();
    static bool IsHuntRunning();
    static void ResetStatics();

    using Handler = MapEvent<>::Handler;

    bool get_IsRunning() const { return IsRunning; }

    void add_HuntStarted(const Handler& handler) { m_HuntStarted.Add(handler); }
    void remove_HuntStarted(const Handler& handler) { m_HuntStarted.Remove(handler); }

    void Awake();
    void OnDestroy();

    bool IsRunning = false;
    MapEvent<> m_HuntStarted;
};
} // namespace Game::Map
