#pragma once
// The district map's ticket hunt: while a hunt runs, the map's nodes leave their music,
// their conversations and their stops to it. Current is the scene's hunt controller
// (none without one); IsHuntRunning answers whether there is one and it runs.

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
class TicketHuntController : public NuvroEngine::NovaBehaviour
{
public:
    static ScriptRuntime::Ref<TicketHuntController> Current();
    static bool IsHuntRunning();
    static void ResetStatics();

    bool get_IsRunning() const { return IsRunning; }

    void Awake();
    void OnDestroy();

    bool IsRunning = false;
};
} // namespace Game::Map
