#pragma once
// Native calls of the core script module's cached methods. Each takes, last, an
// optional exception slot: given, nothing is logged and a raised exception lands
// there; omitted, the exception is logged. Arguments are passed without conversion.

#include <cstdint>

#include "Runtime/BaseClasses/ScriptingTypes.h"

namespace Scripting::NuvroEngine::ApplicationProxy
{
// False also when the script raised an exception.
bool Internal_ApplicationWantsToQuit(ScriptingExceptionPtr* exception = nullptr);
ScriptingObjectPtr Internal_ApplicationQuit(ScriptingExceptionPtr* exception = nullptr);
ScriptingObjectPtr InvokeFocusChanged(bool focus, ScriptingExceptionPtr* exception = nullptr);
}

namespace Scripting::NuvroEngine::Experimental::Rendering
{
namespace BuiltinRuntimeReflectionSystemProxy
{
ScriptingObjectPtr Internal_BuiltinRuntimeReflectionSystem_New(ScriptingExceptionPtr* exception = nullptr);
}
namespace ScriptableRuntimeReflectionSystemSettingsProxy
{
ScriptingObjectPtr set_Internal_ScriptableRuntimeReflectionSystemSettings_system(ScriptingObjectPtr system, ScriptingExceptionPtr* exception = nullptr);
ScriptingObjectPtr get_Internal_ScriptableRuntimeReflectionSystemSettings_instance(ScriptingExceptionPtr* exception = nullptr);
}
namespace ScriptableRuntimeReflectionSystemWrapperProxy
{
ScriptingObjectPtr Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(ScriptingObjectPtr wrapper, intptr_t result,
                                                                                         ScriptingExceptionPtr* exception = nullptr);
}
namespace SupportedRenderingFeaturesProxy
{
ScriptingObjectPtr IsLightmapBakeTypeSupportedByRef(int32_t bakeType, intptr_t result, ScriptingExceptionPtr* exception = nullptr);
}
}

namespace Scripting::NuvroEngine::ReflectionProbeProxy
{
// probeEvent: 0 the probe was added, 1 removed.
ScriptingObjectPtr CallReflectionProbeEvent(ScriptingObjectPtr probe, int32_t probeEvent, ScriptingExceptionPtr* exception = nullptr);
}

namespace Scripting::NuvroEngine::SendMouseEventsProxy
{
ScriptingObjectPtr SetMouseMoved(ScriptingExceptionPtr* exception = nullptr);
}

namespace Scripting::NuvroEngine::NuvroSynchronizationContextProxy
{
ScriptingObjectPtr ExecuteTasks(ScriptingExceptionPtr* exception = nullptr);
ScriptingObjectPtr InitializeSynchronizationContext(ScriptingExceptionPtr* exception = nullptr);
}

namespace Scripting::NuvroEngine::SceneManagement::SceneManagerProxy
{
// A scene travels as the script's Scene value, its handle (0 for none).
ScriptingObjectPtr Internal_SceneLoaded(int32_t sceneHandle, int32_t loadMode, ScriptingExceptionPtr* exception = nullptr);
ScriptingObjectPtr Internal_SceneUnloaded(int32_t sceneHandle, ScriptingExceptionPtr* exception = nullptr);
ScriptingObjectPtr Internal_ActiveSceneChanged(int32_t previousHandle, int32_t newHandle, ScriptingExceptionPtr* exception = nullptr);
}
