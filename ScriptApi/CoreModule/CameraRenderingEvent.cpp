#include "ScriptApi/CoreModule/CameraRenderingEvent.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Camera.h"

namespace NuvroEngine::Experimental::Rendering
{
// Made once and never destroyed: the handlers' targets belong to the script runtime,
// which may be gone by the time the process's statics are destroyed.
CameraRenderingEvent::Event& CameraRenderingEvent::Listeners()
{
    static auto* s_Listeners = new Event();
    return *s_Listeners;
}

void CameraRenderingEvent::Invoke(ScriptRuntime::Ref<Camera> camera)
{
    Listeners().Invoke(std::move(camera));
}
} // namespace NuvroEngine::Experimental::Rendering

NUVRO_SCRIPT_CLASS(NuvroEngine::Experimental::Rendering::CameraRenderingEvent, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll",
                   "NuvroEngine.Experimental.Rendering", "CameraRenderingEvent")
{
}
