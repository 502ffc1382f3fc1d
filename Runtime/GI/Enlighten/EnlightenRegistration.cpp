// What the realtime GI front end adds to the engine: once the engine is initialised, its
// manager (the engine's IEnlighten and the lights' realtime GI runtime) with the kit's
// allocator, the player-loop step "PostLateUpdate/EnlightenRuntimeUpdate" and the choice
// of the irradiance format once the graphics caps are known, and the debug overlay; all
// of it leaves again after the objects are cleaned up at shutdown.

#include "Runtime/Camera/ReflectionProbeUpdates.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeServices.h"
#include "Runtime/GI/Enlighten/GIDebugViews.h"
#include "Runtime/GI/Enlighten/RealtimeGIDebugOverlay.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
void UpdateRealtimeGI()
{
    if (EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager())
        manager->Update();
}

// Reflection probes refreshed on load wait for the lighting to converge.
bool RealtimeGIUpToDate()
{
    EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager();
    return manager == nullptr || manager->AreAllSystemsUpToDate();
}

void StopRealtimeGI()
{
    if (GetRealtimeGIUpToDateQuery() == &RealtimeGIUpToDate)
        SetRealtimeGIUpToDateQuery(nullptr);
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdateEnlightenRuntimeUpdate, nullptr);
    GetGlobalCallbacks().didInitialiseGraphicsCaps.Unregister(&ChooseRealtimeGIOutputFormat);
    RealtimeGIDebugOverlay::Destroy();
    StopEnlightenRuntimeModule();
}

void StartRealtimeGI()
{
    StartEnlightenRuntimeModule(GetEngineEnlightenRuntimeServices());
    RealtimeGIDebugOverlay::Create();
    RealtimeGIDebugOverlay::Get()->m_Draw = &DrawGIOverlayForTarget;
    SetRealtimeGIUpToDateQuery(&RealtimeGIUpToDate);
    GetGlobalCallbacks().afterCleanupObjects.Unregister(&StopRealtimeGI);
    GetGlobalCallbacks().afterCleanupObjects.Register(&StopRealtimeGI);
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdateEnlightenRuntimeUpdate, &UpdateRealtimeGI);
    GetGlobalCallbacks().didInitialiseGraphicsCaps.Unregister(&ChooseRealtimeGIOutputFormat);
    GetGlobalCallbacks().didInitialiseGraphicsCaps.Register(&ChooseRealtimeGIOutputFormat);
}

void RegisterEnlightenModule(ModuleCallbackRegistry&)
{
    GetGlobalCallbacks().didInitialiseEngine.RegisterOnce(&StartRealtimeGI);
}

ModuleDeclaration s_EnlightenModule("Enlighten", &RegisterEnlightenModule);
} // namespace
