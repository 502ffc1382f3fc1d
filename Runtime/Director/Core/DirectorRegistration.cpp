// What the director adds to the engine: the ten player-loop systems that sample the
// graphs' clocks and run the seven update phases, and its hooks in the engine's
// global callback lists.

#include "Runtime/Director/Core/PlayableBindings.h"
#include "Runtime/Director/Core/PlayableGraphManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Utilities/StaticInit.h"

namespace
{
// Set by InitializeDirector and cleared by CleanupDirector. It keeps a second initialisation from
// installing the hooks again, and lets cleanup leave the slots and callback lists alone when
// nothing was installed.
bool s_Installed = false;

PlayableGraphManager& Manager()
{
    return GetPlayableGraphManager();
}

// ProcessCommands goes before the sample, so whatever the pending commands change is in place when
// the frame's time is taken. The fixed-step sampling below keeps the same order.
void DirectorSampleTime()
{
    Manager().ProcessCommands();
    Manager().SampleFrameTime();
}

void DirectorFixedSampleTime()
{
    Manager().ProcessCommands();
    Manager().SampleFixedTime();
}

void DirectorFixedUpdate() { Manager().RunPhase(kDirectorPhaseFixedUpdate); }
void DirectorFixedUpdatePostPhysics() { Manager().RunPhase(kDirectorPhaseFixedUpdatePostPhysics); }
void DirectorUpdate() { Manager().RunPhase(kDirectorPhaseUpdate); }
void DirectorUpdateAnimationBegin() { Manager().RunPhase(kDirectorPhaseAnimationBegin); }
void DirectorUpdateAnimationEnd() { Manager().RunPhase(kDirectorPhaseAnimationEnd); }

void DirectorDeferredEvaluate()
{
    Manager().ProcessCommands();
    Manager().DeferredEvaluate();
}

// The order is reversed here: the phase runs first, so commands still pending after it are
// processed at once instead of waiting for the next system that does so.
void DirectorLateUpdate()
{
    Manager().RunPhase(kDirectorPhaseLateUpdate);
    Manager().ProcessCommands();
}

// Commands are processed even when nothing is rendered; only the phase depends on the two checks.
// CanRenderImage is asked only once player rendering is known to be enabled.
void DirectorRenderImage()
{
    Manager().ProcessCommands();
    if (IsPlayerRenderingEnabled() && Manager().CanRenderImage())
        Manager().RunPhase(kDirectorPhaseRenderImage);
}

// Handed to the manager as its render state query. The existence test must stay first, so that
// GetGfxDevice is not called while there is no device.
bool GraphicsDeviceIsValid()
{
    return HasGfxDevice() && GetGfxDevice().IsValidState();
}

// A global callback can arrive while there is no manager, so this takes the pointer and does
// nothing when it is null. The commands run while the script callback cache still stands; it is
// cleared only afterwards.
void ProcessCommandsAndClearCallbacks()
{
    if (PlayableGraphManager* manager = GetPlayableGraphManagerPtr())
    {
        manager->ProcessCommands();
        manager->ClearScriptCallbackCache();
    }
}

// The script classes go with the domain that held them.
void ForgetScriptClasses()
{
    ProcessCommandsAndClearCallbacks();
    // A default-constructed record replaces the resolved classes, after the pending commands have
    // run with the old ones. ScriptsLoaded fills the record again.
    if (PlayableGraphManager* manager = GetPlayableGraphManagerPtr())
        manager->SetScriptClasses(PlayableGraphManager::ScriptClasses());
}

void ScriptsLoaded()
{
    ProcessCommandsAndClearCallbacks();
    ResolveDirectorScriptClasses();
}

void ResetDirectorTime()
{
    if (PlayableGraphManager* manager = GetPlayableGraphManagerPtr())
        manager->ResetTimeForNextFrame();
}

void PauseChanged(bool paused)
{
    if (PlayableGraphManager* manager = GetPlayableGraphManagerPtr())
        manager->SetPaused(paused);
}

// InitializeDirector and CleanupDirector both walk this table, so a row added here is hooked and
// unhooked without further changes.
const struct
{
    PlayerLoopSystem system;
    PlayerLoopCallback callback;
} kDirectorSystems[] = {
    {kPlayerLoopEarlyUpdateDirectorSampleTime, &DirectorSampleTime},
    {kPlayerLoopFixedUpdateDirectorFixedSampleTime, &DirectorFixedSampleTime},
    {kPlayerLoopFixedUpdateDirectorFixedUpdate, &DirectorFixedUpdate},
    {kPlayerLoopFixedUpdateDirectorFixedUpdatePostPhysics, &DirectorFixedUpdatePostPhysics},
    {kPlayerLoopUpdateDirectorUpdate, &DirectorUpdate},
    {kPlayerLoopPreLateUpdateDirectorUpdateAnimationBegin, &DirectorUpdateAnimationBegin},
    {kPlayerLoopPreLateUpdateDirectorUpdateAnimationEnd, &DirectorUpdateAnimationEnd},
    {kPlayerLoopPreLateUpdateDirectorDeferredEvaluate, &DirectorDeferredEvaluate},
    {kPlayerLoopPostLateUpdateDirectorLateUpdate, &DirectorLateUpdate},
    {kPlayerLoopPostLateUpdateDirectorRenderImage, &DirectorRenderImage},
};
// Declared ahead because the registrar below takes their addresses, while their definitions stand
// at the end, after the two functions they call.
void InitializeDirectorNode(void*);
void CleanupDirectorNode(void*);

// The manager and its systems come up with the engine's static initialisation.
StaticInitNode s_DirectorInit;
// Its constructor does the registering. s_DirectorInit is defined above it, and objects of one
// source file are constructed in order, so the node exists before its address is handed over.
struct RegisterDirector
{
    RegisterDirector() { StaticInitNode::Register(&s_DirectorInit, &InitializeDirectorNode, &CleanupDirectorNode, 0, nullptr); }
} s_RegisterDirector;
} // namespace

// The manager is fetched before the installed check, so a repeated call still obtains it but goes
// no further.
void InitializeDirector()
{
    PlayableGraphManager& manager = GetPlayableGraphManager();
    if (s_Installed)
        return;
    s_Installed = true;
    manager.SetRenderStateQuery(&GraphicsDeviceIsValid);
    RegisterPlayableHandleBindings();
    for (const auto& entry : kDirectorSystems)
        SetPlayerLoopCallback(entry.system, entry.callback);
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    // Each hook registered here has its Unregister in CleanupDirector; a new one needs both.
    callbacks.beforeCleanupObjects.RegisterOnce(&ProcessCommandsAndClearCallbacks);
    callbacks.beforeDomainUnload.RegisterOnce(&ForgetScriptClasses);
    callbacks.didLoadScripts.RegisterOnce(&ScriptsLoaded);
    callbacks.didResetTime.RegisterOnce(&ResetDirectorTime);
    callbacks.playerPauseChanged.RegisterOnce(&PauseChanged);
}

// The classes are gathered in a local record and handed over in one call, so the manager does not
// hold a half-filled set while the lookups run.
void ResolveDirectorScriptClasses()
{
    const char* const kCoreModule = "NuvroEngine.CoreModule.dll";
    PlayableGraphManager::ScriptClasses classes;
    classes.playable = Scripting::FindClass(kCoreModule, "NuvroEngine.Playables", "Playable");
    classes.playableOutput = Scripting::FindClass(kCoreModule, "NuvroEngine.Playables", "PlayableOutput");
    classes.scriptPlayableOutput = Scripting::FindClass(kCoreModule, "NuvroEngine.Playables", "ScriptPlayableOutput");
    classes.playableBehaviour = Scripting::FindClass(kCoreModule, "NuvroEngine.Playables", "PlayableBehaviour");
    classes.scriptableObject = Scripting::FindClass(kCoreModule, "NuvroEngine", "ScriptableObject");
    classes.component = Scripting::FindClass(kCoreModule, "NuvroEngine", "Component");
    GetPlayableGraphManager().SetScriptClasses(classes);
}

// The systems and hooks are detached before the manager is destroyed, so none of them can call
// into it afterwards. The destruction stands outside the check because a manager can exist without
// InitializeDirector having run, as it does when something merely asks for one.
void CleanupDirector()
{
    if (s_Installed)
    {
        for (const auto& entry : kDirectorSystems)
            SetPlayerLoopCallback(entry.system, nullptr);
        GlobalCallbacks& callbacks = GetGlobalCallbacks();
        callbacks.beforeCleanupObjects.Unregister(&ProcessCommandsAndClearCallbacks);
        callbacks.beforeDomainUnload.Unregister(&ForgetScriptClasses);
        callbacks.didLoadScripts.Unregister(&ScriptsLoaded);
        callbacks.didResetTime.Unregister(&ResetDirectorTime);
        callbacks.playerPauseChanged.Unregister(&PauseChanged);
        s_Installed = false;
    }
    DestroyPlayableGraphManager();
}

namespace
{
void InitializeDirectorNode(void*)
{
    InitializeDirector();
}

void CleanupDirectorNode(void*)
{
    CleanupDirector();
}
} // namespace
