/*
 * Connects the input module to the engine's start, player loop and script calls. Static objects
 * announce the module, its state node and its internal-call registrar, and the module callbacks
 * then run InitializeInputModule and CleanupInputModule. Between those two, the loop callbacks
 * pass their update type to RunInputUpdateIfEnabled, which decides whether an update happens.
 */
#include "Modules/Input/InputRegistration.h"

#include "Modules/Input/InputModule.h"
#include "Modules/Input/InputModuleInterface.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Utilities/StaticInit.h"
#include "ScriptApi/Calls/InputModule/NativeInputSystemCalls.h"

namespace
{
ModuleDescriptor s_InputModule = {"Input", false};
ModuleDeclaration s_InputDeclaration("Input", &RegisterInputModule);

void CreateInputStateNode(void*)
{
    CreateInputModuleState();
}
void DestroyInputStateNode(void*)
{
    DestroyInputModuleState();
}
StaticInitRegistration s_InputStateRegistration(&CreateInputStateNode, &DestroyInputStateNode, 0);

bool s_InputModuleInitialized = false;
InputModuleInterfaceImpl* s_InputInterface = nullptr;

void NewInputFixedUpdate()
{
    RunInputUpdateIfEnabled(kInputUpdateFixed);
}
void NewInputUpdate()
{
    RunInputUpdateIfEnabled(kInputUpdateDynamic);
}
// Before-render is not in the mask of 3 that the module starts with, so this does nothing until
// the mask includes it.
void NewInputBeforeRender()
{
    RunInputUpdateIfEnabled(kInputUpdateBeforeRender);
}

void NoModuleHook()
{
}

// While this is false, updates hold device discoveries back instead of dropping them.
void NativeInputSystem_Set_Custom_PropHasDeviceDiscoveredCallback(bool enabled)
{
    SetInputDeviceDiscoveredCallbackFlag(enabled);
}

void RegisterInputInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(NativeInputSystemCalls, NUVRO_NATIVE_INPUT_SYSTEM_CALLS);
}

struct InputCallsRegistrar
{
    InputCallsRegistrar() { AddInternalCallRegistrar(&RegisterInputInternalCalls); }
};
InputCallsRegistrar s_InputCallsRegistrar;
} // namespace

void InitializeInputModule()
{
    // A second start would otherwise replace the interface pointer without freeing the old object.
    if (s_InputModuleInitialized)
        return;
    s_InputModuleInitialized = true;
    CreateInputModuleState();
    s_InputInterface = NuvroNew<InputModuleInterfaceImpl>(kMemInput);
    SetIInput(s_InputInterface);
    SetPlayerLoopCallback(kPlayerLoopFixedUpdateNewInputFixedUpdate, &NewInputFixedUpdate);
    SetPlayerLoopCallback(kPlayerLoopPreUpdateNewInputUpdate, &NewInputUpdate);
    GetFrameStartedHooks().Register(&NewInputBeforeRender);
}

// Undoes the start but leaves the module state standing; in this file only the static-init node
// destroys it.
void CleanupInputModule()
{
    if (!s_InputModuleInitialized)
        return;
    s_InputModuleInitialized = false;
    SetPlayerLoopCallback(kPlayerLoopFixedUpdateNewInputFixedUpdate, nullptr);
    SetPlayerLoopCallback(kPlayerLoopPreUpdateNewInputUpdate, nullptr);
    GetFrameStartedHooks().Unregister(&NewInputBeforeRender);
    // Withdrawn before the delete, so that the published pointer does not outlive the object.
    SetIInput(nullptr);
    NuvroDelete(s_InputInterface, kMemInput);
    s_InputInterface = nullptr;
}

bool IsInputModuleInitialized()
{
    return s_InputModuleInitialized;
}

void RegisterInputModule(ModuleCallbackRegistry& registry)
{
    RegisterModuleCallbacks(registry, s_InputModule, &NoModuleHook);
    registry.moduleInitialize.Register(&InitializeInputModule);
    registry.moduleCleanup.Register(&CleanupInputModule);
}
